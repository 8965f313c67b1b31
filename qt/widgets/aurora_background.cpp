#include "qt/widgets/aurora_background.h"

#include "qt/kit/frame_clock.h"
#include "qt/kit/grid_floor.h"
#include "qt/kit/paint_bands.h"
#include "qt/kit/soft_upscale.h"
#include "qt/kit/theme.h"

#include <QHoverEvent>
#include <QLinearGradient>
#include <QPaintEvent>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <QRegion>
#include <QSemaphore>
#include <QThreadPool>
#include <algorithm>
#include <cmath>
#include <cstdint>

namespace {

QColor srgb(double r, double g, double b) { return QColor::fromRgbF(float(r), float(g), float(b)); }

struct Blob {
    QColor color;
    double bx, by, rf, speed, offset;
};

void fillRadial(QPainter &p, QPointF centre, double radius, const QGradientStops &stops)
{
    if (radius <= 0)
        return;
    QRadialGradient g(centre, radius);
    g.setStops(stops);
    p.setBrush(g);
    p.drawEllipse(centre, radius, radius);
}

void drawGlowBlobs(QPainter &p, double W, double H, double t, double I)
{
    static const Blob blobs[] = {
        {Theme::accent(), 0.22, 0.28, 0.55, 0.32, 0},
        {Theme::violet(), 0.8, 0.22, 0.5, 0.25, 0},
        {srgb(0.25, 0.45, 1.0), 0.62, 0.85, 0.45, 0.29, 0},
    };
    for (int i = 0; i < 3; ++i) {
        const Blob &b = blobs[i];
        const double a = t * b.speed + 2.1 * i;
        const QPointF c(W * (b.bx + 0.16 * std::sin(a)), H * (b.by + 0.12 * std::cos(1.3 * a)));
        const double R = std::max(W, H) * b.rf * (1 + 0.08 * std::sin(2 * a));
        fillRadial(p, c, R, {{0, Theme::withOpacity(b.color, I * 0.45)}, {1, Theme::withOpacity(b.color, 0)}});
    }
}

void drawAuroraBlobs(QPainter &p, double W, double H, double t, double I)
{
    static const Blob blobs[] = {
        {Theme::accent(), 0.3, 0.35, 0.16, 0.21, 0},         {Theme::accent2(), 0.7, 0.3, 0.11, 0.17, 1.7},
        {Theme::violet(), 0.55, 0.7, 0.13, 0.19, 3.1},       {srgb(0.3, 0.55, 1.0), 0.2, 0.75, 0.1, 0.23, 4.4},
        {srgb(0.95, 0.3, 0.6), 0.85, 0.65, 0.09, 0.15, 5.6},
    };
    for (const Blob &b : blobs) {
        const double a = t * b.speed + b.offset;
        const QPointF c(W * (b.bx + 0.22 * std::sin(a) * std::cos(0.7 * a)), H * (b.by + 0.2 * std::cos(1.2 * a)));
        fillRadial(p, c, std::min(W, H) * b.rf,
                   {{0, Theme::withOpacity(b.color, I * 0.95)},
                    {0.55, Theme::withOpacity(b.color, I * 0.55)},
                    {1, Theme::withOpacity(b.color, 0)}});
    }
}

double sweepStart(double W, double t) { return 1.8 * W * FrameClock::frac(t / 6) - 0.4 * W; }

}  // namespace

AuroraBackground::AuroraBackground(double intensity, QWidget *parent)
    : QWidget(parent), m_intensity(intensity), m_fieldT(std::nan("")), m_lightT(std::nan(""))
{
    setAttribute(Qt::WA_Hover);
    setAttribute(Qt::WA_OpaquePaintEvent);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    FrameClock::instance().attach(this, {}, [this](double t) { onFrame(t); });
}

bool AuroraBackground::pointerMoving() const
{
    if (!m_tracker.target)
        return m_tracker.smooth.x() > -500;
    const QPointF gap = *m_tracker.target - m_tracker.smooth;
    return m_tracker.smooth.x() < -500 || std::abs(gap.x()) + std::abs(gap.y()) > 0.5;
}

