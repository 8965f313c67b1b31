#pragma once

#include <QGraphicsEffect>
#include <QPointF>
#include <QSizeF>
#include <optional>

// A soft accent light under the pointer while a card is hovered; nothing moves.
class Tilt : public QGraphicsEffect
{
    Q_OBJECT

public:
    // Installs itself on card as its graphics effect and hover tracker.
    static Tilt *apply(QWidget *card, double radius);

    std::optional<QPointF> hoverPoint() const { return m_point; }
    QSizeF knownSize() const { return m_size; }
    // Centre of the light as a unit point of the card, and the light's radius.
    QPointF unitCentre() const;
    double endRadius() const;

protected:
    void draw(QPainter *painter) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    Tilt(QWidget *card, double radius);
    void setPoint(std::optional<QPointF> point);

    QWidget *m_card;
    double m_radius;
    std::optional<QPointF> m_point;
    QSizeF m_size{0, 0};
};
