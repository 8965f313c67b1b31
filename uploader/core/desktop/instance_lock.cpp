#include "uploader/core/desktop/instance_lock.h"

#include "uploader/core/desktop/app_paths.h"

bool InstanceLock::acquire()
{
    m_lock = std::make_unique<QLockFile>(AppPaths::dataFolder() + QStringLiteral("/TavoUploader.lock"));
    // No age limit: a lock counts as stale only when its process is gone.
    m_lock->setStaleLockTime(0);
    if (m_lock->tryLock(0))
        return true;
    m_lock.reset();
    return false;
}
