/*
 * Draws one line of text itself and cuts out its middle with an ellipsis when the widget is
 * narrower than the text. The accessible name and tooltip always carry the whole text.
 */
#include "uploader/views/elided_label.h"

#include <QAccessible>
#include <QFontMetrics>
#include <QPainter>

ElidedLabel::ElidedLabel(QWidget *parent) : QWidget(parent), m_color(Qt::white)
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void ElidedLabel::setText(const QString &text)
{
    if (text == m_text)
        return;
    m_text = text;
    // The whole name stays readable over accessibility and as the tooltip.
    setAccessibleName(text);
    setToolTip(text.toHtmlEscaped());
    updateGeometry();
    update();
}

void ElidedLabel::setColor(const QColor &color)
{
    m_color = color;
    update();
}

QString ElidedLabel::shownText() const { return fontMetrics().elidedText(m_text, Qt::ElideMiddle, width()); }

// This is one pixel wider than the text, so at its hinted width the text fits and is drawn without
// an ellipsis.
QSize ElidedLabel::sizeHint() const
{
    return QSize(fontMetrics().horizontalAdvance(m_text) + 1, fontMetrics().height());
}

QSize ElidedLabel::minimumSizeHint() const
{
    // The narrowest it allows is three ellipsis widths.
    return QSize(fontMetrics().horizontalAdvance(QStringLiteral("…")) * 3, fontMetrics().height());
}

void ElidedLabel::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setFont(font());
    p.setPen(m_color);
    p.drawText(rect(), Qt::AlignVCenter | Qt::AlignLeft | Qt::TextSingleLine, shownText());
}
