#include "qt/widgets/plain_label.h"

#include "qt/widgets/text_color.h"

#include <QLabel>

namespace PlainLabel {

QLabel *make(const QString &text, QWidget *parent)
{
    auto *label = new QLabel(parent);
    label->setTextFormat(Qt::PlainText);
    label->setText(text);
    return label;
}

QLabel *make(const QString &text, const QFont &font, const QColor &color, QWidget *parent)
{
    auto *label = new QLabel(parent);
    dress(label, font, color);
    label->setText(text);
    return label;
}

QLabel *wrapping(const QString &text, const QFont &font, const QColor &color, QWidget *parent)
{
    QLabel *label = make(text, font, color, parent);
    label->setWordWrap(true);
    // A policy set afterwards replaces the one word wrap gave: without height-for-width the
    // layouts size the label for its one-line hint and cut the lines off.
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Minimum);
    policy.setHeightForWidth(true);
    label->setSizePolicy(policy);
    return label;
}

void dress(QLabel *label, const QFont &font, const QColor &color)
{
    label->setTextFormat(Qt::PlainText);
    label->setFont(font);
    TextColor::set(label, color);
}

}  // namespace PlainLabel
