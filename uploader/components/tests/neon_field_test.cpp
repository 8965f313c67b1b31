/*
 * Tests a field that takes over a line edit, fixes its own height at 46 and places the edit after
 * an icon, then follows focus with a springing amount from 0 to 1. Its border keeps the shared
 * frame clock running only while it is moving. The focus slot moves real focus between the wrapped
 * edit and a sibling. The border slot calls setFocused directly, with the edit unable to take
 * focus.
 */
#include "qt/kit/frame_clock.h"
#include "qt/kit/testing/manual_animation_driver.h"
#include "uploader/components/neon_field.h"

#include <QApplication>
#include <QLineEdit>
#include <QTest>
#include <QVBoxLayout>

using tavo::test::ManualAnimationDriver;

class NeonFieldTest : public QObject
{
    Q_OBJECT

private slots:
    void layoutAndContentStyle();
    void focusSpringsInAndOut();
    void borderRunsOnlyWhileVisible();
};

void NeonFieldTest::layoutAndContentStyle()
{
    auto *edit = new QLineEdit;
    NeonField field(QStringLiteral("person"), edit);
    QCOMPARE(field.height(), 46);
    QCOMPARE(field.maximumHeight(), 46);
    QCOMPARE(edit->parentWidget(), &field);
    QVERIFY(!edit->hasFrame());
    QCOMPARE(edit->palette().color(QPalette::Text), QColor(Qt::white));
    field.resize(300, 46);
    field.show();
    QCoreApplication::processEvents();
    // 14 points of padding, an 18-point icon frame, then 12 points of spacing.
    QCOMPARE(edit->geometry().left(), 44);
    // geometry().right() is inclusive, hence the -1; in a 300-wide field this leaves 14 on the
    // right, matching the left padding.
    QCOMPARE(field.width() - edit->geometry().right() - 1, 14);
}

void NeonFieldTest::focusSpringsInAndOut()
{
    ManualAnimationDriver driver;
    QWidget window;
    auto *layout = new QVBoxLayout(&window);
    auto *edit = new QLineEdit;
    auto *field = new NeonField(QStringLiteral("lock"), edit);
    auto *other = new QLineEdit;
    layout->addWidget(field);
    layout->addWidget(other);
    window.show();
    // Without an active window the setFocus calls would not give focus; QTRY_VERIFY then waits for
    // the focus change to arrive.
    QApplication::setActiveWindow(&window);
    other->setFocus();
    QVERIFY(!field->isFocused());

    edit->setFocus();
    QTRY_VERIFY(field->isFocused());
    driver.step(120);
    const double rising = field->focusAmount();
    // Above 0.2 shows it has moved; below 1 shows it has not snapped.
    QVERIFY(rising > 0.2 && rising < 1.0);
    driver.step(1000);
    QVERIFY(std::abs(field->focusAmount() - 1) < 1e-2);

    // Losing focus springs back rather than snapping.
    other->setFocus();
    QTRY_VERIFY(!field->isFocused());
    driver.step(50);
    // Fifty after losing focus it is still above 0.3, and it settles near 0 only after a further
    // 1500.
    QVERIFY(field->focusAmount() > 0.3);
    driver.step(1500);
    QVERIFY(std::abs(field->focusAmount()) < 1e-2);
}

void NeonFieldTest::borderRunsOnlyWhileVisible()
{
    ManualAnimationDriver driver;
    FrameClock &clock = FrameClock::instance();
    // The edit takes no focus of its own when the window comes up: setFocused alone drives the border.
    auto *edit = new QLineEdit;
    edit->setFocusPolicy(Qt::NoFocus);
    NeonField field(QStringLiteral("person"), edit);
    field.resize(300, 46);
    field.show();
    QVERIFY(QTest::qWaitForWindowExposed(&field));
    // Showing the field alone does not start the clock; only setFocused(true) does.
    QVERIFY(!clock.isRunning());
    field.setFocused(true);
    QVERIFY(clock.isRunning());
    driver.step(200);
    field.setFocused(false);
    QVERIFY(clock.isRunning());  // the border fades out first
    driver.step(2000);
    QVERIFY(!clock.isRunning());
}

QTEST_MAIN(NeonFieldTest)
#include "neon_field_test.moc"
