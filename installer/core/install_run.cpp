#include "installer/core/install_run.h"

#include "installer/core/desktop_entry.h"
#include "installer/core/folder_size.h"
#include "installer/core/install_error.h"
#include "installer/core/install_sink.h"
#include "installer/core/payload_files.h"
#include "installer/core/physical_path.h"
#include "installer/core/privileged_command.h"
#include "installer/core/property_list.h"
#include "installer/core/running_copies.h"
#include "installer/core/seal.h"
#include "installer/core/system_check.h"
#include "installer/core/tree_copy.h"
#include "installer/core/zip_extract.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <fcntl.h>
#include <filesystem>
#include <mutex>
#include <optional>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace {

const QString kSealFailed = QStringLiteral("应用签名校验没通过，请重新下载安装器。");
const QString kCopyFailed = QStringLiteral("复制失败：");
// Nobody reads it: the window has closed.
const QString kStopped = QStringLiteral("安装已中止：窗口已关闭");
constexpr qint64 kMaxPlistBytes = 1 << 20;

// Shared by the copy thread and the progress poll.
struct Flag {
    std::mutex lock;
    bool done = false;
};

void removeQuietly(const QString &path)
{
    std::error_code ignored;
    std::filesystem::remove_all(std::filesystem::path(QFile::encodeName(path).toStdString()), ignored);
}

bool exists(const QString &path)
{
    struct stat st;
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0;
}

bool isPermission(int err) { return err == EACCES || err == EPERM; }

// Our own copy and unpacking say the errno; a tool's English words are the fallback.
bool refusedForPermission(const ToolResult &result)
{
    return isPermission(result.err) || result.text.contains(QLatin1String("ermission")) ||
           result.text.contains(QLatin1String("not permitted"));
}

// mkdir -p; the errno of the first failure, 0 on success.
int makePath(const QString &path)
{
    std::error_code ec;
    std::filesystem::create_directories(std::filesystem::path(QFile::encodeName(path).toStdString()), ec);
    return ec ? ec.value() : 0;
}

// The payload's files, read as they lie, before anything of them is trusted.
PayloadFiles payloadFiles(const InstallSettings &s)
{
    return s.isZip() ? PayloadFiles::zip(s.payload, s.brand.payloadName) : PayloadFiles::folder(s.payload);
}

// The main program named by the bundle's property list, by its path inside the bundle.
std::optional<QString> mainProgram(const PayloadFiles &files)
{
    const auto plist = files.open(QStringLiteral("Contents/Info.plist"));
    const auto info = plist ? PropertyList::parse(plist->read(kMaxPlistBytes)) : std::nullopt;
    const QString exe = info ? info->value(QStringLiteral("CFBundleExecutable")).toString() : QString();
    if (!Branding::isSingleComponent(exe))
        return std::nullopt;
    return QStringLiteral("Contents/MacOS/") + exe;
}

}  // namespace

void InstallRun::raise(double value)
{
    m_progress = std::max(m_progress, value);
    m_sink.raiseProgress(m_progress);
}

void InstallRun::pause(double seconds) { m_stop.sleepFor(std::chrono::duration<double>(seconds * m_s.pauseScale)); }

void InstallRun::stopIfAsked() const
{
    if (m_stop.requested())
        throw InstallError(kStopped);
}

void InstallRun::stopIfAskedDropping(const QString &stage) const
{
    if (!m_stop.requested())
        return;
    removeQuietly(stage);
    throw InstallError(kStopped);
}

void InstallRun::run()
{
    m_sink.setStep(Step::Check);
    pause(0.5);
    stopIfAsked();
    check();
    raise(0.06);
    m_sink.setStep(Step::Quit);
    stopIfAsked();
    if (m_s.isDefaultDest)
        quitRunning();
    pause(0.35);
    raise(0.14);
    m_sink.setStep(Step::Copy);
    stopIfAsked();
    copyApp();
    raise(0.9);
    m_sink.setStep(Step::Verify);
    m_sink.setDetail(QStringLiteral("检查签名是否完整"));
    pause(0.4);
    verify();
    raise(0.97);
    m_sink.setStep(Step::Finish);
    m_sink.setDetail(QString());
    writeDesktopEntry();
    pause(0.4);
    raise(1.0);
    pause(0.3);
}

