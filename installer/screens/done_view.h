#pragma once

#include <QWidget>

class Installer;
class StatusBadge;
class StyledButton;

// The screen after success: the badge, where the application went, and the open and finish buttons.
class DoneView : public QWidget
{
    Q_OBJECT

public:
    static constexpr int kQuitAfterOpenMs = 700;
    explicit DoneView(Installer *installer, QWidget *parent = nullptr);
    StyledButton *openButton() const { return m_open; }
    StyledButton *finishButton() const { return m_finish; }
    StatusBadge *badge() const { return m_badge; }

protected:
    void showEvent(QShowEvent *event) override;

private:
    StatusBadge *m_badge;
    StyledButton *m_open;
    StyledButton *m_finish;
};
