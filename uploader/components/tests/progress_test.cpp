#include "qt/kit/frame_clock.h"
#include "qt/kit/reduced_motion.h"
#include "qt/kit/testing/manual_animation_driver.h"
#include "qt/kit/testing/pixel_difference.h"
#include "qt/kit/theme.h"
#include "uploader/components/flow_progress.h"
#include "uploader/components/rotating_border.h"
#include "uploader/components/shimmer.h"

#include <QImage>
#include <QPainter>
#include <QTest>
#include <cmath>

using tavo::test::ManualAnimationDriver;

namespace {

// Length of the run of accent-coloured pixels along the middle row, from the left.
int fillRun(const QImage &img)
{
    const int y = img.height() / 2;
    int x = 0;
    while (x < img.width()) {
        const QColor c = img.pixelColor(x, y);
        if (!(c.red() > 200 && c.green() > 120 && c.blue() < 160))
            break;
        ++x;
    }
    return x;
}

QImage grabOn(QWidget &w)
{
    QImage img(w.size(), QImage::Format_ARGB32);
    img.fill(Qt::black);
    w.render(&img);
    return img;
}

}  // namespace

class ProgressTest : public QObject
{
    Q_OBJECT

private slots:
    void init() { FrameClock::instance().freeze(800.0); }
    void cleanup() { FrameClock::instance().unfreeze(); }
    void fillWidths_data();
    void fillWidths();
    void indeterminateSegmentRuns();
    void shimmerBandCrosses();
    void fillAnimatesWithEaseOut();
    void fillPixelsMatchWidth();
    void rotationFollowsClock();
    void ringFromMaskMatchesStroke();
    void decorationsTakeNoClicks();
};

void ProgressTest::fillWidths_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<double>("width");
    QTest::newRow("zero is a dot") << 0.0 << 6.0;
    QTest::newRow("negative is a dot") << -0.4 << 6.0;
    QTest::newRow("tiny is a dot") << 0.001 << 6.0;
    QTest::newRow("half") << 0.5 << 150.0;
    QTest::newRow("full") << 1.0 << 300.0;
    QTest::newRow("over is full") << 1.5 << 300.0;
    QTest::newRow("nan is a dot") << std::nan("") << 6.0;
}

void ProgressTest::fillWidths()
{
    QFETCH(double, value);
    QFETCH(double, width);
    QCOMPARE(FlowProgress::fillWidth(300, value), width);
}

void ProgressTest::indeterminateSegmentRuns()
{
    QCOMPARE(FlowProgress::segmentWidth(300), 90.0);
    const double start = 1.4 * 1000;  // a whole number of periods
    QVERIFY(std::abs(FlowProgress::segmentX(300, start) + 90) < 1e-6);
    QVERIFY(std::abs(FlowProgress::segmentX(300, start + 0.7) - 105) < 1e-6);
    QVERIFY(std::abs(FlowProgress::segmentX(300, start + 1.4 - 1e-9) - 300) < 1e-4);
}

void ProgressTest::shimmerBandCrosses()
{
    const double start = 0;
    QVERIFY(std::abs(Shimmer::bandX(200, start) + 80) < 1e-6);
    QVERIFY(std::abs(Shimmer::bandX(200, start + 0.8) - 60) < 1e-6);
    QVERIFY(Shimmer::bandX(200, start + 1.6 - 1e-9) > 199);
}

