#pragma once

#include <QList>
#include <QRect>
#include <QString>
#include <functional>

class QWidget;

namespace tavo::test {

// The times of a strip's frames, in seconds after a motion starts.
inline const QList<double> kStripTimes{0, 0.1, 0.2, 0.45};

// Renders a motion as a strip of frames side by side, each captioned with its time: start() begins the motion
// in the shown widget, the manual animation driver moves time on, and the widget is pictured at each of
// times; area, when given, is the part of the widget pictured. Saves a PNG at path; false when it cannot.
bool saveMotionStrip(QWidget *widget, const std::function<void()> &start, const QString &path,
                     const QList<double> &times = kStripTimes, int frameWidth = 420,
                     const std::function<QRect()> &area = {});

}  // namespace tavo::test
