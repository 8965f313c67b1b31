#pragma once

#include "bench/idle/scene.h"
#include "bench/idle/scene_start.h"

#include <QRect>
#include <QString>

class Session;
struct Options;

// What one scene costs, in shares of one core (-1: not measured), and how often its backdrop changes.
struct Figures {
    double shown = -1, floor = -1;
    double hidden = -1, minimised = -1, covered = -1, locked = -1;
    double changesBefore = -1, changesAfter = -1;
    QString failure;  // why some figure is missing
};

// A scene's window measured shown, then in each unseen spell, and once more standing still: the floor.
class Measure
{
public:
    Measure(Session &session, const Options &options);
    Figures of(const Scene &scene);

private:
    // The process's CPU time (with tree, that of the processes below it too) over the seconds per figure.
    double cpuOver(qint64 pid, bool tree);
    // How often the patch of the screen changes, over two seconds.
    double changesPerSecond(const QRect &patch);

    Session &m_session;
    const Options &m_options;
    SceneStart m_start;
};
