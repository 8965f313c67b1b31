/*
 * Builds the Douban collect view over the model, titles it, and places it at 1100 by 760.
 */
#include "uploader/app/collector_window.h"

#include "qt/widgets/window_fit.h"
#include "uploader/collector/window/douban_collect_view.h"

QWidget *makeCollectorWindow(AppModel *model)
{
    auto *window = new DoubanCollectView(model);
    window->setWindowTitle(QStringLiteral("豆瓣采集"));
    WindowFit::place(window, {1100, 760});
    return window;
}
