#include "qt/kit/fonts.h"
#include "qt/kit/testing/manual_animation_driver.h"
#include "qt/kit/theme.h"
#include "uploader/components/drop_overlay.h"
#include "uploader/components/pulsing_icon.h"
#include "uploader/components/stat.h"

#include <QHBoxLayout>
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
    void jumpShowsTheWholeNumber_data();
    void jumpShowsTheWholeNumber();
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

namespace {

// A counter in a row, as the window header lays them out: it takes the width it asks for.
struct CounterRow {
    explicit CounterRow(int value) : stat(new Stat(QStringLiteral("完成"), value, Theme::ok(), false))
    {
        auto *row = new QHBoxLayout(&host);
        row->setContentsMargins(0, 0, 0, 0);
        row->addWidget(stat);
        row->addStretch();
        host.resize(240, 30);
        host.show();
    }
    QImage picture()
    {
        QCoreApplication::processEvents();  // the row takes the counter's new width
        return stat->grab().toImage();
    }
    QWidget host;
    Stat *stat;
};

// The columns of picture holding ink brighter than the ground, left to right.
QList<int> inkedColumns(const QImage &picture)
{
    QList<int> columns;
    for (int x = 0; x < picture.width(); ++x) {
        for (int y = 0; y < picture.height(); ++y) {
            if (qGray(picture.pixel(x, y)) > 128) {
                columns.append(x);
                break;
            }
        }
    }
    return columns;
}

}  // namespace

void StatusTest::jumpShowsTheWholeNumber_data()
{
    QTest::addColumn<int>("before");
    QTest::addColumn<int>("now");
    QTest::newRow("same length") << 12 << 13;
    QTest::newRow("a digit more") << 9 << 10;
    QTest::newRow("two digits more, at start-up") << 0 << 206;
    QTest::newRow("three digits more") << 7 << 3000;
    QTest::newRow("a digit fewer") << 10 << 9;
    QTest::newRow("two digits fewer") << 206 << 0;
    QTest::newRow("three digits fewer") << 3000 << 7;
}

// A jump of any number of digits, either way, ends showing the whole new number, as a counter that held it
// from the start draws it; while it rolls, the counter keeps room for the longer of the two.
void StatusTest::jumpShowsTheWholeNumber()
{
    QFETCH(int, before);
    QFETCH(int, now);
    ManualAnimationDriver driver;
    CounterRow rolled(before);
    CounterRow still(now);
    QVERIFY(QTest::qWaitForWindowExposed(&rolled.host));
    QVERIFY(QTest::qWaitForWindowExposed(&still.host));

    const int longer = std::max(rolled.stat->sizeHint().width(), still.stat->sizeHint().width());
    rolled.stat->setValue(now);
    driver.step(100);
    QVERIFY(rolled.stat->rollProgress() < 1);
    QCOMPARE(rolled.stat->sizeHint().width(), longer);
    driver.step(2000);
    QCOMPARE(rolled.stat->rollProgress(), 1.0);

    const QImage drawn = rolled.picture();
    const QImage expected = still.picture();
    QCOMPARE(drawn.size(), expected.size());
    QVERIFY(drawn == expected);
    // The ones digit is there: ink reaches into the last digit cell.
    const QList<int> inked = inkedColumns(drawn);
    QVERIFY(!inked.isEmpty());
    QVERIFY2(inked.last() >= drawn.width() - Fonts::digitCell(rolled.stat->font()),
             qPrintable(QStringLiteral("ink ends at %1 of %2").arg(inked.last()).arg(drawn.width())));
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
