#pragma once

#include <QColor>
#include <QImage>
#include <QPixmap>
#include <QRectF>
#include <QString>

class QPainter;

// Soft shadows and glows as blurred masks kept in QPixmapCache, so nothing is blurred per frame.
class ShadowCache
{
public:
    // Draws the blurred shadow of a rounded rectangle (capsules and circles included) at rect; blur is the
    // shadow radius in points.
    static void drawRoundedRect(QPainter &painter, const QRectF &rect, double cornerRadius, double blur,
                                const QColor &color);
    // Draws the blurred shadow of image's alpha, image drawn into target; key names the image for the cache.
    static void drawImage(QPainter &painter, const QRectF &target, const QImage &image, const QString &key, double blur,
                          const QColor &color);
    // How far a shadow of this blur reaches beyond its shape.
    static double reach(double blur);

    // Blurs the alpha channel of an ARGB32 premultiplied image in place (three box passes ≈ gaussian).
    static void blurAlpha(QImage &image, double sigma);

private:
    static QPixmap tinted(const QImage &mask, const QColor &color);
};
