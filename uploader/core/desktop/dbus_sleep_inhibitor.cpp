/*
 * Prevents sleep while work runs. It asks the desktop portal's Inhibit interface on the session
 * bus first, and falls back to logind on the system bus when there is no session bus or the portal
 * gives no valid reply. begin() always ends the previous hold first, and end() releases either
 * kind, so both may be called any number of times. The destructor in the header calls end().
 */
#include "uploader/core/desktop/dbus_sleep_inhibitor.h"

#include <QDBusConnection>
#include <QDBusInterface>
#include <QDBusReply>
#include <QVariantMap>

namespace {
// Caps each blocking D-Bus call at two seconds, so a stalled service cannot hold up the caller for
// longer.
constexpr int kCallTimeoutMs = 2000;
constexpr uint kPortalSuspend = 4;
}  // namespace

void DBusSleepInhibitor::begin(const QString &reason)
{
    end();
    QDBusConnection session = QDBusConnection::sessionBus();
    if (session.isConnected()) {
        QDBusInterface portal(QStringLiteral("org.freedesktop.portal.Desktop"),
                              QStringLiteral("/org/freedesktop/portal/desktop"),
                              QStringLiteral("org.freedesktop.portal.Inhibit"), session);
        portal.setTimeout(kCallTimeoutMs);
        // The window identifier is left empty. The portal answers with a request object path, and
        // closing that object ends the inhibition.
        const QDBusReply<QDBusObjectPath> reply = portal.call(QStringLiteral("Inhibit"), QString(), kPortalSuspend,
                                                              QVariantMap{{QStringLiteral("reason"), reason}});
        if (reply.isValid()) {
            m_portalRequest = reply.value();
            return;
        }
    }
    QDBusConnection system = QDBusConnection::systemBus();
    if (!system.isConnected())
        return;
    QDBusInterface logind(QStringLiteral("org.freedesktop.login1"), QStringLiteral("/org/freedesktop/login1"),
                          QStringLiteral("org.freedesktop.login1.Manager"), system);
    logind.setTimeout(kCallTimeoutMs);
    // The arguments are logind's what, who, why and mode. In "block" mode the lock lasts as long
    // as the returned descriptor is open.
    const QDBusReply<QDBusUnixFileDescriptor> reply =
        logind.call(QStringLiteral("Inhibit"), QStringLiteral("idle:sleep"), QStringLiteral("TavoUploader"), reason,
                    QStringLiteral("block"));
    if (reply.isValid())
        m_logindLock = reply.value();
}

void DBusSleepInhibitor::end()
{
    // The portal request is closed only when one was obtained; clearing the path afterwards makes
    // a second end() do nothing.
    if (!m_portalRequest.path().isEmpty()) {
        QDBusInterface request(QStringLiteral("org.freedesktop.portal.Desktop"), m_portalRequest.path(),
                               QStringLiteral("org.freedesktop.portal.Request"), QDBusConnection::sessionBus());
        request.setTimeout(kCallTimeoutMs);
        request.call(QStringLiteral("Close"));
        m_portalRequest = QDBusObjectPath();
    }
    // Closing the descriptor releases logind's lock.
    m_logindLock = QDBusUnixFileDescriptor();
}
