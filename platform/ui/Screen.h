#pragma once
// Screens in y-up global coordinates: the origin is at the lower left of the
// primary screen. The visible frame leaves out panels and docks.

#include <optional>
#include <vector>

#include <QPointF>
#include <QRectF>

#include "platform/Geometry.h"

class QScreen;

namespace platform::ui {

class Screen {
public:
    // The screen of the key window, else the primary screen; none when the
    // display has no screen.
    static std::optional<Screen> mainScreen();
    static std::vector<Screen> screens();

    Rect frame() const;
    Rect visibleFrame() const;

    // Global Qt coordinates <-> y-up screen coordinates.
    static QRectF toQtGlobal(const Rect& rect);
    static Rect fromQtGlobal(const QRectF& rect);
    static Point fromQtGlobal(QPointF point);

private:
    explicit Screen(QScreen* screen) : screen_(screen) {}
    QScreen* screen_;
};

}  // namespace platform::ui
