#include "qt/kit/easing.h"
#include "qt/kit/entrance_effect.h"
#include "qt/kit/loop_animation.h"
#include "qt/kit/number_roll.h"
#include "qt/kit/overflow_effect.h"
#include "qt/kit/reduced_motion.h"
#include "qt/kit/spring_animation.h"
#include "qt/kit/testing/manual_animation_driver.h"
#include "qt/kit/testing/pixel_difference.h"
#include "qt/kit/testing/shown_window.h"
#include "qt/kit/testing/spring_law.h"
#include "qt/kit/transition.h"
#include "qt/kit/widget_picture.h"

#include <QGraphicsColorizeEffect>
#include <QPainter>
#include <QSignalSpy>
#include <QTest>
#include <cmath>

using tavo::test::ManualAnimationDriver;
using tavo::test::pixelsWhere;
using Shown = tavo::test::ShownWindow;

using tavo::test::springAt;

namespace {

// Glyphs as "digit@x^rise*opacity", x and rise in whole units.
QStringList glyphTexts(const QList<NumberRoll::Glyph> &glyphs)
{
    QStringList out;
    for (const NumberRoll::Glyph &g : glyphs)
        out << QStringLiteral("%1@%2^%3*%4").arg(g.digit).arg(g.x).arg(g.rise).arg(g.opacity);
    return out;
}

}  // namespace

class MotionTest : public QObject
{
    Q_OBJECT

private slots:
    void init() { ReducedMotion::override(false); }
    void cleanup() { ReducedMotion::override(std::nullopt); }

    // A child with a drawing effect of its own (a field's glow) is pictured, and drawn through an entrance, in
    // its place, not offset twice by its place in the pictured widget.
    void entranceDrawsAChildsEffectWhereTheChildIs()
    {
        QWidget root;
        root.resize(200, 160);
        root.setAutoFillBackground(true);
        QPalette dark = root.palette();
        dark.setColor(QPalette::Window, Qt::black);
        root.setPalette(dark);
        auto *part = new QWidget(&root);
        part->setGeometry(0, 0, 200, 160);
        auto *child = new QWidget(part);
        child->setGeometry(20, 40, 60, 30);
        child->setAutoFillBackground(true);
        QPalette white = child->palette();
        white.setColor(QPalette::Window, Qt::white);
        child->setPalette(white);
        child->setGraphicsEffect(new QGraphicsColorizeEffect);
        static_cast<QGraphicsColorizeEffect *>(child->graphicsEffect())->setStrength(0);
        root.show();
        QVERIFY(QTest::qWaitForWindowExposed(&root));

        const QImage picture = widgetPicture(part).toImage();
        QCOMPARE(picture.pixelColor(50, 55), QColor(Qt::white));
        QCOMPARE(picture.pixelColor(50, 95).alpha(), 0);
        QCOMPARE(picture.pixelColor(150, 20).alpha(), 0);

        auto *entrance = new EntranceEffect(0, 1, part);
        part->setGraphicsEffect(entrance);
        entrance->setProgress(0.5);
        const QImage half = root.grab().toImage();
        QVERIFY2(std::abs(half.pixelColor(50, 55).red() - 128) < 8, qPrintable(half.pixelColor(50, 55).name()));
        QCOMPARE(half.pixelColor(50, 95), QColor(Qt::black));
    }

    // The springs of the controls (a field's focus, a segment's thumb, a counter's roll) end at once too.
    void springAnimationJumpsWithReducedMotion()
    {
        ManualAnimationDriver driver;
        Shown shown;
        SpringAnimation spring(0.3, 0.7, 0, &shown.window);
        spring.animateTo(1);
        driver.step(50);
        QVERIFY(spring.value() > 0 && spring.value() < 1);
        ReducedMotion::override(true);
        spring.animateTo(0);
        QCOMPARE(spring.value(), 0.0);
        QCOMPARE(spring.state(), QAbstractAnimation::Stopped);
    }

