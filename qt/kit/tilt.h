#pragma once

#include <QObject>
#include <QPointF>
#include <QSizeF>
#include <optional>

class QPainter;
class QWidget;

// A soft accent light under the pointer while a card is hovered; nothing moves. The card paints it itself
// (paint() at the end of its paintEvent), so no graphics effect wraps the card and the effects of its children
// (a progress bar's glow) keep working.
class Tilt : public QObject
{
    Q_OBJECT

public:
    // Follows the pointer over card (which owns the returned object) and repaints it as the light moves.
    static Tilt *apply(QWidget *card, double radius);

    std::optional<QPointF> hoverPoint() const { return m_point; }
    QSizeF knownSize() const { return m_size; }
    // Centre of the light as a unit point of the card, and the light's radius.
    QPointF unitCentre() const;
    double endRadius() const;
    // Draws the light over what the card painted, clipped to its rounded shape; nothing while not hovered.
    void paint(QPainter &painter) const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    Tilt(QWidget *card, double radius);
    void setPoint(std::optional<QPointF> point);

    QWidget *m_card;
    double m_radius;
    std::optional<QPointF> m_point;
    QSizeF m_size{0, 0};
};
