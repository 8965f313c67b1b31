/*
 * Prints the bench's header and, for each scene, its figures against their targets, returning
 * whether the scene passed. A figure below zero prints as n/a. The unseen figures are judged by
 * their largest, and all four must have been measured. The backdrop check compares changes per
 * second before and after the unseen spells.
 */
#include "bench/idle/report.h"

#include "bench/idle/session.h"
#include "qt/kit/frame_clock.h"
#include "qt/widgets/aurora_background.h"

#include <algorithm>
#include <cstdio>

namespace {

// Negative means not measured; other values print with three decimals, e.g. 0.1234 as 0.123.
QString core(double v) { return v < 0 ? QStringLiteral("  n/a") : QString::number(v, 'f', 3); }

}  // namespace

namespace Report {

void header(const Session &session, int seconds)
{
    // Only the first entry of the app core list is printed.
    std::printf("idle-bench: %dx%d under Xvfb, each program pinned to core %d, %d s per figure, in shares of one "
                "core\n",
                Session::kScreen.width(), Session::kScreen.height(), session.appCore().front(), seconds);
    std::printf(
        "motion: kit clock %d frames/s (title glint, fast borders, loops at most), backdrop drift %.1f frames/s "
        "(every clock frame while the pointer moves), light sweep %d frames/s, borders and logo ring as fast "
        "as 5 degrees a frame needs on the sweep's frames; floor = same window, TAVO_KIT_STILL=1\n",
        FrameClock::kFramesPerSecond, AuroraBackground::kFieldFramesPerSecond, AuroraBackground::kLightFramesPerSecond);
}

bool scene(const Scene &scene, const Figures &f)
{
    const bool shownOk = f.shown >= 0 && f.shown <= scene.target;
    const double unseen = std::max({f.hidden, f.minimised, f.covered, f.locked});
    // The min check fails the scene when any unseen figure is still -1, even if the largest would
    // pass.
    const bool unseenOk = std::min({f.hidden, f.minimised, f.covered, f.locked}) >= 0 && unseen <= kUnseenTarget;
    // Seen again, the backdrop moves as often as before.
    const bool moving = !scene.backdrop || (f.changesBefore > 0 && f.changesAfter >= 0.5 * f.changesBefore);
    // A scene without a backdrop passes the motion check; with one, e.g. 10 changes/s before needs
    // at least 5 after, and 0 before fails. Any failure message also fails the scene.
    const bool ok = shownOk && unseenOk && moving && f.failure.isEmpty();
    std::printf("%-34s shown %s (floor %s, %s x floor; target <= %.2f) %s\n", qPrintable(scene.name),
                qPrintable(core(f.shown)), qPrintable(core(f.floor)),
                f.floor > 0 ? qPrintable(QString::number(f.shown / f.floor, 'f', 1)) : "n/a", scene.target,
                shownOk ? "OK" : "MISSED");
    std::printf("%-34s hidden %s, minimised %s, covered %s, locked %s (target <= %.2f) %s\n", "",
                qPrintable(core(f.hidden)), qPrintable(core(f.minimised)), qPrintable(core(f.covered)),
                qPrintable(core(f.locked)), kUnseenTarget, unseenOk ? "OK" : "MISSED");
    if (scene.backdrop)
        std::printf("%-34s backdrop seen changing %.1f times/s before, %.1f after the unseen spells %s\n", "",
                    f.changesBefore, f.changesAfter, moving ? "OK" : "MISSED");
    else
        std::printf("%-34s no backdrop: its page and controls stand still\n", "");
    if (!f.failure.isEmpty())
        std::printf("%-34s FAILED: %s\n", "", qPrintable(f.failure));
    std::fflush(stdout);
    return ok;
}

}  // namespace Report
