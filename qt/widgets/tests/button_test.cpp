/*
 * Qt Test cases for StyledButton built from the looks that GlowButtonStyle and GhostButtonStyle
 * produce: the look values themselves, size hints, the press-and-release scale animation, the
 * capsule hit area, hover state, a focus ring that appears only for keyboard focus, and the ring's
 * contrast against the unfocused painting. Tests that animate create a ManualAnimationDriver
 * before the button, so scale changes only when the test calls step. Each test builds and shows
 * its own widgets, so no state carries between cases.
 */
#include "qt/kit/ghost_button_style.h"
#include "qt/kit/glow_button_style.h"
#include "qt/kit/testing/focus_mark.h"
#include "qt/kit/testing/manual_animation_driver.h"
#include "qt/kit/theme.h"
#include "qt/widgets/styled_button.h"

#include <QHBoxLayout>
#include <QSignalSpy>
#include <QTest>
#include <algorithm>

using tavo::test::ManualAnimationDriver;
using tavo::test::showsFocusMark;

class ButtonTest : public QObject
{
    Q_OBJECT

private slots:
    void looks();
    void sizeFollowsLabel();
    void pressShrinksAndSpringsBack();
    void disabledLookStillScales();
    void capsuleIsTheHitShape();
    void hoverIsTracked();
    void keyboardFocusShowsTheRing();
    void theRingIsClearOnEveryLook_data();
    void theRingIsClearOnEveryLook();
};

void ButtonTest::looks()
{
    // The bool picks the strong or weak glow. True gives interactive glass tinted at alpha 0.85,
    // and false gives non-interactive glass at 0.25; both share everything that sets the size.
    const ButtonLook on = GlowButtonStyle(true).look();
    const ButtonLook off = GlowButtonStyle(false).look();
    QVERIFY(std::abs(on.glass.tint.alphaF() - 0.85) < 1e-3);
    QVERIFY(std::abs(off.glass.tint.alphaF() - 0.25) < 1e-3);
    QVERIFY(on.glass.interactive);
    QVERIFY(!off.glass.interactive);
    // The weaker look keeps the size and the label colour.
    QCOMPARE(off.foreground, on.foreground);
    QCOMPARE(off.font, on.font);
    // Padding 18 and minimum height 36 are the numbers that sizeFollowsLabel relies on when it
    // checks a 36-pixel hint height.
    QCOMPARE(off.horizontalPadding, 18.0);
    QCOMPARE(off.minimumHeight, 36.0);
    QCOMPARE(on.pressedScale, 0.97);

    const ButtonLook ghost = GhostButtonStyle(Theme::bad()).look();
    QCOMPARE(ghost.foreground, Theme::bad());
    QCOMPARE(ghost.glass.kind, GlassLook::Kind::Clear);
    // A ghost look carries no tint at all (an invalid QColor) on Clear glass, and its colour goes
    // to the label instead.
    QVERIFY(!ghost.glass.tint.isValid());
    QVERIFY(ghost.glass.interactive);
    QCOMPARE(ghost.minimumHeight, 28.0);
    QCOMPARE(ghost.pressedScale, 0.96);
}

void ButtonTest::sizeFollowsLabel()
{
    StyledButton small(QStringLiteral("登录"), GlowButtonStyle(true).look());
    StyledButton large(QStringLiteral("登录并继续上传"), GlowButtonStyle(true).look());
    StyledButton weak(QStringLiteral("登录"), GlowButtonStyle(false).look());
    // The height comes from minimumHeight (36), and width grows with the label. The weak look
    // matches the strong one exactly because its font and padding are equal.
    QCOMPARE(small.sizeHint().height(), 36);
    QVERIFY(large.sizeHint().width() > small.sizeHint().width());
    QCOMPARE(weak.sizeHint(), small.sizeHint());
    StyledButton ghost(QStringLiteral("取消"), GhostButtonStyle(Theme::text2()).look());
    // The ghost look's minimumHeight of 28 sets this hint height.
    QCOMPARE(ghost.sizeHint().height(), 28);
}

void ButtonTest::pressShrinksAndSpringsBack()
{
    // Created first so every animation below runs on its manual clock. step(600) advances 600 ms,
    // long enough for the press to settle at pressedScale 0.97.
    ManualAnimationDriver driver;
    StyledButton button(QStringLiteral("上传"), GlowButtonStyle(true).look());
    button.resize(button.sizeHint());
    button.show();
    QSignalSpy clicked(&button, &QAbstractButton::clicked);
    QTest::mousePress(&button, Qt::LeftButton);
    driver.step(600);
    QVERIFY(std::abs(button.scale() - 0.97) < 1e-3);
    QTest::mouseRelease(&button, Qt::LeftButton);
    driver.step(600);
    QVERIFY(std::abs(button.scale() - 1.0) < 1e-3);
    // A release inside the button after a press counts as exactly one click.
    QCOMPARE(clicked.size(), 1);
}

void ButtonTest::disabledLookStillScales()
{
    ManualAnimationDriver driver;
    StyledButton button(QStringLiteral("上传"), GlowButtonStyle(false).look());
    button.resize(button.sizeHint());
    button.show();
    QTest::mousePress(&button, Qt::LeftButton);
    driver.step(600);
    // 0.975 sits just above the 0.97 press scale: the non-interactive look still shrinks when
    // pressed.
    QVERIFY(button.scale() < 0.975);
    QTest::mouseRelease(&button, Qt::LeftButton);
}

