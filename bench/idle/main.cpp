// idle-bench [--seconds N] [--settle N] [--core N] [--only NAME] [--shots DIR] [--uploader PATH]
// [--installer PATH]: what the real programs cost
// while they sit idle. Each runs on its own X server (Xvfb, 1440x900) pinned to one core (without --core, the
// quickest of the bench's own cores on a reference loop; the others run the helpers): the uploader's login
// screen, its main window logged in against the stand-in with an empty list and with 20 cards (one of them
// running on a stand-in encoder that reports progress four times a second), the installer's ready screen and the
// collector window on the film site's fixture pages (served here on loopback; its web engine's processes count).
// For each window it reads the process's CPU time from /proc/PID/stat over N seconds (default 20) while shown,
// then hidden, minimised, covered and behind a screen locker, and once more with the kit's motion switched off
// (TAVO_KIT_STILL=1): the floor, measured in the same run, so a busy machine shows in both. It also samples
// the screen to count how often the backdrop changes, before and after the unseen spells.
#include "bench/idle/measure.h"
#include "bench/idle/options.h"
#include "bench/idle/report.h"
#include "bench/idle/scenes.h"
#include "bench/idle/session.h"

#include <QCoreApplication>
#include <signal.h>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const Options o = Options::fromArguments(app.arguments());
    signal(SIGPIPE, SIG_IGN);
    Session session;
    if (!session.start(o.core))
        return 1;
    Report::header(session, o.seconds);
    Measure measure(session, o);
    bool allOk = true;
    for (const Scene &scene : Scenes::all(session, o)) {
        if (!o.only.isEmpty() && !scene.name.contains(o.only))
            continue;
        allOk = Report::scene(scene, measure.of(scene)) && allOk;
    }
    session.stop();
    return allOk ? 0 : 3;
}
