#pragma once

#include "qt/kit/lit_mask.h"

#include <QConicalGradient>
#include <QWidget>

// An arc of light running round a rounded rectangle once every speed seconds; takes no clicks.
class RotatingBorder : public QWidget
{
    Q_OBJECT

public:
    RotatingBorder(double radius, double lineWidth, double speed, QWidget *parent = nullptr);

    // Drawn at this opacity (1 by default); cheaper than an opacity effect, which paints the whole area twice.
    void setOpacity(double opacity);

    // Frames a second a border of this speed needs: it turns at most 5 degrees from one to the next, on the
    // frames the other motions use.
    static double framesPerSecond(double speed);
    // Degrees the gradient is turned clockwise at t.
    static double rotation(double t, double speed);
    static void paint(QPainter &painter, const QRectF &rect, double radius, double lineWidth, double speed, double t);
    // The ring of rect alone, in brush: the coverage a LitMask keeps.
    static void stroke(QPainter &painter, const QRectF &rect, double radius, double lineWidth, const QBrush &brush);
    // The turning gradient the ring of rect is painted with at t.
    static QConicalGradient gradient(const QRectF &rect, double speed, double t);
    // The part of rect the border can touch: the edges and the rounded corners, not the middle.
    static QRegion ringRegion(const QRect &rect, double radius, double lineWidth);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    double m_radius;
    double m_lineWidth;
    double m_speed;
    double m_opacity = 1;
    // From frame to frame only the gradient turns.
    LitMask m_ring;
    long long m_slot = -1;
};
