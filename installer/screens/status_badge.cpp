#include "installer/screens/status_badge.h"

#include "installer/screens/symbols.h"
#include "qt/kit/glass_painter.h"
#include "qt/kit/reduced_motion.h"
#include "qt/kit/spring_animation.h"
#include "qt/kit/theme.h"

#include <QPainter>
#include <QRadialGradient>

StatusBadge::StatusBadge(Kind kind, QWidget *parent)
    : QWidget(parent), m_kind(kind), m_pop(new SpringAnimation(0.6, 0.55, 0, this))
{
    setFixedSize(kind == Kind::Done ? QSize(150, 150) : QSize(90, 80));
    connect(m_pop, &SpringAnimation::valueChanged, this, qOverload<>(&QWidget::update));
    if (kind == Kind::Failed)
        m_pop->jumpTo(1);
}

double StatusBadge::pop() const { return m_pop->value(); }

void StatusBadge::startPop()
{
    if (ReducedMotion::on())
        m_pop->jumpTo(1);
    else
        m_pop->animateTo(1);
}

void StatusBadge::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QPointF c = QRectF(rect()).center();
    if (m_kind == Kind::Failed) {
        const QRectF mark(c.x() - 27, c.y() - 27, 54, 54);
        QRadialGradient glow(c, 44);
        glow.setColorAt(0, Theme::withOpacity(Theme::bad(), 0.5));
        glow.setColorAt(1, Theme::withOpacity(Theme::bad(), 0));
        p.fillRect(rect(), glow);
        Symbols::paint(p, QStringLiteral("exclamationmark.triangle.fill"), mark, Theme::bad());
        return;
    }
    const double t = m_pop->value();
    const double scale = 0.3 + 0.7 * t;
    p.setOpacity(std::clamp(t, 0.0, 1.0));
    p.translate(c);
    p.scale(scale, scale);
    p.translate(-c);
    QRadialGradient halo(c, 75);
    halo.setColorAt(0, Theme::withOpacity(Theme::ok(), 0.22));
    halo.setColorAt(0.6, Theme::withOpacity(Theme::ok(), 0.12));
    halo.setColorAt(1, Theme::withOpacity(Theme::ok(), 0));
    p.setPen(Qt::NoPen);
    p.setBrush(halo);
    p.drawEllipse(c, 75, 75);
    QPainterPath disc;
    disc.addEllipse(c, 52, 52);
    GlassLook look;
    look.tint = Theme::withOpacity(Theme::ok(), 0.55);
    GlassPainter::paint(p, disc, look);
    Symbols::paint(p, QStringLiteral("checkmark"), QRectF(c.x() - 25, c.y() - 25, 50, 50), Qt::white);
}
