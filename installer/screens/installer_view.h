#pragma once

#include "installer/core/install_state.h"

#include <QWidget>

class AuroraBackground;
class Installer;

// The window's content: the animated backdrop with the screen of the installer's phase in front.
class InstallerView : public QWidget
{
    Q_OBJECT

public:
    static constexpr int kAutoStartMs = 1500;
    explicit InstallerView(Installer *installer, QWidget *parent = nullptr);
    QWidget *screen() const { return m_screen; }

private:
    void showPhase();

    Installer *m_installer;
    AuroraBackground *m_backdrop;
    QWidget *m_screen = nullptr;
    Phase m_shown;
};
