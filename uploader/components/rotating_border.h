#pragma once

#include <QWidget>

// An arc of light running round a rounded rectangle once every speed seconds; takes no clicks.
class RotatingBorder : public QWidget
{
    Q_OBJECT

public:
    RotatingBorder(double radius, double lineWidth, double speed, QWidget *parent = nullptr);

    // Drawn at this opacity (1 by default); cheaper than an opacity effect, which paints the whole area twice.
    void setOpacity(double opacity);

    // Frames a second a border of this speed needs: it turns at most 5 degrees from one to the next.
    static int framesPerSecond(double speed);
    // Degrees the gradient is turned clockwise at t.
    static double rotation(double t, double speed);
    static void paint(QPainter &painter, const QRectF &rect, double radius, double lineWidth, double speed, double t);
    // The part of rect the border can touch: the edges and the rounded corners, not the middle.
    static QRegion ringRegion(const QRect &rect, double radius, double lineWidth);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    double m_radius;
    double m_lineWidth;
    double m_speed;
    double m_opacity = 1;
    long long m_slot = -1;
};
