/*
 * Checks the still-shape painting helpers against plain QPainter output: LitMask, a white mask
 * kept per size that a brush is later painted through, GridFloor, KeptPicture and RoundedBox. Most
 * tests paint the same thing twice on canvas() images, once directly and once through the helper,
 * and require largestChannelDifference to stay within 3 per channel. The anonymous helpers supply
 * a dark canvas aware of the device pixel ratio and two test paths, a thin ring with a hollow
 * middle and a line of bold text.
 */
#include "qt/kit/glass_painter.h"
#include "qt/kit/grid_floor.h"
#include "qt/kit/kept_picture.h"
#include "qt/kit/lit_mask.h"
#include "qt/kit/rounded_box.h"
#include "qt/kit/testing/pixel_difference.h"

#include <QConicalGradient>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QTest>
#include <cmath>

using tavo::test::largestChannelDifference;

namespace {

QImage canvas(QSize size, qreal dpr)
{
    // The image holds device pixels while painting uses logical ones: 93x93 at a ratio of 2 gives
    // a 186x186 image.
    QImage img((QSizeF(size) * dpr).toSize(), QImage::Format_ARGB32_Premultiplied);
    img.setDevicePixelRatio(dpr);
    // An opaque dark fill makes differences in coverage or alpha show up as channel differences.
    img.fill(QColor(20, 24, 40));
    return img;
}

QPainterPath ring(QSize size)
{
    QPainterPath outer, inner;
    outer.addEllipse(QRectF(QPointF(0, 0), QSizeF(size)).adjusted(1, 1, -1, -1));
    inner.addEllipse(QRectF(QPointF(0, 0), QSizeF(size)).adjusted(4, 4, -4, -4));
    // Insets of 1 and 4 leave a band about 3 px wide, with the large hollow middle that the
    // coverage test relies on.
    return outer.subtracted(inner);
}

// The size goes unused; the text sits at a fixed baseline with a 40 px bold font.
QPainterPath title(QSize)
{
    QPainterPath text;
    QFont font;
    font.setPixelSize(40);
    font.setBold(true);
    text.addText(QPointF(6, 46), font, QStringLiteral("Velmora Tavo"));
    return text;
}

}  // namespace

class StillShapesTest : public QObject
{
    Q_OBJECT

private slots:
    void litShapeLooksLikeTheFilledShape_data();
    void litShapeLooksLikeTheFilledShape();
    void coverageHoldsTheShapeAndLittleElse();
    void paintsNothingOutsideTheRegion();
    void gridStaysBelowTheHorizonAndRuns();
    void keptPictureIsDrawnOnceAndLooksTheSame();
};

void StillShapesTest::litShapeLooksLikeTheFilledShape_data()
{
    QTest::addColumn<int>("shape");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<double>("dpr");
    QTest::addColumn<double>("turn");
    QTest::newRow("turning ring") << 0 << QSize(93, 93) << 1.0 << 40.0;
    // The same ring with the gradient turned to a negative, fractional angle.
    QTest::newRow("turning ring, turned on") << 0 << QSize(93, 93) << 1.0 << -217.5;
    QTest::newRow("turning ring, twice the pixels") << 0 << QSize(93, 93) << 2.0 << 40.0;
    QTest::newRow("title taller than a band") << 1 << QSize(300, 200) << 1.0 << 0.0;
}

void StillShapesTest::litShapeLooksLikeTheFilledShape()
{
    QFETCH(int, shape);
    QFETCH(QSize, size);
    QFETCH(double, dpr);
    QFETCH(double, turn);
    const QPainterPath path = shape == 0 ? ring(size) : title(size);
    QBrush brush;
    if (shape == 0) {
        // The stops are transparent at both ends and opaque in the middle, so a misplaced gradient
        // centre or angle shows up as a difference.
        QConicalGradient g(QPointF(size.width() / 2.0, size.height() / 2.0), turn);
        g.setColorAt(0, QColor(255, 160, 40, 0));
        g.setColorAt(0.5, QColor(255, 160, 40));
        g.setColorAt(1, QColor(255, 60, 120, 0));
        brush = g;
    } else {
        QLinearGradient g(0, 0, size.width(), 0);
        g.setColorAt(0, Qt::white);
        g.setColorAt(0.5, QColor(255, 200, 80));
        g.setColorAt(1, Qt::white);
        brush = g;
    }
    QImage direct = canvas(size, dpr);
    {
        QPainter p(&direct);
        p.setRenderHint(QPainter::Antialiasing);
        p.fillPath(path, brush);
    }
    LitMask mask;
    const auto fill = [&](QPainter &mp) { mp.fillPath(path, Qt::white); };
    // The first ensure builds the mask and returns true; the second, with the same size and ratio,
    // must return false.
    QVERIFY(mask.ensure(size, dpr, fill));
    QVERIFY(!mask.ensure(size, dpr, fill));  // kept while the size holds
    QImage lit = canvas(size, dpr);
    {
        QPainter p(&lit);
        // The brush is applied through the mask over the whole logical area, and the result must
        // match the direct fill.
        mask.paint(p, QRegion(QRect(QPoint(0, 0), size)), brush);
    }
    QVERIFY2(largestChannelDifference(direct, lit) <= 3,
             qPrintable(QString::number(largestChannelDifference(direct, lit))));
}

