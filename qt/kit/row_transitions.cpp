/*
 * Tracks the rows entering and leaving a list under one shared progress value. Entering rows get
 * an opacity effect, held in m_entering and updated by setProgress. Leaving rows are kept as
 * pixmaps with their content rectangles, and paint draws them shifted by the scroll offset and
 * scaled about their centres. finish removes every effect and picture and sets progress to 1,
 * which is also the value at rest.
 */
#include "qt/kit/row_transitions.h"

#include "qt/kit/widget_picture.h"

#include <QGraphicsOpacityEffect>
#include <QPainter>
#include <QWidget>
#include <algorithm>

double RowTransitions::enteringOpacityAt(double p) { return std::clamp(p, 0.0, 1.0); }

double RowTransitions::leavingOpacityAt(double p) { return std::clamp(1 - p, 0.0, 1.0); }

double RowTransitions::leavingScaleAt(double p) { return 1 + (kLeavingScale - 1) * std::clamp(p, 0.0, 1.0); }

void RowTransitions::enter(QWidget *row)
{
    if (!row || m_entering.contains(row) || row->graphicsEffect())
        return;  // a row that draws through an effect of its own shows at once
    auto *fade = new QGraphicsOpacityEffect(row);
    fade->setOpacity(enteringOpacityAt(m_progress));
    row->setGraphicsEffect(fade);
    m_entering.insert(row, fade);
}

void RowTransitions::leave(QWidget *row, const QRect &rect)
{
    if (!row || rect.isEmpty())
        return;
    // A row that leaves mid-entry has its fade effect removed before its picture is taken.
    forget(row);
    m_leaving.append(Leaving{widgetPicture(row), rect});
}

void RowTransitions::forget(QWidget *row)
{
    const auto it = m_entering.constFind(row);
    if (it == m_entering.constEnd())
        return;
    // The effect is removed only if it is still the row's; a replaced effect, or a QPointer gone
    // null, leaves the row's current effect in place.
    if (*it && row->graphicsEffect() == *it)
        row->setGraphicsEffect(nullptr);
    m_entering.remove(row);
}

void RowTransitions::setProgress(double progress)
{
    m_progress = progress;
    for (const auto &fade : std::as_const(m_entering)) {
        if (fade)
            fade->setOpacity(enteringOpacityAt(progress));
    }
}

void RowTransitions::finish()
{
    // The keys are copied first because forget removes entries from the hash.
    const QList<QWidget *> rows = m_entering.keys();
    for (QWidget *row : rows)
        forget(row);
    m_leaving.clear();
    m_progress = 1;
}

double RowTransitions::enteringOpacity(QWidget *row) const
{
    return m_entering.contains(row) ? enteringOpacityAt(m_progress) : 1;
}

void RowTransitions::paint(QPainter &painter, int scroll) const
{
    const double opacity = leavingOpacityAt(m_progress);
    if (m_leaving.isEmpty() || opacity <= 0)
        return;
    const double scale = leavingScaleAt(m_progress);
    painter.save();
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.setOpacity(opacity);
    for (const Leaving &row : m_leaving) {
        const QRectF at = QRectF(row.rect).translated(0, -scroll);
        painter.save();
        painter.translate(at.center());
        painter.scale(scale, scale);
        painter.translate(-at.center());
        painter.drawPixmap(at, row.picture, QRectF(row.picture.rect()));
        painter.restore();
    }
    painter.restore();
}
