#include "qt/kit/focus_ring.h"

#include "qt/kit/glass_painter.h"
#include "qt/kit/theme.h"

#include <QFocusEvent>
#include <QPainter>
#include <QWidget>
#include <algorithm>

namespace {
constexpr double kOpacity = 0.9;
// The dark band inside the ring: on the dark ground it merges with what lies within, and on the lit orange
// capsule, where amber hardly differs from the capsule's own colour, it is what marks the focus.
constexpr double kBand = FocusRing::kDepth - FocusRing::kWidth;
constexpr double kBandOpacity = 0.85;
}  // namespace

FocusRing::FocusRing(QWidget *widget) : QObject(widget), m_widget(widget) { widget->installEventFilter(this); }

bool FocusRing::shown() const { return m_widget->hasFocus() && !m_byMouse; }

bool FocusRing::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_widget && (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut)) {
        const Qt::FocusReason reason = static_cast<QFocusEvent *>(event)->reason();
        // The window coming back or a menu closing returns the focus as it was, ring or not.
        if (event->type() == QEvent::FocusIn && reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason)
            m_byMouse = reason == Qt::MouseFocusReason;
        m_widget->update();
    }
    return QObject::eventFilter(watched, event);
}

void FocusRing::paint(QPainter &painter, const QRectF &box, double radius)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(Qt::NoBrush);
    const double ring = kWidth / 2;
    painter.setPen(QPen(Theme::withOpacity(Theme::accent2(), kOpacity), kWidth));
    painter.drawPath(GlassPainter::roundedRect(box.adjusted(ring, ring, -ring, -ring), std::max(0.0, radius - ring)));
    const double inner = kWidth + kBand / 2;
    painter.setPen(QPen(Theme::withOpacity(Theme::bg(), kBandOpacity), kBand));
    painter.drawPath(
        GlassPainter::roundedRect(box.adjusted(inner, inner, -inner, -inner), std::max(0.0, radius - inner)));
    painter.restore();
}
