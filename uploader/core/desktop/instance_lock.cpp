#include "uploader/core/desktop/instance_lock.h"

#include "uploader/core/desktop/app_paths.h"

#include <cerrno>

bool InstanceLock::acquire()
{
    const QString folder = AppPaths::dataFolder();
    m_lock = std::make_unique<QLockFile>(folder + QStringLiteral("/TavoUploader.lock"));
    // No age limit: a lock counts as stale only when its process is gone.
    m_lock->setStaleLockTime(0);
    m_problem.reset();
    if (m_lock->tryLock(0))
        return true;
    const int code = errno;
    // Qt tells a lock held by a live process from one it could not write, but keeps the errno to itself.
    if (m_lock->error() != QLockFile::LockFailedError)
        m_problem = SaveProblem::of(folder, m_lock->error() == QLockFile::PermissionError ? EACCES : code);
    m_lock.reset();
    return false;
}

QString InstanceLock::failureText() const
{
    if (!m_problem)
        return kAlreadyRunningText;
    const QString then = m_problem->kind == SaveProblem::Kind::DiskFull ? QStringLiteral("请先腾出空间再打开。")
                                                                        : QStringLiteral("请让它能写以后再打开。");
    return m_problem->reason() + QStringLiteral("，Velmora Tavo 存不下任务记录，打不开；") + then;
}
