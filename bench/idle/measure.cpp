#include "bench/idle/measure.h"

#include "bench/idle/options.h"
#include "bench/idle/pause.h"
#include "bench/idle/session.h"
#include "bench/idle/shots.h"
#include "bench/support/proc_times.h"
#include "bench/support/qt/pinned_child.h"

#include <QElapsedTimer>
#include <QImage>
#include <QRegularExpression>
#include <QThread>
#include <functional>

using PinnedChild::end;
using PinnedChild::endedWhy;

Measure::Measure(Session &session, const Options &options)
    : m_session(session), m_options(options), m_start(session, options.settle)
{}

double Measure::cpuOver(qint64 pid, bool tree)
{
    const auto read = [pid, tree] {
        return tree ? bench::procTreeCpuSeconds(pid_t(pid)) : bench::procCpuSeconds(pid_t(pid));
    };
    const double before = read();
    QElapsedTimer wall;
    wall.start();
    Pause::forMs(m_options.seconds * 1000);
    const double after = read();
    if (before < 0 || after < 0)
        return -1;
    return (after - before) / (wall.nsecsElapsed() / 1e9);
}

double Measure::changesPerSecond(const QRect &patch)
{
    // Sampled well above the frame clock's rate; a changed patch is a new frame shown there.
    QElapsedTimer t;
    t.start();
    QImage last = m_session.screen().grab(patch);
    int changes = 0;
    while (t.elapsed() < 2000) {
        QThread::msleep(5);
        const QImage now = m_session.screen().grab(patch);
        if (now != last)
            ++changes;
        last = now;
    }
    return changes / (t.nsecsElapsed() / 1e9);
}

Figures Measure::of(const Scene &scene)
{
    XScreen &screen = m_session.screen();
    Figures f;
    XScreen::Window window = 0;
    QString why;
    std::unique_ptr<QProcess> app = m_start.start(scene, false, &window, &why);
    if (!app) {
        f.failure = QStringLiteral("did not come up: ") + why;
        return f;
    }
    const qint64 pid = app->processId();
    const QRect g = screen.geometry(window);
    // A column down the window's left edge, where only the backdrop shows. A small patch there can sit for
    // seconds where the drift changes no pixel, and then sees only the sweep pass; down the whole edge every
    // drift frame changes something.
    const QRect patch(g.x() + 2, g.y() + 2, 4, g.height() - 4);
    f.shown = cpuOver(pid, scene.withHelpers);
    f.changesBefore = changesPerSecond(patch);
    QString slug = scene.name;
    slug.replace(QRegularExpression(QStringLiteral("[^a-z0-9]+")), QStringLiteral("-"));
    Shots::save(screen, m_options.shots, slug, window);

    // Each spell unseen, then seen again for a second; a program that ends on the way is said so.
    struct Spell {
        const char *name;
        double *figure;
        std::function<void()> begin, finish;
    };
    const Spell spells[] = {
        {"hidden", &f.hidden, [&] { screen.hide(window); }, [&] { screen.show(window); }},
        {"minimised", &f.minimised, [&] { screen.minimise(window); }, [&] { screen.restore(window); }},
        {"covered", &f.covered, [&] { screen.cover(g); }, [&] { screen.uncover(); }},
        {"locked", &f.locked, [&] { screen.lock(); }, [&] { screen.uncover(); }},
    };
    for (const Spell &spell : spells) {
        spell.begin();
        *spell.figure = cpuOver(pid, scene.withHelpers);
        spell.finish();
        Pause::forMs(1000);
        if (const QString ended = endedWhy(*app); !ended.isEmpty()) {
            *spell.figure = -1;
            f.failure = QStringLiteral("ended while %1: %2").arg(QLatin1String(spell.name), ended);
            return f;
        }
    }
    f.changesAfter = changesPerSecond(patch);
    Shots::save(screen, m_options.shots, slug + QStringLiteral("-after"), window);
    end(app);

    std::unique_ptr<QProcess> still = m_start.start(scene, true, &window, &why);
    if (still) {
        f.floor = cpuOver(still->processId(), scene.withHelpers);
        end(still);
    } else {
        f.failure = QStringLiteral("its still run did not come up: ") + why;
    }
    return f;
}
