#pragma once

#include <QMargins>
#include <QRect>
#include <QSize>

class QWidget;

// Where a window opens: at the size it prefers, made smaller where the screen's free area (without panels
// and docks) is smaller, never below the window's own minimum, and centred on that area. A window bigger
// than the area even at its minimum keeps its top left corner, and so its title bar, on the screen.
namespace WindowFit {

// The room a window manager's frame is taken to need until the window has a frame to measure.
inline constexpr QMargins kFrameAllowance{0, 36, 0, 0};

// The window's own rectangle (without the frame) within `available`, for a frame of `frame` around it.
QRect placed(const QRect &available, const QSize &preferred, const QSize &minimum, const QMargins &frame);

// Sizes and moves a top-level window on the screen it is on.
void place(QWidget *window, const QSize &preferred);

}  // namespace WindowFit
