/*
 * Makes a Segmented control work from the keyboard and with assistive tools. Arrow keys move the
 * selection one step, clamped at the ends, through choose, which writes the selection and emits
 * selectionWritten. The constructor connects that signal to a state-change accessibility event.
 * Focus changes trigger a repaint so that the ring drawn on top of the base painting appears or
 * disappears.
 */
#include "uploader/views/segmented_choice.h"

#include "qt/kit/theme.h"
#include "uploader/views/segmented_accessible.h"

#include <QAccessible>
#include <QKeyEvent>
#include <QPainter>

SegmentedChoice::SegmentedChoice(const QString &selection, const QList<Item> &items, QWidget *parent)
    : Segmented(selection, items, parent)
{
    SegmentedAccessible::install();
    setFocusPolicy(Qt::StrongFocus);
    connect(this, &Segmented::selectionWritten, this, [this] {
        QAccessibleEvent change(this, QAccessible::StateChanged);
        QAccessible::updateAccessibility(&change);
    });
}

void SegmentedChoice::choose(int index)
{
    // An out-of-range index is ignored, so nothing is written or emitted.
    if (index < 0 || index >= items().size())
        return;
    setSelection(items().at(index).first);
    emit selectionWritten(selection());
}

void SegmentedChoice::keyPressEvent(QKeyEvent *event)
{
    switch (event->key()) {
    case Qt::Key_Left:
    // At the first item, index() - 1 clamps to 0, so choose rewrites the same selection and still
    // emits selectionWritten.
    case Qt::Key_Up: choose(std::max(0, index() - 1)); return;
    case Qt::Key_Right:
    case Qt::Key_Down: choose(std::min(int(items().size()) - 1, index() + 1)); return;
    default: Segmented::keyPressEvent(event);
    }
}

void SegmentedChoice::focusInEvent(QFocusEvent *event)
{
    Segmented::focusInEvent(event);
    update();
}

void SegmentedChoice::focusOutEvent(QFocusEvent *event)
{
    Segmented::focusOutEvent(event);
    update();
}

void SegmentedChoice::paintEvent(QPaintEvent *event)
{
    Segmented::paintEvent(event);
    if (!hasFocus())
        return;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(Theme::withOpacity(Theme::accent2(), 0.8), 1.2));
    p.setBrush(Qt::NoBrush);
    // The box is inset by half the 1.2 pen width so the ring is not clipped at the widget's edge.
    const QRectF box = QRectF(rect()).adjusted(0.6, 0.6, -0.6, -0.6);
    p.drawRoundedRect(box, box.height() / 2, box.height() / 2);
}
