#pragma once

#include <QObject>
#include <QPoint>

class QWidget;

// Shifts a widget sideways by travel × sin(animatableData × 4π) from the place its layout gives it: each whole
// unit is two swings, back at rest. The widget itself moves, so it stays live and paints directly; a drawing
// effect around it would also have to draw its children's own effects, which Qt places wrongly inside another
// effect's picture.
class Shake : public QObject
{
    Q_OBJECT

public:
    // Moves target, which owns the returned object; its parent should leave travel of room on both sides.
    Shake(double travel, QWidget *target, double animatableData = 0);

    double travel() const { return m_travel; }
    double animatableData() const { return m_data; }
    void setAnimatableData(double data);
    double offset() const { return offsetFor(m_travel, m_data); }
    static double offsetFor(double travel, double data);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void place();

    QWidget *m_target;
    double m_travel;
    double m_data;
    QPoint m_rest;
    int m_shift = 0;
};
