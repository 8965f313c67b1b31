#include "uploader/components/pulsing_icon.h"

#include "qt/kit/easing.h"
#include "qt/kit/icon_set.h"
#include "qt/kit/loop_animation.h"
#include "qt/kit/overflow_effect.h"
#include "qt/kit/paint_bands.h"
#include "qt/kit/theme.h"

#include <QHash>
#include <QImage>
#include <QPainter>
#include <algorithm>
#include <cmath>

namespace {
constexpr double kGrownScale = 2.2;
// Ring pictures are kept for scales in steps of 1/48: under three quarters of a point of radius.
constexpr int kScaleSteps = 48;

// The ring at a scale (in steps), in the accent colour: the ring of scale 1 with its radius and its stroke
// grown, as the ripple draws it. Stroking three tall rings on every frame sent their fills through Qt's thread
// pool; a kept picture is a copy.
const QImage &ringPicture(int step, qreal dpr)
{
    static QHash<QPair<int, int>, QImage> kept;
    const QPair<int, int> key(step, int(std::lround(dpr * 100)));
    auto it = kept.find(key);
    if (it != kept.end())
        return *it;
    const double scale = double(step) / kScaleSteps;
    const double r = PulsingIcon::kDisc * scale / 2;
    const int side = int(std::ceil(2 * r + 2));
    QImage picture(QSize(side, side) * dpr, QImage::Format_ARGB32_Premultiplied);
    picture.setDevicePixelRatio(dpr);
    picture.fill(Qt::transparent);
    QPainter p(&picture);
    p.setRenderHint(QPainter::Antialiasing);
    p.setBrush(Qt::NoBrush);
    // Stroked inside the edge, and the stroke scales with the ring.
    p.setPen(QPen(Theme::accent(), scale));
    p.drawEllipse(QPointF(side / 2.0, side / 2.0), r - scale / 2, r - scale / 2);
    p.end();
    return *kept.insert(key, picture);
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
    const qreal dpr = p.device() ? p.device()->devicePixelRatioF() : 1.0;
    for (int i = 0; i < 3; ++i) {
        const double opacity = 0.5 * ringOpacity(i);
        if (opacity <= 0)
            continue;
        const QImage &ring = ringPicture(int(std::lround(ringScale(i) * kScaleSteps)), dpr);
        const QSizeF side = QSizeF(ring.size()) / dpr;
        const QPointF at(std::round((c.x() - side.width() / 2) * dpr) / dpr,
                         std::round((c.y() - side.height() / 2) * dpr) / dpr);
        p.setOpacity(opacity);
        PaintBands::copy(p, at, ring);
    }
    p.setOpacity(1);
}

void PulsingIcon::paintEvent(QPaintEvent *)
{
    // The disc and its symbol never change: one picture, laid on as a copy with the backdrop's frames.
    const qreal dpr = devicePixelRatioF();
    const QSize side(int(kDisc) + 2, int(kDisc) + 2);
    if (m_disc.isNull() || m_disc.devicePixelRatio() != dpr) {
        m_disc = QImage(side * dpr, QImage::Format_ARGB32_Premultiplied);
        m_disc.setDevicePixelRatio(dpr);
        m_disc.fill(Qt::transparent);
        QPainter p(&m_disc);
        p.setRenderHint(QPainter::Antialiasing);
        const QPointF c(side.width() / 2.0, side.height() / 2.0);
        const double r = kDisc / 2;
        p.setPen(Qt::NoPen);
        p.setBrush(Theme::white(0.06));
        p.drawEllipse(c, r, r);
        p.setBrush(Qt::NoBrush);
        p.setPen(QPen(Theme::white(0.15), 1));
        p.drawEllipse(c, r - 0.5, r - 0.5);
        const double symbol = 26;
        const QRectF box(c.x() - symbol / 2, c.y() - symbol / 2, symbol, symbol);
        IconSet::paint(p, QStringLiteral("square.and.arrow.down.on.square"), box, Theme::accentGradient(box));
    }
    QPainter p(this);
    const QPointF c = QRectF(rect()).center();
    const QPointF at(std::round((c.x() - side.width() / 2.0) * dpr) / dpr,
                     std::round((c.y() - side.height() / 2.0) * dpr) / dpr);
    PaintBands::copy(p, at, m_disc);
}
