#include "uploader/core/instancelock.h"

#include "uploader/core/apppaths.h"

bool InstanceLock::acquire()
{
    lock_ = std::make_unique<QLockFile>(AppPaths::dataFolder() + QStringLiteral("/TavoUploader.lock"));
    // No age limit: a lock counts as stale only when its process is gone.
    lock_->setStaleLockTime(0);
    if (lock_->tryLock(0))
        return true;
    lock_.reset();
    return false;
}
