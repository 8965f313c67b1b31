#pragma once

#include <QBrush>
#include <QGradient>
#include <QImage>
#include <QRegion>
#include <functional>
#include <vector>

class QConicalGradient;
class QPainter;

// A shape that stays put while its colours move (a turning ring, a glint over a title): its coverage is drawn
// once per size in white, and each frame fills that coverage with the brush of the moment and lays it on.
// Everything goes in pieces short enough that no fill is handed to Qt's thread pool, and every copy is a
// plain one, so a frame costs a few blends where stroking or filling the shape again would rasterise it.
class LitMask
{
public:
    using Shape = std::function<void(QPainter &)>;

    // Draws the coverage anew when the size (in logical pixels) or the pixel ratio changed; shape paints it,
    // in white, in logical coordinates. Returns whether it did.
    bool ensure(QSize size, qreal dpr, const Shape &shape);
    // Forgets the coverage, so the next ensure() draws it again.
    void reset()
    {
        m_mask = QImage();
        m_coverage = QRegion();
    }
    const QImage &mask() const { return m_mask; }
    // Where the coverage lies, in logical pixels: bands a few rows high, each cut to the stretches where
    // something is drawn. What a frame needs to repaint.
    const QRegion &coverage() const { return m_coverage; }

    // The coverage inside region (logical coordinates, offset by at in the painter) filled with brush and
    // laid over painter at its opacity.
    void paint(QPainter &painter, const QRegion &region, const QBrush &brush, QPoint at = {});

private:
    void measure();
    // paint() for a turning (conical) gradient, into m_lit.
    void turn(const QList<QRect> &pieces, const QConicalGradient &gradient);

    QImage m_mask;
    QImage m_lit;
    QRegion m_coverage;
    // Each pixel's place round the turning gradient's centre (0…1, before the turn), and the gradient's
    // colours round the circle.
    QPointF m_turnCentre;
    std::vector<float> m_turn;
    QGradientStops m_turnStops;
    std::vector<QRgb> m_colours;
};
