/*
 * Tracks, for each QWindow, whether anyone can see it, and announces possible changes through
 * changed. The first seen() or aboutToBeSeen() query for a window registers it through watch,
 * which installs an event filter, connects its state, visibility and destruction signals, and asks
 * CoverWatch to listen for X visibility events. Three sets hold the state: watched windows,
 * windows the X server reports fully obscured, and windows exposed since they were last shown.
 * Expose and surface-creation events clear covering, and setCovered also switches updates off for
 * a covered top-level widget.
 */
#include "qt/kit/window_sight.h"

#include <QAbstractNativeEventFilter>
#include <QApplication>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QPlatformSurfaceEvent>
#include <QPointer>
#include <QWidget>
#include <QWindow>
#include <QtGui/qguiapplication_platform.h>

#if __has_include(<xcb/xcb.h>) && QT_CONFIG(xcb)
#include <xcb/xcb.h>
// Defined only where both the XCB headers and Qt's xcb support exist; otherwise CoverWatch does
// nothing and no window is ever marked covered.
#define TAVO_KIT_XCB 1
#endif

// Qt does not ask the X server whether a window is covered: this asks, and hears the answer.
class CoverWatch : public QAbstractNativeEventFilter
{
public:
    explicit CoverWatch(WindowSight *sight) : m_sight(sight)
    {
#ifdef TAVO_KIT_XCB
        // nativeInterface gives a non-null X11 interface only under X11; elsewhere m_connection
        // stays null and listen returns at once.
        if (auto *x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr) {
            m_connection = x11->connection();
            QCoreApplication::instance()->installNativeEventFilter(this);
        }
#endif
    }
    ~CoverWatch() override
    {
#ifdef TAVO_KIT_XCB
        // The filter is removed only if it was installed and the application still exists.
        if (m_connection && QCoreApplication::instance())
            QCoreApplication::instance()->removeNativeEventFilter(this);
#endif
    }

    // Adds visibility changes to what the window reports to this client, keeping what Qt asked for.
    void listen(QWindow *window)
    {
#ifdef TAVO_KIT_XCB
        // A window without a native handle has no X id yet; the queued call after SurfaceCreated
        // listens again once it has one.
        if (!m_connection || !window->handle())
            return;
        const auto id = xcb_window_t(window->winId());
        // A synchronous round trip to the server; a null reply leaves the mask as it was.
        xcb_get_window_attributes_reply_t *reply =
            xcb_get_window_attributes_reply(m_connection, xcb_get_window_attributes(m_connection, id), nullptr);
        if (!reply)
            return;
        // The X event mask is set as a whole for each client, so the new bit is OR-ed into the
        // current mask to keep the events Qt receives; the reply was allocated by XCB, hence free.
        const uint32_t mask = reply->your_event_mask | XCB_EVENT_MASK_VISIBILITY_CHANGE;
        free(reply);
        xcb_change_window_attributes(m_connection, id, XCB_CW_EVENT_MASK, &mask);
        // Flushed so the request reaches the server now, not with the next batch.
        xcb_flush(m_connection);
#else
        Q_UNUSED(window);
#endif
    }

    bool nativeEventFilter(const QByteArray &type, void *message, qintptr *) override
    {
#ifdef TAVO_KIT_XCB
        // Only XCB events are looked at; returning false always leaves every event to Qt.
        if (type != "xcb_generic_event_t")
            return false;
        const auto *event = static_cast<const xcb_generic_event_t *>(message);
        // The top bit of response_type only marks an event sent by another client, so it is masked
        // off to count those too.
        if ((event->response_type & 0x7f) != XCB_VISIBILITY_NOTIFY)
            return false;
        const auto *visibility = reinterpret_cast<const xcb_visibility_notify_event_t *>(event);
        for (QWindow *window : std::as_const(m_sight->m_watched)) {
            // handle() is checked first because winId() would create a native window for one that
            // has none.
            if (window->handle() && xcb_window_t(window->winId()) == visibility->window)
                m_sight->setCovered(window, visibility->state == XCB_VISIBILITY_FULLY_OBSCURED);
        }
#else
        Q_UNUSED(type);
        Q_UNUSED(message);
#endif
        return false;
    }

private:
    WindowSight *m_sight;
#ifdef TAVO_KIT_XCB
    xcb_connection_t *m_connection = nullptr;
#endif
};

