/*
 * Exercises the kit's animation and painting runtime under QtTest: the shared FrameClock,
 * LoopAnimation, Spring and SpringAnimation, the easing curves, gradient stops, shadows, icons and
 * fonts. Each time-dependent test creates a ManualAnimationDriver first, so driver.step(ms)
 * advances animation time by a known amount instead of waiting on the wall clock, and some tests
 * also freeze the clock so frame signals carry a fixed time. FrameClock::instance() is shared by
 * the whole process, so every test that attaches a widget either detaches it or lets it be
 * destroyed, leaving no active widgets for the next test. The visibility tests depend on the
 * window system reporting exposure and minimising.
 */
#include "qt/kit/easing.h"
#include "qt/kit/fonts.h"
#include "qt/kit/frame_clock.h"
#include "qt/kit/gradient_stops.h"
#include "qt/kit/icon_set.h"
#include "qt/kit/loop_animation.h"
#include "qt/kit/shadow_cache.h"
#include "qt/kit/spring.h"
#include "qt/kit/spring_animation.h"
#include "qt/kit/testing/manual_animation_driver.h"
#include "qt/kit/testing/shown_window.h"
#include "qt/kit/theme.h"

#include <QImage>
#include <QPainter>
#include <QSignalSpy>
#include <QTest>
#include <QWidget>
#include <cmath>

using tavo::test::ManualAnimationDriver;

// Each private slot is a test case; a slot ending in _data supplies the rows that QtTest feeds,
// one run per row, to the slot of the same name.
class RuntimeTest : public QObject
{
    Q_OBJECT

private slots:
    void phaseAndFrac_data();
    void phaseAndFrac();
    void wallClockCountsFrom2001();
    void clockRunsOnlyForVisibleAnimatingWidgets();
    void clockFramesAtMostThirtyPerSecond();
    void clockStopsWhileNobodySees();
    void loopPausesUnseenAndGoesOnWhereItWas();
    void motionPicksUpWhenSeenAgain_data();
    void motionPicksUpWhenSeenAgain();
    void springSettlesWithAndWithoutOvershoot();
    void springRetargetKeepsVelocity();
    void springAnimationFollowsDriver();
    void loopAnimationDelaysAndReverses();
    void normalisedStops_data();
    void normalisedStops();
    void angularGradientRunsClockwise();
    void shadowReachesBeyondShape();
    void iconIsTintedMask();
    void digitsShareOneCell();
};

// frac is expected to land in 0..1 even for negative input: -0.25 gives 0.75 and -3.0 gives 0,
// which is v minus floor(v) rather than what std::fmod would return.
void RuntimeTest::phaseAndFrac_data()
{
    QTest::addColumn<double>("v");
    QTest::addColumn<double>("frac");
    QTest::newRow("positive") << 2.25 << 0.25;
    QTest::newRow("negative") << -0.25 << 0.75;
    QTest::newRow("negative whole") << -3.0 << 0.0;
    QTest::newRow("zero") << 0.0 << 0.0;
}

void RuntimeTest::phaseAndFrac()
{
    QFETCH(double, v);
    QFETCH(double, frac);
    QCOMPARE(FrameClock::frac(v), frac);
    // 7.0 mod 3.2 is about 0.6, so the phase is about 0.1875.
    QCOMPARE(FrameClock::phase(7.0, 3.2), std::fmod(7.0, 3.2) / 3.2);
    // A zero period must give 0, whereas fmod(5, 0) / 0 would be NaN.
    QCOMPARE(FrameClock::phase(5.0, 0), 0.0);
}

void RuntimeTest::wallClockCountsFrom2001()
{
    // 2024-01-01T00:00:00Z is 725846400 s after the reference date.
    const double t = FrameClock::wallSeconds();
    QVERIFY(t > 725846400.0);
    // The upper bound allows about a century of seconds, 3153600000, past the lower one, so only a
    // wrong epoch or a wrong unit makes the check fail.
    QVERIFY(t < 725846400.0 + 100.0 * 365 * 86400);
}

