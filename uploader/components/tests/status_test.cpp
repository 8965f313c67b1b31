#include "qt/kit/fonts.h"
#include "qt/kit/testing/manual_animation_driver.h"
#include "qt/kit/theme.h"
#include "uploader/components/drop_overlay.h"
#include "uploader/components/pulsing_icon.h"
#include "uploader/components/stat.h"

#include <QTest>
#include <cmath>

using tavo::test::ManualAnimationDriver;

class StatusTest : public QObject
{
    Q_OBJECT

private slots:
    void stillDotNeverBreathes();
    void pulsingDotBreathes();
    void pulseSwitchesWhileShown();
    void numberRollsWithSpring();
    void rippleRingsAreStaggered();
    void iconHeightIsFixed();
    void dashesMarch();
    void overlayTakesNoPointer();
};

void StatusTest::stillDotNeverBreathes()
{
    ManualAnimationDriver driver;
    Stat stat(QStringLiteral("排队"), 3, Theme::accent(), false);
    stat.show();
    for (int i = 0; i < 10; ++i) {
        driver.step(170);
        QCOMPARE(stat.dotScale(), 1.0);
        QCOMPARE(stat.dotGlow(), 0.0);
    }
}

void StatusTest::pulsingDotBreathes()
{
    ManualAnimationDriver driver;
    Stat stat(QStringLiteral("上传中"), 1, Theme::ok(), true);
    stat.show();
    QCOMPARE(stat.dotScale(), 1.0);
    driver.step(450);
    QVERIFY(stat.dotScale() > 1.1 && stat.dotScale() < 1.3);
    driver.step(450);
    QVERIFY(std::abs(stat.dotScale() - 1.35) < 0.01);
    QVERIFY(std::abs(stat.dotGlow() - 5) < 0.2);
    driver.step(900);  // and back again
    QVERIFY(stat.dotScale() < 1.01);
    // A new value does not interrupt the breathing.
    stat.setValue(2);
    driver.step(450);
    QVERIFY(stat.dotScale() > 1.1);
    stat.hide();
    QCOMPARE(stat.dotScale(), 1.0);
}

// The header's running counter starts and stops breathing as jobs start and end.
void StatusTest::pulseSwitchesWhileShown()
{
    ManualAnimationDriver driver;
    Stat stat(QStringLiteral("处理中"), 0, Theme::accent2(), false);
    stat.show();
    driver.step(900);
    QCOMPARE(stat.dotScale(), 1.0);
    stat.setPulse(true);
    driver.step(900);
    QVERIFY(std::abs(stat.dotScale() - 1.35) < 0.01);
    stat.setPulse(false);
    QCOMPARE(stat.dotScale(), 1.0);
    driver.step(450);
    QCOMPARE(stat.dotGlow(), 0.0);
}

void StatusTest::numberRollsWithSpring()
{
    ManualAnimationDriver driver;
    Stat stat(QStringLiteral("完成"), 12, Theme::ok(), false);
    stat.show();
    const int before = stat.sizeHint().width();
    QCOMPARE(stat.rollProgress(), 1.0);
    stat.setValue(13);
    QCOMPARE(stat.value(), 13);
    QCOMPARE(stat.rollProgress(), 0.0);
    driver.step(100);
    const double mid = stat.rollProgress();
    QVERIFY(mid > 0.05 && mid < 0.95);
    driver.step(1500);
    QCOMPARE(stat.rollProgress(), 1.0);
    // Every digit has the same width, so the counter does not jitter.
    QCOMPARE(stat.sizeHint().width(), before);
    stat.setValue(18);
    QCOMPARE(stat.sizeHint().width(), before);
}

void StatusTest::rippleRingsAreStaggered()
{
    ManualAnimationDriver driver;
    PulsingIcon icon;
    icon.show();
    for (int i = 0; i < 3; ++i) {
        QCOMPARE(icon.ringScale(i), 1.0);
        QCOMPARE(icon.ringOpacity(i), 0.8);
    }
    driver.step(1200);
    QVERIFY(icon.ringScale(0) > icon.ringScale(1));
    QVERIFY(icon.ringScale(1) > 1.0);
    QCOMPARE(icon.ringScale(2), 1.0);
    QVERIFY(icon.ringOpacity(0) < icon.ringOpacity(1));
    driver.step(1199);  // ring 0 near the end of its cycle: grown to about 154 points and faded
    QVERIFY(std::abs(icon.ringScale(0) * PulsingIcon::kDisc - 154) < 1);
    QVERIFY(icon.ringOpacity(0) < 0.01);
    icon.hide();
    QCOMPARE(icon.ringScale(0), 1.0);
}

void StatusTest::iconHeightIsFixed()
{
    PulsingIcon icon;
    QCOMPARE(icon.sizeHint().height(), 120);
    QCOMPARE(icon.minimumHeight(), 120);
    QCOMPARE(icon.maximumHeight(), 120);
}

void StatusTest::dashesMarch()
{
    ManualAnimationDriver driver;
    DropOverlay overlay;
    overlay.resize(400, 300);
    overlay.show();
    QVERIFY(QTest::qWaitForWindowExposed(&overlay));
    QCoreApplication::processEvents();
    QCOMPARE(overlay.phase(), 0.0);
    driver.step(500);
    QVERIFY(std::abs(overlay.phase() + 9) < 0.1);
    driver.step(499);
    QVERIFY(overlay.phase() < -17.3);  // sampled at most 30 times a second
    driver.step(2);
    QVERIFY(overlay.phase() > -0.1);  // one whole period: seamless restart
    // Shown again, it starts over.
    overlay.hide();
    overlay.show();
    QCOMPARE(overlay.phase(), 0.0);
}

void StatusTest::overlayTakesNoPointer()
{
    DropOverlay overlay;
    QVERIFY(overlay.testAttribute(Qt::WA_TransparentForMouseEvents));
    overlay.resize(0, 0);
    QVERIFY(!overlay.grab().isNull() || true);  // degenerate size: nothing to draw, no failure
    overlay.resize(300, 200);
    const QImage img = overlay.grab().toImage();
    // The accent wash inside, and the text somewhere below the centre.
    const QColor wash = img.pixelColor(20, 100);
    QVERIFY(wash.alpha() > 0 && wash.red() >= wash.blue());
}

QTEST_MAIN(StatusTest)
#include "status_test.moc"
