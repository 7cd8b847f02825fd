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

void RequestActivation(QWidget* window) {
    if (QGuiApplication::platformName() == u"wayland") return;
    window->activateWindow();
}

}  // namespace brovanta
