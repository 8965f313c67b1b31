/*
 * Paints the installer's large status mark in one of two fixed looks and drives the done badge's
 * pop-in. The constructor fixes the widget's size by kind and repaints on every step of the spring
 * Transition. startPop plays that spring at most once, and paintEvent turns pop() into a scale and
 * an opacity through scaleAt and opacityAt. A Failed badge starts with m_popped already true, so
 * startPop never plays for it and its triangle and glow are painted without reading the pop.
 */
#include "installer/screens/status_badge.h"

#include "installer/screens/symbols.h"
#include "qt/kit/glass_painter.h"
#include "qt/kit/theme.h"
#include "qt/kit/transition.h"

#include <QPainter>
#include <QRadialGradient>
#include <algorithm>

StatusBadge::StatusBadge(Kind kind, QWidget *parent)
    : QWidget(parent), m_kind(kind), m_pop(new Transition(Timing::spring(kPopResponse, kPopDamping), this)),
      m_popped(kind == Kind::Failed)
{
    m_pop->setObjectName(QStringLiteral("popMotion"));
    setFixedSize(kind == Kind::Done ? QSize(150, 150) : QSize(90, 80));
    connect(m_pop, &Transition::progressed, this, qOverload<>(&QWidget::update));
}

// Until startPop runs this is 0, so a done badge painted early gets scale 0.3 and opacity 0 and
// cannot be seen.
double StatusBadge::pop() const { return m_popped ? m_pop->value() : 0; }

// Clamped because the spring overshoots: at pop 1.1 the scale is 0.3 + 0.7 × 1.1 = 1.07, but the
// opacity stays at 1.
double StatusBadge::opacityAt(double p) { return std::clamp(p, 0.0, 1.0); }

void StatusBadge::startPop()
{
    // Once per screen: showing the window again after minimising it does not pop it anew.
    if (m_popped)
        return;
    m_popped = true;
    m_pop->play(this);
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
    const double t = pop();
    const double scale = scaleAt(t);
    p.setOpacity(opacityAt(t));
    // Translating to the centre, scaling, then translating back makes the badge grow about its
    // middle rather than its top-left corner.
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