// The clock should run only while some attached widget is exposed and its predicate says it is
// animating; the lambda reads animating by reference, so flipping the flag and calling refresh
// changes the answer.
void RuntimeTest::clockRunsOnlyForVisibleAnimatingWidgets()
{
    ManualAnimationDriver driver;
    FrameClock &clock = FrameClock::instance();
    bool animating = true;
    {
        QWidget w;
        clock.attach(&w, [&] { return animating; });
        // Attached but not yet shown, so the clock must still be idle.
        QVERIFY(!clock.isRunning());
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        QVERIFY(clock.isRunning());
        w.hide();
        QVERIFY(!clock.isRunning());
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        animating = false;
        // The check right after refresh shows the clock has taken up the predicate's new value for
        // this widget.
        clock.refresh(&w);
        QVERIFY(!clock.isRunning());
        animating = true;
        clock.refresh(&w);
        QVERIFY(clock.isRunning());
    }
    // A destroyed widget leaves the clock.
    QVERIFY(!clock.isRunning());
    // w went out of scope at the closing brace without detach, and the count must still drop to
    // zero.
    QCOMPARE(clock.activeCount(), 0);
}

void RuntimeTest::clockFramesAtMostThirtyPerSecond()
{
    ManualAnimationDriver driver;
    FrameClock &clock = FrameClock::instance();
    // Freezing makes every frame signal report 1000.0 instead of the current wall time.
    clock.freeze(1000.0);
    QWidget w;
    clock.attach(&w);
    w.show();
    QSignalSpy frames(&clock, &FrameClock::frame);
    // One simulated second; the range 28 to 31 leaves room for rounding of a frame interval of
    // about 33 ms.
    driver.step(1000);
    QVERIFY2(frames.size() >= 28 && frames.size() <= 31, qPrintable(QString::number(frames.size())));
    QCOMPARE(frames.first().first().toDouble(), 1000.0);
    // Both calls restore the shared clock for later tests.
    clock.unfreeze();
    clock.detach(&w);
}

void RuntimeTest::clockStopsWhileNobodySees()
{
    ManualAnimationDriver driver;
    FrameClock &clock = FrameClock::instance();
    QWidget w;
    clock.attach(&w);
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    QVERIFY(clock.isRunning());
    // Minimised: still "visible" to Qt, but nobody sees it.
    w.setWindowState(Qt::WindowMinimized);
    // The window state change arrives through the event loop, so QTRY_VERIFY keeps polling until
    // it is seen.
    QTRY_VERIFY(!clock.isRunning());
    QVERIFY(w.isVisible());
    QSignalSpy frames(&clock, &FrameClock::frame);
    driver.step(500);
    // Even with 500 ms of driver time passing, a minimised window must get no frames.
    QCOMPARE(frames.size(), 0);
    w.setWindowState(Qt::WindowNoState);
    QTRY_VERIFY(clock.isRunning());
    driver.step(500);
    QVERIFY(frames.size() > 0);
    clock.detach(&w);
}

void RuntimeTest::loopPausesUnseenAndGoesOnWhereItWas()
{
    ManualAnimationDriver driver;
    QWidget w;
    // A 1000 ms linear loop with no reversing and no delay, owned by w so its visibility follows
    // w's window.
    auto *loop = new LoopAnimation(1000, Easing::linear(), false, 0, &w);
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    loop->start();
    // Lets the start take effect before the driver advances time.
    QCoreApplication::processEvents();
    driver.step(300);
    const double before = loop->value();
    // 300 ms into a 1000 ms linear loop gives about 0.3.
    QVERIFY(before > 0.25 && before < 0.35);
    w.setWindowState(Qt::WindowMinimized);
    QTRY_COMPARE(loop->state(), QAbstractAnimation::Paused);
    driver.step(400);
    QCOMPARE(loop->value(), before);
    w.setWindowState(Qt::WindowNoState);
    QTRY_COMPARE(loop->state(), QAbstractAnimation::Running);
    driver.step(100);
    // After 100 more ms the value should be about before + 0.1; had the 400 unseen ms been counted
    // it would be near 0.8, well past the 0.15 bound.
    QVERIFY2(loop->value() > before && loop->value() < before + 0.15, qPrintable(QString::number(loop->value())));
    // Started while nobody sees it: it waits at the start.
    w.setWindowState(Qt::WindowMinimized);
    QTRY_COMPARE(loop->state(), QAbstractAnimation::Paused);
    loop->stop();
    // Starting again while minimised must leave the loop paused at time 0 instead of running
    // unseen.
    loop->start();
    QTRY_COMPARE(loop->state(), QAbstractAnimation::Paused);
    QCOMPARE(loop->currentTime(), 0);
}

