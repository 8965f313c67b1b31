#pragma once

#include "bench/idle/scene.h"
#include "bench/idle/x_screen.h"

#include <QHash>
#include <QProcess>
#include <optional>

class Session;

// A scene whose window is opened from the program's first one: where the control that opens it stands, read over
// AT-SPI in a run of its own (so the measured runs pay for no accessibility bridge), and pressing it.
class ControlPress
{
public:
    explicit ControlPress(Session &session) : m_session(session) {}

    // Looks for the scene's control once, the first time the scene starts; the program runs once at a time.
    void locateOnce(const Scene &scene);
    // Whether it was found.
    bool located(const Scene &scene) const { return m_controls.value(scene.name).has_value(); }
    // Presses the control until the window it opens comes up; window is then that one, and the first one is
    // minimised.
    bool press(const Scene &scene, QProcess &p, XScreen::Window *window);

private:
    std::optional<QRect> locate(const Scene &scene);

    Session &m_session;
    QHash<QString, std::optional<QRect>> m_controls;  // where each scene's control is, in its window
};
