#include "qt/kit/grid_floor.h"

#include "qt/kit/frame_clock.h"
#include "qt/kit/theme.h"

#include <QImage>
#include <QMutex>
#include <QPainter>
#include <QPainterPath>
#include <cmath>

namespace {

constexpr double kPen = 0.7;

// The lines' colour at y: the accent, from nothing at the horizon to I × 0.16 at the bottom.
QColor lineColour(double y, double h, double H, double I)
{
    return Theme::withOpacity(Theme::accent(), I * 0.16 * std::clamp((y - h) / (H - h), 0.0, 1.0));
}

// The converging lines stand still: drawn once per canvas, intensity and pixel ratio, then laid on as a copy
// where stroking them again rasterised 25 long slanted lines on every frame.
QImage convergingLines(double W, double H, double I, qreal dpr)
{
    static QMutex lock;
    static QImage kept;
    static double keptW = -1, keptH = -1, keptI = -1;
    const QMutexLocker locked(&lock);
    if (!kept.isNull() && keptW == W && keptH == H && keptI == I && kept.devicePixelRatio() == dpr)
        return kept;
    const double h = GridFloor::horizon(H);
    const double top = std::floor(h) - 1;
    QImage image(int(std::ceil(W * dpr)), int(std::ceil((H - top) * dpr)), QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(dpr);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.translate(0, -top);
    QPainterPath path;
    for (int j = -12; j <= 12; ++j) {
        path.moveTo(0.5 * W + 0.012 * j * W, h);
        path.lineTo(0.5 * W + 0.16 * j * W, H);
    }
    QLinearGradient g(QPointF(0, h), QPointF(0, H));
    g.setColorAt(0, lineColour(h, h, H, I));
    g.setColorAt(1, lineColour(H, h, H, I));
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(QBrush(g), kPen));
    p.drawPath(path);
    p.end();
    kept = image;
    keptW = W;
    keptH = H;
    keptI = I;
    return kept;
}

}  // namespace

void GridFloor::paint(QPainter &p, double W, double H, double t, double I)
{
    if (!(W > 0 && H > 0) || I <= 0)
        return;
    const double h = horizon(H);
    const qreal dpr = p.device() ? p.device()->devicePixelRatioF() : 1.0;
    p.drawImage(QPointF(0, std::floor(h) - 1), convergingLines(W, H, I, dpr));
    // The running lines are level: each is a thin band of one colour.
    const double s = FrameClock::frac(t * 0.25);
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    for (int k = 0; k < 14; ++k) {
        const double f = (k + s) / 14;
        const double y = h + (H - h) * f * f;
        p.fillRect(QRectF(0, y - kPen / 2, W, kPen), lineColour(y, h, H, I));
    }
    p.restore();
}
