#include "qt/kit/widget_picture.h"

#include <QWidget>

QPixmap widgetPicture(QWidget *widget)
{
    if (!widget)
        return {};
    // grab(), not render() onto a pixmap: render() goes through a painter and then draws each child that has a
    // drawing effect of its own (a field's glow) offset a second time by its place in the widget. grab() would
    // fill in the inherited window colour, unless the widget paints no background of its own for the while.
    const bool noBackground = widget->testAttribute(Qt::WA_NoSystemBackground);
    if (!widget->autoFillBackground())
        widget->setAttribute(Qt::WA_NoSystemBackground, true);
    QPixmap pm = widget->grab();
    widget->setAttribute(Qt::WA_NoSystemBackground, noBackground);
    return pm;
}
