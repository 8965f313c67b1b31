#pragma once

#include "uploader/core/desktop/sleep_inhibitor.h"

#include <QDBusObjectPath>
#include <QDBusUnixFileDescriptor>

// Sleep inhibition through the desktop portal, else logind; silent without a bus.
class DBusSleepInhibitor : public SleepInhibitor
{
public:
    ~DBusSleepInhibitor() override { end(); }
    void begin(const QString &reason) override;
    void end() override;

private:
    QDBusObjectPath m_portalRequest;
    QDBusUnixFileDescriptor m_logindLock;
};