void InstallRun::check()
{
    if (!exists(m_s.payload))
        throw InstallError(QStringLiteral("安装包不完整：找不到应用文件，请重新下载安装器"));
    // Read only: nothing of the payload may run before its seal is checked.
    const PayloadFiles files = payloadFiles(m_s);
    const auto program = mainProgram(files);
    const auto missing = program ? SystemCheck::missingLibraries(files, *program) : std::nullopt;
    if (!missing)
        throw InstallError(QStringLiteral("安装包不完整：找不到应用文件，请重新下载安装器"));
    if (!missing->isEmpty())
        throw InstallError(SystemCheck::missingMessage(*missing));
    // A destination the user may not create is left to the administrator command, which creates it.
    const int err = makePath(m_s.destDir);
    if (err != 0 && !isPermission(err))
        throw SystemError::fileError(err, m_s.destDir);
}

void InstallRun::quitRunning()
{
    const QList<RunningCopy> copies = RunningCopy::find(m_s.brand.targetID);
    if (copies.isEmpty())
        return;
    m_sink.setDetail(QStringLiteral("正在退出 ") + m_s.brand.display);
    for (const RunningCopy &copy : copies)
        copy.terminate();
    for (int i = 0; i < 50; ++i) {
        if (std::all_of(copies.begin(), copies.end(), [](const RunningCopy &c) { return c.isTerminated(); }))
            return;
        // A closed window forces nothing to quit.
        stopIfAsked();
        pause(0.1);
    }
    for (const RunningCopy &copy : copies)
        copy.forceTerminate();
    pause(0.5);
}

void InstallRun::copyApp()
{
    const bool zip = m_s.isZip();
    const qint64 total = std::max<qint64>(1, zip ? m_s.payloadBytes : folderSize(m_s.payload));
    const QString stage = m_s.stagingFolder();
    const QString staged = m_s.stagedBundle();
    removeQuietly(stage);
    // A leftover the user cannot remove (an interrupted administrator run) is root's to clear.
    if (exists(stage))
        return copyPrivileged();
    if (const int err = makePath(stage)) {
        if (isPermission(err))
            return copyPrivileged();
        throw SystemError::fileError(err, stage);
    }
    const QString verb = zip ? QStringLiteral("解压") : QStringLiteral("复制");
    m_sink.setDetail(QStringLiteral("正在") + verb + QStringLiteral("…"));

    Flag flag;
    ToolResult result;
    std::thread tool([&] {
        ToolResult r = zip ? ZipExtract::extract(m_s.payload, stage, m_stop.token())
                           : TreeCopy::copy(m_s.payload, staged, m_stop.token());
        std::lock_guard guard(flag.lock);
        result = r;
        flag.done = true;
    });
    for (;;) {
        {
            std::lock_guard guard(flag.lock);
            if (flag.done)
                break;
        }
        const double frac = std::min(1.0, double(folderSize(stage)) / double(total));
        raise(0.14 + 0.76 * frac);
        m_sink.setDetail(QStringLiteral("正在") + verb + QLatin1Char(' ') +
                         QString::number(int(std::floor(frac * 100))) + QLatin1Char('%'));
        std::this_thread::sleep_for(std::chrono::milliseconds(80));
    }
    tool.join();

    stopIfAskedDropping(stage);
    if (result.ok() && exists(staged)) {
        // The new copy must pass its seal before the old version is touched.
        try {
            verifyOrThrow(staged);
        } catch (const InstallError &) {
            removeQuietly(stage);
            throw;
        }
        // The last moment the old copy can stay as it was.
        stopIfAskedDropping(stage);
        m_sink.setDetail(QStringLiteral("正在替换旧版本"));
        if (!replace(staged)) {
            removeQuietly(stage);
            return copyPrivileged();
        }
        removeQuietly(stage);
        return;
    }
    removeQuietly(stage);
    if (refusedForPermission(result))
        return copyPrivileged();
    throw InstallError(kCopyFailed + result.text.trimmed());
}

