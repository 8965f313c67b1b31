/*
 * Paints a full-width button on clear interactive glass. A shield and the ready text sit at the
 * left, and the change text with a chevron is pinned to the right. Hover is tracked by hand to
 * feed the glass state, and the focus ring is drawn over the glass before the contents.
 */
#include "uploader/components/server_row_button.h"

#include "qt/kit/focus_ring.h"
#include "qt/kit/fonts.h"
#include "qt/kit/glass_painter.h"
#include "qt/kit/icon_set.h"
#include "qt/kit/theme.h"

#include <QEvent>
#include <QFontMetricsF>
#include <QPainter>

namespace {
constexpr double kPadding = 14;
constexpr double kSpacing = 10;
}  // namespace

ServerRowButton::ServerRowButton(QWidget *parent) : QPushButton(parent), m_ring(new FocusRing(this))
{
    setText(kChangeText);
    // Screen readers hear both parts joined by a full-width comma, while the button's own text is
    // the change text alone.
    setAccessibleName(kReadyText + QStringLiteral("，") + kChangeText);
    setFont(Fonts::system(13));
    setFixedHeight(int(kHeight));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setCursor(Qt::PointingHandCursor);
    setAttribute(Qt::WA_Hover);
}

QSize ServerRowButton::sizeHint() const { return QSize(300, int(kHeight)); }

bool ServerRowButton::event(QEvent *event)
{
    // WA_Hover makes Qt send these events. The flag feeds the glass state's first value, and
    // isDown feeds the second.
    if (event->type() == QEvent::HoverEnter || event->type() == QEvent::HoverLeave) {
        m_hover = event->type() == QEvent::HoverEnter;
        update();
    }
    return QPushButton::event(event);
}

void ServerRowButton::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF box(rect());
    GlassLook look;
    look.kind = GlassLook::Kind::Clear;
    look.interactive = true;
    GlassPainter::paintRounded(p, box, kRadius, look, GlassState{m_hover ? 1.0 : 0.0, isDown() ? 1.0 : 0.0});
    if (m_ring->shown())
        FocusRing::paint(p, box, kRadius);

    const QFontMetricsF fm(font());
    const double mid = box.height() / 2;
    // Centres the line box vertically, then moves down by the ascent to reach the baseline.
    const double baseline = mid - fm.height() / 2 + fm.ascent();
    const double icon = 15;
    double x = kPadding;
    IconSet::paint(p, QStringLiteral("checkmark.shield.fill"), QRectF(x, mid - icon / 2, icon, icon), Theme::ok());
    x += icon + kSpacing;
    p.setFont(font());
    p.setPen(Theme::white(0.85));
    p.drawText(QPointF(x, baseline), kReadyText);

    const double chevron = 10;
    double right = box.width() - kPadding - chevron;
    IconSet::paint(p, QStringLiteral("chevron.right"), QRectF(right, mid - chevron / 2, chevron, chevron),
                   Theme::accent2());
    // Laid out from the right: at width 300 the chevron starts at 276, and the change text ends 10
    // px before it, at 266.
    right -= kSpacing + fm.horizontalAdvance(kChangeText);
    p.setPen(Theme::accent2());
    p.drawText(QPointF(right, baseline), kChangeText);
}
