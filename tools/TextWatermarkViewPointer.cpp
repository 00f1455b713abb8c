// Pointer handling of the text tool: a click selects the committed
// watermark under the pointer (the earliest) or releases the open one; the
// drag cover moves the editor box, the rotate handle turns it, and a
// double-click on the cover makes the text editable.

#include <cmath>

#include "platform/NumberText.h"
#include "platform/ui/Button.h"
#include "platform/ui/Cursor.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Window.h"
#include "tools/TextWatermarkView.h"
#include "tools/TextWatermarkViewParts.h"

namespace tools {

using namespace platform;
using namespace platform::ui;

void TextWatermarkView::mouseDown(const Event& event) {
    lastDragLocation_ = convertPointFromView(event.locationInWindow, nullptr);
    if (textField_) textField_->resignFirstResponder();
    textBoxApplied(true);
    disableTextEvents();
    checkForExistingWatermarksToPoint();
    if (Window* w = window()) w->makeFirstResponder(nullptr);
}

void TextWatermarkView::mouseUp(const Event&) { tagTransformMode_ = TransformModeNone; }

// Keys pressed while the view has the focus do nothing.
void TextWatermarkView::keyDown(const Event&) {}

void TextWatermarkView::checkForExistingWatermarksToPoint() {
    const Point p = lastDragLocation_;
    int hit = -1;
    // The earliest record under the pointer, though later ones are drawn over it.
    for (int i = 0; i < int(watermarks_.size()) && hasSize(); ++i) {
        const engine::AddWatermarkObject& record = *watermarks_[size_t(i)].record;
        const Rect r = convertedRectToFrameBase(record.boundedRect);
        const Rect b = getRotatedRectForImageByDegrees(record.angle, r.size).offsetBy(r.x(), r.y());
        if (r.contains(p) || b.contains(p)) {
            hit = i;
            break;
        }
    }
    if (hit < 0) {
        if (textField_) textField_->resignFirstResponder();
        tagTransformMode_ = TransformModeNone;
        disableTextEvents();
        textBoxApplied(true);
        return;
    }
    const WatermarkRef chosen = watermarks_[size_t(hit)].record;
    saveOrUpdateWatermarkObjects();
    setWaterMarkObjectAsEditable(chosen);
    for (Watermark& w : watermarks_) {
        const bool open = w.record == chosen;
        w.text->setHidden(open);
        w.background->setHidden(open);
    }
    textBoxSelected(true);
}

void TextWatermarkView::mouseDown(const Event& event, controls::MouseDownView& view) {
    lastDragLocation_ = convertPointFromView(event.locationInWindow, nullptr);
    if (&view == vwRotate_) {
        updateCenterValues();
        tagTransformMode_ = TransformModeRotate;
    } else if (&view == vwTransparent_) {
        if (textField_) textField_->resignFirstResponder();
        tagTransformMode_ = TransformModeMove;
        disableTextEvents();
        textBoxSelected(true);
    }
}

void TextWatermarkView::mouseDoubbleClicked(const Event& event, controls::MouseDownView& view) {
    lastDragLocation_ = convertPointFromView(event.locationInWindow, nullptr);
    if (&view != vwTransparent_) return;
    turnBox(0);
    // Each double click has its own, as a burst of them has several.
    later(kEnableTextDelay, &TextWatermarkView::enableTextEvents, &TextWatermarkView::enableTextEventsPending_);
}

void TextWatermarkView::mouseDragged(const Event& event, controls::MouseDownView&) {
    if (!vwTextContainer_) return;
    const Point c = convertPointFromView(event.locationInWindow, nullptr);
    if (tagTransformMode_ == TransformModeMove) {
        if (vwTransparent_) vwTransparent_->addCursorRect(vwTransparent_->bounds(), Cursor::openHandCursor());
        const float dx = float(lastDragLocation_.x - c.x), dy = float(lastDragLocation_.y - c.y);
        const Rect box = vwTextContainer_->frame();
        const Point origin(box.x() - dx, box.y() - dy);
        const float hw = float(box.width() / 2), hh = float(box.height() / 2);
        const float cx = float(origin.x + hw), cy = float(origin.y + hh);
        // How far a centre lies off the view on an axis; 0 on it.
        auto off = [](float v, double extent) { return v <= 0 ? 1.0 - v : v > extent ? v - extent : 0.0; };
        const double W = bounds().width(), H = bounds().height();
        const float nowX = float(box.x() + hw), nowY = float(box.y() + hh);
        const bool onView = off(cx, W) == 0 && off(cy, H) == 0;
        // A box whose text grew, or that was laid again at another size, may
        // have its centre off the view already: a step that takes it no
        // further off is taken, so a slow drag brings it back.
        const bool back = (off(nowX, W) > 0 || off(nowY, H) > 0) && off(cx, W) <= off(nowX, W) && off(cy, H) <= off(nowY, H);
        // Any other step that would take the box's centre off the view is
        // refused whole; the next one is measured from the last accepted position.
        if (!onView && !back) return;
        vwTextContainer_->setFrameOrigin(origin);
        lastDragLocation_ = c;
        updateCenterValues();
        handleSliderRotationAngle(sliderRotateAngle_);
        disableTextEvents();
    } else if (tagTransformMode_ == TransformModeRotate) {
        const float m = float(angleForRotateBtn_ + (pointPairToBearingDegrees(c, centerOfTextContainer_) + 180));
        rotateAngle_ = m > 0 ? 360 - m : -m;
        turnBox(rotateAngle_);
        if (sliderRotateAngle_) sliderRotateAngle_->setDoubleValue(rotateAngle_);
        if (waterMarkObj_) waterMarkObj_->angle = rotateAngle_;
        if (txtRotateAngle_) txtRotateAngle_->setStringValue(formattedNumber("%.0f", rotateAngle_));
    }
}

void TextWatermarkView::mouseUp(const Event&, controls::MouseDownView&) {
    const bool turned = tagTransformMode_ == TransformModeRotate;
    tagTransformMode_ = TransformModeNone;
    // The handle stayed under the pointer while held; now it goes where the
    // new turn lets it be reached.
    if (turned) refreshTurnedBox();
}

// ---- Presses on the turned picture of the box

void TextWatermarkView::turnedBoxMouseDown(const Event& event) {
    turnedPress_ = nullptr;
    if (!vwTextContainer_) return mouseDown(event);
    const Point p = convertPointFromView(event.locationInWindow, nullptr);
    const Rect box = vwTextContainer_->frame();
    const Point c = box.center();
    // Back into the unturned box: turn the point the other way about its centre.
    const double a = -boxTurn_ * M_PI / 180;
    const double x = p.x - c.x, y = p.y - c.y;
    const Point local(c.x + x * std::cos(a) - y * std::sin(a) - box.x(), c.y + x * std::sin(a) + y * std::cos(a) - box.y());
    // As on the live box: the part drawn on top where parts overlap.
    const std::vector<View*> parts = vwTextContainer_->subviews();
    for (auto it = parts.rbegin(); it != parts.rend(); ++it) {
        View* part = *it;
        if (part != btnCross_ && part != vwRotate_ && part != vwTransparent_) continue;
        if (part->isHidden() || !part->frame().contains(local)) continue;
        turnedPress_ = part;
        break;
    }
    if (!turnedPress_) return mouseDown(event);
    if (auto* handle = dynamic_cast<controls::MouseDownView*>(turnedPress_)) handle->mouseDown(event);
}

void TextWatermarkView::turnedBoxMouseDragged(const Event& event) {
    if (auto* handle = dynamic_cast<controls::MouseDownView*>(turnedPress_)) handle->mouseDragged(event);
}

void TextWatermarkView::turnedBoxMouseUp(const Event& event) {
    View* part = turnedPress_;
    turnedPress_ = nullptr;
    if (auto* handle = dynamic_cast<controls::MouseDownView*>(part))
        handle->mouseUp(event);
    else if (auto* button = dynamic_cast<Button*>(part))
        button->sendAction();
    else
        mouseUp(event);
    refreshTurnedBox();
}

}  // namespace tools
