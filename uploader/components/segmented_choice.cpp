/*
 * Adds keyboard focus, arrow-key stepping and accessibility to Segmented, and announces every
 * written selection to assistive tools.
 */
#include "uploader/components/segmented_choice.h"

#include "qt/kit/focus_ring.h"
#include "uploader/components/segmented_accessible.h"

#include <QAccessible>
#include <QKeyEvent>
#include <QPainter>

SegmentedChoice::SegmentedChoice(const QString &selection, const QList<Item> &items, QWidget *parent)
    : Segmented(selection, items, parent), m_ring(new FocusRing(this))
{
    SegmentedAccessible::install();
    setFocusPolicy(Qt::StrongFocus);
    // Any written selection, from a release or from choose, reports that the checked state and the
    // spoken title changed.
    connect(this, &Segmented::selectionWritten, this, [this] {
        QAccessibleEvent change(this, QAccessible::StateChanged);
        QAccessible::updateAccessibility(&change);
        QAccessibleEvent said(this, QAccessible::DescriptionChanged);
        QAccessible::updateAccessibility(&said);
    });
}

void SegmentedChoice::choose(int index)
{
    if (index < 0 || index >= items().size())
        return;
    setSelection(items().at(index).first);
    // setSelection emits nothing, so the signal is sent here, even when the value was already
    // selected.
    emit selectionWritten(selection());
}

void SegmentedChoice::keyPressEvent(QKeyEvent *event)
{
    switch (event->key()) {
    case Qt::Key_Left:
    // Clamped at the ends: Left on item 0 chooses 0 again, which rewrites and re-emits the same
    // value.
    case Qt::Key_Up: choose(std::max(0, index() - 1)); return;
    case Qt::Key_Right:
    case Qt::Key_Down: choose(std::min(int(items().size()) - 1, index() + 1)); return;
    default: Segmented::keyPressEvent(event);
    }
}

void SegmentedChoice::paintEvent(QPaintEvent *event)
{
    Segmented::paintEvent(event);
    if (!m_ring->shown())
        return;
    QPainter p(this);
    // A radius of height / 2 makes the ring follow the capsule's round ends.
    FocusRing::paint(p, QRectF(rect()), height() / 2.0);
}
