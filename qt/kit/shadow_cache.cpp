/*
 * Builds shadow pixmaps in three steps: it draws a white mask of the shape with padding, blurs it
 * with three box passes per axis, then tints it with the shadow colour. The result goes into
 * QPixmapCache under a key of the size, blur, colour and other inputs, so later frames only draw
 * the cached pixmap. reach sets the padding to three sigmas, where sigma is half the blur.
 */
#include "qt/kit/shadow_cache.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmapCache>
#include <algorithm>
#include <cmath>
#include <vector>

namespace {

double sigmaFor(double blur) { return std::max(blur, 0.0) / 2; }

// A running-sum box filter over count pixels spaced stride pixels apart. The first byte of each
// pixel is copied to line first, so writes never feed later sums. Pixels outside the range count
// as zero, and each average goes to all four bytes.
void boxPass(uchar *alpha, int count, int stride, int radius, std::vector<int> &line)
{
    line.resize(count);
    for (int i = 0; i < count; ++i)
        line[i] = alpha[i * stride * 4];
    const int width = 2 * radius + 1;
    int sum = 0;
    for (int i = -radius; i <= radius; ++i)
        sum += (i >= 0 && i < count) ? line[i] : 0;
    for (int i = 0; i < count; ++i) {
        const int v = sum / width;
        for (int c = 0; c < 4; ++c)
            alpha[i * stride * 4 + c] = uchar(v);
        const int out = i - radius;
        const int in = i + radius + 1;
        sum += (in < count ? line[in] : 0) - (out >= 0 ? line[out] : 0);
    }
}

double pixelRatio(const QPainter &painter)
{
    // Includes the painter's horizontal scale, so a scaled painter gets a mask at the resolution
    // it is shown at.
    return painter.device() ? painter.device()->devicePixelRatioF() * painter.transform().m11() : 1.0;
}

QPixmap tinted(const QImage &mask, const QColor &color)
{
    QImage out = mask;
    QPainter p(&out);
    // SourceIn keeps the mask's coverage and replaces its colour, giving the shadow colour at each
    // pixel's blurred alpha.
    p.setCompositionMode(QPainter::CompositionMode_SourceIn);
    p.fillRect(out.rect(), color);
    p.end();
    return QPixmap::fromImage(out);
}

}  // namespace

double ShadowCache::reach(double blur) { return std::ceil(sigmaFor(blur) * 3); }

void ShadowCache::blurAlpha(QImage &image, double sigma)
{
    if (sigma <= 0.1 || image.isNull())
        return;
    // Box width for three passes approximating a gaussian of this sigma.
    const int radius = std::max(1, int(std::lround((std::sqrt(4 * sigma * sigma + 1) - 1) / 2)));
    std::vector<int> line;
    // Only a white mask is blurred here, so every channel equals alpha and is blurred alike.
    const int w = image.width();
    const int h = image.height();
    const int stride = image.bytesPerLine() / 4;
    // Each pass blurs rows, then columns. For example, sigma 4 gives a radius of round((√65 − 1) /
    // 2) = 4, so boxes are 9 wide.
    for (int pass = 0; pass < 3; ++pass) {
        for (int y = 0; y < h; ++y)
            boxPass(image.scanLine(y), w, 1, radius, line);
        for (int x = 0; x < w; ++x)
            boxPass(image.bits() + x * 4, h, stride, radius, line);
    }
}

void ShadowCache::drawRoundedRect(QPainter &painter, const QRectF &rect, double cornerRadius, double blur,
                                  const QColor &color)
{
    if (color.alpha() == 0 || rect.width() <= 0 || rect.height() <= 0)
        return;
    // The 0.25 floor keeps a zero or tiny scale from collapsing the mask to nothing.
    const double dpr = std::max(pixelRatio(painter), 0.25);
    const double pad = reach(blur);
    // Mask size in device pixels is the shape plus pad on each side. For example, a 100-point-wide
    // rect with blur 8 (sigma 4, pad 12) at ratio 2 gives ceil(124 × 2) = 248.
    const int w = int(std::ceil((rect.width() + 2 * pad) * dpr));
    const int h = int(std::ceil((rect.height() + 2 * pad) * dpr));
    const QString key = QStringLiteral("kit-shadow-rr:%1x%2:%3:%4:%5:%6")
                            .arg(w)
                            .arg(h)
                            .arg(cornerRadius, 0, 'f', 1)
                            .arg(blur, 0, 'f', 1)
                            .arg(color.rgba(), 0, 16)
                            .arg(dpr, 0, 'f', 2);
    QPixmap pm;
    if (!QPixmapCache::find(key, &pm)) {
        QImage mask(w, h, QImage::Format_ARGB32_Premultiplied);
        mask.fill(Qt::transparent);
        {
            QPainter p(&mask);
            p.setRenderHint(QPainter::Antialiasing);
            p.scale(dpr, dpr);
            QPainterPath path;
            // The radius is capped at half the shorter side, so a large cornerRadius gives a
            // capsule or circle.
            const double r = std::min({cornerRadius, rect.width() / 2, rect.height() / 2});
            path.addRoundedRect(QRectF(pad, pad, rect.width(), rect.height()), r, r);
            p.fillPath(path, Qt::white);
        }
        blurAlpha(mask, sigmaFor(blur) * dpr);
        pm = tinted(mask, color);
        QPixmapCache::insert(key, pm);
    }
    painter.drawPixmap(QRectF(rect.x() - pad, rect.y() - pad, w / dpr, h / dpr), pm, QRectF(pm.rect()));
}

void ShadowCache::drawImage(QPainter &painter, const QRectF &target, const QImage &image, const QString &key,
                            double blur, const QColor &color)
{
    if (image.isNull() || color.alpha() == 0 || target.isEmpty())
        return;
    const double dpr = std::max(pixelRatio(painter), 0.25);
    const double pad = reach(blur);
    const int w = int(std::ceil((target.width() + 2 * pad) * dpr));
    const int h = int(std::ceil((target.height() + 2 * pad) * dpr));
    // The key leaves out dpr, but w and h still change with it.
    const QString cacheKey = QStringLiteral("kit-shadow-img:%1:%2x%3:%4:%5")
                                 .arg(key)
                                 .arg(w)
                                 .arg(h)
                                 .arg(blur, 0, 'f', 1)
                                 .arg(color.rgba(), 0, 16);
    QPixmap pm;
    if (!QPixmapCache::find(cacheKey, &pm)) {
        QImage mask(w, h, QImage::Format_ARGB32_Premultiplied);
        mask.fill(Qt::transparent);
        {
            QPainter p(&mask);
            p.setRenderHint(QPainter::SmoothPixmapTransform);
            p.scale(dpr, dpr);
            p.drawImage(QRectF(pad, pad, target.width(), target.height()), image);
            // Filling white with SourceIn turns each drawn pixel white at its own alpha, so only
            // the image's shape is blurred.
            p.setCompositionMode(QPainter::CompositionMode_SourceIn);
            p.fillRect(QRectF(0, 0, w / dpr, h / dpr), Qt::white);
        }
        blurAlpha(mask, sigmaFor(blur) * dpr);
        pm = tinted(mask, color);
        QPixmapCache::insert(cacheKey, pm);
    }
    painter.drawPixmap(QRectF(target.x() - pad, target.y() - pad, w / dpr, h / dpr), pm, QRectF(pm.rect()));
}
