#pragma once

#include <QWidget>

// A soft white band that crosses its area every 1.6 s; takes no clicks.
class Shimmer : public QWidget
{
    Q_OBJECT

public:
    explicit Shimmer(QWidget *parent = nullptr);

    // Left edge of the band, for an area of width w at t.
    static double bandX(double width, double t);
    static void paint(QPainter &painter, const QRectF &area, double t);

protected:
    void paintEvent(QPaintEvent *event) override;
};
