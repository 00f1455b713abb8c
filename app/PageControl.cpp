/*
 * Draws a centred row of dots and turns a press and release on the same dot into a page pick.
 * Drawing and hit testing both take their geometry from frameOfPage(), so a dot is picked where
 * its frame is drawn. The delegate hears of picks by mouse, not of changes made through the
 * setters.
 */
#include "app/PageControl.h"

#include <algorithm>

#include "platform/graphics/GraphicsContext.h"

namespace app {

using namespace platform;
using namespace platform::ui;

PageControl::PageControl(PageControlDelegate* delegate, double indicatorDiameter, double indicatorMargin,
                         long numberOfPages, long currentPage)
    : delegate_(delegate), diameter_(std::max(0.0, indicatorDiameter)), margin_(std::max(0.0, indicatorMargin)),
      pages_(std::max(0L, numberOfPages)) {
    setCurrentPage(currentPage);
    setFrameSize(intrinsicContentSize());
}

void PageControl::setNumberOfPages(long pages) {
    pages_ = std::max(0L, pages);
    // Clamps again: going from 5 pages to 3 moves current page 4 to 2.
    setCurrentPage(current_);
    setNeedsDisplay();
}

void PageControl::setCurrentPage(long page) {
    // With no pages the upper bound would be -1, below the lower one, which std::clamp does not
    // allow.
    current_ = pages_ == 0 ? 0 : std::clamp(page, 0L, pages_ - 1);
    setNeedsDisplay();
}

void PageControl::setDrawingBlock(DrawingBlock block) {
    draw_ = std::move(block);
    setNeedsDisplay();
}

Size PageControl::intrinsicContentSize() const {
    if (pages_ == 0) return Size(0, diameter_);
    return Size(double(pages_) * diameter_ + double(pages_ - 1) * margin_, diameter_);
}

// Five dots of 8 with margin 4 are 56 wide; in bounds of 100 × 20 the row starts at x 22, so page
// 2 lies at x 46, y 6.
Rect PageControl::frameOfPage(long page) const {
    const Size natural = intrinsicContentSize();
    const double x0 = (bounds().width() - natural.width) / 2, y0 = (bounds().height() - diameter_) / 2;
    return Rect(x0 + double(page) * (diameter_ + margin_), y0, diameter_, diameter_);
}

long PageControl::pageAtPoint(Point point) const {
    for (long page = 0; page < pages_; ++page)
        if (frameOfPage(page).contains(point)) return page;
    return -1;
}

void PageControl::drawRect(GraphicsContext& context, const Rect&) {
    for (long page = 0; page < pages_; ++page) {
        const Rect dot = frameOfPage(page);
        if (draw_) {
            draw_(context, dot, *this, page == current_, page == pressed_);
        } else {
            context.setFillColor(Color::gray(page == current_ ? 0.45 : 0.85));
            context.fillEllipse(dot);
        }
    }
}

void PageControl::mouseDown(const Event& event) {
    pressed_ = pageAtPoint(convertPointFromView(event.locationInWindow, nullptr));
    setNeedsDisplay();
}

void PageControl::mouseUp(const Event& event) {
    const long page = pageAtPoint(convertPointFromView(event.locationInWindow, nullptr));
    const long pressed = pressed_;
    pressed_ = -1;
    setNeedsDisplay();
    // Without the test for a negative page, a press and a release both off the dots would match as
    // -1 and count as a pick.
    if (page < 0 || page != pressed) return;
    setCurrentPage(page);
    if (delegate_) delegate_->pageControl(*this, page);
}

}  // namespace app
