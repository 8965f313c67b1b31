/*
 * Tests AuroraBackground's static geometry and drawing, the pointer tracker's easing, and the
 * widget's hover handling. render() paints one frame into a transparent image so its pixels can be
 * compared. Most cases use t near 600, where the sweep's place is known: t/6 is whole there, so x0
 * = −0.4 W and the band stands off screen to the left.
 */
#include "qt/kit/frame_clock.h"
#include "qt/kit/mouse_tracker.h"
#include "qt/kit/theme.h"
#include "qt/widgets/aurora_background.h"

#include <QHoverEvent>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QTest>
#include <cmath>

namespace {

// Premultiplied ARGB filled transparent, so any pixel the frame leaves uncovered stays zero.
QImage render(QSize size, double t, double intensity, QPointF pointer)
{
    QImage img(size, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    QPainter p(&img);
    AuroraBackground::paintFrame(p, size, t, intensity, pointer);
    return img;
}

// A rough light measure: the sum of the three channels, from 0 to 765.
int brightness(QRgb c) { return qRed(c) + qGreen(c) + qBlue(c); }

}  // namespace

class AuroraTest : public QObject
{
    Q_OBJECT

private slots:
    void particleTableFromGenerator();
    void push_data();
    void push();
    void linksCloserThan120();
    void tracker_data();
    void tracker();
    void positionsWrapAround();
    void zeroIntensityKeepsBaseGlowAndSweep();
    void pointerGlowOnlyWithPointer();
    void zeroSizeDrawsNothing();
    void sweepIsTheBandItDescribes_data();
    void sweepIsTheBandItDescribes();
    void hoverDrivesTracker();
};

void AuroraTest::particleTableFromGenerator()
{
    // Checks the first two entries against known generator output to six places, then the ranges
    // every entry keeps.
    const auto &table = AuroraBackground::particles();
    QCOMPARE(int(table.size()), 56);
    const double eps = 1e-6;
    const AuroraBackground::Particle want[2] = {
        {0.568230, 0.225463, -0.001569, 0.002347, 1.888236, 0.164718},
        {0.021761, 0.152455, -0.000469, -0.008554, 1.370803, 3.321487},
    };
    for (int k = 0; k < 2; ++k) {
        QVERIFY(std::abs(table[k].x - want[k].x) < eps);
        QVERIFY(std::abs(table[k].y - want[k].y) < eps);
        QVERIFY(std::abs(table[k].vx - want[k].vx) < eps);
        QVERIFY(std::abs(table[k].vy - want[k].vy) < eps);
        QVERIFY(std::abs(table[k].r - want[k].r) < eps);
        QVERIFY(std::abs(table[k].phase - want[k].phase) < eps);
    }
    // Positions lie in the unit square, speeds below 0.009 either way, radius 0.8 to under 2.4,
    // phase below 6.28.
    for (const auto &q : table) {
        QVERIFY(q.x >= 0 && q.x < 1 && q.y >= 0 && q.y < 1);
        QVERIFY(q.vx >= -0.009 && q.vx < 0.009 && q.vy >= -0.009 && q.vy < 0.009);
        QVERIFY(q.r >= 0.8 && q.r < 2.4 && q.phase >= 0 && q.phase < 6.28);
    }
    // The same address on a second call shows the table is built once and shared.
    QCOMPARE(&AuroraBackground::particles(), &table);
}

void AuroraTest::push_data()
{
    QTest::addColumn<double>("distance");
    QTest::addColumn<double>("moved");
    // Distances at or below 0.1 leave the particle where it is.
    QTest::newRow("touching") << 0.05 << 0.0;
    QTest::newRow("within 0.1") << 0.09 << 0.0;
    // The rows follow moved = 38 × (140 − d) / 140. That is 38 × 139/140 ≈ 37.73 at d = 1, exactly
    // 19 at 70, and nothing from 140 on.
    QTest::newRow("just off") << 1.0 << 38.0 * 139 / 140;
    QTest::newRow("at 70") << 70.0 << 19.0;
    QTest::newRow("at 140") << 140.0 << 0.0;
    QTest::newRow("far") << 300.0 << 0.0;
}

void AuroraTest::push()
{
    QFETCH(double, distance);
    QFETCH(double, moved);
    const QPointF pointer(200, 200);
    // Along a diagonal, so the push direction matters too.
    const QPointF dir(0.6, 0.8);
    const QPointF at = pointer + dir * distance;
    const QPointF got = AuroraBackground::pushed(at, pointer);
    const QPointF delta = got - at;
    // Only the length of the shift is compared; the failure message prints its x part.
    QVERIFY2(std::abs(std::hypot(delta.x(), delta.y()) - moved) < 1e-9, qPrintable(QString::number(delta.x())));
    // Both parts positive means the particle moved out the side the diagonal points to, away from
    // the pointer.
    if (moved > 0)
        QVERIFY(delta.x() > 0 && delta.y() > 0);  // away from the pointer
}

void AuroraTest::linksCloserThan120()
{
    // The 120 bound is strict: exactly 120 apart is not linked, 119.99 is.
    QVERIFY(!AuroraBackground::linked(QPointF(0, 0), QPointF(120, 0)));
    QVERIFY(!AuroraBackground::linked(QPointF(10, 10), QPointF(10 + 72, 10 + 96)));  // 3-4-5: exactly 120
    QVERIFY(AuroraBackground::linked(QPointF(0, 0), QPointF(119.99, 0)));
}

void AuroraTest::tracker_data()
{
    QTest::addColumn<QList<QPointF>>("targets");  // x < -5000 stands for "pointer outside"
    QTest::addColumn<QList<QPointF>>("smooth");
    const QPointF none(-10000, 0);
    QTest::newRow("enters at once") << QList<QPointF>{{100, 50}} << QList<QPointF>{{100, 50}};
    // Each step moves the smooth point 15 % of the remaining way: 100 to 115, then 115 + 0.15 × 85
    // = 127.75.
    QTest::newRow("then eases 15 %") << QList<QPointF>{{100, 50}, {200, 50}, {200, 50}}
                                     << QList<QPointF>{{100, 50}, {115, 50}, {127.75, 50}};
    // Leaving resets to the (−999, −999) mark at once, and the next entry jumps straight to its
    // target.
    QTest::newRow("leaves at once") << QList<QPointF>{{100, 50}, none} << QList<QPointF>{{100, 50}, {-999, -999}};
    QTest::newRow("re-enters without easing")
        << QList<QPointF>{{100, 50}, none, {300, 10}} << QList<QPointF>{{100, 50}, {-999, -999}, {300, 10}};
}

void AuroraTest::tracker()
{
    QFETCH(QList<QPointF>, targets);
    QFETCH(QList<QPointF>, smooth);
    MouseTracker t;
    // A fresh tracker starts at the no-pointer mark.
    QCOMPARE(t.smooth, QPointF(-999, -999));
    for (int i = 0; i < targets.size(); ++i) {
        // An x below −5000 clears the target, standing for the pointer outside.
        if (targets[i].x() < -5000)
            t.target.reset();
        else
            t.target = targets[i];
        const QPointF got = t.step();
        QVERIFY2(std::abs(got.x() - smooth[i].x()) < 1e-9 && std::abs(got.y() - smooth[i].y()) < 1e-9,
                 qPrintable(QStringLiteral("%1,%2").arg(got.x()).arg(got.y())));
        // step() also stores its result in smooth.
        QCOMPARE(t.smooth, got);
    }
}

void AuroraTest::positionsWrapAround()
{
    const QSizeF size(800, 600);
    const QPointF none = MouseTracker::kNoPointer;
    const auto &q = AuroraBackground::particles()[1];  // drifts up: vy < 0
    const double tWrap = q.y / -q.vy;                  // the moment it reaches the top edge
    // One second either side of the wrap: just under the top edge before, near the bottom after,
    // so y wraps around the height.
    const QPointF before = AuroraBackground::particlePositions(size, tWrap - 1, none)[1];
    const QPointF after = AuroraBackground::particlePositions(size, tWrap + 1, none)[1];
    QVERIFY(before.y() < 10);
    QVERIFY(after.y() > 590);
    // Very large and negative t must still leave every position inside the canvas.
    for (double t : {0.0, 1e8, -5.0})
        for (const QPointF &p : AuroraBackground::particlePositions(size, t, none))
            QVERIFY(p.x() >= 0 && p.x() < 800 && p.y() >= 0 && p.y() < 600);
}

void AuroraTest::zeroIntensityKeepsBaseGlowAndSweep()
{
    const QSize size(400, 300);
    const QPointF none = MouseTracker::kNoPointer;
    // t chosen with the sweep off screen (u = 0 puts it at x0 = -0.4 W).
    const QImage dark = render(size, 600.0, 0, none);
    // At intensity 0, with no pointer and the sweep off screen, these points show nothing but the
    // theme background.
    const QRgb base = Theme::bg().rgba();
    for (QPoint at : {QPoint(10, 10), QPoint(200, 150), QPoint(390, 290), QPoint(200, 280)})
        QCOMPARE(dark.pixel(at), base);
    const QImage lit = render(size, 600.0, 1, none);
    QVERIFY(brightness(lit.pixel(90, 90)) > brightness(base) + 30);  // the accent blob
    // The light sweep is there at intensity 0: at t = 603 the band crosses x ≈ 0.5 W near the top.
    const QImage sweep = render(size, 603.0, 0, none);
    // x0 = 1.8 × 400 × 0.5 − 0.4 × 400 = 200. The probe sits 40 points right of it, at the
    // gradient's brightest point on the top row.
    const int x0 = int(1.8 * 400 * 0.5 - 0.4 * 400);
    QVERIFY(brightness(sweep.pixel(x0 + 40, 2)) > brightness(base));
}

void AuroraTest::pointerGlowOnlyWithPointer()
{
    const QSize size(800, 600);
    const QImage without = render(size, 600.0, 0, MouseTracker::kNoPointer);
    const QImage with = render(size, 600.0, 0, QPointF(100, 100));
    // The glow must add more than 20 levels at the pointer itself.
    QVERIFY(brightness(with.pixel(100, 100)) > brightness(without.pixel(100, 100)) + 20);
    QCOMPARE(with.pixel(700, 500), without.pixel(700, 500));  // beyond the 260-point radius
}

void AuroraTest::zeroSizeDrawsNothing()
{
    QImage img(4, 4, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    QPainter p(&img);
    // A zero-area size, with both sides or only the width at zero, must leave the image untouched.
    AuroraBackground::paintFrame(p, QSizeF(0, 0), 100, 1, QPointF(1, 1));
    AuroraBackground::paintFrame(p, QSizeF(0, 50), 100, 1, QPointF(1, 1));
    p.end();
    QCOMPARE(img.pixel(1, 1), qRgba(0, 0, 0, 0));
    // The widget's own paint path is checked at zero size too.
    AuroraBackground w(0.5);
    w.resize(0, 0);
    w.grab();  // must not fail
}

void AuroraTest::sweepIsTheBandItDescribes_data()
{
    QTest::addColumn<QSize>("size");
    QTest::addColumn<double>("t");
    QTest::addColumn<double>("dpr");
    QTest::newRow("mid crossing") << QSize(1440, 900) << 603.0 << 1.0;
    // At t = 601.4 the phase is 0.2333, so x0 = 1.8 × 1440 × 0.2333 − 576 ≈ 29: the band is just
    // entering at the left. At 604.5 the phase is 0.75, so x0 = 1368, near the right edge.
    QTest::newRow("entering at the left") << QSize(1440, 900) << 601.4 << 1.0;
    QTest::newRow("leaving at the right") << QSize(1440, 900) << 604.5 << 1.0;
    QTest::newRow("shorter than the lit stretch") << QSize(600, 200) << 602.1 << 1.0;
    QTest::newRow("another height after") << QSize(800, 600) << 604.4 << 1.0;
    QTest::newRow("two pixels a point") << QSize(700, 500) << 603.3 << 2.0;
}

// The band filled straight from its definition over the full height; what paintLight lays on matches it.
void AuroraTest::sweepIsTheBandItDescribes()
{
    QFETCH(QSize, size);
    QFETCH(double, t);
    QFETCH(double, dpr);
    const auto canvas = [&] {
        // The canvas is size × dpr pixels with that ratio, so both drawings go through the same
        // point-to-pixel scaling.
        QImage img(size * dpr, QImage::Format_RGB32);
        img.setDevicePixelRatio(dpr);
        img.fill(Qt::black);
        return img;
    };
    QImage expected = canvas();
    {
        const double W = size.width(), H = size.height();
        // The band as defined: 80 wide at the top and leaning 0.35 H to the left at the bottom.
        // Its gradient runs from x0 − 20 to x0 + 100 and peaks at 0.035 white at x0 + 40.
        const double x0 = 1.8 * W * FrameClock::frac(t / 6) - 0.4 * W;
        QPainterPath band;
        band.moveTo(x0, 0);
        band.lineTo(x0 + 80, 0);
        band.lineTo(x0 - 0.35 * H + 80, H);
        band.lineTo(x0 - 0.35 * H, H);
        band.closeSubpath();
        QLinearGradient sweep(QPointF(x0 - 20, 0), QPointF(x0 + 100, 0));
        sweep.setColorAt(0, Theme::white(0));
        sweep.setColorAt(0.5, Theme::white(0.035));
        sweep.setColorAt(1, Theme::white(0));
        QPainter p(&expected);
        p.setRenderHint(QPainter::Antialiasing);
        p.fillPath(band, sweep);
    }
    QImage drawn = canvas();
    {
        QPainter p(&drawn);
        AuroraBackground::paintLight(p, size, t);
    }
    int worst = 0;
    int lit = 0;
    for (int y = 0; y < expected.height(); ++y)
        for (int x = 0; x < expected.width(); ++x) {
            // White on black changes all channels alike, so green stands for all three.
            const int a = qGreen(expected.pixel(x, y));
            const int b = qGreen(drawn.pixel(x, y));
            worst = std::max(worst, std::abs(a - b));
            // Counts the pixels the reference clearly lights, so a band drawn off the canvas
            // cannot pass by matching black with black.
            lit += a > 3;
        }
    QVERIFY(lit > 300 * dpr * dpr);
    // A pixel's shift at most, on a gradient that changes by about a level a pixel.
    QVERIFY2(worst <= 2, qPrintable(QString::number(worst)));
}

void AuroraTest::hoverDrivesTracker()
{
    AuroraBackground w(0.35);
    w.resize(300, 200);
    // HoverEnter sets the tracker's target to the event position.
    QHoverEvent enter(QEvent::HoverEnter, QPointF(40, 30), QPointF(40, 30), QPointF(-1, -1));
    QCoreApplication::sendEvent(&w, &enter);
    QCOMPARE(*w.tracker().target, QPointF(40, 30));
    QHoverEvent move(QEvent::HoverMove, QPointF(60, 70), QPointF(60, 70), QPointF(40, 30));
    QCoreApplication::sendEvent(&w, &move);
    QCOMPARE(*w.tracker().target, QPointF(60, 70));
    w.grab();  // a drawn frame steps the tracker once
    // The tracker had no smooth point yet, so its first step jumps to the target rather than
    // easing.
    QCOMPARE(w.tracker().smooth, QPointF(60, 70));
    QHoverEvent leave(QEvent::HoverLeave, QPointF(-1, -1), QPointF(-1, -1), QPointF(60, 70));
    QCoreApplication::sendEvent(&w, &leave);
    // Leaving clears the target.
    QVERIFY(!w.tracker().target);
}

QTEST_MAIN(AuroraTest)
#include "aurora_test.moc"
