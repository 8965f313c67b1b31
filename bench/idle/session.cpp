#include "bench/idle/session.h"

#include "bench/idle/quiet_core.h"
#include "bench/support/cpu_cores.h"
#include "bench/support/qt/pinned_child.h"
#include "uploader/collector/testing/engine_environment.h"

#include <QElapsedTimer>
#include <QFile>
#include <QUuid>
#include <cstdio>

namespace EngineEnvironment = tavo::test::EngineEnvironment;

bool Session::start(int core)
{
    if (!m_dir.isValid())
        return false;
    const std::vector<int> cores = bench::ownCores();
    // With no core asked for, the quickest core on the reference loop is taken; if none could be
    // timed, the last own core is used.
    if (core < 0) {
        const QList<CoreSpeed> ranked = rankCores(cores);
        core = ranked.isEmpty() ? cores.back() : ranked.first().core;
        if (ranked.size() > 1)
            std::printf("cores timed on a reference loop: quickest %d (%.0f ms), slowest %d (%.0f ms)\n",
                        ranked.first().core, ranked.first().ms, ranked.last().core, ranked.last().ms);
    }
    m_appCore = {core};
    for (int c : cores)
        if (c != core)
            m_helperCores.push_back(c);
    // On a one-core machine the helpers share the app's core.
    if (m_helperCores.empty())
        m_helperCores = m_appCore;
    const QProcessEnvironment base = QProcessEnvironment::systemEnvironment();

    // With -displayfd 1, Xvfb writes its display number to standard output, and the loop below
    // turns e.g. 99 into :99.
    m_xvfb = PinnedChild::launch(QStringLiteral("Xvfb"),
                                 {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-nolisten"),
                                  QStringLiteral("tcp"), QStringLiteral("-screen"), QStringLiteral("0"),
                                  QStringLiteral("%1x%2x24").arg(kScreen.width()).arg(kScreen.height())},
                                 base, m_helperCores);
    if (!m_xvfb)
        return false;
    QElapsedTimer t;
    t.start();
    // Polls for up to 15 s; if no number arrives, the display stays empty when XScreen is built.
    while (m_display.isEmpty() && t.elapsed() < 15000) {
        m_xvfb->waitForReadyRead(100);
        const QByteArray out = m_xvfb->readAllStandardOutput().trimmed();
        if (!out.isEmpty())
            m_display = ":" + out;
    }
    m_screen = std::make_unique<XScreen>(m_display);
    if (!m_screen->ok()) {
        std::fprintf(stderr, "idle-bench: Xvfb did not start\n");
        return false;
    }

    m_bus = PinnedChild::launch(
        QStringLiteral("dbus-daemon"),
        {QStringLiteral("--session"), QStringLiteral("--nofork"), QStringLiteral("--print-address=1")}, base,
        m_helperCores);
    // When dbus-daemon fails to start, the address stays empty and appEnv sets no bus address.
    if (m_bus)
        m_busAddress = PinnedChild::readLine(*m_bus, "unix:", 5000).prepend("unix:");

    // The film site's pages on loopback; the engine's flags (inherited by the programs) send every host there.
    EngineEnvironment::prepare();
    EngineEnvironment::serveFilmSite(EngineEnvironment::site());

    // The stand-in server with one account; its session token is this run's own.
    m_token = QUuid::createUuid().toString(QUuid::Id128);
    // The token is new on each run, and the account's password is another random id written only
    // to this config.
    QFile config(m_dir.filePath(QStringLiteral("devserver.json")));
    if (!config.open(QIODevice::WriteOnly))
        return false;
    config.write(
        QStringLiteral(R"({"accounts": [{"name": "bench", "session": "%1", "password": "%2",
 "permissions": ["video.upload", "video.media", "meta.manage"]}], "storage_dir": "%3", "verify": false})")
            .arg(m_token, QUuid::createUuid().toString(QUuid::Id128), m_dir.filePath(QStringLiteral("storage")))
            .toUtf8());
    config.close();
    m_server = PinnedChild::launch(QStringLiteral(TAVO_DEVSERVER_PATH), {QStringLiteral("-config"), config.fileName()},
                                   base, m_helperCores);
    if (!m_server)
        return false;
    // The server prints a line with its API address; an empty read within 10 s counts as failure.
    m_api = QString::fromUtf8(PinnedChild::readLine(*m_server, "api ", 10000));
    if (m_api.isEmpty()) {
        std::fprintf(stderr, "idle-bench: the stand-in did not start\n");
        return false;
    }
    return true;
}

// Ends the children in reverse order of start.
void Session::stop()
{
    PinnedChild::end(m_server);
    PinnedChild::end(m_bus);
    PinnedChild::end(m_xvfb);
}

QProcessEnvironment Session::appEnv(bool still) const
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    const QString home = m_dir.filePath(QStringLiteral("home"));
    env.insert(QStringLiteral("HOME"), home);
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), home + QStringLiteral("/config"));
    env.insert(QStringLiteral("XDG_DATA_HOME"), home + QStringLiteral("/data"));
    env.insert(QStringLiteral("XDG_CACHE_HOME"), home + QStringLiteral("/cache"));
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), home + QStringLiteral("/run"));
    env.insert(QStringLiteral("DISPLAY"), QString::fromUtf8(m_display));
    if (!m_busAddress.isEmpty())
        env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), QString::fromUtf8(m_busAddress));
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    env.insert(QStringLiteral("LC_ALL"), QStringLiteral("C.UTF-8"));
    env.insert(QStringLiteral("TAVO_ENCODER"), QStringLiteral(FAKE_ENCODER_PATH));
    env.insert(QStringLiteral("TAVO_FAKE_DIR"), m_dir.filePath(QStringLiteral("encoder")));
    env.remove(QStringLiteral("QT_ACCESSIBILITY"));
    env.remove(QStringLiteral("QT_LINUX_ACCESSIBILITY_ALWAYS_ON"));
    // TAVO_KIT_STILL is set only for the floor run and removed otherwise, so an inherited value
    // cannot still a measured run.
    if (still)
        env.insert(QStringLiteral("TAVO_KIT_STILL"), QStringLiteral("1"));
    else
        env.remove(QStringLiteral("TAVO_KIT_STILL"));
    return env;
}
