/*
 * Helpers that make labels showing plain text in one font and colour; wrappingLabel builds on
 * plainLabel, and both colour the label through setTextColor.
 */
#include "uploader/views/plain_label.h"

#include <QLabel>

QLabel *plainLabel(const QString &text, const QFont &font, const QColor &color, QWidget *parent)
{
    auto *label = new QLabel(parent);
    // PlainText makes markup characters in the text appear literally instead of being rendered.
    label->setTextFormat(Qt::PlainText);
    label->setText(text);
    label->setFont(font);
    setTextColor(label, color);
    return label;
}

QLabel *wrappingLabel(const QString &text, const QFont &font, const QColor &color, QWidget *parent)
{
    QLabel *label = plainLabel(text, font, color, parent);
    label->setWordWrap(true);
    label->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Minimum);
    return label;
}

void setTextColor(QWidget *widget, const QColor &color)
{
    QPalette pal = widget->palette();
    pal.setColor(QPalette::WindowText, color);
    // Both roles are set, so labels, which paint with WindowText, and editable widgets, which
    // paint with Text, take the same colour.
    pal.setColor(QPalette::Text, color);
    widget->setPalette(pal);
}
