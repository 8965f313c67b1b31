#pragma once

class AppModel;
class QWidget;

// The collector window, opened by the identifier "douban"; the one place that makes it.
QWidget *makeCollectorWindow(AppModel *model);
