#pragma once

#include <QHash>
#include <QList>
#include <QObject>
#include <QPixmap>
#include <QPointer>
#include <QRect>

class QGraphicsOpacityEffect;
class QPainter;
class QWidget;

// The insertion and removal transitions of a list's rows, on the list's own motion (progress 0 → 1): a row that
// comes in fades in while the list moves it into place; a row that goes shrinks to 0.95 about its centre while
// it fades out, drawn as a picture of itself where it was, so the rows around it close up over it. Rows that
// come in stay live widgets (focus, clicks, accessible names); a row that has gone is only a picture.
class RowTransitions : public QObject
{
    Q_OBJECT

public:
    static constexpr double kLeavingScale = 0.95;

    using QObject::QObject;

    // row fades in from now on; at rest it paints directly again.
    void enter(QWidget *row);
    // Pictures row as it is, at rect in the list's content coordinates.
    void leave(QWidget *row, const QRect &rect);
    // row is no longer the list's (released or reused): no fade stays on it.
    void forget(QWidget *row);
    void setProgress(double progress);
    // Ends every fade and drops the pictures.
    void finish();
    bool isBusy() const { return !m_entering.isEmpty() || !m_leaving.isEmpty(); }
    int leavingCount() const { return int(m_leaving.size()); }
    double progress() const { return m_progress; }
    double enteringOpacity(QWidget *row) const;

    // Draws the leaving rows; scroll is the list's scroll offset.
    void paint(QPainter &painter, int scroll) const;

    static double enteringOpacityAt(double p);
    static double leavingOpacityAt(double p);
    static double leavingScaleAt(double p);

private:
    struct Leaving {
        QPixmap picture;
        QRect rect;
    };
    QHash<QWidget *, QPointer<QGraphicsOpacityEffect>> m_entering;
    QList<Leaving> m_leaving;
    double m_progress = 1;
};
