#pragma once

#include <QWidget>

class AppModel;
class QLabel;

// Why the data folder takes no writes (a full disk, a read-only remount), above the list while it lasts: the
// finished jobs, the waiting ones and the remote tasks are not on disk until it passes.
class SaveProblemView : public QWidget
{
    Q_OBJECT

public:
    explicit SaveProblemView(AppModel *model, QWidget *parent = nullptr);

    void refresh();

private:
    AppModel *m_model;
    QLabel *m_text;
};
