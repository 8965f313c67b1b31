#pragma once

#include <QGraphicsEffect>
#include <QMarginsF>
#include <functional>

// Lets a widget paint below itself and beyond its rectangle (shadows and glows), like an unclipped shadow.
class OverflowEffect : public QGraphicsEffect
{
    Q_OBJECT

public:
    using Painter = std::function<void(QPainter &)>;
    OverflowEffect(QMarginsF reach, Painter under, QObject *parent = nullptr);

    void setReach(QMarginsF reach);
    QRectF boundingRectFor(const QRectF &rect) const override;

protected:
    void draw(QPainter *painter) override;

private:
    QMarginsF m_reach;
    Painter m_under;
};
