#pragma once

#include <QWidget>

class AppModel;
class LoadErrorView;
class QLabel;
class StyledButton;

// What the content area shows when there is no job and no remote task: the drop invitation, and the last
// failed start-up read with a retry.
class EmptyState : public QWidget
{
    Q_OBJECT

public:
    explicit EmptyState(AppModel *model, QWidget *parent = nullptr);

    void refresh();
    QString errorText() const;
    QLabel *errorLabel() const;
    StyledButton *retryButton() const;

private:
    LoadErrorView *m_error;
};
