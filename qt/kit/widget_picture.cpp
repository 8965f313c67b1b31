#include "qt/kit/widget_picture.h"

#include <QWidget>

QPixmap widgetPicture(QWidget *widget)
{
    if (!widget)
        return {};
    // Not render(): on Qt 6.4 it draws a child's graphics effect (a mark's glow) at twice the child's offset.
    // grab() places it right; without a system background it leaves transparency where nothing paints.
    const bool hadNoBackground = widget->testAttribute(Qt::WA_NoSystemBackground);
    widget->setAttribute(Qt::WA_NoSystemBackground);
    QPixmap picture = widget->grab();
    widget->setAttribute(Qt::WA_NoSystemBackground, hadNoBackground);
    return picture;
}
