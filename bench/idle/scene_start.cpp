/*
 * Starts a scene's program on the app core, waits for its window and places it, then optionally
 * presses a control to open the measured window. It then waits until the scene reports ready and
 * lets it settle. The 30 s window wait and the 60 s ready wait share one timer started after
 * launch. On failure nothing is returned and why holds a reason.
 */
#include "bench/idle/scene_start.h"

#include "bench/idle/pause.h"
#include "bench/idle/session.h"
#include "bench/support/qt/pinned_child.h"

#include <QElapsedTimer>

using PinnedChild::end;
using PinnedChild::endedWhy;
using PinnedChild::launch;

std::unique_ptr<QProcess> SceneStart::start(const Scene &scene, bool still, XScreen::Window *window, QString *why)
{
    XScreen &screen = m_session.screen();
    // Found in a run of its own before: the program runs once at a time.
    m_press.locateOnce(scene);
    scene.prepare();
    std::unique_ptr<QProcess> p = launch(scene.program, scene.args, m_session.appEnv(still), m_session.appCore());
    if (!p) {
        *why = QStringLiteral("cannot start ") + scene.program;
        return nullptr;
    }
    QElapsedTimer t;
    t.start();
    *window = 0;
    // Polls every 100 ms and leaves early if the process stops running.
    while (!*window && t.elapsed() < 30000 && p->state() == QProcess::Running) {
        Pause::forMs(100);
        *window = screen.windowOf(pid_t(p->processId()));
    }
    if (*window && scene.place)
        screen.place(*window, *scene.place);
    if (*window && !scene.pressName.isEmpty() && !m_press.press(scene, *p, window))
        *why = m_press.located(scene) ? QStringLiteral("pressing 「%1」 opened no window").arg(scene.pressName)
                                      : QStringLiteral("no 「%1」 found over AT-SPI").arg(scene.pressName);
    bool ready = false;
    // A non-empty why here means the press failed, so the ready loop is skipped and the start
    // fails.
    while (*window && why->isEmpty() && t.elapsed() < 60000 && p->state() == QProcess::Running) {
        if ((ready = scene.ready()))
            break;
        Pause::forMs(100);
    }
    if (!ready) {
        const QString ended = endedWhy(*p);
        if (!ended.isEmpty())
            *why = ended;
        else if (why->isEmpty())
            *why = !*window ? QStringLiteral("no window within 30 s")
                            : QStringLiteral("not ready within 60 s: ") + scene.readyWhat;
        end(p);
        return nullptr;
    }
    // After a press, window names the opened window, and that window is placed too.
    if (!scene.pressName.isEmpty() && scene.place)
        screen.place(*window, *scene.place);
    Pause::forMs(m_settle * 1000);
    if (const QString ended = endedWhy(*p); !ended.isEmpty()) {
        *why = ended;
        return nullptr;
    }
    p->readAllStandardError();
    return p;
}
