#include "qt/kit/number_roll.h"

#include "qt/kit/fonts.h"

#include <QFontMetricsF>
#include <QPainter>
#include <algorithm>

namespace {

// Left edge of the cell of place k (0: the ones) in a text of length digits.
double cellX(qsizetype digits, qsizetype k, double cell, Qt::Alignment alignment)
{
    const double start = (alignment & Qt::AlignHCenter) ? -digits * cell / 2 : 0;
    return start + double(digits - 1 - k) * cell;
}

QChar placeOf(const QString &text, qsizetype k) { return k < text.size() ? text.at(text.size() - 1 - k) : QChar(); }

}  // namespace

namespace NumberRoll {

QList<Glyph> layout(const QString &before, const QString &now, double p, double cell, double lift,
                    Qt::Alignment alignment)
{
    p = std::clamp(p, 0.0, 1.0);
    QList<Glyph> glyphs;
    const qsizetype places = std::max(before.size(), now.size());
    for (qsizetype k = places - 1; k >= 0; --k) {
        const double x = cellX(before.size(), k, cell, alignment) * (1 - p) + cellX(now.size(), k, cell, alignment) * p;
        const QChar was = placeOf(before, k);
        const QChar is = placeOf(now, k);
        if (was == is) {
            glyphs.append(Glyph{is, x, 0, 1});
            continue;
        }
        if (!was.isNull() && p < 1)
            glyphs.append(Glyph{was, x, lift * p, 1 - p});
        if (!is.isNull() && p > 0)
            glyphs.append(Glyph{is, x, -lift * (1 - p), p});
    }
    return glyphs;
}

// A digit's own height: the new one starts just under the line, the old one ends just above it.
double lift(const QFont &font) { return QFontMetricsF(font).capHeight(); }

void paint(QPainter &painter, QPointF anchor, Qt::Alignment alignment, const QString &before, const QString &now,
           double p, const QFont &font)
{
    const double cell = Fonts::digitCell(font);
    const QFontMetricsF fm(font);
    const qsizetype places = std::max(before.size(), now.size());
    // Every cell a glyph passes through on its way, from the highest place of either number (which the shorter
    // one lays out beyond its own first digit) to the ones of either, with a cell to spare on each side.
    const double left = anchor.x() + std::min(cellX(before.size(), places - 1, cell, alignment),
                                              cellX(now.size(), places - 1, cell, alignment));
    const double right =
        anchor.x() + std::max(cellX(before.size(), 0, cell, alignment), cellX(now.size(), 0, cell, alignment)) + cell;
    painter.save();
    painter.setClipRect(QRectF(left - cell, anchor.y() - fm.ascent() - 1, right - left + 2 * cell, fm.height() + 2),
                        Qt::IntersectClip);
    const double opacity = painter.opacity();
    for (const Glyph &g : layout(before, now, p, cell, lift(font), alignment)) {
        painter.setOpacity(opacity * g.opacity);
        Fonts::drawTabular(painter, QPointF(anchor.x() + g.x, anchor.y() - g.rise), QString(g.digit), font);
    }
    painter.restore();
}

}  // namespace NumberRoll
