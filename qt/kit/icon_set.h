#pragma once

#include <QBrush>
#include <QImage>
#include <QRectF>
#include <QString>

class QPainter;

// The kit's own symbols (SVG drawn for this application), painted as masks in any brush.
namespace IconSet {
bool has(const QString &name);
// Paints symbol name fitted into box, filled with brush (in painter coordinates). Unknown names draw nothing.
void paint(QPainter &painter, const QString &name, const QRectF &box, const QBrush &brush);
// The symbol's coverage at a pixel size, cached.
QImage mask(const QString &name, QSize pixels);
}  // namespace IconSet
