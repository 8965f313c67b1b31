/*
 * Finds where a scene's opening control sits and presses it during the measured runs. The first
 * time a scene with a control starts, locateOnce runs locate and caches the answer by scene name,
 * misses included. locate starts an AT-SPI bus, runs the program with accessibility on and waits
 * for its window, then has a Python finder report the control's box, which is kept relative to the
 * window. press then clicks the centre of that box in the measured window until the program opens
 * another window, so locateOnce must come first or press returns false.
 */
#include "bench/idle/control_press.h"

#include "bench/idle/pause.h"
#include "bench/idle/session.h"
#include "bench/support/qt/pinned_child.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <cstdio>

using PinnedChild::end;
using PinnedChild::endedWhy;
using PinnedChild::launch;

// A miss is stored as an empty optional, so a missing control is looked for only once; scenes
// without a press name are skipped.
void ControlPress::locateOnce(const Scene &scene)
{
    if (!scene.pressName.isEmpty() && !m_controls.contains(scene.name))
        m_controls.insert(scene.name, locate(scene));
}

std::optional<QRect> ControlPress::locate(const Scene &scene)
{
    XScreen &screen = m_session.screen();
    QProcessEnvironment env = m_session.appEnv(false);
    std::unique_ptr<QProcess> bridge = launch(QStringLiteral("/usr/libexec/at-spi-bus-launcher"),
                                              {QStringLiteral("--launch-immediately")}, env, m_session.helperCores());
    // Gives the bus launcher a second to start; accessibility is then switched on only in this
    // copy of the environment.
    Pause::forMs(1000);
    env.insert(QStringLiteral("QT_LINUX_ACCESSIBILITY_ALWAYS_ON"), QStringLiteral("1"));
    env.insert(QStringLiteral("QT_ACCESSIBILITY"), QStringLiteral("1"));
    scene.prepare();
    std::unique_ptr<QProcess> app = launch(scene.program, scene.args, env, m_session.helperCores());
    std::optional<QRect> found;
    XScreen::Window window = 0;
    QElapsedTimer t;
    t.start();
    while (app && !window && t.elapsed() < 30000 && app->state() == QProcess::Running) {
        Pause::forMs(100);
        window = screen.windowOf(pid_t(app->processId()));
    }
    if (window) {
        if (scene.place)
            screen.place(window, *scene.place);
        std::unique_ptr<QProcess> finder =
            launch(QStringLiteral("/usr/bin/python3"),
                   {QStringLiteral(TAVO_FIND_CONTROL_PATH), QFileInfo(scene.program).fileName(), scene.pressRole,
                    scene.pressName},
                   env, m_session.helperCores());
        // The finder gets up to 70 s and must print four numbers, x y width height on screen; with
        // the window at (100,50), "700 500 120 32" becomes the window-relative box
        // (600,450,120,32).
        const QList<QByteArray> box = finder && finder->waitForFinished(70000)
                                          ? finder->readAllStandardOutput().trimmed().split(' ')
                                          : QList<QByteArray>{};
        if (box.size() == 4)
            found = QRect(box[0].toInt(), box[1].toInt(), box[2].toInt(), box[3].toInt())
                        .translated(-screen.geometry(window).topLeft());
        if (box.size() != 4 && finder)
            std::fprintf(stderr, "idle-bench: AT-SPI: %s\n", finder->readAllStandardError().constData());
        end(finder);
    } else if (app) {
        const QString ended = endedWhy(*app);
        std::fprintf(stderr, "idle-bench: AT-SPI run: %s\n",
                     qPrintable(ended.isEmpty() ? QStringLiteral("no window within 30 s") : ended));
    }
    // The bridge is stopped last, after the program that used it.
    end(app);
    end(bridge);
    return found;
}

bool ControlPress::press(const Scene &scene, QProcess &p, XScreen::Window *window)
{
    XScreen &screen = m_session.screen();
    const std::optional<QRect> control = m_controls.value(scene.name);
    if (!control)
        return false;
    // Pressed again every two seconds: the first press may come before the window takes input.
    QElapsedTimer t;
    t.start();
    // Starting at -2000 makes the first click happen at once, since 0 - (-2000) reaches the 2000
    // ms gap.
    qint64 pressed = -2000;
    while (t.elapsed() < 30000 && p.state() == QProcess::Running) {
        if (t.elapsed() - pressed >= 2000) {
            // For the box (600,450,120,32) the centre clicked is (659,465).
            screen.click(*window, control->center());
            pressed = t.elapsed();
        }
        Pause::forMs(100);
        if (const XScreen::Window opened = screen.windowOf(pid_t(p.processId()), *window)) {
            screen.minimise(*window);
            *window = opened;
            return true;
        }
    }
    return false;
}
