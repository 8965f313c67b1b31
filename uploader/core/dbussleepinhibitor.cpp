/*
 * Keeps the machine from sleeping over D-Bus. It first asks the desktop portal on the session bus,
 * and only when that bus is missing or the call fails does it take a logind inhibitor lock on the
 * system bus. Because begin() calls end() first, at most one of the two handles is held, and
 * repeated begin() calls replace the hold instead of stacking it.
 */
#include "uploader/core/dbussleepinhibitor.h"

#include <QDBusConnection>
#include <QDBusInterface>
#include <QDBusReply>
#include <QVariantMap>

namespace {
// Each blocking call waits at most two seconds for an unresponsive service.
constexpr int callTimeoutMs = 2000;
constexpr uint portalSuspend = 4;
}  // namespace

void DBusSleepInhibitor::begin(const QString &reason)
{
    end();
    QDBusConnection session = QDBusConnection::sessionBus();
    if (session.isConnected()) {
        QDBusInterface portal(QStringLiteral("org.freedesktop.portal.Desktop"),
                              QStringLiteral("/org/freedesktop/portal/desktop"),
                              QStringLiteral("org.freedesktop.portal.Inhibit"), session);
        portal.setTimeout(callTimeoutMs);
        // The empty string is the parent window identifier. The reply is the path of a request
        // object that keeps the inhibition until it is closed.
        const QDBusReply<QDBusObjectPath> reply = portal.call(QStringLiteral("Inhibit"), QString(), portalSuspend,
                                                              QVariantMap{{QStringLiteral("reason"), reason}});
        if (reply.isValid()) {
            portalRequest_ = reply.value();
            return;
        }
    }
    QDBusConnection system = QDBusConnection::systemBus();
    if (!system.isConnected())
        return;
    QDBusInterface logind(QStringLiteral("org.freedesktop.login1"), QStringLiteral("/org/freedesktop/login1"),
                          QStringLiteral("org.freedesktop.login1.Manager"), system);
    logind.setTimeout(callTimeoutMs);
    // logind's Inhibit takes what, who, why and mode. In block mode the returned descriptor holds
    // the lock for as long as it stays open.
    const QDBusReply<QDBusUnixFileDescriptor> reply =
        logind.call(QStringLiteral("Inhibit"), QStringLiteral("idle:sleep"), QStringLiteral("TavoUploader"), reason,
                    QStringLiteral("block"));
    if (reply.isValid())
        logindLock_ = reply.value();
}

void DBusSleepInhibitor::end()
{
    // An empty path means no portal hold is active, so no Close call is made.
    if (!portalRequest_.path().isEmpty()) {
        QDBusInterface request(QStringLiteral("org.freedesktop.portal.Desktop"), portalRequest_.path(),
                               QStringLiteral("org.freedesktop.portal.Request"), QDBusConnection::sessionBus());
        request.setTimeout(callTimeoutMs);
        request.call(QStringLiteral("Close"));
        portalRequest_ = QDBusObjectPath();
    }
    // Closing the descriptor releases logind's lock.
    logindLock_ = QDBusUnixFileDescriptor();
}
