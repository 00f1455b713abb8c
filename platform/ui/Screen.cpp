/*
 * Wraps Qt's screens and turns their y-down global rectangles into y-up ones. Both directions of
 * conversion flip around the primary screen's bottom edge, which is read again on each call, so a
 * changed screen layout is followed.
 */
#include "platform/ui/Screen.h"

#include <QApplication>
#include <QScreen>
#include <QWidget>

#include "platform/QtBridge.h"

namespace platform::ui {
namespace {

// Global y-up coordinates are measured from the primary screen's bottom.
double primaryBottom() {
    // A primary screen at y 0 and 1080 high gives 1080, so a Qt rectangle at y 100 and 200 high
    // gets y-up origin 780.
    QScreen* primary = QGuiApplication::primaryScreen();
    return primary ? primary->geometry().y() + primary->geometry().height() : 0;
}

}  // namespace

std::optional<Screen> Screen::mainScreen() {
    // activeWindow() is null while no window of this application is active.
    if (QWidget* key = QApplication::activeWindow(); key && key->screen()) return Screen(key->screen());
    if (QScreen* primary = QGuiApplication::primaryScreen()) return Screen(primary);
    return std::nullopt;
}

std::vector<Screen> Screen::screens() {
    std::vector<Screen> all;
    for (QScreen* s : QGuiApplication::screens()) all.push_back(Screen(s));
    return all;
}

Rect Screen::frame() const { return fromQtGlobal(QRectF(screen_->geometry())); }
Rect Screen::visibleFrame() const { return fromQtGlobal(QRectF(screen_->availableGeometry())); }

QRectF Screen::toQtGlobal(const Rect& rect) { return toQtTopLeft(rect, primaryBottom()); }
Rect Screen::fromQtGlobal(const QRectF& rect) { return fromQtTopLeft(rect, primaryBottom()); }
Point Screen::fromQtGlobal(QPointF point) { return fromQtTopLeft(point, primaryBottom()); }

}  // namespace platform::ui
