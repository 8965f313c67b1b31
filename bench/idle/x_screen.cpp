/*
 * Drives the X server over one xcb connection: finds a process's top-level window by its
 * _NET_WM_PID, moves, unmaps, iconifies or covers windows, reads pixels from the root and sends
 * synthetic clicks. Each change ends in flush(), which waits for a round trip so the server has
 * applied it before the caller goes on; replies are held in Reply, which frees them at scope exit.
 */
#include "bench/idle/x_screen.h"

#include <cstdlib>
#include <cstring>
#include <memory>
#include <xcb/xcb.h>

namespace {

// Owns one xcb reply, which xcb allocates with malloc, and frees it when the scope ends; p is null
// when the request failed.
template <typename T> struct Reply {
    T *p;
    ~Reply() { std::free(p); }
    T *operator->() const { return p; }
    explicit operator bool() const { return p != nullptr; }
};

// The ICCCM WM_STATE values for Iconic and Normal.
constexpr uint32_t kIconicState = 3;
constexpr uint32_t kNormalState = 1;

}  // namespace

XScreen::XScreen(const QByteArray &display)
{
    xcb_connection_t *c = xcb_connect(display.constData(), nullptr);
    // xcb_connect returns a connection object that must be disconnected even on error;
    // m_connection then stays null, so ok() is false and the other members must not be used.
    if (xcb_connection_has_error(c)) {
        xcb_disconnect(c);
        return;
    }
    m_connection = c;
    const xcb_screen_t *screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
    m_root = screen->root;
    m_black = screen->black_pixel;
    m_visual = screen->root_visual;
    m_size = QSize(screen->width_in_pixels, screen->height_in_pixels);
}

XScreen::~XScreen()
{
    if (m_connection)
        xcb_disconnect(m_connection);
}

void XScreen::flush()
{
    xcb_flush(m_connection);
    // A round trip, so the server has done it all before the bench goes on.
    Reply<xcb_get_input_focus_reply_t> r{
        xcb_get_input_focus_reply(m_connection, xcb_get_input_focus(m_connection), nullptr)};
}

uint32_t XScreen::atom(const char *name)
{
    // only_if_exists is 0, so the atom is created when absent; 0 comes back only when the reply
    // fails.
    Reply<xcb_intern_atom_reply_t> r{xcb_intern_atom_reply(
        m_connection, xcb_intern_atom(m_connection, 0, uint16_t(std::strlen(name)), name), nullptr)};
    return r ? r->atom : 0;
}

XScreen::Window XScreen::windowOf(pid_t pid, Window besides)
{
    const uint32_t pidAtom = atom("_NET_WM_PID");
    Reply<xcb_query_tree_reply_t> tree{
        xcb_query_tree_reply(m_connection, xcb_query_tree(m_connection, m_root), nullptr)};
    if (!tree)
        return 0;
    // Only direct children of the root are looked at, so only top-level windows count.
    const xcb_window_t *children = xcb_query_tree_children(tree.p);
    const int count = xcb_query_tree_children_length(tree.p);
    Window best = 0;
    int bestArea = 0;
    for (int i = 0; i < count; ++i) {
        Reply<xcb_get_window_attributes_reply_t> attrs{xcb_get_window_attributes_reply(
            m_connection, xcb_get_window_attributes(m_connection, children[i]), nullptr)};
        // Override-redirect windows, such as the cover window, are skipped, as are unviewable ones
        // and besides.
        if (children[i] == besides || !attrs || attrs->map_state != XCB_MAP_STATE_VIEWABLE || attrs->override_redirect)
            continue;
        Reply<xcb_get_property_reply_t> prop{xcb_get_property_reply(
            m_connection, xcb_get_property(m_connection, 0, children[i], pidAtom, XCB_ATOM_CARDINAL, 0, 1), nullptr)};
        // The pid is one 32-bit CARDINAL; a shorter or missing property means the window gives no
        // pid.
        if (!prop || xcb_get_property_value_length(prop.p) < 4)
            continue;
        if (*static_cast<const uint32_t *>(xcb_get_property_value(prop.p)) != uint32_t(pid))
            continue;
        const QRect g = geometry(children[i]);
        // Strictly greater, so of equal areas the first listed wins; e.g. a 1280×820 window beats
        // a 300×200 splash of the same pid.
        if (g.width() * g.height() > bestArea) {
            bestArea = g.width() * g.height();
            best = children[i];
        }
    }
    return best;
}

QRect XScreen::geometry(Window window)
{
    Reply<xcb_get_geometry_reply_t> g{
        xcb_get_geometry_reply(m_connection, xcb_get_geometry(m_connection, window), nullptr)};
    // Coordinates are relative to the parent, which for windowOf's windows is the root; an empty
    // rect when the reply fails.
    return g ? QRect(g->x, g->y, g->width, g->height) : QRect();
}

