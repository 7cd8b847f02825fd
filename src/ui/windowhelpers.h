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

}  // namespace brovanta
