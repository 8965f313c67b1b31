#pragma once

#include <QRectF>
#include <QString>
#include <functional>

class QPainter;

// A still shape drawn once into a picture kept in QPixmapCache (by key, size and pixel ratio) and laid on as
// a copy in bands: surfaces repainted with every frame of the backdrop cost a copy.
namespace KeptPicture {
// draw paints the shape into a transparent picture of box's size, at its origin. Scaled or turned
// painters get draw itself, at box: a kept copy would blur.
void paint(QPainter &painter, const QRectF &box, const QString &key,
           const std::function<void(QPainter &, const QRectF &)> &draw);
}  // namespace KeptPicture
