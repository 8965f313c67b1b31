#pragma once

#include <QImage>
#include <QRect>
#include <cstdint>
#include <sys/types.h>

struct xcb_connection_t;

// The bench's hands on the X server: finds a program's window and does to it what a window manager or a
// screen locker would (move, unmap, iconify, cover), and reads pixels back.
class XScreen
{
public:
    using Window = uint32_t;

    explicit XScreen(const QByteArray &display);
    ~XScreen();
    bool ok() const { return m_connection != nullptr; }
    QSize size() const { return m_size; }

    // The largest mapped top-level window that the process pid made (its _NET_WM_PID) other than besides, 0 when
    // there is none yet.
    Window windowOf(pid_t pid, Window besides = 0);
    QRect geometry(Window window);
    void place(Window window, const QRect &rect);

    // Unmapped as a window manager does for another desktop; mapped back.
    void hide(Window window);
    void show(Window window);
    // Iconified the way a window manager does it: WM_STATE Iconic and unmapped; back to Normal and mapped.
    void minimise(Window window);
    void restore(Window window);
    // An opaque window of ours over rect, stacked on top; removed again with uncover().
    void cover(const QRect &rect);
    // A screen locker's window: override-redirect over the whole screen.
    void lock() { cover(QRect(QPoint(0, 0), m_size)); }
    void uncover();

    QImage grab(const QRect &rect);
    // A left click at a point of window, sent to the program that made it as if the pointer had done it.
    void click(Window window, QPoint at);

private:
    uint32_t atom(const char *name);
    void setWmState(Window window, uint32_t state);
    void flush();

    xcb_connection_t *m_connection = nullptr;
    Window m_root = 0;
    uint32_t m_black = 0;
    uint32_t m_visual = 0;
    QSize m_size;
    Window m_cover = 0;
};
