/*
 * A QLabel that paints its own symbol and text in one colour instead of QLabel's drawing, while
 * still being a label. Its size hint reserves a square one font height wide for the symbol, then
 * the gap and the text, and is one font height tall.
 */
#include "uploader/components/symbol_label.h"

#include "qt/kit/icon_set.h"

#include <QFontMetricsF>
#include <QPainter>
#include <cmath>

namespace {
constexpr double kSymbolLabelGap = 6;
}

SymbolLabel::SymbolLabel(const QString &symbol, const QString &text, const QFont &font, const QColor &color,
                         QWidget *parent)
    : QLabel(parent), m_symbol(symbol), m_color(color)
{
    setTextFormat(Qt::PlainText);
    setText(text);
    setFont(font);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

QSize SymbolLabel::sizeHint() const
{
    const QFontMetricsF fm(font());
    return QSize(int(std::ceil(fm.height() + kSymbolLabelGap + fm.horizontalAdvance(text()))),
                 int(std::ceil(fm.height())));
}

void SymbolLabel::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QFontMetricsF fm(font());
    // The symbol is 0.85 of that square and centred vertically, while the text still starts past
    // the full square, as sizeHint counts it.
    const double icon = fm.height() * 0.85;
    const double mid = height() / 2.0;
    IconSet::paint(p, m_symbol, QRectF(0, mid - icon / 2, icon, icon), m_color);
    p.setFont(font());
    p.setPen(m_color);
    p.drawText(QPointF(fm.height() + kSymbolLabelGap, mid - fm.height() / 2 + fm.ascent()), text());
}
