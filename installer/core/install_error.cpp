/*
 * Turns failures into the sentence the installer shows. File errnos become file-manager codes in
 * the Cocoa domain where fileCode knows them; other errnos keep their POSIX number. zhError picks
 * a fixed Chinese sentence by domain and code, and otherwise falls back to a sentence quoting the
 * description and code.
 */
#include "installer/core/install_error.h"

#include "internal/platform/base/errno_error.h"

#include <cerrno>

namespace {

// Codes a file manager reports for the errno of a file operation.
int fileCode(int err, bool reading)
{
    // reading selects a different code only for a missing file or a refused access, and -1 means
    // no file code.
    switch (err) {
    case ENOENT: return reading ? 260 : 4;
    case EACCES:
    case EPERM: return reading ? 257 : 513;
    case ENOSPC: return 640;
    case EROFS: return 642;
    case EEXIST: return 516;
    default: return -1;
    }
}

}  // namespace

QString errnoText(int err, const QString &path)
{
    const QString text = QString::fromStdString(tavo::errnoText(err));
    return path.isEmpty() ? text : path + QStringLiteral(": ") + text;
}

SystemError SystemError::fileError(int err, const QString &path, bool reading)
{
    const int code = fileCode(err, reading);
    // An errno with no file code stays in the POSIX domain under its own number.
    if (code < 0)
        return posix(err, path);
    return SystemError(Domain::Cocoa, code, errnoText(err, path));
}

SystemError SystemError::posix(int err, const QString &path)
{
    return SystemError(Domain::Posix, err, errnoText(err, path));
}

QString zhError(const std::exception &error)
{
    if (auto *own = dynamic_cast<const InstallError *>(&error))
        return own->message();
    const auto *sys = dynamic_cast<const SystemError *>(&error);
    // A foreign exception becomes Domain::Other with code 0, which neither switch matches, so it
    // gets the generic sentence with its what() text.
    const SystemError other(SystemError::Domain::Other, 0, QString::fromUtf8(error.what()));
    if (!sys)
        sys = &other;
    const int code = sys->code();
    if (sys->domain() == SystemError::Domain::Cocoa) {
        switch (code) {
        // The read and write codes of one errno share a sentence; 516 (EEXIST) has no case and
        // takes the generic sentence.
        case 4:
        case 260: return QStringLiteral("找不到要安装的文件，请重新下载安装器");
        case 257:
        case 513: return QStringLiteral("没有权限写入这个位置，请用管理员账号安装，或把安装器放到「应用程序」以外再试");
        case 640: return QStringLiteral("磁盘空间不足，请清理出一些空间后重试");
        case 642: return QStringLiteral("目标位置是只读的，无法安装");
        default: break;
        }
    } else if (sys->domain() == SystemError::Domain::Posix) {
        switch (code) {
        case EPERM:
        case EACCES: return QStringLiteral("没有权限写入这个位置，请用管理员账号安装");
        case ENOSPC: return QStringLiteral("磁盘空间不足，请清理出一些空间后重试");
        case EROFS: return QStringLiteral("目标位置是只读的，无法安装");
        default: break;
        }
    }
    // Example: a POSIX error whose errno has no case here gets this sentence with its description
    // and errno number.
    return QStringLiteral("安装时出错：") + sys->description() + QStringLiteral("（错误码 ") + QString::number(code) +
           QStringLiteral("）");
}
