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

}  // namespace brovanta
