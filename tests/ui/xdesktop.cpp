/*
 * Talks to an X server over its own xcb connection, to query windows and to inject pointer and key
 * input. Queries are synchronous: each sends a request, blocks for the reply and turns a missing
 * one into an empty or fallback value. Injected input has no reply, so the input methods finish
 * with a Sync round trip that pushes it out. ReadyTestDesktop is the entry check: it looks at the
 * connection's problem text first, then waits for the window manager to announce itself and to
 * answer.
 */
#include "xdesktop.h"

#include <xcb/xcb.h>
#include <xcb/xtest.h>

#include <QDeadlineTimer>
#include <QThread>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace brovanta::testing {

namespace {
// xcb hands out replies allocated with malloc and leaves them to the caller, hence free rather
// than delete.
template <typename T>
using Reply = std::unique_ptr<T, decltype(&std::free)>;

template <typename T>
Reply<T> Take(T* reply) {
    return Reply<T>(reply, &std::free);
}
}  // namespace

XDesktop::XDesktop() {
    // xcb_connect returns a non-null object even on failure, so the error has to be asked for, and
    // the destructor disconnects a failed connection too.
    connection_ = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(connection_)) {
        problem_ = QStringLiteral("no X server at DISPLAY=") + qEnvironmentVariable("DISPLAY");
        return;
    }
    root_ = xcb_setup_roots_iterator(xcb_get_setup(connection_)).data->root;
    // This data belongs to the connection's extension cache and must not be freed, so it is not
    // wrapped in Take.
    const xcb_query_extension_reply_t* xtest = xcb_get_extension_data(connection_, &xcb_test_id);
    if (!xtest || !xtest->present) problem_ = QStringLiteral("the X server has no XTEST extension");
}

XDesktop::~XDesktop() {
    if (connection_) xcb_disconnect(connection_);
}

std::uint32_t XDesktop::Atom(const char* name) {
    // The 0 means "not only if it exists": an unknown name is created, so XCB_ATOM_NONE comes back
    // only when the request fails.
    auto reply = Take(xcb_intern_atom_reply(
        connection_, xcb_intern_atom(connection_, 0, std::strlen(name), name), nullptr));
    return reply ? reply->atom : std::uint32_t{XCB_ATOM_NONE};
}

QByteArray XDesktop::Property(Window window, std::uint32_t property) {
    // The length is counted in 32-bit units, so 64 reads at most 256 bytes; a longer value is cut
    // there.
    auto reply = Take(xcb_get_property_reply(
        connection_,
        xcb_get_property(connection_, 0, window, property, XCB_GET_PROPERTY_TYPE_ANY, 0, 64),
        nullptr));
    if (!reply || reply->type == XCB_ATOM_NONE) return {};
    return QByteArray(static_cast<const char*>(xcb_get_property_value(reply.get())),
                      xcb_get_property_value_length(reply.get()));
}

bool XDesktop::WaitForWindowManager(int ms) {
    const std::uint32_t check = Atom("_NET_SUPPORTING_WM_CHECK");
    for (QDeadlineTimer deadline(ms); !deadline.hasExpired(); QThread::msleep(20)) {
        const QByteArray value = Property(root_, check);
        // The continue still runs the loop's sleep, so an absent property is polled every 20 ms.
        if (value.size() < 4) continue;
        const Window child = *reinterpret_cast<const std::uint32_t*>(value.constData());
        // The window manager names a window of its own that names itself again.
        if (Property(child, check) == value) return true;
    }
    return false;
}

XDesktop::Window XDesktop::InputFocus() {
    auto reply =
        Take(xcb_get_input_focus_reply(connection_, xcb_get_input_focus(connection_), nullptr));
    return reply ? reply->focus : 0;
}

XDesktop::Window XDesktop::ActiveWindow() {
    const QByteArray value = Property(root_, Atom("_NET_ACTIVE_WINDOW"));
    return value.size() >= 4 ? *reinterpret_cast<const std::uint32_t*>(value.constData()) : 0;
}

QSize XDesktop::OuterSize(Window window) {
    auto geometry =
        Take(xcb_get_geometry_reply(connection_, xcb_get_geometry(connection_, window), nullptr));
    if (!geometry) return {};
    QSize size(geometry->width, geometry->height);
    const QByteArray extents = Property(window, Atom("_NET_FRAME_EXTENTS"));
    if (extents.size() >= 16) {
        const auto* edge = reinterpret_cast<const std::uint32_t*>(extents.constData());
        // An 800x600 window with extents 1, 1, 20, 5 gives 802x625.
        size += QSize(edge[0] + edge[1], edge[2] + edge[3]);  // left, right, top, bottom
    }
    return size;
}