void AuroraBackground::onFrame(double t)
{
    // Both slots move on every frame, so the sweep keeps to its own frames after a field frame.
    const bool fieldFrame = FrameClock::nextFrame(t, kFieldFramesPerSecond, m_fieldSlot);
    const bool lightFrame = FrameClock::nextFrame(t, kLightFramesPerSecond, m_lightSlot);
    if (fieldFrame || pointerMoving()) {
        m_fieldT = m_lightT = t;
        m_fieldDue = true;
        update();
        return;
    }
    // Between field frames only the sweep moves: repaint where it was and where it is now.
    if (!lightFrame)
        return;
    QRegion dirty(sweepBounds(size(), std::isnan(m_lightT) ? t : m_lightT).toAlignedRect());
    m_lightT = t;
    dirty += sweepBounds(size(), t).toAlignedRect();
    dirty &= rect();
    if (!dirty.isEmpty())
        update(dirty);
}

const std::array<AuroraBackground::Particle, AuroraBackground::kParticleCount> &AuroraBackground::particles()
{
    static const auto table = [] {
        std::array<Particle, kParticleCount> out{};
        std::uint64_t s = 42;
        auto draw = [&s] {
            s = s * 6364136223846793005ULL + 1442695040888963407ULL;
            return double(s >> 11) * 0x1.0p-53;
        };
        for (Particle &q : out) {
            q.x = draw();
            q.y = draw();
            q.vx = (draw() - 0.5) * 0.018;
            q.vy = (draw() - 0.5) * 0.018;
            q.r = draw() * 1.6 + 0.8;
            q.phase = draw() * 6.28;
        }
        return out;
    }();
    return table;
}

QPointF AuroraBackground::pushed(QPointF position, QPointF pointer)
{
    const QPointF away = position - pointer;
    const double d = std::hypot(away.x(), away.y());
    if (!(d > 0.1 && d < 140))
        return position;
    return position + away / d * (38 * (140 - d) / 140);
}

bool AuroraBackground::linked(QPointF a, QPointF b)
{
    const double dx = a.x() - b.x();
    const double dy = a.y() - b.y();
    return dx * dx + dy * dy < 14400;
}

QList<QPointF> AuroraBackground::particlePositions(QSizeF size, double t, QPointF pointer)
{
    QList<QPointF> out;
    out.reserve(kParticleCount);
    for (const Particle &q : particles()) {
        const QPointF at(size.width() * FrameClock::frac(q.x + q.vx * t),
                         size.height() * FrameClock::frac(q.y + q.vy * t));
        out.append(pushed(at, pointer));
    }
    return out;
}

void AuroraBackground::paintFrame(QPainter &p, QSizeF size, double t, double intensity, QPointF pointer)
{
    paintField(p, size, t, intensity, pointer);
    paintLight(p, size, t);
}

void AuroraBackground::paintSoftLayers(QImage &target, QSizeF size, double t, double intensity)
{
    // The base and the blobs are soft gradients: drawn at a quarter of the size and scaled up they look the
    // same, for a sixteenth of the work.
    const double I = std::clamp(intensity, 0.0, 1.0);
    const double dpr = target.devicePixelRatio();
    constexpr int k = SoftUpscale::kFactor;
    QImage soft((target.width() + k - 1) / k + 1, (target.height() + k - 1) / k + 1, QImage::Format_RGB32);
    {
        QPainter sp(&soft);
        sp.setRenderHint(QPainter::Antialiasing);
        sp.setPen(Qt::NoPen);
        sp.fillRect(soft.rect(), Theme::bg());
        sp.scale(dpr / k, dpr / k);
        if (I > 0) {
            PaintBands::draw(sp, QRectF(QPointF(0, 0), size), [&] {
                drawGlowBlobs(sp, size.width(), size.height(), t, I);
                drawAuroraBlobs(sp, size.width(), size.height(), t, I);
            });
        }
    }
    SoftUpscale::into(soft, target);
}

