#pragma once

#include <QColor>
#include <QImage>
#include <QPixmap>
#include <QRectF>
#include <QString>

class QPainter;

// Soft shadows and glows as blurred masks kept in QPixmapCache, so nothing is blurred per frame.
namespace ShadowCache {
// Draws the blurred shadow of a rounded rectangle (capsules and circles included) at rect; blur is the
// shadow radius in points.
void drawRoundedRect(QPainter &painter, const QRectF &rect, double cornerRadius, double blur, const QColor &color);
// Draws the blurred shadow of image's alpha, image drawn into target; key names the image for the cache.
void drawImage(QPainter &painter, const QRectF &target, const QImage &image, const QString &key, double blur,
               const QColor &color);
// How far a shadow of this blur reaches beyond its shape.
double reach(double blur);

// Blurs the alpha channel of an ARGB32 premultiplied image in place (three box passes ≈ gaussian).
void blurAlpha(QImage &image, double sigma);
}  // namespace ShadowCache