QPoint XDesktop::ScreenOrigin(Window window) {
    // Translates the window's own (0, 0) to root coordinates. The position in its geometry would
    // be relative to the parent, which is the frame once a window manager has reparented it.
    auto reply = Take(xcb_translate_coordinates_reply(
        connection_, xcb_translate_coordinates(connection_, window, root_, 0, 0), nullptr));
    return reply ? QPoint(reply->dst_x, reply->dst_y) : QPoint(-1, -1);
}

bool XDesktop::SyncWithWindowManager(int ms) {
    // A fresh window for each call has no extents yet, so finding them later proves that this
    // request was answered. It is never mapped and so never appears.
    const Window probe = xcb_generate_id(connection_);
    xcb_create_window(connection_, XCB_COPY_FROM_PARENT, probe, root_, 0, 0, 1, 1, 0,
                      XCB_WINDOW_CLASS_INPUT_OUTPUT, XCB_COPY_FROM_PARENT, 0, nullptr);
    const std::uint32_t extents = Atom("_NET_FRAME_EXTENTS");
    xcb_client_message_event_t request{};
    request.response_type = XCB_CLIENT_MESSAGE;
    request.format = 32;
    request.window = probe;
    request.type = Atom("_NET_REQUEST_FRAME_EXTENTS");
    // The window manager selects these event masks on the root window, which is how the message
    // reaches it.
    xcb_send_event(connection_, 0, root_,
                   XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char*>(&request));
    xcb_flush(connection_);
    bool answered = false;
    for (QDeadlineTimer deadline(ms); !deadline.hasExpired() && !answered; QThread::msleep(5))
        answered = !Property(probe, extents).isEmpty();
    xcb_destroy_window(connection_, probe);
    // Destroying a window has no reply to wait for, so without the flush the request could stay in
    // the output buffer.
    xcb_flush(connection_);
    return answered;
}

void XDesktop::Fake(std::uint8_t type, std::uint8_t detail, QPoint at) {
    // For motion, detail 0 makes the coordinates absolute and the root window picks the screen
    // they refer to.
    xcb_test_fake_input(connection_, type, detail, XCB_CURRENT_TIME,
                        type == XCB_MOTION_NOTIFY ? root_ : XCB_NONE, at.x(), at.y(), 0);
}

void XDesktop::Click(QPoint global) {
    // Button events carry no position of their own and land where the pointer is, so the move goes
    // first.
    Fake(XCB_MOTION_NOTIFY, 0, global);
    Fake(XCB_BUTTON_PRESS, 1);
    Fake(XCB_BUTTON_RELEASE, 1);
    Sync();
}

// A round trip: the server has handled every request sent before it returns.
void XDesktop::Sync() {
    std::free(xcb_get_input_focus_reply(connection_, xcb_get_input_focus(connection_), nullptr));
}

bool XDesktop::PressKey(std::uint32_t keysym) {
    const xcb_setup_t* setup = xcb_get_setup(connection_);
    // Both ends of the keycode range are valid: 8 to 255 is 248 codes.
    const int count = setup->max_keycode - setup->min_keycode + 1;
    auto map = Take(xcb_get_keyboard_mapping_reply(
        connection_, xcb_get_keyboard_mapping(connection_, setup->min_keycode, count), nullptr));
    if (!map) return false;
    const xcb_keysym_t* syms = xcb_get_keyboard_mapping_keysyms(map.get());
    const int perCode = map->keysyms_per_keycode;
    for (int i = 0; i < count * perCode; ++i) {
        if (syms[i] != keysym) continue;
        // The map is one flat array with perCode entries per key. With a minimum of 8 and 7
        // entries per key, index 212 is in row 30, so keycode 38. The column is dropped and no
        // modifier is pressed.
        const auto code = static_cast<std::uint8_t>(setup->min_keycode + i / perCode);
        Fake(XCB_KEY_PRESS, code);
        Fake(XCB_KEY_RELEASE, code);
        Sync();
        return true;
    }
    return false;
}

QString ReadyTestDesktop(XDesktop& x, bool& windowManager) {
    if (!x.problem().isEmpty()) return x.problem();
    const QString wm = qEnvironmentVariable("BROVANTA_TEST_WM");
    if (wm != QStringLiteral("openbox") && wm != QStringLiteral("none"))
        return QStringLiteral("run this test through with_x_server.sh");
    // Set only once the variable is recognised; the earlier returns leave the caller's value
    // untouched.
    windowManager = wm == QStringLiteral("openbox");
    if (!windowManager) return {};
    if (!x.WaitForWindowManager(10000)) return QStringLiteral("openbox did not start");
    // It answers only from its event loop, once it has started (a window mapped before
    // then would not be given the focus), and a request sent before it listens is lost:
    // ask until it answers.
    for (QDeadlineTimer deadline(10000); !deadline.hasExpired();)
        if (x.SyncWithWindowManager(250)) return {};
    return QStringLiteral("openbox does not answer");
}

}  // namespace brovanta::testing