void AuroraBackground::paintField(QPainter &p, QSizeF size, double t, double intensity, QPointF pointer)
{
    const double W = size.width();
    const double H = size.height();
    if (!(W > 0 && H > 0))
        return;
    if (intensity > 0) {
        const double dpr = p.device() ? p.device()->devicePixelRatioF() : 1.0;
        QImage soft(int(std::ceil(W * dpr)), int(std::ceil(H * dpr)), QImage::Format_RGB32);
        soft.setDevicePixelRatio(dpr);
        paintSoftLayers(soft, size, t, intensity);
        p.drawImage(QPointF(0, 0), soft);
    } else {
        p.fillRect(QRectF(0, 0, W, H), Theme::bg());
    }
    paintDetails(p, size, t, intensity, pointer);
}

void AuroraBackground::paintDetails(QPainter &p, QSizeF size, double t, double intensity, QPointF pointer)
{
    const double I = std::clamp(intensity, 0.0, 1.0);
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    GridFloor::paint(p, size.width(), size.height(), t, I);

    const QList<QPointF> at = particlePositions(size, t, pointer);
    if (I > 0) {
        QPainterPath links;
        for (int i = 0; i < at.size(); ++i)
            for (int j = i + 1; j < at.size(); ++j)
                if (linked(at[i], at[j])) {
                    links.moveTo(at[i]);
                    links.lineTo(at[j]);
                }
        p.setBrush(Qt::NoBrush);
        p.setPen(QPen(Theme::withOpacity(Theme::accent2(), I * 0.1), 0.6));
        PaintBands::draw(p, links.boundingRect().adjusted(-1, -1, 1, 1), [&] { p.drawPath(links); });
        p.setPen(Qt::NoPen);

        const auto &table = particles();
        for (int k = 0; k < at.size(); ++k) {
            const double w = 0.45 + 0.55 * (0.5 + 0.5 * std::sin(2 * t + table[k].phase));
            p.setBrush(Theme::white(I * 0.55 * w));
            p.drawEllipse(at[k], table[k].r, table[k].r);
        }
    }

    if (pointer.x() > -500)
        PaintBands::draw(p, QRectF(pointer.x() - 261, pointer.y() - 261, 522, 522), [&] {
            fillRadial(p, pointer, 260,
                       {{0, Theme::withOpacity(Theme::accent(), 0.2)}, {1, Theme::withOpacity(Theme::accent(), 0)}});
        });
    p.restore();
}

QRectF AuroraBackground::sweepBounds(QSizeF size, double t)
{
    // The band runs from x0 at the top to x0 − 0.35 H at the bottom, 80 wide, and its gradient lights only
    // x0 − 20 … x0 + 100: below 100 / 0.35 points the band has left the lit stretch. A little margin for
    // antialiasing.
    const double x0 = sweepStart(size.width(), t);
    return QRectF(x0 - 22, 0, 104, std::min(size.height(), 100 / 0.35 + 2));
}

