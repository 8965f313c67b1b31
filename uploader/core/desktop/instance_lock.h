#pragma once

#include "uploader/core/desktop/save_problem.h"

#include <QLockFile>
#include <QString>
#include <memory>
#include <optional>

// One TavoUploader per user: a second one would run the same pending jobs. The text names the program as its
// window does.
class InstanceLock
{
public:
    static inline const QString kAlreadyRunningText = QStringLiteral("Velmora Tavo 已经在运行，请使用已经打开的窗口");

    // Takes the lock in the data folder; false while another live process holds it, or when the folder takes
    // no lock file (problem() then says why).
    bool acquire();
    bool held() const { return m_lock && m_lock->isLocked(); }
    // Why the last acquire() could not write its lock file; nothing when it could, or another copy holds it.
    const std::optional<SaveProblem> &problem() const { return m_problem; }
    // What a person reads when acquire() failed.
    QString failureText() const;

private:
    std::unique_ptr<QLockFile> m_lock;
    std::optional<SaveProblem> m_problem;
};
