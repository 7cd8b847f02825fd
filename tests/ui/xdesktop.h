#pragma once

#include <QByteArray>
#include <QPoint>
#include <QSize>
#include <QString>
#include <cstdint>

struct xcb_connection_t;

namespace brovanta::testing {

// The X server the test runs on, seen from a connection of its own: who has the
// keyboard focus, which window the window manager calls active, and real input
// through the XTEST extension (the server delivers it like a device's).
class XDesktop {
public:
    using Window = std::uint32_t;

    XDesktop();
    ~XDesktop();
    XDesktop(const XDesktop&) = delete;
    XDesktop& operator=(const XDesktop&) = delete;

    // Empty when connected and XTEST is there; otherwise what is missing.
    QString problem() const { return problem_; }

    // Waits up to `ms` for a window manager to announce itself on the root window.
    bool WaitForWindowManager(int ms);
    // The window with the keyboard focus (0 for none, 1 for "pointer root").
    Window InputFocus();
    // The window manager's active window, 0 when it names none.
    Window ActiveWindow();
    // The window's size with the window manager's frame around it.
    QSize OuterSize(Window window);
    // Where the window's top left corner is on the screen, as the server has it now.
    QPoint ScreenOrigin(Window window);
    // Returns once the window manager has handled every request the server received
    // before this call (it answers a frame-extents request in order); false on timeout.
    bool SyncWithWindowManager(int ms);

    // A press and release of the left button at `global` screen coordinates.
    void Click(QPoint global);
    // A press and release of the key that carries `keysym` (X11 keysym value); false
    // when no key of the keyboard map carries it.
    bool PressKey(std::uint32_t keysym);

private:
    std::uint32_t Atom(const char* name);
    QByteArray Property(Window window, std::uint32_t property);
    void Fake(std::uint8_t type, std::uint8_t detail, QPoint at = {});
    void Sync();

    xcb_connection_t* connection_ = nullptr;
    Window root_ = 0;
    QString problem_;
};

// Readies the desktop that with_x_server.sh started for a test: its window manager, when
// BROVANTA_TEST_WM says there is one, has taken the screen and answers. Sets
// `windowManager`; returns what is wrong, or empty when ready.
QString ReadyTestDesktop(XDesktop& x, bool& windowManager);

}  // namespace brovanta::testing