void RuntimeTest::motionPicksUpWhenSeenAgain_data()
{
    QTest::addColumn<bool>("minimise");
    QTest::newRow("hidden and shown") << false;
    QTest::newRow("minimised and restored") << true;
}

void RuntimeTest::motionPicksUpWhenSeenAgain()
{
    // A window nobody sees gets no frames and its loops stand still; seen again, both go on from where they
    // were, however often that happens.
    QFETCH(bool, minimise);
    ManualAnimationDriver driver;
    FrameClock &clock = FrameClock::instance();
    // Frozen so frame callbacks fire with a fixed time; only their count matters here.
    clock.freeze(2000.0);
    QWidget w;
    QWidget inner(&w);
    int frames = 0;
    // No predicate is given, and the callback counts frames delivered to the child widget.
    clock.attach(&inner, {}, [&frames](double) { ++frames; });
    // The loop belongs to the inner child, so its pausing has to follow the top-level window's
    // state.
    auto *loop = new LoopAnimation(1000, Easing::linear(), false, 0, &inner);
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    loop->start();
    QCoreApplication::processEvents();
    for (int round = 0; round < 3; ++round) {
        const int framesBefore = frames;
        const double loopBefore = loop->value();
        driver.step(200);
        // 200 ms at about 30 frames a second is about 6 frames; 5 leaves slack.
        QVERIFY2(frames - framesBefore >= 5, qPrintable(QStringLiteral("round %1: %2 frames").arg(round).arg(frames)));
        QVERIFY(loop->value() != loopBefore);

        if (minimise)
            w.setWindowState(Qt::WindowMinimized);
        else
            w.hide();
        QTRY_VERIFY(!clock.isRunning());
        QTRY_COMPARE(loop->state(), QAbstractAnimation::Paused);
        const int framesUnseen = frames;
        const double loopUnseen = loop->value();
        // 500 ms pass while unseen; both the frame count and the loop value must stay put.
        driver.step(500);
        QCOMPARE(frames, framesUnseen);
        QCOMPARE(loop->value(), loopUnseen);

        if (minimise) {
            w.setWindowState(Qt::WindowNoState);
        } else {
            w.show();
            QVERIFY(QTest::qWaitForWindowExposed(&w));
        }
        QTRY_VERIFY(clock.isRunning());
        QTRY_COMPARE(loop->state(), QAbstractAnimation::Running);
        driver.step(100);
        QVERIFY(frames > framesUnseen);
        // Traced value: round 0 ends near 0.3, round 1 near 0.6, round 2 near 0.9, so the loop
        // never wraps and each round must add only about 0.1.
        QVERIFY2(loop->value() > loopUnseen && loop->value() < loopUnseen + 0.15,
                 qPrintable(QString::number(loop->value())));
    }
    clock.detach(&inner);
    clock.unfreeze();
}

void RuntimeTest::springSettlesWithAndWithoutOvershoot()
{
    // 200 steps of 0.01 simulate 2 s; this spring must never pass its target by more than 1e-6 and
    // must report settled at the end.
    Spring critical(0.5, 1.0, 0);
    critical.setTarget(1);
    double peak = 0;
    for (int i = 0; i < 200; ++i) {
        critical.step(0.01);
        peak = std::max(peak, critical.value());
    }
    QVERIFY(peak <= 1.0 + 1e-6);
    QVERIFY(critical.isSettled());

    // 300 steps simulate 3 s; this spring must overshoot the target by more than 5 % and still
    // settle.
    Spring bouncy(0.4, 0.62, 0);
    bouncy.setTarget(1);
    peak = 0;
    for (int i = 0; i < 300; ++i) {
        bouncy.step(0.01);
        peak = std::max(peak, bouncy.value());
    }
    QVERIFY(peak > 1.05);
    QVERIFY(bouncy.isSettled());
}

void RuntimeTest::springRetargetKeepsVelocity()
{
    Spring s(0.3, 0.8, 0);
    s.setTarget(100);
    s.step(0.05);
    const double v = s.velocity();
    QVERIFY(v > 0);
    s.setTarget(-100);
    // Changing the target leaves the current velocity untouched.
    QCOMPARE(s.velocity(), v);
    s.step(0.001);
    QVERIFY(s.value() > 0);  // still carried forward for a moment
}

