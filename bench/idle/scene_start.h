#pragma once

#include "bench/idle/control_press.h"
#include "bench/idle/scene.h"
#include "bench/idle/x_screen.h"

#include <QProcess>
#include <memory>

class Session;

// Bringing a scene's program up on the measured core: its files laid out, its window found and placed (opened
// from the first one when the scene says so), ready, and left to settle.
class SceneStart
{
public:
    SceneStart(Session &session, int settleSeconds) : m_session(session), m_press(session), m_settle(settleSeconds) {}

    // The running program, window its measured window; nothing, with why, when it did not come up or ended.
    // still starts it with the kit's motion switched off.
    std::unique_ptr<QProcess> start(const Scene &scene, bool still, XScreen::Window *window, QString *why);

private:
    Session &m_session;
    ControlPress m_press;
    int m_settle;
};
