/*
 * Places a window on each show and remembers its geometry on each hide. TWindowPlace watches the
 * window's events as a filter; Place turns the saved text back into a rectangle, or centres the
 * window when there is none, then picks a screen and fits the rectangle into it. The text
 * functions define the saved form, and WindowPlace ties one placement object to each window.
 */
#include "prompt/WindowPlace.h"

#include <QApplication>
#include <QEvent>
#include <QScreen>
#include <QStyle>
#include <QWidget>
#include <algorithm>

namespace velkor {

namespace {

const QString MaximizedWord = QStringLiteral("maximized");

// The window manager's frame around the window: known once it has been
// shown, until then room for a title bar.
QMargins FrameMargins(const QWidget& window) {
    const QRect inner = window.geometry(), outer = window.frameGeometry();
    if (outer != inner)
        return {inner.left() - outer.left(), inner.top() - outer.top(),
                outer.right() - inner.right(), outer.bottom() - inner.bottom()};
    return {0, window.style()->pixelMetric(QStyle::PM_TitleBarHeight), 0, 0};
}

// The screen under the rectangle's centre wins. A centre outside all screens, as after a monitor
// was unplugged, falls back to the window's current screen, then to the primary one.
QScreen* ScreenFor(const QWidget& window, const QRect& geometry) {
    if (QScreen* screen = QGuiApplication::screenAt(geometry.center())) return screen;
    if (QScreen* screen = window.screen()) return screen;
    return QGuiApplication::primaryScreen();
}

}  // namespace

// Shrinks first, so that the upper limit of each clamp is not below the lower one. QRect's right()
// is left + width - 1, hence the + 1: with 0 to 999 available, a width of 600 at 700 moves to 400.
QRect FitInside(QRect wanted, const QRect& available) {
    wanted.setWidth(std::min(wanted.width(), available.width()));
    wanted.setHeight(std::min(wanted.height(), available.height()));
    wanted.moveLeft(
        std::clamp(wanted.left(), available.left(), available.right() - wanted.width() + 1));
    wanted.moveTop(
        std::clamp(wanted.top(), available.top(), available.bottom() - wanted.height() + 1));
    return wanted;
}

QString GeometryText(const QRect& geometry, bool maximized) {
    if (!geometry.isValid()) return {};
    QString text = QStringLiteral("%1,%2,%3,%4")
                       .arg(geometry.x())
                       .arg(geometry.y())
                       .arg(geometry.width())
                       .arg(geometry.height());
    if (maximized) text += u',' + MaximizedWord;
    return text;
}

// Both outputs are written only after every check has passed, so on false they keep what the
// caller put in.
bool ReadGeometryText(const QString& text, QRect& geometry, bool& maximized) {
    const QStringList parts = text.trimmed().split(u',');
    if (parts.size() != 4 && !(parts.size() == 5 && parts[4].trimmed() == MaximizedWord))
        return false;
    int numbers[4] = {};
    for (int i = 0; i < 4; ++i) {
        bool ok = false;
        numbers[i] = parts[i].trimmed().toInt(&ok);
        if (!ok) return false;
    }
    const QRect read(numbers[0], numbers[1], numbers[2], numbers[3]);
    if (read.width() <= 0 || read.height() <= 0) return false;
    geometry = read;
    maximized = parts.size() == 5;
    return true;
}

// The window is also the QObject parent and deletes this object with itself.
TWindowPlace::TWindowPlace(QWidget* window) : QObject(window), window_(window) {
    window->installEventFilter(this);
}

QString TWindowPlace::Saved() const { return window_ && window_->isVisible() ? Current() : saved_; }

QString TWindowPlace::Current() const {
    if (!window_) return {};
    const bool maximized = window_->isMaximized();
    // For a maximized window the size to return to is kept, not the size of the full screen.
    return GeometryText(maximized ? window_->normalGeometry() : window_->geometry(), maximized);
}

void TWindowPlace::Place() {
    if (!window_) return;
    QWidget& window = *window_;
    QRect wanted;
    bool maximized = false;
    if (!ReadGeometryText(saved_, wanted, maximized)) {
        wanted = QRect(QPoint(), window.size());
        const QWidget* over = window.parentWidget() ? window.parentWidget()->window() : nullptr;
        const QRect area = over && over->isVisible()
                               ? over->geometry()
                               : ScreenFor(window, window.geometry())->availableGeometry();
        wanted.moveCenter(area.center());
    }
    const QMargins frame = FrameMargins(window);
    // setGeometry sets the area without the frame, so the frame is taken off the screen area
    // first; otherwise the title bar could end up outside.
    const QRect available = ScreenFor(window, wanted)->availableGeometry() - frame;
    window.setGeometry(FitInside(wanted, available));
    // Maximized only after the normal geometry is set, which is what the window returns to when
    // restored.
    if (maximized) window.setWindowState(window.windowState() | Qt::WindowMaximized);
}

bool TWindowPlace::eventFilter(QObject* watched, QEvent* event) {
    if (watched == window_) {
        // A window shown again from the task bar keeps where the user put it.
        if (event->type() == QEvent::Show && !event->spontaneous()) Place();
        // Minimizing hides the window spontaneously and leaves the saved geometry alone.
        if (event->type() == QEvent::Hide && !event->spontaneous()) saved_ = Current();
    }
    return QObject::eventFilter(watched, event);
}

QWidget* DialogOwner(QWidget* fallback) {
    if (QWidget* modal = QApplication::activeModalWidget()) return modal;
    return fallback;
}

TWindowPlace& WindowPlace(QWidget& window) {
    // Direct children only: a child dialog may have a placement of its own, which must not be
    // taken for this window's.
    if (auto* place = window.findChild<TWindowPlace*>(QString(), Qt::FindDirectChildrenOnly))
        return *place;
    return *new TWindowPlace(&window);
}

}  // namespace velkor
