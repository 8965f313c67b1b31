#include "uploader/components/pulsing_icon.h"

#include "qt/kit/easing.h"
#include "qt/kit/icon_set.h"
#include "qt/kit/kept_picture.h"
#include "qt/kit/loop_animation.h"
#include "qt/kit/overflow_effect.h"
#include "qt/kit/theme.h"

#include <QPainter>
#include <algorithm>
#include <cmath>

namespace {
constexpr double kGrownScale = 2.2;
// Ring pictures are kept for scales in steps of 1/48: under three quarters of a point of radius.
constexpr int kScaleSteps = 48;

// The ring at scale: the ring of scale 1 with its radius and its stroke grown, as the ripple draws it,
// stroked inside its edge. Kept as a picture per step of scale: three tall rings stroked on every frame sent
// their fills through Qt's thread pool.
void paintRing(QPainter &p, QPointF centre, int step)
{
    const double scale = double(step) / kScaleSteps;
    const double r = PulsingIcon::kDisc * scale / 2;
    const QRectF box(centre.x() - r, centre.y() - r, 2 * r, 2 * r);
    KeptPicture::paint(p, box, QStringLiteral("pulse-ring:%1").arg(step), [=](QPainter &kp, const QRectF &at) {
        kp.setRenderHint(QPainter::Antialiasing);
        kp.setBrush(Qt::NoBrush);
        kp.setPen(QPen(Theme::accent(), scale));
        kp.drawEllipse(at.center(), r - scale / 2, r - scale / 2);
    });
}
}  // namespace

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
    const QPointF c = QRectF(rect()).center();
    for (int i = 0; i < 3; ++i) {
        const double opacity = 0.5 * ringOpacity(i);
        if (opacity <= 0)
            continue;
        p.setOpacity(opacity);
        paintRing(p, c, int(std::lround(ringScale(i) * kScaleSteps)));
    }
    p.setOpacity(1);
}

void PulsingIcon::paintEvent(QPaintEvent *)
{
    // The disc and its symbol never change: one kept picture, laid on as a copy with the backdrop's frames.
    QPainter p(this);
    const QPointF c = QRectF(rect()).center();
    const double r = kDisc / 2;
    KeptPicture::paint(p, QRectF(c.x() - r, c.y() - r, kDisc, kDisc), QStringLiteral("pulse-disc"),
                       [r](QPainter &kp, const QRectF &at) {
                           kp.setRenderHint(QPainter::Antialiasing);
                           const QPointF centre = at.center();
                           kp.setPen(Qt::NoPen);
                           kp.setBrush(Theme::white(0.06));
                           kp.drawEllipse(centre, r, r);
                           kp.setBrush(Qt::NoBrush);
                           kp.setPen(QPen(Theme::white(0.15), 1));
                           kp.drawEllipse(centre, r - 0.5, r - 0.5);
                           const double symbol = 26;
                           const QRectF box(centre.x() - symbol / 2, centre.y() - symbol / 2, symbol, symbol);
                           IconSet::paint(kp, QStringLiteral("square.and.arrow.down.on.square"), box,
                                          Theme::accentGradient(box));
                       });
}
