/*
 * Wraps PlainLabel's creation and restyling and adds centring on both axes, so every label made
 * here shares one alignment.
 */
#include "installer/screens/labels.h"

#include "qt/widgets/plain_label.h"

#include <QLabel>

namespace Labels {

QLabel *centred(const QString &text, const QFont &font, const QColor &color, QWidget *parent)
{
    QLabel *label = PlainLabel::make(text, font, color, parent);
    label->setAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
    return label;
}

void dress(QLabel *label, const QFont &font, const QColor &color)
{
    PlainLabel::dress(label, font, color);
    label->setAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
}

}  // namespace Labels
