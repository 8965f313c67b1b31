#pragma once

#include <QWidget>

class Installer;
class StyledButton;

// The screen after a failure: the warning, the message as it stands, and the retry and quit buttons.
class FailedView : public QWidget
{
    Q_OBJECT

public:
    FailedView(Installer *installer, const QString &message, QWidget *parent = nullptr);
    StyledButton *retryButton() const { return m_retry; }

private:
    StyledButton *m_retry;
};