void StillShapesTest::coverageHoldsTheShapeAndLittleElse()
{
    const QSize size(93, 93);
    LitMask mask;
    mask.ensure(size, 1, [&](QPainter &mp) { mp.fillPath(ring(size), Qt::white); });
    const QImage &m = mask.mask();
    // Every pixel with non-zero mask alpha must lie inside the coverage region.
    for (int y = 0; y < m.height(); ++y)
        for (int x = 0; x < m.width(); ++x)
            if (qAlpha(m.pixel(x, y)))
                QVERIFY2(mask.coverage().contains(QPoint(x, y)), qPrintable(QStringLiteral("%1,%2").arg(x).arg(y)));
    long long area = 0;
    for (const QRect &r : mask.coverage())
        area += r.width() * r.height();
    // The middle of the ring is left out: a frame repaints well under the whole square.
    QVERIFY2(area < 0.6 * size.width() * size.height(), qPrintable(QString::number(area)));
    // 46,46 is the centre of the ring's hollow.
    QVERIFY(!mask.coverage().contains(QPoint(46, 46)));
}

void StillShapesTest::paintsNothingOutsideTheRegion()
{
    const QSize size(200, 200);
    LitMask mask;
    // A fully white mask, so only the region limits where colour lands.
    mask.ensure(size, 1, [](QPainter &mp) { mp.fillRect(QRect(0, 0, 200, 200), Qt::white); });
    QImage img = canvas(size, 1);
    const QImage before = img;
    const QRegion region = QRegion(10, 10, 50, 150) + QRegion(120, 100, 60, 60);
    {
        QPainter p(&img);
        mask.paint(p, region, QColor(255, 0, 0));
    }
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 200; ++x) {
            const bool inside = region.contains(QPoint(x, y));
            // Each pixel must be exactly red inside the region and unchanged from the copy taken
            // before painting outside it.
            QCOMPARE(img.pixel(x, y) == qRgb(255, 0, 0), inside);
            if (!inside)
                QCOMPARE(img.pixel(x, y), before.pixel(x, y));
        }
}

void StillShapesTest::gridStaysBelowTheHorizonAndRuns()
{
    const QSize size(640, 400);
    const auto frame = [&](double t) {
        QImage img = canvas(size, 1);
        QPainter p(&img);
        // The last argument is the intensity; the comparisons with 0 below show it switches the
        // floor off.
        GridFloor::paint(p, size.width(), size.height(), t, 1);
        return img;
    };
    const QImage plain = canvas(size, 1);
    const QImage a = frame(10), b = frame(11);
    const int horizon = int(GridFloor::horizon(size.height()));
    // Each row up to two above the horizon must be byte-identical to the empty canvas.
    for (int y = 0; y < horizon - 1; ++y)
        QVERIFY(std::memcmp(a.constScanLine(y), plain.constScanLine(y), size_t(a.bytesPerLine())) == 0);
    QVERIFY(a != plain);
    // The level lines run towards the viewer, one round in 4 s.
    QVERIFY(a != b);
    // 10 s and 14 s are one full 4 s round apart, so the frames must match.
    QCOMPARE(frame(14), a);
    // Nothing at all without intensity.
    QImage none = canvas(size, 1);
    {
        QPainter p(&none);
        GridFloor::paint(p, size.width(), size.height(), 10, 0);
    }
    QCOMPARE(none, plain);
}

void StillShapesTest::keptPictureIsDrawnOnceAndLooksTheSame()
{
    const QSize size(240, 160);
    // The half-pixel x offset checks that the kept picture keeps subpixel placement.
    const QRectF box(20.5, 10, 200, 130);
    const auto shape = [](QPainter &p, const QRectF &at) {
        p.setRenderHint(QPainter::Antialiasing);
        p.fillPath(GlassPainter::roundedRect(at, 14), QColor(255, 255, 255, 40));
        p.setPen(QPen(QColor(255, 180, 60, 200), 1));
        p.drawPath(GlassPainter::roundedRect(at.adjusted(0.5, 0.5, -0.5, -0.5), 13.5));
    };
    QImage direct = canvas(size, 1);
    {
        QPainter p(&direct);
        shape(p, box);
    }
    int drawn = 0;
    const auto counted = [&](QPainter &p, const QRectF &at) {
        ++drawn;
        shape(p, at);
    };
    QImage kept;
    for (int i = 0; i < 3; ++i) {
        kept = canvas(size, 1);
        QPainter p(&kept);
        // The same key three times must run the drawing function only once.
        KeptPicture::paint(p, box, QStringLiteral("test-box"), counted);
    }
    QCOMPARE(drawn, 1);
    QVERIFY2(largestChannelDifference(direct, kept) <= 3,
             qPrintable(QString::number(largestChannelDifference(direct, kept))));
    // A scaled painter gets the shape itself, at its place.
    QImage scaled = canvas(size * 2, 1);
    {
        QPainter p(&scaled);
        p.scale(2, 2);
        KeptPicture::paint(p, box, QStringLiteral("test-box"), counted);
    }
    QCOMPARE(drawn, 2);
    // Rounded boxes of other colours are other pictures.
    QImage red = canvas(size, 1), blue = canvas(size, 1);
    {
        QPainter p(&red);
        // Transparent second colour, so only the fill tells the two boxes apart.
        RoundedBox::paint(p, box, 10, QColor(255, 0, 0, 80), Qt::transparent);
    }
    {
        QPainter p(&blue);
        RoundedBox::paint(p, box, 10, QColor(0, 0, 255, 80), Qt::transparent);
    }
    QVERIFY(qRed(red.pixel(120, 75)) > qRed(blue.pixel(120, 75)));
    QVERIFY(qBlue(blue.pixel(120, 75)) > qBlue(red.pixel(120, 75)));
    // Outside the box the canvas must stay as it was.
    QCOMPARE(red.pixel(5, 5), canvas(size, 1).pixel(5, 5));
}

QTEST_MAIN(StillShapesTest)
#include "still_shapes_test.moc"
