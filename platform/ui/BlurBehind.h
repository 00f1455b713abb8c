#pragma once
// Blur behind a window, where the desktop gives it: a window asks its
// compositor to blur what lies behind some rectangles of it through the
// _KDE_NET_WM_BLUR_BEHIND_REGION property of its X window (x, y, width,
// height in the window's pixels, one rectangle after another), which KWin's
// blur honours for windows that let the desktop through. Without an X
// server (Wayland, no display), or before the window has its X window,
// nothing is asked; a compositor that does not blur ignores the property.

#include <QRect>

#include <optional>
#include <vector>

class QWidget;

namespace platform::ui {

// Whether a running compositor announces the blur: a compositing manager
// holds the screen's selection and the root window carries the property's
// name, as KWin's blur puts it there.
bool isBlurBehindOffered();
// Answers isBlurBehindOffered() for a test instead of the X server; none
// asks the server again.
void setBlurBehindOfferedForTesting(std::optional<bool> offered);

// Sets the property on the window's X window to the rectangles, given in
// the window's own coordinates (top left origin); no rectangles remove it,
// since an empty one would ask for the whole window. False when nothing
// could be asked.
bool setBlurBehindRegion(QWidget& window, const std::vector<QRect>& rects);

}  // namespace platform::ui
