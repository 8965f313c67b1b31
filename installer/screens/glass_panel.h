#pragma once

#include <QWidget>

// A plain container on the regular glass material, as a rounded rectangle.
class GlassPanel : public QWidget
{
    Q_OBJECT

public:
    explicit GlassPanel(double radius, QWidget *parent = nullptr) : QWidget(parent), m_radius(radius) {}

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    double m_radius;
};
