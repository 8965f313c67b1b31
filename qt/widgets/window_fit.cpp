/*
 * Computes and applies a window's opening geometry. placed() is the pure calculation; place()
 * gathers its inputs from the widget and its screen, then resizes and moves the window. The size
 * is capped to the free area less the frame and then raised to the minimum. The frame-inclusive
 * rectangle is centred, with offsets kept non-negative.
 */
#include "qt/widgets/window_fit.h"

#include "qt/widgets/window_role.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
#include <QWindow>
#include <algorithm>

namespace WindowFit {

QRect placed(const QRect &available, const QSize &preferred, const QSize &minimum, const QMargins &frame)
{
    const QSize room = available.size().shrunkBy(frame);
    // Minimum beats room: preferred 1200×900 in a 1000×764 room with minimum 800×800 gives
    // 1000×800.
    const QSize size = preferred.boundedTo(room).expandedTo(minimum);
    const QSize outer = size.grownBy(frame);
    // Available 1920×1040 at (0,0) with outer 1000×836 puts the corner at (460, 102).
    const QPoint corner = available.topLeft() + QPoint(std::max(0, (available.width() - outer.width()) / 2),
                                                       std::max(0, (available.height() - outer.height()) / 2));
    return QRect(corner + QPoint(frame.left(), frame.top()), size);
}

void place(QWidget *window, const QSize &preferred)
{
    // Every program's windows open here: they are announced as windows too.
    WindowRole::install();
    const QScreen *screen = window->screen() ? window->screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return;
    QMargins frame = window->windowHandle() ? window->windowHandle()->frameMargins() : QMargins();
    // Null margins are taken as not yet measured, so the allowance is used.
    if (frame.isNull())
        frame = kFrameAllowance;
    const QSize minimum = window->minimumSize().expandedTo(window->minimumSizeHint());
    const QRect rect = placed(screen->availableGeometry(), preferred, minimum, frame);
    window->resize(rect.size());
    // A window's position is its frame's corner.
    window->move(rect.topLeft() - QPoint(frame.left(), frame.top()));
}

}  // namespace WindowFit
