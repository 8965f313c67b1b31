#pragma once

#include <QColor>
#include <QPainterPath>
#include <QRectF>

class QPainter;

// What a glass surface looks like: regular or clear, optionally tinted, optionally reacting to the pointer.
struct GlassLook {
    enum class Kind { Regular, Clear };
    Kind kind = Kind::Regular;
    QColor tint;  // invalid: untinted; its alpha is the tint's opacity
    bool interactive = false;
};

// Pointer state of an interactive surface, each 0…1 so it can be animated.
struct GlassState {
    double hover = 0;
    double press = 0;
};

// Paints the kit's stand-in for the system glass material into a shape.
namespace GlassPainter {
void paint(QPainter &painter, const QPainterPath &shape, const GlassLook &look, const GlassState &state = {});
// The same in a rounded rectangle (a capsule when radius is half the height), drawn once per size, look
// and state into a pixmap kept in QPixmapCache: a surface repainted on every frame costs one copy.
void paintRounded(QPainter &painter, const QRectF &rect, double radius, const GlassLook &look,
                  const GlassState &state = {});
QPainterPath roundedRect(const QRectF &rect, double radius);
QPainterPath capsule(const QRectF &rect);
}  // namespace GlassPainter