void RuntimeTest::springAnimationFollowsDriver()
{
    ManualAnimationDriver driver;
    tavo::test::ShownWindow shown;  // a spring moves only where someone may see it
    SpringAnimation anim(0.25, 0.7, 0, &shown.window);
    anim.animateTo(1);
    QCOMPARE(anim.state(), QAbstractAnimation::Running);
    driver.step(100);
    // 100 ms in, the value must have moved well off 0; the upper bound 1.2 allows some overshoot.
    QVERIFY(anim.value() > 0.3 && anim.value() < 1.2);
    // After 2 s more the animation must have stopped by itself, exactly on the target.
    driver.step(2000);
    QCOMPARE(anim.state(), QAbstractAnimation::Stopped);
    QCOMPARE(anim.value(), 1.0);
    // jumpTo sets the value at once, without animating.
    anim.jumpTo(0.5);
    QCOMPARE(anim.value(), 0.5);
}

void RuntimeTest::loopAnimationDelaysAndReverses()
{
    const QEasingCurve lin = Easing::linear();
    // Arguments are time, duration, curve, reverse and delay; at 500 ms the 800 ms delay has not
    // yet passed, so 0.
    QCOMPARE(LoopAnimation::valueAt(500, 1000, lin, false, 800), 0.0);
    // 1300 - 800 = 500 ms into a 1000 ms cycle gives 0.5.
    QCOMPARE(LoopAnimation::valueAt(1300, 1000, lin, false, 800), 0.5);
    // 2300 - 800 = 1500 ms wraps to 500, giving 0.5 again: the delay counts only once, not before
    // every cycle.
    QCOMPARE(LoopAnimation::valueAt(2300, 1000, lin, false, 800), 0.5);
    QCOMPARE(LoopAnimation::valueAt(250, 1000, lin, true, 0), 0.25);
    // With reversing the second cycle runs backwards: 1250 ms is 250 ms into it, so 1 - 0.25 =
    // 0.75; the third cycle at 2250 runs forwards again.
    QCOMPARE(LoopAnimation::valueAt(1250, 1000, lin, true, 0), 0.75);
    QCOMPARE(LoopAnimation::valueAt(2250, 1000, lin, true, 0), 0.25);
    // easeOut must be ahead of linear at a quarter, and easeInOut behind it.
    QVERIFY(Easing::easeOut().valueForProgress(0.25) > 0.25);
    QVERIFY(Easing::easeInOut().valueForProgress(0.25) < 0.25);
}

void RuntimeTest::normalisedStops_data()
{
    QTest::addColumn<QList<double>>("in");
    QTest::addColumn<QList<double>>("out");
    // Expected rules: positions are clamped to 0..1, a stop below its predecessor is raised to the
    // predecessor plus 1e-6, and stops after one already at 1 are dropped.
    QTest::newRow("ascending untouched") << QList<double>{0, 0.2, 1} << QList<double>{0, 0.2, 1};
    QTest::newRow("out of range clamped") << QList<double>{-0.3, 0.5, 1.4} << QList<double>{0, 0.5, 1};
    QTest::newRow("descending raised") << QList<double>{0, 0.6, 0.4, 1} << QList<double>{0, 0.6, 0.6 + 1e-6, 1};
    QTest::newRow("past the end dropped") << QList<double>{0, 1, 0.999, 1} << QList<double>{0, 1};
}

void RuntimeTest::normalisedStops()
{
    QFETCH(QList<double>, in);
    QFETCH(QList<double>, out);
    QGradientStops stops;
    for (double at : in)
        stops.append({at, Qt::white});
    const QGradientStops got = GradientStops::normalised(stops);
    QCOMPARE(got.size(), out.size());
    for (int i = 0; i < out.size(); ++i)
        QVERIFY2(std::abs(got[i].first - out[i]) < 1e-9, qPrintable(QString::number(got[i].first)));
}

