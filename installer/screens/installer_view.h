#pragma once

#include "installer/core/install_state.h"

#include <QWidget>

class AuroraBackground;
class Installer;
class SwapTransition;

// The window's content: the animated backdrop with the screen of the installer's phase in front.
class InstallerView : public QWidget
{
    Q_OBJECT

public:
    static constexpr int kAutoStartMs = 1500;
    static constexpr double kSwapResponse = 0.55;
    static constexpr double kSwapDamping = 0.82;
    explicit InstallerView(Installer *installer, QWidget *parent = nullptr);
    QWidget *screen() const { return m_screen; }
    // The scale a phase's screen comes in from and goes out to.
    static double swapScale(Phase::Kind kind);

private:
    void showPhase();

    Installer *m_installer;
    AuroraBackground *m_backdrop;
    QWidget *m_screen = nullptr;
    Phase::Kind m_screenKind = Phase::Kind::Ready;
    SwapTransition *m_swap = nullptr;
    Phase m_shown;
};
