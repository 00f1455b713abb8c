/*
 * Shows rows of views stacked from the top, with at most one selected. reloadData() asks the
 * source for the count and the delegate for each height and view, filling rowViews_ and rowSpans_
 * in step; lookup, hit testing and highlighting then read those arrays, so changes in the data
 * show after another reload.
 */
#include "platform/ui/TableView.h"

#include "platform/graphics/GraphicsContext.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/TextField.h"

namespace platform::ui {

void TableCellView::setOutlet(std::string_view name, Object* value) {
    // A value of another type casts to null and clears the outlet.
    if (name == "imageView") imageView_ = dynamic_cast<ImageView*>(value);
    if (name == "textField") textField_ = dynamic_cast<TextField*>(value);
}

TableView::TableView(const Rect& frame) : View(frame) {}

void TableView::setSelectionHighlightStyle(TableViewSelectionHighlightStyle style) {
    highlightStyle_ = style;
    setNeedsDisplay();
}

void TableView::registerPrototype(const std::string& identifier, Prototype prototype) {
    prototypes_[identifier] = std::move(prototype);
}

View* TableView::makeViewWithIdentifier(const std::string& identifier, Object* owner) const {
    auto it = prototypes_.find(identifier);
    return it == prototypes_.end() ? nullptr : it->second(owner);
}

// The old rows go once control returns to the event loop: a reload may be
// asked for from a row's own mouse event, which is still being delivered.
void TableView::reloadData() {
    for (View* v : rowViews_) {
        if (!v) continue;
        v->hide();
        v->removeFromSuperview();
        v->deleteLater();
    }
    // Emptied before the delegate is asked, so rows it looks up during the reload are those
    // already placed.
    rowViews_.clear();
    rowSpans_.clear();
    long rows = dataSource_ ? std::max(0L, dataSource_->numberOfRowsInTableView(*this)) : 0;
    double y = 0;
    for (long row = 0; row < rows; ++row) {
        double h = delegate_ ? delegate_->heightOfRow(*this, row) : -1;
        if (h < 0) h = rowHeight_;
        Rect r(0, y, frame().width(), h);
        View* v = delegate_ ? delegate_->viewForTableColumn(*this, columnIdentifier_, row) : nullptr;
        if (v) {
            addSubview(v);
            v->setFrame(r);
            v->setAutoresizingMask(ViewWidthSizable);
        }
        // Stored even when null, so that indexes match row numbers and the row keeps its height.
        rowViews_.push_back(v);
        rowSpans_.push_back({y, h});
        y += h;
    }
    double height = y;
    // Three rows of 17 in a clip view 200 high give a table of 200, not 51.
    if (auto* clip = dynamic_cast<ClipView*>(superview())) height = std::max(height, clip->frame().height());
    setFrameSize({frame().width(), height});
    // The selection is kept by index, and dropping it here does not call the delegate.
    if (selectedRow_ >= rows) selectedRow_ = -1;
    setNeedsDisplay();
}

View* TableView::viewAtRow(long row) const {
    return row >= 0 && row < numberOfRows() ? rowViews_[size_t(row)] : nullptr;
}

Rect TableView::rectOfRow(long row) const {
    if (row < 0 || row >= numberOfRows()) return {};
    const RowSpan& span = rowSpans_[size_t(row)];
    return Rect(0, span.top, frame().width(), span.height);
}

long TableView::rowAtPoint(Point point) const {
    for (long row = 0; row < numberOfRows(); ++row)
        if (rectOfRow(row).contains(point)) return row;
    return -1;
}

void TableView::selectRow(long row) {
    // -1 is let through to clear the selection; picking the selected row again tells nobody.
    if (row < -1 || row >= numberOfRows() || row == selectedRow_) return;
    selectedRow_ = row;
    setNeedsDisplay();
    if (delegate_) delegate_->tableViewSelectionDidChange(*this);
}

void TableView::mouseDown(const Event& event) {
    long row = rowAtPoint(convertPointFromView(event.locationInWindow, nullptr));
    // A press below the last row leaves the selection alone.
    if (row >= 0) selectRow(row);
}

void TableView::drawRect(GraphicsContext& context, const Rect&) {
    if (highlightStyle_ == TableViewSelectionHighlightStyle::None || selectedRow_ < 0) return;
    context.setFillColor(Color(0.2, 0.42, 0.85));
    context.fillRect(rectOfRow(selectedRow_));
}

}  // namespace platform::ui
