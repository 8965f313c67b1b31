#include "qt/widgets/text_color.h"

#include <QWidget>

namespace TextColor {

void set(QWidget *widget, const QColor &color)
{
    QPalette pal = widget->palette();
    // Cards recolour on every change of their job: an unchanged colour costs nothing.
    if (pal.color(QPalette::WindowText) == color && pal.color(QPalette::Text) == color)
        return;
    pal.setColor(QPalette::WindowText, color);
    pal.setColor(QPalette::Text, color);
    widget->setPalette(pal);
}

}  // namespace TextColor
