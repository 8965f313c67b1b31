#include "qt/kit/easing.h"
#include "qt/kit/frame_clock.h"
#include "qt/kit/loop_animation.h"
#include "qt/kit/motion_gate.h"
#include "qt/kit/reduced_motion.h"
#include "qt/kit/spring_animation.h"
#include "qt/kit/testing/manual_animation_driver.h"
#include "qt/kit/transition.h"

#include <QGuiApplication>
#include <QTest>
#include <QWidget>
#include <QWindow>
#include <QtGui/qguiapplication_platform.h>

#if __has_include(<xcb/xcb.h>) && QT_CONFIG(xcb)
#include <xcb/xcb.h>
#define TAVO_TEST_XCB 1
#endif

using tavo::test::ManualAnimationDriver;

// Every motion asks one question, so a window that is about to be seen starts loops, one-shots and springs
// alike, and one that has left the screen starts none of them.
class MotionGateTest : public QObject
{
    Q_OBJECT

private slots:
    void init() { ReducedMotion::override(false); }
    void cleanup() { ReducedMotion::override(std::nullopt); }

    void aWindowNotYetExposedMovesAtOnce()
    {
        ManualAnimationDriver driver;
        FrameClock &clock = FrameClock::instance();
        QWidget w;
        w.resize(200, 100);
        clock.attach(&w);
        QVERIFY(!MotionGate::open(&w));
        // A spring of a widget nobody sees is at its target at once.
        auto *spring = new SpringAnimation(0.3, 0.7, 0, &w);
        spring->animateTo(1);
        QCOMPARE(spring->value(), 1.0);
        QCOMPARE(spring->state(), QAbstractAnimation::Stopped);
        w.show();
        if (w.windowHandle()->isExposed())
            QSKIP("this platform exposes a window as it is shown");
        QVERIFY(MotionGate::open(&w));
        QVERIFY(clock.isRunning());
        Transition transition(Timing::eased(Easing::linear(), 1));
        transition.play(&w);
        QVERIFY(transition.isMoving());
        spring->animateTo(0);
        QCOMPARE(spring->state(), QAbstractAnimation::Running);
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        QVERIFY(clock.isRunning());
        QVERIFY(transition.isMoving());
        // Less motion: nothing moves, seen or not.
        ReducedMotion::override(true);
        QVERIFY(!MotionGate::open(&w));
        clock.refresh(&w);
        QVERIFY(!clock.isRunning());
        clock.detach(&w);
    }

    // Unmapped without being minimised, as a window manager does to the windows of another desktop.
    void aWindowNoLongerExposedStandsStill()
    {
#ifdef TAVO_TEST_XCB
        auto *x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
        if (QGuiApplication::platformName() != QLatin1String("xcb") || !x11 || !x11->connection())
            QSKIP("needs X11");
        ManualAnimationDriver driver;
        FrameClock &clock = FrameClock::instance();
        QWidget w;
        w.resize(200, 100);
        clock.attach(&w);
        auto *loop = new LoopAnimation(1000, Easing::linear(), false, 0, &w);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        loop->start();
        QTRY_COMPARE(loop->state(), QAbstractAnimation::Running);
        QVERIFY(clock.isRunning());
        auto *spring = new SpringAnimation(0.3, 0.7, 0, &w);
        spring->animateTo(1);
        QCOMPARE(spring->state(), QAbstractAnimation::Running);

        xcb_unmap_window(x11->connection(), xcb_window_t(w.winId()));
        xcb_flush(x11->connection());
        QTRY_VERIFY(!w.windowHandle()->isExposed());
        QVERIFY(w.isVisible() && !w.isMinimized());
        QVERIFY(!MotionGate::open(&w));
        QTRY_VERIFY(!clock.isRunning());
        QTRY_COMPARE(loop->state(), QAbstractAnimation::Paused);
        Transition transition(Timing::eased(Easing::linear(), 1));
        transition.play(&w);
        QVERIFY(!transition.isMoving());
        QCOMPARE(transition.value(), 1.0);
        // The spring that was moving ends at its target, and a new one does not start.
        QCOMPARE(spring->state(), QAbstractAnimation::Stopped);
        QCOMPARE(spring->value(), 1.0);
        spring->animateTo(0);
        QCOMPARE(spring->state(), QAbstractAnimation::Stopped);
        QCOMPARE(spring->value(), 0.0);

        xcb_map_window(x11->connection(), xcb_window_t(w.winId()));
        xcb_flush(x11->connection());
        QTRY_VERIFY(w.windowHandle()->isExposed());
        QTRY_VERIFY(clock.isRunning());
        QTRY_COMPARE(loop->state(), QAbstractAnimation::Running);
        transition.play(&w);
        QVERIFY(transition.isMoving());
        clock.detach(&w);
#else
        QSKIP("needs X11");
#endif
    }
};

QTEST_MAIN(MotionGateTest)
#include "motion_gate_test.moc"
