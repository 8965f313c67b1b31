/*
 * Measures what a finishing upload job costs the main window with a short and a long history on
 * disk. finishes() runs four held jobs through a WindowFixture and, releasing them one at a time,
 * records CPU of the process and of the window's thread for the finish, sixty driven frames of the
 * list's glide and the file flush; burst() releases twenty at once and times the wall clock and
 * the event loop's longest stall. run() freezes the frame clock, then prints medians and the
 * long-to-short ratio on the window's thread against a 1.3 target.
 */
#include "bench/main_window/finish.h"

#include "bench/support/cpu_clock.h"
#include "qt/kit/frame_clock.h"
#include "qt/kit/testing/manual_animation_driver.h"
#include "uploader/core/history.h"
#include "uploader/main_window/testing/window_fixture.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <optional>
#include <vector>

namespace {

// History sizes for the two runs; kFinishes jobs finish in each run.
constexpr int kShort = 100;
constexpr int kLong = 5000;
constexpr int kFinishes = 4;
// The list's spring settles well within this many frames of 1/60 s.
constexpr int kGlideFrames = 60;

// CPU milliseconds for one job's finish; process covers the whole process, main the window's
// thread, both through the glide and the final flush.
struct Cost {
    double process = 0;
    double main = 0;
    // The window's thread until the job has finished and its child ended, before any frame of the glide: the
    // part a long history can weigh on, which the frames' painting would hide.
    double finish = 0;
};

// Sorts a copy; of an even count it returns the upper middle, e.g. index 2 of 4 values. Needs a
// non-empty vector, which run() checks before calling medianOf.
double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

QString name(int i) { return QStringLiteral("finish-%1.mp4").arg(i); }

// kFinishes jobs run at once, each held until its flag appears; then they finish one by one.
std::vector<Cost> finishes(int history, tavo::test::ManualAnimationDriver &driver)
{
    tavo::test::WindowFixture f;
    // Saved before the window opens, so this history is on disk when it does.
    History::save(tavo::test::sampleHistory(history, QDateTime::currentDateTimeUtc()));
    if (!f.open()) {
        std::fprintf(stderr, "main-window-bench: the window or the stand-in settings did not come\n");
        // An empty result makes run() print nothing.
        return {};
    }
    f.window->resize(1280, 820);
    // All kFinishes jobs must run together, so each waits at its own flag rather than in the
    // queue.
    f.queue().setConcurrency(kFinishes);
    QList<QUrl> files;
    for (int i = 0; i < kFinishes; ++i) {
        // Each script reports transcode at 0.5, blocks until file go-i exists, then reports verify
        // and done and exits 0.
        f.script(name(i),
                 {"out {\"event\":\"stage\",\"stage\":\"transcode\"}",
                  "out {\"event\":\"progress\",\"stage\":\"transcode\",\"p\":0.5}",
                  QStringLiteral("waitfile go-%1").arg(i).toUtf8(), "out {\"event\":\"stage\",\"stage\":\"verify\"}",
                  QStringLiteral("out {\"event\":\"done\",\"vid\":\"v-%1\"}").arg(i).toUtf8(), "exit 0"});
        files.append(f.video(name(i)));
    }
    f.queue().add(files, {});
    QList<Job *> jobs;
    for (int i = 0; i < kFinishes; ++i)
        jobs.append(tavo::test::WindowFixture::find(f.queue(), name(i)));
    const bool started = QTest::qWaitFor(
        [&] { return std::all_of(jobs.begin(), jobs.end(), [](Job *j) { return j->stageKey() == "transcode"; }); },
        20000);
    if (!started) {
        std::fprintf(stderr, "main-window-bench: the jobs did not start\n");
        return {};
    }
    // Advances animations by two seconds and writes pending saves, so start-up motion and writes
    // are not counted in the first finish.
    driver.step(2000);
    f.queue().flushSaves();

    std::vector<Cost> costs;
    for (int i = 0; i < kFinishes; ++i) {
        Job *job = jobs[i];
        const double process = bench::processCpuSeconds();
        const double main = bench::threadCpuSeconds();
        f.release(QStringLiteral("go-%1").arg(i));
        // Finished alone is not enough: the wait also needs the child process gone.
        if (!QTest::qWaitFor([&] { return job->state().isFinished() && !job->process(); }, 20000)) {
            std::fprintf(stderr, "main-window-bench: a job did not finish\n");
            return {};
        }
        const double finish = (bench::threadCpuSeconds() - main) * 1000;
        for (int frame = 0; frame < kGlideFrames; ++frame) {
            // 1000/60 is 16 ms in integers, so sixty steps advance about 0.96 s, each followed by
            // a painted grab of the list.
            driver.step(1000 / 60);
            QApplication::processEvents();
            f.list().grab();
        }
        // Inside the measured span, so writing the files counts in process and main.
        f.queue().flushSaves();
        costs.push_back(
            {(bench::processCpuSeconds() - process) * 1000, (bench::threadCpuSeconds() - main) * 1000, finish});
    }
    return costs;
}

struct Burst {
    double wallMs = 0;
    double longestGapMs = 0;
};

// kBurst jobs finish at once over a long history: how long until each is done, its child ended and every file
// written, and the longest the window's event loop went without turning meanwhile (the disk's waits included);
// nothing when the burst did not run to its end.
std::optional<Burst> burst()
{
    constexpr int kBurst = 20;
    tavo::test::WindowFixture f;
    History::save(tavo::test::sampleHistory(kLong, QDateTime::currentDateTimeUtc()));
    if (!f.open()) {
        std::fprintf(stderr, "main-window-bench: the window or the stand-in settings did not come\n");
        return std::nullopt;
    }
    // Concurrency of kBurst so all twenty wait at the single flag go and finish together.
    f.queue().setConcurrency(kBurst);
    QList<QUrl> files;
    for (int i = 0; i < kBurst; ++i) {
        const QString file = QStringLiteral("burst-%1.mp4").arg(i);
        f.script(file, {"out {\"event\":\"stage\",\"stage\":\"verify\"}", "waitfile go",
                        QStringLiteral("out {\"event\":\"done\",\"vid\":\"b-%1\"}").arg(i).toUtf8(), "exit 0"});
        files.append(f.video(file));
    }
    f.queue().add(files, {});
    // Counts only jobs whose url has /burst- and passes test; true when all kBurst of them do.
    const auto all = [&](const std::function<bool(const Job *)> &test) {
        const QList<Job *> jobs = f.queue().jobs();
        return std::count_if(jobs.begin(), jobs.end(), [&](const Job *j) {
                   return j->url().contains(QStringLiteral("/burst-")) && test(j);
               }) == kBurst;
    };
    if (!QTest::qWaitFor([&] { return all([](const Job *j) { return j->stageKey() == "verify"; }); }, 20000)) {
        std::fprintf(stderr, "main-window-bench: the burst's jobs did not start\n");
        return std::nullopt;
    }
    f.queue().flushSaves();

    QElapsedTimer clock;
    qint64 last = 0;
    qint64 longest = 0;
    QTimer tick;
    tick.setTimerType(Qt::PreciseTimer);
    // Each 2 ms tick records the gap since the previous one, the first since the clock's start; a
    // stalled event loop delays the tick, so e.g. a 40 ms stall makes longest at least 40 ms.
    QObject::connect(&tick, &QTimer::timeout, [&] {
        longest = std::max(longest, clock.nsecsElapsed() - last);
        last = clock.nsecsElapsed();
    });
    clock.start();
    tick.start(2);
    f.release(QStringLiteral("go"));
    const bool ended = QTest::qWaitFor(
        [&] { return all([](const Job *j) { return j->state().isFinished() && !j->process(); }); }, 20000);
    // Inside the wall time, so writing every file counts.
    f.queue().flushSaves();
    const double wall = double(clock.nsecsElapsed()) / 1e6;
    tick.stop();
    if (!ended) {
        std::fprintf(stderr, "main-window-bench: the burst did not end\n");
        return std::nullopt;
    }
    return Burst{wall, double(longest) / 1e6};
}

Cost medianOf(const std::vector<Cost> &costs)
{
    std::vector<double> process, main, finish;
    for (const Cost &c : costs) {
        process.push_back(c.process);
        main.push_back(c.main);
        finish.push_back(c.finish);
    }
    return {median(process), median(main), median(finish)};
}

}  // namespace

