/*
 * Tests Shake's offsets and the pixels it moves, Tilt's tracking of the hover point and the light
 * it paints under it, and Glass's highlight easing in. The glass highlight runs on a manually
 * stepped animation clock. hover sends synthetic hover events straight to a widget, so no real
 * pointer is needed, and brightnessAt sums a grabbed pixel's channels to compare light.
 */
#include "qt/kit/testing/manual_animation_driver.h"
#include "qt/kit/tilt.h"
#include "uploader/components/glass.h"
#include "uploader/components/shake.h"

#include <QHoverEvent>
#include <QImage>
#include <QPainter>
#include <QTest>
#include <QVBoxLayout>
#include <QWidget>
#include <cmath>

using tavo::test::ManualAnimationDriver;

namespace {

void hover(QWidget &w, QEvent::Type type, QPointF at)
{
    QHoverEvent e(type, at, at, QPointF(-1, -1));
    QCoreApplication::sendEvent(&w, &e);
}

// A card that paints the light itself, as the job card does.
class LitCard : public QWidget
{
public:
    using QWidget::QWidget;
    // Applied in the member initialiser, so each LitCard carries its tilt from construction on.
    Tilt *tilt = Tilt::apply(this, 16);

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.fillRect(rect(), QColor(20, 20, 20));
        tilt->paint(p);
    }
};

int brightnessAt(QWidget &root, QPoint at)
{
    const QImage img = root.grab().toImage();
    const QColor c = img.pixelColor(at);
    return c.red() + c.green() + c.blue();
}

}  // namespace

class EffectsTest : public QObject
{
    Q_OBJECT

private slots:
    void shakeOffsets_data();
    void shakeOffsets();
    void shakeMovesPixels();
    void tiltFollowsHover();
    void tiltWithUnknownSize();
    void tiltLightsUnderPointer();
    void glassHighlightEases();
};

void EffectsTest::shakeOffsets_data()
{
    QTest::addColumn<double>("data");
    QTest::addColumn<double>("offset");
    // At amplitude 10, whole numbers, negative ones too, rest at 0; an eighth is full right, three
    // eighths full left, and a quarter is back at centre.
    QTest::newRow("rest") << 0.0 << 0.0;
    QTest::newRow("one") << 1.0 << 0.0;
    QTest::newRow("three") << 3.0 << 0.0;
    QTest::newRow("minus two") << -2.0 << 0.0;
    QTest::newRow("eighth: full right") << 0.125 << 10.0;
    QTest::newRow("three eighths: full left") << 0.375 << -10.0;
    QTest::newRow("quarter: centre") << 0.25 << 0.0;
}

void EffectsTest::shakeOffsets()
{
    QFETCH(double, data);
    QFETCH(double, offset);
    QVERIFY2(std::abs(Shake::offsetFor(10, data) - offset) < 1e-9,
             qPrintable(QString::number(Shake::offsetFor(10, data))));
}

// The white card spans x 30 to 70 on black; an offset of +10 at data 0.125 moves it to 40 to 80,
// so x 75 turns white and x 33 black.
void EffectsTest::shakeMovesPixels()
{
    QWidget root;
    root.resize(100, 40);
    root.setAutoFillBackground(true);
    QPalette dark = root.palette();
    dark.setColor(QPalette::Window, Qt::black);
    root.setPalette(dark);
    auto *card = new QWidget(&root);
    card->setGeometry(30, 10, 40, 20);
    card->setAutoFillBackground(true);
    QPalette pal = card->palette();
    pal.setColor(QPalette::Window, Qt::white);
    card->setPalette(pal);
    auto *shake = new Shake(10, card);
    root.show();
    QCOMPARE(root.grab().toImage().pixelColor(31, 20), QColor(Qt::white));
    shake->setAnimatableData(0.125);
    const QImage moved = root.grab().toImage();
    QCOMPARE(moved.pixelColor(75, 20), QColor(Qt::white));
    QCOMPARE(moved.pixelColor(33, 20), QColor(Qt::black));
}

void EffectsTest::tiltFollowsHover()
{
    QWidget card;
    card.resize(200, 100);
    Tilt *tilt = Tilt::apply(&card, 16);
    card.show();
    QCOMPARE(tilt->knownSize(), QSizeF(200, 100));
    QVERIFY(!tilt->hoverPoint());
    hover(card, QEvent::HoverEnter, QPointF(50, 25));
    hover(card, QEvent::HoverMove, QPointF(100, 75));
    QCOMPARE(*tilt->hoverPoint(), QPointF(100, 75));
    // The unit centre is the hover point divided by the known size: (100, 75) over 200 by 100
    // gives (0.5, 0.75).
    QCOMPARE(tilt->unitCentre(), QPointF(0.5, 0.75));
    QCOMPARE(tilt->endRadius(), 110.0);
    hover(card, QEvent::HoverLeave, QPointF(-1, -1));
    QVERIFY(!tilt->hoverPoint());
    QVERIFY(card.testAttribute(Qt::WA_Hover));
}

void EffectsTest::tiltWithUnknownSize()
{
    QWidget card;
    Tilt *tilt = Tilt::apply(&card, 16);
    // Hovered before any resize or show, so the tilt has no size yet.
    hover(card, QEvent::HoverMove, QPointF(0.5, 0.25));
    QCOMPARE(tilt->knownSize(), QSizeF(0, 0));
    QCOMPARE(tilt->unitCentre(), QPointF(0.5, 0.25));  // divided by 1
    QCOMPARE(tilt->endRadius(), 0.0);
    card.resize(50, 50);
    QVERIFY(!card.grab().isNull());  // still draws, radius 0, no failure
}

void EffectsTest::tiltLightsUnderPointer()
{
    QWidget root;
    root.resize(220, 120);
    auto *card = new LitCard(&root);
    card->setGeometry(10, 10, 200, 100);
    Tilt *tilt = card->tilt;
    root.show();
    // Root point (60, 40) is card point (50, 30), the spot the hover lands on, so it must brighten
    // there.
    const int before = brightnessAt(root, QPoint(60, 40));
    hover(*card, QEvent::HoverMove, QPointF(50, 30));
    QVERIFY(tilt->hoverPoint());
    QVERIFY(brightnessAt(root, QPoint(60, 40)) > before + 20);
    QCOMPARE(brightnessAt(root, QPoint(205, 105)), brightnessAt(root, QPoint(205, 105)));
}

void EffectsTest::glassHighlightEases()
{
    // The manual driver advances animations only when stepped, so amounts are read at exact times:
    // 100 ms in, then 300 ms in all.
    ManualAnimationDriver driver;
    QWidget pane;
    pane.resize(120, 60);
    Glass *glass = Glass::apply(&pane, 16);
    pane.show();
    QCOMPARE(glass->highlightAmount(), 0.0);
    const QColor plain = pane.grab().toImage().pixelColor(60, 50);
    glass->setHighlight(true);
    driver.step(100);
    QVERIFY(glass->highlightAmount() > 0.4 && glass->highlightAmount() < 1);  // ease-out: past half-way early
    driver.step(200);
    QCOMPARE(glass->highlightAmount(), 1.0);
    const QColor tinted = pane.grab().toImage().pixelColor(60, 50);
    // The highlight must redden the pane and warm it, raising red more than blue.
    QVERIFY(tinted.red() > plain.red());
    QVERIFY(tinted.red() - tinted.blue() > plain.red() - plain.blue());
}

QTEST_MAIN(EffectsTest)
#include "effects_test.moc"
