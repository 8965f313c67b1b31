#include "qt/kit/widget_picture.h"

#include <QWidget>

QPixmap widgetPicture(QWidget *widget)
{
    if (!widget)
        return {};
    const double dpr = widget->devicePixelRatioF();
    QPixmap pm(widget->size() * dpr);
    pm.setDevicePixelRatio(dpr);
    pm.fill(Qt::transparent);
    widget->render(&pm, {}, {}, QWidget::DrawChildren);
    return pm;
}
