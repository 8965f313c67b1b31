#include "qt/kit/loop_animation.h"
#include "qt/kit/reduced_motion.h"
#include "qt/kit/testing/manual_animation_driver.h"
#include "qt/kit/testing/named_child.h"
#include "qt/kit/testing/pixel_difference.h"
#include "qt/kit/testing/shown_window.h"
#include "qt/kit/testing/spring_law.h"
#include "qt/kit/transition.h"
#include "qt/widgets/swap_transition.h"
#include "qt/widgets/text_swap.h"
#include "qt/widgets/typing_text.h"

#include <QLineEdit>
#include <QTest>
#include <cmath>

using tavo::test::ManualAnimationDriver;
using tavo::test::namedChild;
using tavo::test::pixelsWhere;
using tavo::test::springAt;
using Shown = tavo::test::ShownWindow;

// The shared widgets that move: typed text, the screen swap and the swapping label.
class WidgetMotionTest : public QObject
{
    Q_OBJECT

private slots:
    void init() { ReducedMotion::override(false); }
    void cleanup() { ReducedMotion::override(std::nullopt); }

    // Less motion asked for: loops stand still and typed text is there whole; asked again, they go on.
    void reducedMotionStopsLoops()
    {
        ManualAnimationDriver driver;
        ReducedMotion::override(true);
        Shown shown;
        QVERIFY(QTest::qWaitForWindowExposed(&shown.window));
        auto *loop = new LoopAnimation(1000, QEasingCurve::Linear, false, 0, &shown.window);
        loop->start();
        auto *typing = new TypingText(QStringLiteral("本机转码 · 直传存储"), &shown.window);
        typing->show();
        QCoreApplication::processEvents();
        driver.step(400);
        QCoreApplication::processEvents();
        QCOMPARE(loop->value(), 0.0);
        QCOMPARE(typing->shownText(), QStringLiteral("本机转码 · 直传存储"));

        ReducedMotion::override(false);
        Shown other;
        QVERIFY(QTest::qWaitForWindowExposed(&other.window));
        auto *moving = new LoopAnimation(1000, QEasingCurve::Linear, false, 0, &other.window);
        moving->start();
        QCoreApplication::processEvents();
        driver.step(400);
        QVERIFY2(moving->value() > 0.3, qPrintable(QString::number(moving->value())));
    }

    void swapScalesAndFadesBothScreens()
    {
        ManualAnimationDriver driver;
        Shown shown;
        QVERIFY(QTest::qWaitForWindowExposed(&shown.window));
        auto *incoming = new QLineEdit(&shown.window);
        incoming->setAccessibleName(QStringLiteral("新的"));
        incoming->setGeometry(10, 10, 200, 30);
        incoming->show();
        auto *swap = new SwapTransition(Timing::spring(0.55, 0.82), &shown.window);
        QPixmap outgoing(300, 200);
        outgoing.fill(Qt::red);
        int pictures = 0;
        SwapTransition::Motion motion{0.96, 1.04};
        swap->run(
            outgoing,
            [&] {
                ++pictures;
                return incoming->grab();
            },
            motion);
        QVERIFY(swap->isVisible());
        QCOMPARE(swap->geometry(), shown.window.rect());
        driver.step(100);
        const double p = swap->progress();
        QVERIFY(std::abs(p - springAt(0.55, 0.82, 0.1)) < 0.02);
        QCOMPARE(SwapTransition::outgoingScaleAt(motion, p), 1 - 0.04 * p);
        QCOMPARE(SwapTransition::incomingScaleAt(motion, p), 1.04 - 0.04 * p);
        QCOMPARE(SwapTransition::outgoingOpacityAt(p), 1 - p);
        QVERIFY(pictures > 0);  // the incoming screen is pictured as it is on each frame
        // The overlay takes no clicks and the incoming screen is live: typing reaches it while it moves.
        QVERIFY(swap->testAttribute(Qt::WA_TransparentForMouseEvents));
        incoming->setFocus();
        QTest::keyClicks(incoming, QStringLiteral("ab"));
        QCOMPARE(incoming->text(), QStringLiteral("ab"));
        // A spring that overshoots never makes a screen more than opaque.
        QCOMPARE(SwapTransition::incomingOpacityAt(1.03), 1.0);
        QCOMPARE(SwapTransition::outgoingOpacityAt(1.03), 0.0);
        driver.step(3000);
        QVERIFY(!swap->isRunning());
        QVERIFY(!swap->isVisible());
    }

    // A text moving in or out is drawn beyond the label's box, never cut at its edges.
    void textSwapTravelsBeyondItsBox()
    {
        ManualAnimationDriver driver;
        QWidget window;
        window.setFixedSize(300, 200);
        window.setAutoFillBackground(true);
        QPalette dark = window.palette();
        dark.setColor(QPalette::Window, Qt::black);
        dark.setColor(QPalette::WindowText, Qt::white);
        window.setPalette(dark);
        auto *label = new TextSwap(Timing::spring(0.4, 0.85), 1, &window);
        QFont big = label->font();
        big.setPixelSize(24);
        label->setFont(big);
        label->setAlignment(Qt::AlignCenter);
        label->setText(QStringLiteral("MMMM"));
        label->setGeometry(0, 80, 300, label->sizeHint().height());
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        label->swapText(QStringLiteral("WWWW"));
        driver.step(60);
        const double p = namedChild<Transition>(label, QStringLiteral("textMotion"))->value();
        QVERIFY(p > 0.1 && p < 0.9);
        const QImage mid = window.grab().toImage();
        auto lit = [](QRgb c) { return qGray(c) > 60; };
        const QRect text = pixelsWhere(mid, lit);
        // The old text has left the top of the box and the new one still reaches below it.
        QVERIFY2(text.top() < label->y() && text.bottom() > label->geometry().bottom(),
                 qPrintable(QStringLiteral("%1…%2").arg(text.top()).arg(text.bottom())));
        driver.step(2000);
        QVERIFY(!namedChild<Transition>(label, QStringLiteral("textMotion"))->isMoving());
        const QRect settled = pixelsWhere(window.grab().toImage(), lit);
        QVERIFY(label->geometry().contains(settled));
    }
};

QTEST_MAIN(WidgetMotionTest)
#include "widget_motion_test.moc"
