#pragma once

#include <QRect>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

// The CPU share, of one core, that a window may take.
constexpr double kShownTarget = 0.10;
constexpr double kRunningTarget = 0.15;
constexpr double kUnseenTarget = 0.01;

// One window of a real program to measure, and how to bring it up.
struct Scene {
    QString name;
    QString program;
    QStringList args;
    std::optional<QRect> place;     // where a window manager would put the window
    std::function<void()> prepare;  // lays out the program's files before it starts
    // Whether the program shows what is to be measured.
    std::function<bool()> ready = [] { return true; };
    QString readyWhat = {};  // what ready() waits for, for the message when it never comes
    double target = kShownTarget;
    // A control (AT-SPI role and name) to press once the first window is up; the window it opens is the one
    // measured, and the first is minimised so it does not count.
    QString pressRole = {}, pressName = {};
    // The processes the program starts count too (the web engine's).
    bool withHelpers = false;
    // Whether the window has the kit's backdrop, whose motion is looked for.
    bool backdrop = true;
};
