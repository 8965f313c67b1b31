// main-window-bench [frames]: the main window over 5 000 history entries and 20 running jobs whose progress
// changes every frame. Prints the card widgets alive (target under 40), the time from building the window to
// its first painted frame (target under 300 ms) and the frame time while scrolling through the history
// (budget 33 ms, the kit clock's frame; target median 16 ms). Like components-bench it runs on one core and counts the
// process's CPU time, so other work on the machine does not blur the figures. Then it measures one job's finish
// with a history of 100 and of 5 000 entries and prints their ratio. Run offscreen:
//   QT_QPA_PLATFORM=offscreen main-window-bench
#include "bench/main_window/finish.h"
#include "bench/support/cpu_clock.h"
#include "uploader/core/history.h"
#include "uploader/main_window/testing/window_fixture.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QScrollBar>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

constexpr int kHistory = 5000;
constexpr int kRunning = 20;
constexpr double kBudgetMs = 1000.0 / 30;
constexpr double kTargetMs = 16;

QList<Job *> addRunning(tavo::test::WindowFixture &f)
{
    QList<QUrl> files;
    for (int i = 0; i < kRunning; ++i)
        files.append(f.video(QStringLiteral("running-%1.mp4").arg(i, 2, 10, QLatin1Char('0'))));
    f.queue().add(files, {});
    QList<Job *> running;
    for (Job *job : f.queue().jobs()) {
        if (job->state().isActive()) {
            tavo::test::makeRunning(job, QStringLiteral("transcode"), QStringLiteral("转码"), 0.01);
            running.append(job);
        }
    }
    return running;
}

struct Figures {
    std::vector<double> cpu;
    std::vector<double> wall;
};

double percentile(std::vector<double> values, double p)
{
    std::sort(values.begin(), values.end());
    return values[std::min(values.size() - 1, size_t(p * double(values.size())))];
}

// One frame as the kit's clock makes it: the jobs report progress, the list moves, the whole window is painted.
Figures run(int frames, MainWindow &window, const QList<Job *> &running, const std::function<void()> &move)
{
    Figures figures;
    for (int frame = 0; frame < frames; ++frame) {
        QElapsedTimer wall;
        wall.start();
        const double cpu = bench::processCpuSeconds();
        for (Job *job : running)
            job->setProgress(std::fmod(job->progress() + 0.003, 1.0));
        move();
        QApplication::processEvents();
        // The backdrop animates, so every frame paints the whole window; grab() paints it now, through the
        // same code as the screen.
        window.grab();
        figures.cpu.push_back((bench::processCpuSeconds() - cpu) * 1000);
        figures.wall.push_back(wall.nsecsElapsed() / 1e6);
    }
    return figures;
}

void print(const char *what, const Figures &f)
{
    const double p90 = percentile(f.cpu, 0.9);
    const double median = percentile(f.cpu, 0.5);
    std::printf("%s: median %.1f ms, p90 %.1f ms, max %.1f ms of CPU (wall median %.1f ms; budget %.0f ms, target "
                "median <= %.0f ms) %s\n",
                what, median, p90, percentile(f.cpu, 1.0), percentile(f.wall, 0.5), kBudgetMs, kTargetMs,
                p90 <= kBudgetMs && median <= kTargetMs ? "OK" : "MISSED");
}

// Cards alive, first show and frame times over the long history.
int scrollFigures(int frames)
{
    tavo::test::WindowFixture f;
    History::save(tavo::test::sampleHistory(kHistory, QDateTime::currentDateTimeUtc()));
    f.model = f.start(QStringLiteral("tok-ann"), f.http.base());
    if (!tavo::test::waitForSettings(*f.model)) {
        std::fprintf(stderr, "main-window-bench: the stand-in settings did not arrive\n");
        return 1;
    }
    f.queue().setConcurrency(0);
    const QList<Job *> running = addRunning(f);

    QElapsedTimer wall;
    wall.start();
    const double cpu = bench::processCpuSeconds();
    f.window = std::make_unique<MainWindow>(f.model.get());
    f.window->resize(1280, 820);
    f.window->show();
    if (!QTest::qWaitForWindowExposed(f.window.get()))
        return 1;
    QApplication::processEvents();
    const double firstShowMs = (bench::processCpuSeconds() - cpu) * 1000;
    const double firstShowWallMs = wall.nsecsElapsed() / 1e6;

    CardList &list = f.list();
    QScrollBar *bar = list.verticalScrollBar();
    int mostCards = list.cardWidgets();
    const Figures scrolling = run(frames, *f.window, running, [&] {
        bar->setValue(std::min(bar->maximum(), bar->value() + 120));
        mostCards = std::max(mostCards, list.cardWidgets());
    });
    bar->setValue(0);
    const Figures top =
        run(frames / 3, *f.window, running, [&] { mostCards = std::max(mostCards, list.cardWidgets()); });

    std::printf("main window 1280x820 over %lld rows (history %d, running %d), one core\n",
                qlonglong(list.rows().size()), kHistory, kRunning);
    std::printf("card widgets alive: at most %d (target < 40) %s\n", mostCards, mostCards < 40 ? "OK" : "MISSED");
    std::printf("first show: %.0f ms of CPU (wall %.0f ms; target < 300 ms) %s\n", firstShowMs, firstShowWallMs,
                firstShowMs < 300 ? "OK" : "MISSED");
    print("frame while scrolling the history", scrolling);
    print("frame at the top, 20 running cards changing", top);
    return 0;
}

}  // namespace

int main(int argc, char **argv)
{
    bench::pinToOneCore("main-window-bench");
    QApplication app(argc, argv);
    const int frames = argc > 1 ? std::max(10, atoi(argv[1])) : 300;
    if (const int failed = scrollFigures(frames))
        return failed;
    FinishBench::run();
    return 0;
}
