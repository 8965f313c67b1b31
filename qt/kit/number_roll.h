#pragma once

#include <QChar>
#include <QList>
#include <QPointF>
#include <QString>
#include <Qt>

class QFont;
class QPainter;

// The numeric text change, counting up: the digits of a whole number that differ from the number before roll,
// the old digit rising out as it fades while the new one rises in from below; digits that stay stand still.
// Digits line up by place value, each in a cell of one width, and slide when the number grows or shrinks.
namespace NumberRoll {

struct Glyph {
    QChar digit;
    double x = 0;     // left edge of its cell, from the anchor
    double rise = 0;  // above its resting baseline; negative is below
    double opacity = 1;
};

// The glyphs between the digit strings before and now at progress p (0: before, 1: now; clamped), in cells
// of width cell, travelling lift; the text starts at the anchor (Qt::AlignLeft) or is centred on it.
QList<Glyph> layout(const QString &before, const QString &now, double p, double cell, double lift,
                    Qt::Alignment alignment);
// How far a digit travels in font.
double lift(const QFont &font);
// Draws the change at progress p from baseline anchor, clipped to the line so a digit rolls out of sight.
void paint(QPainter &painter, QPointF anchor, Qt::Alignment alignment, const QString &before, const QString &now,
           double p, const QFont &font);

}  // namespace NumberRoll