WindowSight &WindowSight::instance()
{
    // Created on first use and not deleted, so it lives until the process exits.
    static WindowSight *sight = new WindowSight;
    return *sight;
}

WindowSight::WindowSight() : m_covers(std::make_unique<CoverWatch>(this)) {}

WindowSight::~WindowSight() = default;

bool WindowSight::seen(const QWidget *widget)
{
    // A null or hidden widget gives false without its window being watched.
    if (!widget || !widget->isVisible())
        return false;
    QWindow *window = widget->window()->windowHandle();
    return window && seen(window);
}

bool WindowSight::seen(QWindow *window)
{
    // Querying registers the window, so later changes to it are heard.
    watch(window);
    return window->isExposed() && !(window->windowStates() & Qt::WindowMinimized) && !m_covered.contains(window);
}

bool WindowSight::aboutToBeSeen(const QWidget *widget)
{
    // A shown widget whose native window does not exist yet counts as about to be seen.
    if (!widget || !widget->isVisible() || widget->window()->isMinimized())
        return false;
    QWindow *window = widget->window()->windowHandle();
    if (!window)
        return true;
    watch(window);
    // Exposed now means seen, not about to be; unexposed after an exposure since showing (another
    // desktop) is false too.
    return !window->isExposed() && !m_exposedSinceShown.contains(window);
}

void WindowSight::watch(QWindow *window)
{
    if (m_watched.contains(window))
        return;
    m_watched.insert(window);
    // A window already exposed when first watched is recorded, so a later unexposure is not taken
    // for a first showing.
    if (window->isExposed())
        m_exposedSinceShown.insert(window);
    window->installEventFilter(this);
    connect(window, &QWindow::windowStateChanged, this, [this, window] { emit changed(window); });
    connect(window, &QWindow::visibleChanged, this, [this, window](bool visible) {
        // Hiding forgets the exposure, so the next show counts as about to be seen again.
        if (!visible)
            m_exposedSinceShown.remove(window);
    });
    // Drops the pointer from every set so a destroyed window is never matched against a later one
    // at the same address.
    connect(window, &QObject::destroyed, this, [this, window] {
        m_watched.remove(window);
        m_covered.remove(window);
        m_exposedSinceShown.remove(window);
    });
    m_covers->listen(window);
}

void WindowSight::setCovered(QWindow *window, bool covered)
{
    // Repeats do nothing, so changed fires only on a real transition.
    if (covered == m_covered.contains(window))
        return;
    if (covered)
        m_covered.insert(window);
    else
        m_covered.remove(window);
    // Qt still paints a covered window that changes; nobody would see it. Shown again, it repaints whole.
    for (QWidget *top : QApplication::topLevelWidgets()) {
        if (top->windowHandle() == window)
            top->setUpdatesEnabled(!covered);
    }
    emit changed(window);
}

bool WindowSight::eventFilter(QObject *watched, QEvent *event)
{
    // The filter is installed only on QWindows in watch, so the cast holds.
    auto *window = static_cast<QWindow *>(watched);
    if (event->type() == QEvent::Expose) {
        // Qt has taken the new exposure in before it sends the event. Newly exposed pixels mean the window
        // is no longer wholly covered, whatever was heard before.
        if (m_covered.contains(window) && window->isExposed())
            setCovered(window, false);
        if (window->isExposed())
            m_exposedSinceShown.insert(window);
        // Emitted on every Expose, even when nothing changed.
        emit changed(window);
    } else if (event->type() == QEvent::PlatformSurface &&
               static_cast<QPlatformSurfaceEvent *>(event)->surfaceEventType() ==
                   QPlatformSurfaceEvent::SurfaceCreated) {
        // A new native window forgets what was asked of the old one.
        QMetaObject::invokeMethod(
            this,
            [this, guard = QPointer<QWindow>(window)] {
                if (guard)
                    m_covers->listen(guard);
            },
            Qt::QueuedConnection);
        // A new surface starts uncovered.
        setCovered(window, false);
    }
    return QObject::eventFilter(watched, event);
}