bool InstallRun::replace(const QString &staged)
{
    const QByteArray from = QFile::encodeName(staged);
    const QByteArray to = QFile::encodeName(m_s.target());
    if (exists(m_s.target())) {
        // Both trees swap places in one step; the old one is then where the staged one was.
        if (::renameat2(AT_FDCWD, from.constData(), AT_FDCWD, to.constData(), RENAME_EXCHANGE) != 0) {
            if (isPermission(errno))
                return false;
            throw SystemError::fileError(errno, m_s.target());
        }
        removeQuietly(staged);
        return true;
    }
    if (::rename(from.constData(), to.constData()) != 0) {
        if (isPermission(errno))
            return false;
        throw SystemError::fileError(errno, m_s.target());
    }
    return true;
}

void InstallRun::copyPrivileged()
{
    m_sink.setDetail(QStringLiteral("需要管理员权限，请在弹窗中确认"));
    // Root works in the destination's physical path, found once here before the password is asked for;
    // root confirms it, and the staged copy and the installed tree are checked there too, so a link of
    // the user's on the way that is pointed elsewhere meanwhile changes neither what root writes nor
    // what is checked.
    const auto physical = PhysicalPath::of(m_s.destDir);
    if (!physical)
        throw InstallError(kCopyFailed + errnoText(ENOENT, m_s.destDir));
    // The user unpacks and checks the payload in a private folder first, so a bad payload never asks
    // for the password. That tree stays changeable by the user's processes, so root copies it into a
    // staging folder only root can write, and that copy is what is checked before it replaces the old one.
    QTemporaryDir own(QDir::tempPath() + QStringLiteral("/tavo-installer-XXXXXX"));
    if (!own.isValid())
        throw InstallError(kCopyFailed + own.errorString());
    const QString source = own.filePath(m_s.brand.payloadName);
    const ToolResult copied = m_s.isZip() ? ZipExtract::extract(m_s.payload, own.path(), m_stop.token())
                                          : TreeCopy::copy(m_s.payload, source, m_stop.token());
    stopIfAsked();
    if (!copied.ok() || !exists(source))
        throw InstallError(kCopyFailed + copied.text.trimmed());
    verifyOrThrow(source);
    stopIfAsked();

    const QString &dest = *physical;
    const QString stageName = m_s.stagingName();
    const QString staged = dest + QLatin1Char('/') + stageName + QLatin1Char('/') + m_s.brand.payloadName;
    const QString command =
        PrivilegedCommand::install(QFileInfo(source).absoluteFilePath(), dest, stageName, m_s.brand.payloadName);
    // A closed window does not wait for the administrator command: it may be waiting on a password, and
    // what it stages is root's.
    m_stop.release();
    // Root goes on when this process answers "ok": from here no other process of the user may
    // attach to it or open its descriptors to answer in its place.
    ::prctl(PR_SET_DUMPABLE, 0);
    std::optional<ToolResult> check;
    const ToolResult result = PrivilegedCommand::run(m_s.pkexec, command, [&] {
        check = Seal::verify(staged, m_s.publicKey);
        return check->ok();
    });
    if (check && !check->ok())
        throw InstallError(kSealFailed + check->text.trimmed());
    if (result.ok()) {
        m_installed = dest + QLatin1Char('/') + m_s.brand.payloadName;
        return;
    }
    if (result.status == PrivilegedCommand::kDestinationMoved)
        throw InstallError(kCopyFailed + QStringLiteral("目标文件夹在安装途中指向了别处，请重试"));
    if (result.status == PrivilegedCommand::kDismissed)
        throw InstallError(QStringLiteral("已取消：没有授权管理员权限"));
    if (const auto refused = PrivilegedCommand::rightsNotGranted(result))
        throw InstallError(*refused);
    throw InstallError(kCopyFailed + result.text.trimmed());
}

void InstallRun::verifyOrThrow(const QString &bundle)
{
    const ToolResult result = Seal::verify(bundle, m_s.publicKey);
    if (!result.ok())
        throw InstallError(kSealFailed + result.text.trimmed());
}

QString InstallRun::installed() const { return m_installed.isEmpty() ? m_s.target() : m_installed; }

void InstallRun::verify() { verifyOrThrow(installed()); }

void InstallRun::writeDesktopEntry()
{
    if (!m_s.desktopFolder.isEmpty())
        DesktopEntry::write(m_s.desktopFolder, m_s.brand, QFileInfo(installed()).absoluteFilePath());
}
