#include "uploader/components/pulsing_icon.h"

#include "qt/kit/easing.h"
#include "qt/kit/icon_set.h"
#include "qt/kit/loop_animation.h"
#include "qt/kit/overflow_effect.h"
#include "qt/kit/paint_bands.h"
#include "qt/kit/theme.h"

#include <QPainter>

namespace {
constexpr double kGrownScale = 2.2;
}

PulsingIcon::PulsingIcon(QWidget *parent) : QWidget(parent)
{
    setFixedHeight(int(kHeight));
    setMinimumWidth(int(kDisc));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    for (int i = 0; i < 3; ++i) {
        m_rings[i] = new LoopAnimation(2400, Easing::easeOut(), false, i * 800, this);
        // A ring grows at most a few points a frame at 15 frames a second.
        m_rings[i]->setFramesPerSecond(15);
        // Only the square the rings grow in changes; Qt adds the effect's reach around it.
        connect(m_rings[i], &LoopAnimation::valueChanged, this, [this] {
            const double side = kDisc * kGrownScale + 4;
            const QPointF c = QRectF(rect()).center();
            update(QRectF(c.x() - side / 2, c.y() - side / 2, side, side).toAlignedRect());
        });
    }
    // Grown rings reach past the fixed height; they are drawn beyond the frame, below the disc.
    const double reach = kDisc * kGrownScale / 2;
    setGraphicsEffect(new OverflowEffect(
        QMarginsF(reach, reach, reach, reach), [this](QPainter &p) { paintRings(p); }, this));
}

double PulsingIcon::ringScale(int i) const { return 1 + (kGrownScale - 1) * m_rings.at(i)->value(); }
double PulsingIcon::ringOpacity(int i) const { return 0.8 * (1 - m_rings.at(i)->value()); }

void PulsingIcon::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    for (LoopAnimation *ring : m_rings)
        ring->start();
}

void PulsingIcon::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    for (LoopAnimation *ring : m_rings)
        ring->stop();
}

void PulsingIcon::paintRings(QPainter &p) const
{
    p.setRenderHint(QPainter::Antialiasing);
    const QPointF c = QRectF(rect()).center();
    p.setBrush(Qt::NoBrush);
    for (int i = 0; i < 3; ++i) {
        const double r = kDisc * ringScale(i) / 2;
        // Stroked inside the edge, and the stroke scales with the ring.
        const double w = ringScale(i);
        p.setPen(QPen(Theme::withOpacity(Theme::accent(), 0.5 * ringOpacity(i)), w));
        PaintBands::draw(p, QRectF(c.x() - r - 1, c.y() - r - 1, 2 * r + 2, 2 * r + 2),
                         [&] { p.drawEllipse(c, r - w / 2, r - w / 2); });
    }
}

void PulsingIcon::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QPointF c = QRectF(rect()).center();
    const double r = kDisc / 2;
    p.setPen(Qt::NoPen);
    p.setBrush(Theme::white(0.06));
    p.drawEllipse(c, r, r);
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(Theme::white(0.15), 1));
    p.drawEllipse(c, r - 0.5, r - 0.5);
    const double side = 26;
    const QRectF box(c.x() - side / 2, c.y() - side / 2, side, side);
    IconSet::paint(p, QStringLiteral("square.and.arrow.down.on.square"), box, Theme::accentGradient(box));
}
