#pragma once

#include <QObject>
#include <QRectF>

class QPainter;
class QWidget;

// The mark a hand-drawn control shows while it has the keyboard focus: a ring in the accent just inside the
// control's own shape, with a dark band within it so it reads on the lit capsule too. Both programs'
// controls draw it through here. A control focused by a click shows no ring (as a switch or a button
// behaves on the desktop); focus that came by Tab, a shortcut or the program's own move does.
class FocusRing : public QObject
{
    Q_OBJECT

public:
    static constexpr double kWidth = 2;
    // How far in from the control's edge the ring and the dark band within it reach: what lies inside a
    // control stands clear of that.
    static constexpr double kDepth = 4;

    // Follows widget's focus (widget owns the ring) and repaints it as the mark comes and goes.
    explicit FocusRing(QWidget *widget);

    bool shown() const;

    // The ring inside a rounded rectangle (a capsule when radius is half the height).
    static void paint(QPainter &painter, const QRectF &box, double radius);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QWidget *m_widget;
    bool m_byMouse = false;
};