void RuntimeTest::angularGradientRunsClockwise()
{
    // Red at the start, blue a quarter turn later: clockwise on screen means blue lands at 6 o'clock.
    QImage img(101, 101, QImage::Format_ARGB32);
    img.fill(Qt::black);
    QPainter p(&img);
    p.fillRect(img.rect(),
               GradientStops::angular(QPointF(50.5, 50.5), {Qt::red, Qt::blue, Qt::green, Qt::yellow, Qt::red}, 0));
    p.end();
    const QColor below = img.pixelColor(50, 95);
    QVERIFY2(below.blue() > 200 && below.red() < 60, qPrintable(below.name()));
    const QColor above = img.pixelColor(50, 5);
    // Yellow is three quarters of the way round, so clockwise from 3 o'clock it lands at 12
    // o'clock.
    QVERIFY2(above.red() > 200 && above.green() > 200, qPrintable(above.name()));  // yellow at 12 o'clock

    // Turned by 90 degrees the start moves to 6 o'clock.
    QImage turned(101, 101, QImage::Format_ARGB32);
    QPainter q(&turned);
    q.fillRect(turned.rect(),
               GradientStops::angular(QPointF(50.5, 50.5), {Qt::red, Qt::blue, Qt::green, Qt::yellow, Qt::red}, 90));
    q.end();
    const QColor left = turned.pixelColor(5, 50);
    // With red at 6 o'clock, blue a quarter turn clockwise lands at 9 o'clock, which is the left
    // edge.
    QVERIFY2(left.blue() > 200 && left.red() < 60, qPrintable(left.name()));
}

void RuntimeTest::shadowReachesBeyondShape()
{
    QImage img(100, 100, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    QPainter p(&img);
    ShadowCache::drawRoundedRect(p, QRectF(30, 30, 40, 40), 8, 12, QColor(255, 0, 0));
    ShadowCache::drawRoundedRect(p, QRectF(0, 0, 0, 0), 8, 12, QColor(255, 0, 0));  // empty: nothing
    p.end();
    // The centre of the 40 px square spanning 30..70 must be almost opaque.
    QVERIFY(qAlpha(img.pixel(50, 50)) > 200);
    QVERIFY(qAlpha(img.pixel(25, 50)) > 10);  // soft edge outside the shape
    QVERIFY(qAlpha(img.pixel(2, 2)) == 0);    // but it fades out
    // The shadow keeps the red hue of the colour given.
    QVERIFY(qRed(img.pixel(50, 50)) > qGreen(img.pixel(50, 50)));
}

void RuntimeTest::iconIsTintedMask()
{
    QImage img(40, 40, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    QPainter p(&img);
    IconSet::paint(p, QStringLiteral("arrow.down.circle.fill"), QRectF(0, 0, 40, 40), QColor(0, 255, 0));
    // The unknown name is painted in red over the same area; the rim check below needs red to be
    // 0, so the unknown name must paint nothing.
    IconSet::paint(p, QStringLiteral("no.such.symbol"), QRectF(0, 0, 40, 40), QColor(255, 0, 0));
    p.end();
    const QColor rim = img.pixelColor(20, 4);
    QVERIFY2(rim.alpha() > 200 && rim.green() > 200 && rim.red() == 0, qPrintable(rim.name(QColor::HexArgb)));
    QCOMPARE(img.pixelColor(20, 20).alpha(), 0);  // the arrow is cut out of the disc
    QCOMPARE(img.pixelColor(1, 1).alpha(), 0);
    QVERIFY(!IconSet::has(QStringLiteral("no.such.symbol")));
    for (const char *name :
         {"square.and.arrow.down.on.square", "arrow.down.circle.fill", "person", "lock", "checkmark"})
        QVERIFY2(!IconSet::mask(QString::fromLatin1(name), QSize(24, 24)).isNull(), name);
}

void RuntimeTest::digitsShareOneCell()
{
    const QFont font = Fonts::system(12, Fonts::Weight::Medium);
    // "11" and "88" must measure the same and "12" must be exactly two digit cells, so each digit
    // takes one fixed cell whatever its glyph.
    QCOMPARE(Fonts::tabularWidth(QStringLiteral("11"), font), Fonts::tabularWidth(QStringLiteral("88"), font));
    QCOMPARE(Fonts::tabularWidth(QStringLiteral("12"), font), 2 * Fonts::digitCell(font));
    // QFontInfo reports the family actually resolved, not the one asked for.
    QVERIFY(QFontInfo(font).family().contains(QStringLiteral("Noto")));
}

// QTEST_MAIN supplies main(); the moc include is needed because the Q_OBJECT class is declared in
// this .cpp file.
QTEST_MAIN(RuntimeTest)
#include "runtime_test.moc"
