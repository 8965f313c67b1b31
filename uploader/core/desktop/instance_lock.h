#pragma once

#include <QLockFile>
#include <QString>
#include <memory>

// One TavoUploader per user: a second one would run the same pending jobs. The text names the program as its
// window does.
class InstanceLock
{
public:
    static inline const QString kAlreadyRunningText = QStringLiteral("Velmora Tavo 已经在运行，请使用已经打开的窗口");

    // Takes the lock in the data folder; false while another live process holds it.
    bool acquire();
    bool held() const { return m_lock && m_lock->isLocked(); }

private:
    std::unique_ptr<QLockFile> m_lock;
};
