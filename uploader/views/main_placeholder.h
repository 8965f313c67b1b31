#pragma once

#include <QWidget>

class AppModel;
class SettingsPane;

// The logged-in screen until the job list arrives: the settings pane on its glass panel over the
// backdrop, and the queue's title beside it.
class MainPlaceholder : public QWidget
{
    Q_OBJECT

public:
    static constexpr int kPaneWidth = 262;

    explicit MainPlaceholder(AppModel *model, QWidget *parent = nullptr);

    SettingsPane *pane() const { return m_pane; }

private:
    SettingsPane *m_pane;
};
