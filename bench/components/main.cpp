// components-bench [seconds]: measures the backdrop's frame time on one core against the 33 ms frame budget
// (target ≤ 8 ms median) and how busy a window full of animated widgets keeps its one core at 30 frames
// a second (target under half). Run offscreen: QT_QPA_PLATFORM=offscreen components-bench
#include "bench/support/cpu_clock.h"
#include "qt/kit/frame_clock.h"
#include "qt/kit/theme.h"
#include "qt/widgets/aurora_background.h"
#include "qt/widgets/shine_text.h"
#include "uploader/components/flow_progress.h"
#include "uploader/components/glass.h"
#include "uploader/components/pulsing_icon.h"
#include "uploader/components/rotating_border.h"
#include "uploader/components/stat.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QGridLayout>
#include <QImage>
#include <QPainter>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

// Paints 150 backdrop frames into a 1200x800 offscreen image and times each one; the first 10 are
// dropped, which leaves 140 samples.
void benchBackdrop()
{
    QImage canvas(1200, 800, QImage::Format_ARGB32_Premultiplied);
    std::vector<double> ms;
    const double t0 = FrameClock::wallSeconds();
    for (int frame = 0; frame < 150; ++frame) {
        QElapsedTimer timer;
        timer.start();
        QPainter p(&canvas);
        // Time moves on 1/30 s per frame from the current wall clock and the point moves one pixel
        // right per frame, so each frame differs as it would at 30 frames a second.
        AuroraBackground::paintFrame(p, canvas.size(), t0 + frame / 30.0, 0.45, QPointF(600 + frame, 400));
        // The painter is ended before the timer is read, so its finishing work counts in the
        // frame's time.
        p.end();
        if (frame >= 10)  // warm caches first
            ms.push_back(timer.nsecsElapsed() / 1e6);
    }
    std::sort(ms.begin(), ms.end());
    // With 140 sorted samples, the median is element 70 and the p90 below is element 126.
    const double median = ms[ms.size() / 2];
    std::printf("backdrop 1200x800, one core: median %.2f ms, p90 %.2f ms (budget 33 ms, target <= 8 ms) %s\n", median,
                ms[ms.size() * 9 / 10], median <= 8 ? "OK" : "MISSED");
}

// Builds one 260x96 card with no parent; the grid takes it over when it is added.
QWidget *card()
{
    auto *c = new QWidget;
    c->setFixedSize(260, 96);
    Glass::apply(c, 16);
    // The border is a child outside the layout, so its geometry is set by hand to cover the whole
    // card.
    auto *border = new RotatingBorder(16, 1.2, 3, c);
    border->setGeometry(0, 0, 260, 96);
    auto *layout = new QVBoxLayout(c);
    layout->setContentsMargins(16, 16, 16, 16);
    layout->addWidget(new Stat(QStringLiteral("上传中"), 7, Theme::ok(), true));
    layout->addStretch();
    layout->addWidget(new FlowProgress(0.42, false));
    layout->addWidget(new FlowProgress(0, true));
    return c;
}

void benchWindow(int seconds)
{
    AuroraBackground window(0.35);
    window.resize(1200, 800);
    auto *grid = new QGridLayout(&window);
    grid->setContentsMargins(24, 24, 24, 24);
    grid->addWidget(new ShineText(QStringLiteral("Tavo 上传"), 34), 0, 0, 1, 4, Qt::AlignCenter);
    // The twelve cards fill rows 1 to 3, four to a row: card 5 goes to row 2, column 1.
    for (int i = 0; i < 12; ++i)
        grid->addWidget(card(), 1 + i / 4, i % 4);
    grid->addWidget(new PulsingIcon, 4, 0, 1, 4, Qt::AlignCenter);
    window.show();

    int frames = 0;
    // Counts the clock's frames while the loop runs; the window is the context, so the connection
    // lives only as long as the window.
    QObject::connect(&FrameClock::instance(), &FrameClock::frame, &window, [&] { ++frames; });
    QElapsedTimer wall;
    const double cpu0 = bench::processCpuSeconds();
    wall.start();
    QTimer::singleShot(seconds * 1000, qApp, &QCoreApplication::quit);
    QApplication::exec();
    const double cpu = bench::processCpuSeconds() - cpu0;
    const double elapsed = wall.nsecsElapsed() / 1e9;
    // CPU seconds per wall second: 2 s of CPU over 5 s is 40 %, which is under the target.
    const double busy = cpu / elapsed;
    std::printf("animated window 1200x800 (backdrop, 12 running cards): %.1f frames/s, its core %.0f %% busy "
                "(target under 50 %%) %s\n",
                frames / elapsed, busy * 100, busy < 0.5 ? "OK" : "MISSED");
}

}  // namespace

int main(int argc, char **argv)
{
    bench::pinToOneCore("components-bench");
    QApplication app(argc, argv);
    // A non-numeric argument reads as 0 and is raised to 1 second; with no argument the window
    // runs for 5 seconds.
    const int seconds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    benchBackdrop();
    benchWindow(seconds);
    return 0;
}