void ProgressTest::fillAnimatesWithEaseOut()
{
    ManualAnimationDriver driver;
    FlowProgress bar(0.2, false);
    bar.resize(300, 6);
    bar.show();
    QVERIFY(QTest::qWaitForWindowExposed(&bar));
    QCOMPARE(bar.shownFillWidth(), 60.0);
    bar.setValue(0.8);
    driver.step(100);
    const double early = bar.shownFillWidth();
    QVERIFY(early > 60 + 0.285 * 180);  // ease-out is ahead of linear
    QVERIFY(early < 240);
    driver.step(300);
    QCOMPARE(bar.shownFillWidth(), 240.0);
    // Switching forms does not animate the width.
    bar.setIndeterminate(true);
    QCOMPARE(bar.shownFillWidth(), 240.0);
    // With less motion asked for, the fill stands at its new width at once.
    bar.setIndeterminate(false);
    ReducedMotion::override(true);
    bar.setValue(0.5);
    QCOMPARE(bar.shownFillWidth(), 150.0);
    ReducedMotion::override(std::nullopt);
    // Hidden while it grows, it stands at its new width at once.
    bar.setValue(0.9);
    driver.step(100);
    QVERIFY(bar.shownFillWidth() < 270);
    bar.hide();
    QTRY_COMPARE(bar.shownFillWidth(), 270.0);
}

void ProgressTest::fillPixelsMatchWidth()
{
    FlowProgress bar(0.5, false);
    bar.resize(300, 6);
    // At t = 0 the shimmer band sits just left of the fill.
    FrameClock::instance().freeze(0);
    const int run = fillRun(grabOn(bar));
    QVERIFY2(std::abs(run - 150) <= 2, qPrintable(QString::number(run)));
    FlowProgress dot(0, false);
    dot.resize(300, 6);
    const int dotRun = fillRun(grabOn(dot));
    QVERIFY2(dotRun >= 3 && dotRun <= 7, qPrintable(QString::number(dotRun)));
}

void ProgressTest::rotationFollowsClock()
{
    QVERIFY(std::abs(RotatingBorder::rotation(3.0 * 1000 + 0.75, 3) - 90) < 1e-6);
    QVERIFY(std::abs(RotatingBorder::rotation(8.0 * 100 + 4, 8) - 180) < 1e-6);
    // Zero-sized or too small to stroke: nothing drawn, nothing fails.
    QImage img(10, 10, QImage::Format_ARGB32);
    img.fill(Qt::transparent);
    QPainter p(&img);
    RotatingBorder::paint(p, QRectF(0, 0, 0, 0), 12, 1.6, 2.5, 1);
    RotatingBorder::paint(p, QRectF(0, 0, 1, 1), 12, 1.6, 2.5, 1);
    p.end();
    QCOMPARE(img.pixel(0, 0), qRgba(0, 0, 0, 0));
}

void ProgressTest::ringFromMaskMatchesStroke()
{
    // The widget lays the turning gradient over a coverage picture it keeps; the result is the stroke itself,
    // at several moments of the turn and at sizes that differ only after the picture was made.
    RotatingBorder border(16, 1.2, 3);
    for (const QSize size : {QSize(300, 120), QSize(301, 260)}) {
        border.resize(size);
        for (const double t : {800.0, 800.4, 801.9}) {
            FrameClock::instance().freeze(t);
            QImage cached(size, QImage::Format_ARGB32);
            cached.fill(Qt::black);
            border.render(&cached, QPoint(), QRegion(), QWidget::DrawChildren);
            QImage direct(size, QImage::Format_ARGB32);
            direct.fill(Qt::black);
            QPainter p(&direct);
            RotatingBorder::paint(p, QRectF(QPointF(0, 0), size), 16, 1.2, 3, t);
            p.end();
            const int worst = tavo::test::largestChannelDifference(cached, direct);
            QVERIFY2(
                worst <= 3,
                qPrintable(
                    QStringLiteral("%1x%2 at %3: off by %4").arg(size.width()).arg(size.height()).arg(t).arg(worst)));
        }
    }
}

void ProgressTest::decorationsTakeNoClicks()
{
    Shimmer shimmer;
    RotatingBorder border(16, 1.2, 3);
    QVERIFY(shimmer.testAttribute(Qt::WA_TransparentForMouseEvents));
    QVERIFY(border.testAttribute(Qt::WA_TransparentForMouseEvents));
}

QTEST_MAIN(ProgressTest)
#include "progress_test.moc"