void ButtonTest::capsuleIsTheHitShape()
{
    StyledButton button(QStringLiteral("上传"), GlowButtonStyle(true).look());
    button.resize(120, 36);
    button.show();
    QSignalSpy clicked(&button, &QAbstractButton::clicked);
    // At 120 × 36 each end is a half-circle of radius 18 centred at (18, 18). Point (1, 1) is
    // about 24 pixels from that centre (√(17² + 17²)), so it is off the capsule even though it is
    // inside the widget rectangle.
    QTest::mouseClick(&button, Qt::LeftButton, {}, QPoint(1, 1));  // outside the rounded end
    QCOMPARE(clicked.size(), 0);
    // (60, 18) is the capsule's centre.
    QTest::mouseClick(&button, Qt::LeftButton, {}, QPoint(60, 18));
    QCOMPARE(clicked.size(), 1);
}

void ButtonTest::hoverIsTracked()
{
    StyledButton button(QStringLiteral("上传"), GhostButtonStyle(Theme::accent()).look());
    // The hover events are sent straight to a widget that is never shown, so isHovered follows the
    // events alone and not the real cursor.
    QHoverEvent hoverEnter(QEvent::HoverEnter, QPointF(5, 5), QPointF(5, 5), QPointF(-1, -1));
    QCoreApplication::sendEvent(&button, &hoverEnter);
    QVERIFY(button.isHovered());
    QHoverEvent hoverLeave(QEvent::HoverLeave, QPointF(-1, -1), QPointF(-1, -1), QPointF(5, 5));
    QCoreApplication::sendEvent(&button, &hoverLeave);
    QVERIFY(!button.isHovered());
}

// Both looks: the lit capsule and the clear one. Tab rings the button; a click that focuses it does not, and
// the window coming back keeps what was there.
void ButtonTest::keyboardFocusShowsTheRing()
{
    QWidget host;
    auto *row = new QHBoxLayout(&host);
    auto *glow = new StyledButton(QStringLiteral("下载"), GlowButtonStyle(true).look());
    auto *ghost = new StyledButton(QStringLiteral("重试"), GhostButtonStyle(Theme::accent2()).look());
    row->addWidget(glow);
    row->addWidget(ghost);
    host.show();
    host.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&host));
    // The host takes focus so that neither button starts focused.
    host.setFocus();
    QVERIFY(!showsFocusMark(glow));
    QVERIFY(!showsFocusMark(ghost));

    // TabFocusReason counts as keyboard focus, which is what brings the ring up.
    glow->setFocus(Qt::TabFocusReason);
    QVERIFY(showsFocusMark(glow));
    QVERIFY(!showsFocusMark(ghost));
    QTest::keyClick(&host, Qt::Key_Tab);
    QVERIFY(ghost->hasFocus());
    QVERIFY(showsFocusMark(ghost));
    QVERIFY(!showsFocusMark(glow));

    // A click focuses the button with a mouse reason, so no ring appears. The later
    // ActiveWindowFocusReason FocusIn leaves that unchanged.
    QTest::mouseClick(glow, Qt::LeftButton);
    QVERIFY(glow->hasFocus());
    QVERIFY(!showsFocusMark(glow));
    QFocusEvent back(QEvent::FocusIn, Qt::ActiveWindowFocusReason);
    QCoreApplication::sendEvent(glow, &back);
    QVERIFY(!showsFocusMark(glow));

    // Backtab then Tab returns focus to glow by keyboard, and this time the ring survives the
    // window-activation FocusIn.
    QTest::keyClick(&host, Qt::Key_Backtab);
    QTest::keyClick(&host, Qt::Key_Tab);
    QVERIFY(glow->hasFocus());
    QVERIFY(showsFocusMark(glow));
    QCoreApplication::sendEvent(glow, &back);
    QVERIFY(showsFocusMark(glow));
}

void ButtonTest::theRingIsClearOnEveryLook_data()
{
    QTest::addColumn<ButtonLook>("look");
    QTest::newRow("lit capsule") << GlowButtonStyle(true).look();
    QTest::newRow("unlit capsule") << GlowButtonStyle(false).look();
    QTest::newRow("clear, white") << GhostButtonStyle(Qt::white).look();
    QTest::newRow("clear, amber") << GhostButtonStyle(Theme::accent2()).look();
}

// The ring reads as plainly on the orange capsule as on the clear one: two pixels across it in strong contrast
// with what the button shows there unfocused.
void ButtonTest::theRingIsClearOnEveryLook()
{
    QFETCH(ButtonLook, look);
    QWidget host;
    auto *row = new QHBoxLayout(&host);
    auto *button = new StyledButton(QStringLiteral("登录"), look);
    auto *other = new StyledButton(QStringLiteral("重试"), look);
    // The fixed 300 × 44 size makes every row paint the same area, whatever the look.
    button->setFixedSize(300, 44);
    row->addWidget(button);
    row->addWidget(other);
    host.show();
    host.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&host));
    // Focus goes to the other button first so the "unfocused" picture carries no ring.
    other->setFocus(Qt::TabFocusReason);
    const QImage unfocused = tavo::test::paintedOnGround(button);
    button->setFocus(Qt::TabFocusReason);
    QVERIFY(showsFocusMark(button));
    // The two paintings are compared to give a list of contrast ratios. At least two must reach
    // 3:1, and the whole list is printed if they do not.
    const QList<double> ratios = tavo::test::focusMarkContrast(tavo::test::paintedOnGround(button), unfocused);
    QString shown;
    for (double r : ratios)
        shown += QString::number(r, 'f', 2) + QLatin1Char(' ');
    QVERIFY2(std::count_if(ratios.begin(), ratios.end(), [](double r) { return r >= 3; }) >= 2, qPrintable(shown));
}

QTEST_MAIN(ButtonTest)
#include "button_test.moc"
