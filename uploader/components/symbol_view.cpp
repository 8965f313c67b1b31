/*
 * A fixed-size symbol, centred in whatever size the widget has, that cross-fades from its colour
 * to the accent gradient as lit goes from 0 to 1. The setters repaint only on change, and mouse
 * events pass through the widget.
 */
#include "uploader/components/symbol_view.h"

#include "qt/kit/icon_set.h"
#include "qt/kit/theme.h"

#include <QPainter>
#include <algorithm>
#include <cmath>

SymbolView::SymbolView(const QString &symbol, double size, const QColor &color, QWidget *parent)
    : QWidget(parent), m_symbol(symbol), m_size(size), m_color(color)
{
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void SymbolView::setColor(std::optional<QColor> color)
{
    if (color != m_color) {
        m_color = color;
        update();
    }
}

void SymbolView::setLit(double amount)
{
    if (amount != m_lit) {
        m_lit = amount;
        update();
    }
}

QSize SymbolView::sizeHint() const
{
    const int side = int(std::ceil(m_size));
    return QSize(side, side);
}

void SymbolView::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    const QRectF box(QPointF((width() - m_size) / 2, (height() - m_size) / 2), QSizeF(m_size, m_size));
    // With no colour the amount is forced to 1, so only the gradient is drawn and the empty colour
    // is never read; at 0.3 with a colour, the colour paints at 0.7 opacity with the gradient at
    // 0.3 over it.
    const double lit = m_color ? std::clamp(m_lit, 0.0, 1.0) : 1.0;
    if (lit < 1) {
        p.setOpacity(1 - lit);
        IconSet::paint(p, m_symbol, box, QBrush(*m_color));
    }
    if (lit > 0) {
        p.setOpacity(lit);
        IconSet::paint(p, m_symbol, box, QBrush(Theme::accentGradient(box)));
    }
}
