#pragma once

#include <QGraphicsEffect>

// Shifts its widget sideways by travel × sin(animatableData × 4π): each whole unit is two swings, back at rest.
class Shake : public QGraphicsEffect
{
    Q_OBJECT
    Q_PROPERTY(double animatableData READ animatableData WRITE setAnimatableData)

public:
    explicit Shake(double travel, double animatableData = 0, QObject *parent = nullptr);

    double travel() const { return m_travel; }
    double animatableData() const { return m_data; }
    void setAnimatableData(double data);
    double offset() const { return offsetFor(m_travel, m_data); }
    static double offsetFor(double travel, double data);

    QRectF boundingRectFor(const QRectF &rect) const override;

protected:
    void draw(QPainter *painter) override;

private:
    double m_travel;
    double m_data;
};
