/*
 * Builds the kit's fonts and lays out digits in equal-width cells, so changing numbers do not
 * shift the text around them. system sets the family list, converts logical-pixel sizes to Qt
 * points and maps the kit's weights. digitCell measures the widest digit, and tabularWidth and
 * drawTabular both use it, so a measured width matches the drawn one.
 */
#include "qt/kit/fonts.h"

#include <QFontMetricsF>
#include <QGuiApplication>
#include <QPainter>
#include <QScreen>
#include <algorithm>

namespace Fonts {

namespace {
QFont::Weight qtWeight(Weight w)
{
    // Every enumerator has a case; the return after the switch covers a value cast from outside
    // the enum.
    switch (w) {
    case Weight::Regular: return QFont::Normal;
    case Weight::Medium: return QFont::Medium;
    case Weight::Semibold: return QFont::DemiBold;
    case Weight::Bold: return QFont::Bold;
    case Weight::Heavy: return QFont::Black;
    }
    return QFont::Normal;
}

double logicalDpi()
{
    const QScreen *screen = QGuiApplication::primaryScreen();
    // Without a primary screen, 96 dpi is assumed, so a size of 16 becomes 12 points.
    return screen ? screen->logicalDotsPerInchY() : 96.0;
}
}  // namespace

QFont system(double points, Weight weight)
{
    QFont font(QStringLiteral("Noto Sans CJK SC"));
    // The second family supplies characters the first lacks.
    font.setFamilies({QStringLiteral("Noto Sans CJK SC"), QStringLiteral("Noto Sans")});
    // Sizes are logical pixels; Qt's point sizes scale by the screen's dpi.
    font.setPointSizeF(points * 72.0 / logicalDpi());
    font.setWeight(qtWeight(weight));
    font.setStyleStrategy(QFont::PreferAntialias);
    return font;
}

QFont rounded(double points, Weight weight) { return system(points, weight); }

double digitCell(const QFont &font)
{
    const QFontMetricsF fm(font);
    double w = 0;
    // A digit's cell is the largest advance among '0' to '9', so no digit ever spills out of it.
    for (char c = '0'; c <= '9'; ++c)
        w = std::max(w, fm.horizontalAdvance(QChar(c)));
    return w;
}

double tabularWidth(const QString &text, const QFont &font)
{
    const QFontMetricsF fm(font);
    const double cell = digitCell(font);
    double w = 0;
    for (const QChar c : text)
        w += c.isDigit() ? cell : fm.horizontalAdvance(c);
    return w;
}

double drawTabular(QPainter &painter, QPointF origin, const QString &text, const QFont &font)
{
    const QFontMetricsF fm(font);
    const double cell = digitCell(font);
    painter.save();
    painter.setFont(font);
    double x = origin.x();
    for (const QChar c : text) {
        const double advance = fm.horizontalAdvance(c);
        if (c.isDigit()) {
            // A digit is centred in its cell: a 6-wide '1' in a 9-wide cell is drawn 1.5 in, and
            // the pen still moves the full 9.
            painter.drawText(QPointF(x + (cell - advance) / 2, origin.y()), QString(c));
            x += cell;
        } else {
            // Any other character keeps its own advance.
            painter.drawText(QPointF(x, origin.y()), QString(c));
            x += advance;
        }
    }
    painter.restore();
    return x;
}

}  // namespace Fonts
