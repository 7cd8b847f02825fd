#include "windowhelpers.h"

#include <QGuiApplication>
#include <QRect>
#include <QScreen>
#include <QWidget>

namespace brovanta {

void CentreOnDesktop(QWidget* window) {
    QScreen* screen = window->screen() ? window->screen() : QGuiApplication::primaryScreen();
    if (!screen) return;
    QRect frame = window->frameGeometry();
    frame.moveCenter(screen->availableGeometry().center());
    window->move(frame.topLeft());
}

bool OnWayland() {
    return QGuiApplication::platformName() == u"wayland";
}

void RequestActivation(QWidget* window) {
    if (OnWayland()) return;
    window->activateWindow();
}

}  // namespace brovanta
