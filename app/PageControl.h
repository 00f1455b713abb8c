#pragma once
// A row of dots, one per page, that shows which page is current and lets
// the user pick one. The owner draws each dot (frame, selected, pressed);
// a pick is reported to the delegate with the page's index.

#include <functional>

#include "platform/ui/View.h"

namespace app {

class PageControl;

class PageControlDelegate {
public:
    virtual ~PageControlDelegate() = default;
    virtual void pageControl(PageControl& control, long index) = 0;
};

class PageControl : public platform::ui::View {
public:
    using DrawingBlock =
        std::function<void(platform::GraphicsContext&, const platform::Rect& frame, PageControl& view, bool isSelected,
                           bool isPressed)>;

    PageControl(PageControlDelegate* delegate, double indicatorDiameter, double indicatorMargin, long numberOfPages,
                long currentPage);

    PageControlDelegate* delegate() const { return delegate_; }
    double indicatorDiameter() const { return diameter_; }
    double indicatorMargin() const { return margin_; }
    long numberOfPages() const { return pages_; }
    void setNumberOfPages(long pages);
    long currentPage() const { return current_; }
    // Kept inside the pages; with none it is 0.
    void setCurrentPage(long page);
    void setDrawingBlock(DrawingBlock block);

    // The dots side by side, diameter high.
    platform::Size intrinsicContentSize() const;
    // The frame of the dot of that page, in the control's coordinates.
    platform::Rect frameOfPage(long page) const;
    // The page of the dot under the point, or -1.
    long pageAtPoint(platform::Point point) const;

    void drawRect(platform::GraphicsContext& context, const platform::Rect& dirtyRect) override;
    void mouseDown(const platform::ui::Event& event) override;
    void mouseUp(const platform::ui::Event& event) override;

private:
    PageControlDelegate* delegate_;
    double diameter_, margin_;
    long pages_ = 0, current_ = 0;
    long pressed_ = -1;
    DrawingBlock draw_;
};

}  // namespace app