    void springTimingFollowsTheSpringLaw_data()
    {
        QTest::addColumn<double>("response");
        QTest::addColumn<double>("damping");
        // The installer's screen swap, a row's spring, the done badge's pop.
        QTest::newRow("swap 0.55/0.82") << 0.55 << 0.82;
        QTest::newRow("row 0.35/0.8") << 0.35 << 0.8;
        QTest::newRow("pop 0.6/0.55") << 0.6 << 0.55;
    }
    void springTimingFollowsTheSpringLaw()
    {
        QFETCH(double, response);
        QFETCH(double, damping);
        const Timing timing = Timing::spring(response, damping);
        for (double t : {0.05, 0.1, 0.2, 0.3, 0.45})
            QVERIFY2(std::abs(timing.valueAt(t) - springAt(response, damping, t)) < 0.01,
                     qPrintable(QString::number(t)));
        QCOMPARE(timing.valueAt(0), 0.0);
        QCOMPARE(timing.valueAt(timing.totalSeconds() + 0.01), 1.0);
        QVERIFY(timing.totalSeconds() < 3);
    }

    void curveTimingHonoursDelayAndDuration()
    {
        const Timing easeOut = Timing::eased(Easing::easeOut(), 0.2);
        // Ease-out is ahead of a straight line halfway and reaches 1 at its duration.
        QVERIFY(easeOut.valueAt(0.1) > 0.6 && easeOut.valueAt(0.1) < 0.95);
        QCOMPARE(easeOut.valueAt(0.2), 1.0);
        QCOMPARE(easeOut.totalSeconds(), 0.2);
        const Timing delayed = Timing::spring(0.75, 0.8, 0.05);
        QCOMPARE(delayed.valueAt(0.04), 0.0);
        QVERIFY(std::abs(delayed.valueAt(0.15) - springAt(0.75, 0.8, 0.1)) < 0.01);
    }

    void transitionRunsOnTheDriverAndEnds()
    {
        ManualAnimationDriver driver;
        Shown shown;
        QVERIFY(QTest::qWaitForWindowExposed(&shown.window));
        Transition transition(Timing::spring(0.55, 0.82));
        QSignalSpy frames(&transition, &Transition::progressed);
        QSignalSpy ended(&transition, &Transition::ended);
        transition.play(&shown.window);
        QVERIFY(transition.isMoving());
        QCOMPARE(transition.value(), 0.0);
        driver.step(100);
        QVERIFY(std::abs(transition.value() - springAt(0.55, 0.82, 0.1)) < 0.02);
        driver.step(100);
        QVERIFY(std::abs(transition.value() - springAt(0.55, 0.82, 0.2)) < 0.02);
        // At most one report a frame of the frame clock (30 a second) plus the start.
        QVERIFY(frames.size() <= 1 + 7);
        driver.step(3000);
        QVERIFY(!transition.isMoving());
        QCOMPARE(transition.value(), 1.0);
        QCOMPARE(ended.size(), 1);
    }

    void reducedMotionAndUnseenViewersEndAtOnce()
    {
        ManualAnimationDriver driver;
        Shown shown;
        QVERIFY(QTest::qWaitForWindowExposed(&shown.window));
        Transition transition(Timing::eased(Easing::easeOut(), 0.2));
        ReducedMotion::override(true);
        transition.play(&shown.window);
        QVERIFY(!transition.isMoving());
        QCOMPARE(transition.value(), 1.0);

        ReducedMotion::override(false);
        QWidget hidden;
        transition.play(&hidden);
        QVERIFY(!transition.isMoving());
        QCOMPARE(transition.value(), 1.0);

        // Minimised in the middle: the end state at once.
        transition.play(&shown.window);
        driver.step(50);
        QVERIFY(transition.isMoving());
        shown.window.setWindowState(Qt::WindowMinimized);
        QTRY_VERIFY(!transition.isMoving());
        QCOMPARE(transition.value(), 1.0);
    }

