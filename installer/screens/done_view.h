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
    static constexpr int kLocationWidth = 520;
    explicit DoneView(Installer *installer, QWidget *parent = nullptr);
    // Where the application went: the Applications wording for the default destination, else the folder.
    static QString locationLine(const QString &display, bool isDefaultDest, const QString &destDir);

protected:
    void showEvent(QShowEvent *event) override;

private:
    StatusBadge *m_badge;
    StyledButton *m_open;
    StyledButton *m_finish;
};
