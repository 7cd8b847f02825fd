#pragma once

#include <QString>
#include <utility>

class QWidget;

namespace brovanta {

// A new control of type W made from `args`, with the given name as its objectName, so
// that tests find it by the name the window gives it. Every window makes its named
// controls with this, and places them afterwards.
template <typename W, typename... Args>
W* Named(const char* name, Args&&... args) {
    auto* w = new W(std::forward<Args>(args)...);
    w->setObjectName(QString::fromLatin1(name));
    return w;
}

// Puts a top-level window, with its frame, in the middle of its screen's free area.
void CentreOnDesktop(QWidget* window);

// True on a Wayland compositor, which places the windows and hands out the activation
// itself.
bool OnWayland();

// Asks the desktop to make `window` the active one. On Wayland the compositor alone
// hands out the activation and refuses a client's request (newer Qt warns about it), so
// nothing is asked there: the window keeps whatever activation the compositor gave it.
void RequestActivation(QWidget* window);

// Keeps a window of fixed size in its normal state on Wayland. There Qt draws the title
// bar itself, with a maximize button on every window, and a compositor that maximizes a
// window wants a picture of the size it gave: a window that stays at its own size is a
// protocol error, which ends the program. So from the request on the window may take
// the compositor's size, and once maximized or full-screen it asks to be normal again
// and takes its own size back. Elsewhere nothing changes: X11 window managers offer no
// maximize for a window of fixed size.
void KeepNormalState(QWidget* window);

}  // namespace brovanta
