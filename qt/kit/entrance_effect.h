#pragma once

#include <QGraphicsEffect>
#include <QPixmap>

// Draws its widget faded, shifted down and scaled by how far an entrance has come (0 hidden, 1 in
// place); layout is untouched, as an offset is.
class EntranceEffect : public QGraphicsEffect
{
    Q_OBJECT

public:
    EntranceEffect(double offsetFrom, double scaleFrom, QObject *parent = nullptr);

    double progress() const { return m_progress; }
    void setProgress(double progress);
    double opacity() const;
    double offset() const;
    double scale() const;

    QRectF boundingRectFor(const QRectF &rect) const override;

protected:
    void draw(QPainter *painter) override;

private:
    double m_offsetFrom;
    double m_scaleFrom;
    double m_progress = 0;
    QPixmap m_picture;
};