    void numberRollMovesOnlyTheChangedDigits_data()
    {
        QTest::addColumn<QString>("before");
        QTest::addColumn<QString>("now");
        QTest::addColumn<double>("p");
        QTest::addColumn<bool>("centred");
        QTest::addColumn<QStringList>("glyphs");
        // Cells 10 wide, a travel of 20: the old digit rises out and fades, the new one rises in from below.
        QTest::newRow("38 → 42 halfway, centred")
            << "38"
            << "42" << 0.5 << true << QStringList{"3@-10^10*0.5", "4@-10^-10*0.5", "8@0^10*0.5", "2@0^-10*0.5"};
        QTest::newRow("40 → 42: the tens stay")
            << "40"
            << "42" << 0.25 << true << QStringList{"4@-10^0*1", "0@0^5*0.75", "2@0^-15*0.25"};
        // A new place comes in from the left as the number grows and the ones slide across to make room.
        QTest::newRow("9 → 10 at a quarter, leading")
            << "9"
            << "10" << 0.25 << false << QStringList{"1@-7.5^-15*0.25", "9@2.5^5*0.75", "0@2.5^-15*0.25"};
        QTest::newRow("99 → 100 settled") << "99"
                                          << "100" << 1.0 << true << QStringList{"1@-15^0*1", "0@-5^0*1", "0@5^0*1"};
        QTest::newRow("at the start, only the old number") << "7"
                                                           << "8" << 0.0 << true << QStringList{"7@-5^0*1"};
        // A spring passing 1 shows the settled number, never a digit more than opaque.
        QTest::newRow("past the end") << "7"
                                      << "8" << 1.05 << true << QStringList{"8@-5^0*1"};
        QTest::newRow("same number") << "42"
                                     << "42" << 0.5 << true << QStringList{"4@-10^0*1", "2@0^0*1"};
    }
    void numberRollMovesOnlyTheChangedDigits()
    {
        QFETCH(QString, before);
        QFETCH(QString, now);
        QFETCH(double, p);
        QFETCH(bool, centred);
        QFETCH(QStringList, glyphs);
        const auto layout = NumberRoll::layout(before, now, p, 10, 20, centred ? Qt::AlignHCenter : Qt::AlignLeft);
        QCOMPARE(glyphTexts(layout), glyphs);
    }

    // A motion's picture of a screen holds a deeper child's effect (a mark's glow), the part drawn outside the
    // child included, where it is on screen, over nothing of the window's background.
    void pictureHoldsAGrandchildsGlowBeyondItsBounds()
    {
        Shown shown;
        auto *screen = new QWidget(&shown.window);
        screen->setGeometry(0, 0, 300, 200);
        auto *host = new QWidget(screen);
        host->setGeometry(100, 50, 100, 100);
        auto *mark = new QWidget(host);
        mark->setGeometry(20, 10, 40, 30);
        mark->setAutoFillBackground(true);
        QPalette red = mark->palette();
        red.setColor(QPalette::Window, Qt::red);
        mark->setPalette(red);
        mark->setGraphicsEffect(new OverflowEffect(
            QMarginsF(6, 6, 6, 6), [](QPainter &p) { p.fillRect(QRectF(-6, -6, 52, 42), Qt::blue); }, mark));
        shown.window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&shown.window));
        const QImage picture = widgetPicture(screen).toImage();
        auto redAt = [](QRgb c) { return qRed(c) > 200 && qBlue(c) < 60 && qAlpha(c) > 200; };
        auto blueAt = [](QRgb c) { return qBlue(c) > 200 && qRed(c) < 60 && qAlpha(c) > 200; };
        QCOMPARE(pixelsWhere(picture, redAt), QRect(120, 60, 40, 30));
        QCOMPARE(pixelsWhere(picture, blueAt), QRect(114, 54, 52, 42));
        QCOMPARE(qAlpha(picture.pixel(5, 5)), 0);  // no inherited background
    }
};

QTEST_MAIN(MotionTest)
#include "motion_test.moc"
