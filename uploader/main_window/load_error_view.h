#pragma once

#include <QWidget>

class AppModel;
class QLabel;
class StyledButton;

// The last failed start-up read with its retry, hidden while there is none. The empty state shows it
// under its invitation (stacked, centred), the list above its rows (in one row): with a history the empty
// state never shows, and the failure must not go unseen.
class LoadErrorView : public QWidget
{
    Q_OBJECT

public:
    LoadErrorView(AppModel *model, Qt::Orientation orientation, QWidget *parent = nullptr);

    void refresh();
    // Empty while hidden.
    QString errorText() const;
    QLabel *errorLabel() const { return m_error; }
    StyledButton *retryButton() const { return m_retry; }

private:
    AppModel *m_model;
    QLabel *m_error;
    StyledButton *m_retry;
};
