/*
 * Turns a failed write in the data folder into a classified SaveProblem and the Chinese sentences
 * shown for it. of() inspects the folder's file system, and text() joins reason() and whenSaved()
 * into one message.
 */
#include "uploader/core/desktop/save_problem.h"

#include "qt/base/system_error_text.h"

#include <QFile>
#include <cerrno>
#include <sys/statvfs.h>

namespace {

// Less room than this counts as a full disk: a small file needs a block or two.
constexpr unsigned long long kNearlyFull = 64 << 10;

}  // namespace

SaveProblem SaveProblem::of(const QString &folder, int code)
{
    SaveProblem problem{Kind::Other, folder, code};
    struct statvfs fs = {};
    // When statvfs fails, known stays false and only the errno code decides the kind.
    const bool known = ::statvfs(QFile::encodeName(folder).constData(), &fs) == 0;
    // Read-only is tested first, so a full disk that is also mounted read-only reports ReadOnly.
    // For example, 10 free blocks of 4096 bytes is 40960, under 64 KiB, so even another errno
    // counts as DiskFull.
    if (code == EROFS || (known && (fs.f_flag & ST_RDONLY)))
        problem.kind = Kind::ReadOnly;
    else if (code == ENOSPC || code == EDQUOT || (known && fs.f_bavail * fs.f_frsize < kNearlyFull))
        problem.kind = Kind::DiskFull;
    return problem;
}

QString SaveProblem::reason() const
{
    const QString place = QStringLiteral("数据文件夹“%1”").arg(folder);
    switch (kind) {
    case Kind::DiskFull: return place + QStringLiteral("所在的磁盘已满");
    case Kind::ReadOnly: return place + QStringLiteral("所在的磁盘是只读的");
    case Kind::Other: break;
    }
    return place + QStringLiteral("写不进去（%1）").arg(SystemErrorText::errnoText(code));
}

QString SaveProblem::whenSaved() const
{
    return kind == Kind::DiskFull ? QStringLiteral("腾出空间后") : QStringLiteral("能写进去以后");
}

QString SaveProblem::text() const
{
    return reason() + QStringLiteral("，任务记录暂时存不进去；") + whenSaved() +
           QStringLiteral("会自动保存，在那之前退出会丢掉没存下的记录。");
}