void FinishBench::run()
{
    // The backdrop and the running cards' loops stand still, so the figures are the finish's own.
    FrameClock::instance().freeze(0);
    // One driver serves both runs; the short run goes first.
    tavo::test::ManualAnimationDriver driver;
    const std::vector<Cost> shortRun = finishes(kShort, driver);
    const std::vector<Cost> longRun = finishes(kLong, driver);
    const std::optional<Burst> many = burst();
    // Undone before the empty check below, so the clock is never left frozen.
    FrameClock::instance().unfreeze();
    if (shortRun.empty() || longRun.empty())
        return;
    const Cost a = medianOf(shortRun);
    const Cost b = medianOf(longRun);
    std::printf("one job's finish (done line, end of the child, %d painted frames of the glide, files written), "
                "median of %d, one core:\n",
                kGlideFrames, kFinishes);
    for (const auto &[history, c] : {std::pair{kShort, a}, std::pair{kLong, b}})
        std::printf("  history %d: %.0f ms of CPU, %.0f ms of it on the window's thread (%.1f ms before the glide)\n",
                    history, c.process, c.main, c.finish);
    // The window's thread is what must not feel the history; the file's writer works beside it.
    const double ratio = b.main / std::max(a.main, 0.001);
    // E.g. a.main 40 ms and b.main 48 ms give 1.20, OK; the 0.001 floor keeps a zero short run
    // from dividing by zero.
    std::printf("  long against short on the window's thread: %.2f x (target <= 1.3) %s; whole process %.2f x\n", ratio,
                ratio <= 1.3 ? "OK" : "MISSED", b.process / std::max(a.process, 0.001));
    if (many)
        std::printf("twenty finishes at once over a history of %d: %.0f ms until all are written, the window's loop "
                    "at most %.0f ms without turning\n",
                    kLong, many->wallMs, many->longestGapMs);
}