void AuroraBackground::paintLight(QPainter &p, QSizeF size, double t)
{
    const double W = size.width();
    const double H = size.height();
    if (!(W > 0 && H > 0))
        return;
    // The band and its gradient move with x0 alone: one picture of them, drawn once per height, serves every
    // frame, and laying it on is a plain copy where filling the band went through Qt's thread pool.
    const double dpr = p.device() ? p.device()->devicePixelRatioF() : 1.0;
    const double x0 = sweepStart(W, t);
    const QRectF at = sweepBounds(size, t);
    const QRectF box = at.translated(-x0, 0);
    static QImage picture;
    if (picture.isNull() || picture.devicePixelRatio() != dpr ||
        picture.height() != int(std::ceil(box.height() * dpr))) {
        picture = QImage(int(std::ceil(box.width() * dpr)), int(std::ceil(box.height() * dpr)),
                         QImage::Format_ARGB32_Premultiplied);
        picture.setDevicePixelRatio(dpr);
        picture.fill(Qt::transparent);
        // Only the stretch above the box's bottom can be lit: the band is cut there, so no pixel changes and
        // the rest of its height costs nothing.
        const double bottom = box.bottom();
        QPainterPath band;
        band.moveTo(0, 0);
        band.lineTo(80, 0);
        band.lineTo(-0.35 * bottom + 80, bottom);
        band.lineTo(-0.35 * bottom, bottom);
        band.closeSubpath();
        QLinearGradient sweep(QPointF(-20, 0), QPointF(100, 0));
        sweep.setColorAt(0, Theme::white(0));
        sweep.setColorAt(0.5, Theme::white(0.035));
        sweep.setColorAt(1, Theme::white(0));
        QPainter pp(&picture);
        pp.setRenderHint(QPainter::Antialiasing);
        pp.translate(-box.left(), 0);
        PaintBands::draw(pp, QRectF(box.left(), 0, box.width(), bottom), [&] { pp.fillPath(band, sweep); });
    }
    // Whole device pixels: the copy stays a copy.
    p.drawImage(QPointF(std::round(at.left() * dpr) / dpr, 0), picture);
}

bool AuroraBackground::event(QEvent *event)
{
    switch (event->type()) {
    case QEvent::HoverEnter:
    case QEvent::HoverMove: m_tracker.target = static_cast<QHoverEvent *>(event)->position(); break;
    case QEvent::HoverLeave: m_tracker.target.reset(); break;
    default: break;
    }
    return QWidget::event(event);
}

void AuroraBackground::paintEvent(QPaintEvent *event)
{
    // The field is drawn once per field frame into one layer (stepping the tracker once); repaints in between,
    // for the sweep or for widgets animating on top, copy from it and lay the sweep of the same moment over it.
    const qreal dpr = devicePixelRatioF();
    const QSize pixels = (QSizeF(size()) * dpr).toSize();
    if (pixels.isEmpty())
        return;
    // A frozen clock (tests, screenshots) may be moved between frames.
    const FrameClock &clock = FrameClock::instance();
    if (std::isnan(m_fieldT) || (clock.isFrozen() && m_fieldT != clock.now())) {
        m_fieldT = m_lightT = clock.now();
        m_fieldDue = true;
    }
    if (m_fieldDue || m_field.size() != pixels) {
        m_tracker.step();
        m_fieldDue = false;
        if (m_field.size() != pixels)
            m_field = QImage(pixels, QImage::Format_RGB32);
        m_field.setDevicePixelRatio(dpr);
        // The soft layers are scaled straight into the cached layer; the sharp details go on top.
        const auto render = [this, at = size(), pointer = m_tracker.smooth] {
            paintSoftLayers(m_field, at, m_fieldT, m_intensity);
            QPainter fp(&m_field);
            paintDetails(fp, at, m_fieldT, m_intensity, pointer);
        };
        // Drawn on a thread of Qt's pool while this one waits: there Qt's raster engine fills in place, where
        // from here it would hand every large fill to that pool and wait for it, dozens of times a layer.
        QSemaphore drawn;
        if (QThreadPool::globalInstance()->tryStart([&] {
                render();
                drawn.release();
            }))
            drawn.acquire();
        else
            render();
    }
    QPainter p(this);
    const QRegion dirty = event->region();
    // One rectangle at a time: with a plain rectangle as clip the copy takes Qt's direct path.
    for (const QRect &r : dirty) {
        p.setClipRect(r);
        p.drawImage(r, m_field, QRectF(QPointF(r.topLeft()) * dpr, QSizeF(r.size()) * dpr));
    }
    p.setClipping(false);
    const QRect lit = sweepBounds(size(), m_lightT).toAlignedRect();
    for (const QRect &r : dirty) {
        if (!r.intersects(lit))
            continue;
        p.setClipRect(r);
        paintLight(p, size(), m_lightT);
    }
}
