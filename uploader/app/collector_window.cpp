#include "uploader/app/collector_window.h"

#include <QWidget>

QWidget *makeCollectorWindow(AppModel *model)
{
    Q_UNUSED(model);
    auto *window = new QWidget;
    window->setWindowTitle(QStringLiteral("豆瓣采集"));
    window->resize(1100, 760);
    return window;
}