void XScreen::place(Window window, const QRect &rect)
{
    // Values must follow the mask's bit order: x, y, width, height.
    const uint32_t values[] = {uint32_t(rect.x()), uint32_t(rect.y()), uint32_t(rect.width()), uint32_t(rect.height())};
    xcb_configure_window(m_connection, window,
                         XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y | XCB_CONFIG_WINDOW_WIDTH | XCB_CONFIG_WINDOW_HEIGHT,
                         values);
    flush();
}

void XScreen::hide(Window window)
{
    xcb_unmap_window(m_connection, window);
    flush();
}

void XScreen::show(Window window)
{
    xcb_map_window(m_connection, window);
    flush();
}

void XScreen::setWmState(Window window, uint32_t state)
{
    const uint32_t wmState = atom("WM_STATE");
    const uint32_t value[] = {state, 0};
    // Two 32-bit words, the state and an icon window of none; there is no flush here, the caller's
    // flush after its map or unmap sends it.
    xcb_change_property(m_connection, XCB_PROP_MODE_REPLACE, window, wmState, wmState, 32, 2, value);
}

void XScreen::minimise(Window window)
{
    // Set before the unmap so the program already finds Iconic when it sees itself unmapped.
    setWmState(window, kIconicState);
    xcb_unmap_window(m_connection, window);
    flush();
}

void XScreen::restore(Window window)
{
    setWmState(window, kNormalState);
    xcb_map_window(m_connection, window);
    flush();
}

void XScreen::cover(const QRect &rect)
{
    // Only one cover exists at a time; a second call replaces the first.
    uncover();
    m_cover = xcb_generate_id(m_connection);
    // Background pixel then override-redirect, in mask bit order; override-redirect keeps any
    // window manager from moving or framing it.
    const uint32_t values[] = {m_black, 1};
    xcb_create_window(m_connection, XCB_COPY_FROM_PARENT, m_cover, m_root, int16_t(rect.x()), int16_t(rect.y()),
                      uint16_t(rect.width()), uint16_t(rect.height()), 0, XCB_WINDOW_CLASS_INPUT_OUTPUT, m_visual,
                      XCB_CW_BACK_PIXEL | XCB_CW_OVERRIDE_REDIRECT, values);
    // A newly created window sits on top of its siblings, so once mapped it hides everything under
    // rect.
    xcb_map_window(m_connection, m_cover);
    flush();
}

void XScreen::uncover()
{
    if (!m_cover)
        return;
    xcb_destroy_window(m_connection, m_cover);
    m_cover = 0;
    flush();
}

QImage XScreen::grab(const QRect &rect)
{
    // Reads from the root rather than the window, so the image is what is visible in rect, covers
    // and overlapping windows included.
    Reply<xcb_get_image_reply_t> image{
        xcb_get_image_reply(m_connection,
                            xcb_get_image(m_connection, XCB_IMAGE_FORMAT_Z_PIXMAP, m_root, int16_t(rect.x()),
                                          int16_t(rect.y()), uint16_t(rect.width()), uint16_t(rect.height()), ~0u),
                            nullptr)};
    if (!image || image->depth != 24)
        return {};
    const int bytes = xcb_get_image_data_length(image.p);
    // 32 bits per pixel at depth 24; e.g. 720×450 needs at least 1,296,000 bytes.
    if (bytes < rect.width() * rect.height() * 4)
        return {};
    QImage out(xcb_get_image_data(image.p), rect.width(), rect.height(), rect.width() * 4, QImage::Format_RGB32);
    // The image wraps the reply's buffer, which Reply frees on return; copy() detaches it first.
    return out.copy();
}

void XScreen::click(Window window, QPoint at)
{
    const QRect g = geometry(window);
    for (const uint8_t type : {uint8_t(XCB_BUTTON_PRESS), uint8_t(XCB_BUTTON_RELEASE)}) {
        // A press carries no button in its state; the release carries the first button held.
        xcb_button_press_event_t event{};
        event.response_type = type;
        event.detail = 1;
        event.root = m_root;
        event.event = window;
        // Root coordinates are the window's position plus at; e.g. a window at (100, 50) and at
        // (10, 20) give (110, 70).
        event.root_x = int16_t(g.x() + at.x());
        event.root_y = int16_t(g.y() + at.y());
        event.event_x = int16_t(at.x());
        event.event_y = int16_t(at.y());
        event.state = type == XCB_BUTTON_PRESS ? 0 : XCB_BUTTON_MASK_1;
        event.same_screen = 1;
        // An empty mask sends it to the window's own client, whatever events it listens to.
        xcb_send_event(m_connection, 0, window, 0, reinterpret_cast<const char *>(&event));
        flush();
    }
}
