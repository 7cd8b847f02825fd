#include "windowhelpers.h"

#include <QEvent>
#include <QGuiApplication>
#include <QPointer>
#include <QRect>
#include <QScreen>
#include <QTimer>
#include <QWidget>
#include <QWindow>

namespace brovanta {

namespace {

constexpr Qt::WindowStates kLargeStates = Qt::WindowMaximized | Qt::WindowFullScreen;

// Follows the window's native window, which exists from its first showing on.
class NormalStateKeeper final : public QObject {
public:
    explicit NormalStateKeeper(QWidget* window) : QObject(window), window_(window) {
        window->installEventFilter(this);
    }

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == window_ && event->type() == QEvent::Show) {
            Follow(window_->windowHandle());
        } else if (watched == handle_ && event->type() == QEvent::WindowStateChange) {
            StateGiven();
        } else if (watched == handle_ && event->type() == QEvent::UpdateRequest && leaving_) {
            // This frame draws the state given (or a later one): once it is on its way the
            // normal state is asked for. Asked for before, weston would drop the request.
            leaving_ = false;
            QTimer::singleShot(0, this, [this] {
                if (handle_) handle_->setWindowStates(handle_->windowStates() & ~kLargeStates);
            });
        }
        return false;
    }

private:
    void Follow(QWindow* handle) {
        if (!handle || handle == handle_) return;
        handle_ = handle;
        handle->installEventFilter(this);
        // A maximize is asked for (by the title bar's button or the program): the
        // compositor's answer comes with the size of the screen, which the window must
        // take, so its bounds go until it is normal again.
        connect(handle, &QWindow::windowStateChanged, this, [this] {
            if (!(handle_->windowStates() & Qt::WindowMaximized) || unbounded_) return;
            unbounded_ = true;
            handle_->setMinimumSize(QSize(0, 0));
            handle_->setMaximumSize(QSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX));
        });
    }

    // The compositor gave the window a state. A large one is left once the window has
    // drawn it (a state is left only once given); when the normal one is given, the
    // window's bounds are its own again, and so is its size.
    void StateGiven() {
        if (handle_->windowStates() & kLargeStates) {
            leaving_ = true;
            handle_->requestUpdate();
        } else if (unbounded_) {
            unbounded_ = false;
            handle_->setMinimumSize(window_->minimumSize());
            handle_->setMaximumSize(window_->maximumSize());
            // On a screen of high density the size given back may be a pixel off.
            const QSize own = window_->size()
                                  .boundedTo(window_->maximumSize())
                                  .expandedTo(window_->minimumSize());
            if (window_->size() != own) window_->resize(own);
        }
    }

    QWidget* window_;
    QPointer<QWindow> handle_;
    bool unbounded_ = false;
    bool leaving_ = false;
};

}  // namespace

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

void KeepNormalState(QWidget* window) {
    if (OnWayland()) new NormalStateKeeper(window);
}

}  // namespace brovanta
