#pragma once

#include <QColor>
#include <QWidget>

// A small filled circle: the status dots of the screens.
class ColorDot : public QWidget
{
    Q_OBJECT

public:
    ColorDot(double diameter, const QColor &color, QWidget *parent = nullptr);

    QColor color() const { return m_color; }
    void setColor(const QColor &color);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QColor m_color;
};
