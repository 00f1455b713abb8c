/*
 * Lets a user place, size, turn and tint a shape over a picture, and turns those edits into a live
 * preview, an updated overlay record and a drawn mask and overlay. Sliders, typed numbers, the
 * colour well and the pointer first change the controls or the container's frame, then end in
 * callDelegateToUpdateValuesISDragging, which reads the state back from them; layout therefore has
 * to come before that call. It shows a quick piece at once and, unless a drag is under way, queues
 * the full drawing on a background queue. The result returns to the main queue and is dropped when
 * currentUpdate_ has moved on.
 */
#include "tools/ImageWatermarkView.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <string>
#include <utility>

#include "engine/NSImageFilters.h"
#include "engine/Utils.h"
#include "platform/NumberText.h"
#include "platform/dispatch/Dispatch.h"
#include "platform/ui/ColorPanel.h"
#include "resources/ImageResources.h"
#include "tools/ImageWatermarkViewLivePicture.h"
#include "tools/ToolLook.h"

namespace tools {

using namespace platform;
using namespace platform::ui;

namespace {

// Rounds to no decimals, so 44.6 is shown as 45; the slider itself keeps the fraction.
std::string wholeNumber(double value) { return formattedNumber("%.0f", value); }

// The update routine passes this one rect to both the live piece and the full drawing, so the two
// agree on where the shape lies. With an inset of 5, a 100 × 80 rect becomes 90 × 70.
Rect insetShapeRect(const Rect& k) {
    const double m = ImageWatermarkView::kShapeInset;
    return Rect(k.x() + m, k.y() + m, k.width() - 2 * m, k.height() - 2 * m);
}

// Where drawShape puts the turned shape of the rect: the square's origin
// offset and side.
struct ShapeSquare {
    double offset = 0, side = 0;
};
// The shape is fitted to the rect's smaller side s, and its turned box may be larger than that,
// which makes the offset negative. With s = 100 and a turned box 141.4 wide, the offset is
// trunc(-20.7) = -20 and the side 100 + 40 = 140. Truncating keeps the offset a whole number.
ShapeSquare shapeSquare(const Rect& rect, float rotateAngle) {
    const double s = std::min(rect.width(), rect.height());
    const Rect box = ImageWatermarkView::getRotatedRectForImageByDegrees(-(360.0 - double(rotateAngle)), Size(s, s));
    const double o = std::trunc((s - box.width()) / 2);
    return {o, s - 2 * o};
}

}  // namespace

ImageWatermarkView::ImageWatermarkView(const Rect& frame) : View(frame) {
    // The tool takes the keyboard focus when pressed, so a press on it ends
    // the editing of a number field in its panel.
    setFocusPolicy(Qt::ClickFocus);
    TrackingArea area;
    // With the in-visible-rect option the area follows the view's visible part, so no rect is
    // given and none has to be renewed on a resize. It is what brings the mouseEntered and
    // mouseExited calls below.
    area.options = TrackingMouseEnteredAndExited | TrackingInVisibleRect;
    addTrackingArea(area);
}

ImageWatermarkView::~ImageWatermarkView() = default;

// ---- Loading

void ImageWatermarkView::initSetupWithObject(const engine::AddOverlayObject& object) {
    if (!overlayObj_) overlayObj_.emplace();
    engine::AddOverlayObject& o = *overlayObj_;
    o.alpha = object.alpha;
    o.bgcolor = object.bgcolor;
    o.angle = object.angle;
    o.boundedRect = object.boundedRect;
    o.imgName = object.imgName;
    o.percentSize = object.percentSize;
    // The record's rect converted to this view's present size. It is kept aside so that the box as
    // finally laid can be compared with it below.
    const Rect place = engine::Utils::sharedUtils().convertedRectToFrameBase(o.boundedRect, bounds().size);
    if (sliderAlpha_) sliderAlpha_->setDoubleValue(o.alpha);
    if (bgColorWell_) bgColorWell_->setColor(o.bgcolor.value_or(Color::white()));
    if (sliderRotateAngle_) sliderRotateAngle_->setDoubleValue(o.angle);
    if (sliderSizeImage_) sliderSizeImage_->setDoubleValue(o.percentSize);
    writeField(txtRotateAngle_, sliderRotateAngle_);
    writeField(txtSizeImage_, sliderSizeImage_);
    writeField(txtAlpha_, sliderAlpha_);
    if (imageView_) imageView_->setImage(o.imgName && !o.imgName->empty() ? resources::imageNamed(*o.imgName) : nullptr);
    // A record whose rect is no usable geometry leaves the shape where it is.
    if (vwImageContainer_ && isUsableRect(place)) vwImageContainer_->setFrame(place);
    layMarks();
    changeImageSize();
    turnImage();
    // Laid again on another size, the record keeps its place: the view's
    // whole pixels would otherwise move it a little at every resize, and a
    // resize and back would write another file. A box the size rule laid
    // elsewhere (a view of another shape) is the record's new place.
    const Rect laid = containerRect();
    const bool asLaid = isUsableRect(place) && std::abs(laid.x() - place.x()) <= 2 &&
                        std::abs(laid.y() - place.y()) <= 2 && std::abs(laid.width() - place.width()) <= 2 &&
                        std::abs(laid.height() - place.height()) <= 2;
    callDelegateToUpdateValuesISDragging(false, asLaid ? std::optional<Rect>(object.boundedRect) : std::nullopt);
    ColorPanel::sharedColorPanel().setShowsAlpha(false);
}

// ---- The update routine

Point ImageWatermarkView::centerPoint() const {
    // btnCenter_ marks the centre by its bounds origin, converted to this view's coordinates.
    // Sizing, the record and the drawing all start from this point; without that outlet the
    // container's own centre serves.
    if (btnCenter_) return btnCenter_->convertPointToView(btnCenter_->bounds().origin, this);
    return vwImageContainer_ ? vwImageContainer_->frame().center() : bounds().center();
}

// Built from the container's size around centerPoint(), not from its frame origin, so the stored
// rect and the drawn shape are centred on the mark even when the frame is slightly off it.
Rect ImageWatermarkView::containerRect() const {
    const Size f = vwImageContainer_ ? vwImageContainer_->frame().size : Size();
    const Point c = centerPoint();
    return Rect(c.x - f.width / 2, c.y - f.height / 2, f.width, f.height);
}

// The opacity comes from the alpha slider on a 0 to 255 scale, and the well's own alpha is
// ignored: a slider at 100 gives 100 / 255, about 0.39. Without the slider the tint is fully
// clear.
Color ImageWatermarkView::tintColor() const {
    const Color well = bgColorWell_ ? bgColorWell_->color() : Color::white();
    const double alpha = sliderAlpha_ ? sliderAlpha_->doubleValue() : 0;
    return Color(well.red, well.green, well.blue, alpha / 255);
}

void ImageWatermarkView::writeField(TextField* field, const Slider* slider) {
    if (field && slider) field->setStringValue(wholeNumber(slider->doubleValue()));
}

// The common end of every edit. The record has to be filled before queueRender, which copies it
// for the delegate, and the counter raised before its value is handed on. A given kept rect is
// stored as it is, in place of one converted back from the view.
void ImageWatermarkView::callDelegateToUpdateValuesISDragging(bool dragging, std::optional<Rect> kept) {
    if (dragging) {
        if (delegate_) delegate_->startDragging();
        if (bgimageView_) bgimageView_->setHidden(false);
    } else if (delegate_) {
        delegate_->endDragging();
    }
    writeField(txtRotateAngle_, sliderRotateAngle_);
    writeField(txtSizeImage_, sliderSizeImage_);
    const Rect k = containerRect();
    const Rect shapeRect = insetShapeRect(k);
    showLivePicture(shapeRect);

    if (!overlayObj_) overlayObj_.emplace();
    engine::AddOverlayObject& o = *overlayObj_;
    o.alpha = sliderAlpha_ ? sliderAlpha_->floatValue() : o.alpha;
    // The opacity is stored in o.alpha alone, so the colour is made opaque here and the two are
    // not mixed in the record.
    o.bgcolor = tintColor().withAlpha(1);
    o.angle = sliderRotateAngle_ ? sliderRotateAngle_->floatValue() : o.angle;
    o.percentSize = sliderSizeImage_ ? sliderSizeImage_->floatValue() : o.percentSize;
    o.boundedRect = kept ? *kept : engine::Utils::sharedUtils().convertedRectToPercentBase(k, bounds().size);

    // Every update outdates the pictures still being drawn; a drag step
    // draws none, and its release asks for them.
    ++currentUpdate_;
    if (!dragging) queueRender(shapeRect, currentUpdate_);
}

// Draws only the shape's own square, which is cheap enough for each drag step, and caches it. The
// key holds the shape, its size, the side, the angle and the tint but not the position, so a plain
// move reuses the piece and only shifts it. A piece that could not be drawn is tried again on the
// next call.
void ImageWatermarkView::showLivePicture(const Rect& rect) {
    auto* live = dynamic_cast<ImageWatermarkLivePicture*>(bgimageView_.data());
    if (!live) return;
    const ImageRef shape = imageView_ ? imageView_->image() : nullptr;
    const Color tint = tintColor();
    const ShapeSquare square = shapeSquare(rect, rotateAngle_);
    // Written as !(side >= 1) so that a NaN side is refused too, along with squares under one
    // unit.
    if (!isUsableRect(rect) || !(square.side >= 1) || !isUsableNumber(square.side)) {
        live->showPiece(nullptr, Rect(), tint);
        return;
    }
    const PieceKey key{shape.get(), shape ? shape->size() : Size(), std::min(rect.width(), rect.height()),
                       rotateAngle_, tint};
    if (!pieceKey_ || !(*pieceKey_ == key) || !piece_) {
        // The piece is the overlay of the shape's square alone: drawn as the
        // whole picture is, at the square's origin.
        const Size side(square.side, square.side);
        engine::Utils& utils = engine::Utils::sharedUtils();
        // The rect starts at minus the offset so the turned shape begins at the small image's
        // origin: with an offset of -20 it starts at 20, and drawing then shifts it back to 0.
        ImageRef mask = drawShape(Image::make(side, Color::white()), shape,
                                  Rect(-square.offset, -square.offset, rect.width(), rect.height()), rotateAngle_);
        ImageRef tinted = utils.getTansparentImageWithSize(side, tint);
        ImageRef clear = utils.getTansparentImageWithSize(side, Color::white(0));
        piece_ = mask && tinted && clear ? engine::NSImageFilters::blendWithAlphaMask(tinted, 20.0f, clear, mask)
                                         : nullptr;
        pieceKey_ = key;
    }
    live->showPiece(piece_, Rect(rect.x() + square.offset, rect.y() + square.offset, square.side, square.side), tint);
}

// Everything the drawing needs is gathered here on the calling thread, so the background work
// never touches the view or its controls. overlayObj_ must hold a value, which the update routine
// sees to.
void ImageWatermarkView::queueRender(const Rect& rect, uint64_t update) {
    RenderInput input;
    input.size = bounds().size;
    if (imageView_ && imageView_->image())
        input.shape = std::make_shared<Image>(imageView_->image()->bitmap(), imageView_->image()->size());
    input.rect = rect;
    input.rotateAngle = rotateAngle_;
    input.tint = tintColor();
    // A snapshot: later edits change overlayObj_, but the delegate has to receive the record that
    // belongs to these pictures.
    const engine::AddOverlayObject record = *overlayObj_;
    ++renderRequests_;
    // Becomes null when the view is destroyed. The background block only passes it on; it is
    // tested and used on the main queue.
    QPointer<ImageWatermarkView> self(this);
    dispatch::globalQueue().async([self, input = std::move(input), record, update] {
        Pictures pictures = renderPictures(input);
        dispatch::mainQueue().async([self, pictures = std::move(pictures), record, update] {
            // Superseded by a newer update (or the tool is gone): dropped.
            if (!self || update != self->currentUpdate_ || !pictures.mask || !pictures.overlay) return;
            if (auto* live = dynamic_cast<ImageWatermarkLivePicture*>(self->bgimageView_.data()))
                live->showPicture(pictures.overlay);
            else if (self->bgimageView_)
                self->bgimageView_->setImage(pictures.overlay);
            if (self->delegate_) self->delegate_->overlayViewUpdated(record, pictures.mask, pictures.overlay);
        });
    });
}

// ---- Handlers

void ImageWatermarkView::handleSliderRotationAngle(Object*) {
    turnImage();
    callDelegateToUpdateValuesISDragging(false);
}

// Starts no update, so loading can combine it with the size change and still send only one.
void ImageWatermarkView::turnImage() {
    writeField(txtRotateAngle_, sliderRotateAngle_);
    if (sliderRotateAngle_) rotateAngle_ = sliderRotateAngle_->floatValue();
    if (imageView_) imageView_->setFrameCenterRotation(rotateAngle_);
}

void ImageWatermarkView::handleSliderSize(Object*) {
    changeImageSize();
    callDelegateToUpdateValuesISDragging(false);
}

// Makes the box a square whose side is a percentage of the view's smaller side, starting no update
// itself. In a 400 × 300 view, 50 gives a side of 150, and 100 is taken as 99 and gives 297. A
// result that is no usable rect leaves the frame alone.
void ImageWatermarkView::changeImageSize() {
    writeField(txtSizeImage_, sliderSizeImage_);
    if (!sliderSizeImage_ || !vwImageContainer_) return;
    int p = sliderSizeImage_->intValue();
    if (p == 100) p = 99;  // the full size is drawn a step smaller
    const float smaller = float(std::min(bounds().width(), bounds().height()));
    const float m = float(p) * smaller / 100.0f;
    const Rect f = vwImageContainer_->frame();
    const Point c = centerPoint();
    // Half the growth on each axis, taken off the origin so the box grows around its centre. A box
    // 100 wide at x = 150 with its centre at 200, sized to 150, has hw = 25 and moves to x = 125,
    // which leaves the centre at 200.
    const float hw = float((m - f.width()) / 2), hh = float((m - f.height()) / 2);
    const double x = f.x() < c.x ? f.x() - hw : f.x() + hw;
    const double y = f.y() < c.y ? f.y() - hh : f.y() + hh;
    const Rect sized(x, y, m, m);
    if (isUsableRect(sized)) vwImageContainer_->setFrame(sized);
    layMarks();
}

// Keeps the corner marks from covering a small box by limiting them to a third of its smaller
// side. A 24-unit mark becomes 20 in a 60-unit box and is 24 again once the box reaches 72. It
// must run after each change of the box's size.
void ImageWatermarkView::layMarks() {
    if (!vwImageContainer_) return;
    const Rect box = vwImageContainer_->bounds();
    const double most = std::min(box.width(), box.height()) / 3;
    const std::pair<View*, Size*> marks[] = {{btnScale_, &scaleSize_}, {btnRotate_, &rotateSize_}, {btnCross_, &crossSize_}};
    for (auto [mark, laid] : marks) {
        if (!mark) continue;
        const Rect f = mark->frame();
        // The full size is remembered the first time, before any shrinking. Read from the frame
        // each time, it would only ever get smaller.
        if (laid->isEmpty()) *laid = f.size;
        // Its corner is the one the interface file ties it to.
        const unsigned ties = mark->autoresizingMask();
        // A flexible margin on the low side means the mark is fixed to the opposite edge: a
        // flexible left margin puts it at the right, a flexible bottom margin at the top.
        const bool right = ties & ViewMinXMargin, top = ties & ViewMinYMargin;
        const double w = std::min(laid->width, most), h = std::min(laid->height, most);
        mark->setFrame(Rect(right ? box.width() - w : 0, top ? box.height() - h : 0, w, h));
    }
}

// The update routine rewrites the angle and size fields but not the alpha one, so it is written
// here.
void ImageWatermarkView::handleSliderAlpha(Object*) {
    writeField(txtAlpha_, sliderAlpha_);
    callDelegateToUpdateValuesISDragging(false);
}

void ImageWatermarkView::colorPickerColorWellChanged(Object*) {
    if (bgColorWell_) {
        // Our colours are sRGB already; what is left is to keep them in range.
        const Color c = bgColorWell_->color();
        // Finiteness is tested first because std::clamp would let a NaN through. A component of
        // 1.2 becomes 1, a non-finite one 0; a non-finite alpha becomes 1 instead, so the well's
        // colour does not turn clear.
        auto unit = [](double v) { return std::isfinite(v) ? std::clamp(v, 0.0, 1.0) : 0.0; };
        bgColorWell_->setColor(Color(unit(c.red), unit(c.green), unit(c.blue), std::isfinite(c.alpha) ? unit(c.alpha) : 1.0));
    }
    callDelegateToUpdateValuesISDragging(false);
}

// Sets all the controls first and lets the rotation handler, called last, run the single update.
// The box's position is not among the values reset. Alpha goes to 100 of 255, not to full opacity.
void ImageWatermarkView::btnResetTapped(Object*) {
    if (sliderRotateAngle_) sliderRotateAngle_->setDoubleValue(0);
    if (sliderSizeImage_) sliderSizeImage_->setDoubleValue(100);
    if (sliderAlpha_) sliderAlpha_->setDoubleValue(100);
    writeField(txtAlpha_, sliderAlpha_);
    writeField(txtSizeImage_, sliderSizeImage_);
    if (bgColorWell_) bgColorWell_->setColor(Color::white());
    changeImageSize();
    handleSliderRotationAngle(nullptr);
}

void ImageWatermarkView::btnCloseOnImageContainerTapped(Object*) {
    if (delegate_) delegate_->btnCrossClickedOnImageWatermarkView();
}

// ---- Typed values

void ImageWatermarkView::controlTextDidChange(const Notification& notification) {
    if (notification.name != kControlTextDidChangeNotification) return;
    QPointer<ImageWatermarkView> self(this);
    auto typed = std::make_shared<TypedValue>(TypedValue{notification});
    typedValues_.push_back(typed);
    dispatch::performAfterDelay(kTypedValueDelay, [self, typed] {
        if (!self || typed->applied) return;
        typed->applied = true;
        std::erase(self->typedValues_, typed);
        self->changeSliderValuesAfterTextEdit(typed->notification);
    });
}

// Applies the waiting values at once, without their delay. The list is emptied before the loop, so
// an entry added while a value is being applied goes into the new list and does not disturb the
// iteration.
void ImageWatermarkView::applyTypedValues() {
    for (const std::shared_ptr<TypedValue>& typed : std::exchange(typedValues_, {})) {
        typed->applied = true;
        changeSliderValuesAfterTextEdit(typed->notification);
    }
}

void ImageWatermarkView::changeSliderValuesAfterTextEdit(const Notification& notification) {
    // The pointer form of any_cast gives null when the object holds another type, so a
    // notification that does not carry a TextField* is ignored.
    const auto* sent = std::any_cast<TextField*>(&notification.object);
    TextField* field = sent ? *sent : nullptr;
    if (!field) return;
    Slider* slider = field == txtRotateAngle_ ? sliderRotateAngle_.data()
                     : field == txtSizeImage_ ? sliderSizeImage_.data()
                     : field == txtAlpha_     ? sliderAlpha_.data()
                                              : nullptr;
    if (!slider) return;
    const double typed = field->doubleValue();
    // Only a value out of range is written back to the field: on a slider from 0 to 360, 400
    // becomes 360. The slider then takes the field's value, so both hold the same limited number
    // before the handler runs.
    if (typed < slider->minValue())
        field->setDoubleValue(slider->minValue());
    else if (typed > slider->maxValue())
        field->setDoubleValue(slider->maxValue());
    slider->setDoubleValue(field->doubleValue());
    if (field == txtRotateAngle_) {
        writeField(field, slider);
        handleSliderRotationAngle(field);
    } else if (field == txtSizeImage_) {
        handleSliderSize(field);
    } else {
        handleSliderAlpha(field);
    }
}

// ---- Pointer

void ImageWatermarkView::mouseDown(const Event& event) {
    // The marks are laid first so the hit tests below use the sizes that fit the present box. They
    // are tested before btnBackground_, so where they overlap it the mark wins and no move starts.
    layMarks();
    lastDragLocation_ = locationIn(*this, event);
    auto inside = [this](const View* part) {
        return part && part->convertRectToView(part->bounds(), this).contains(lastDragLocation_);
    };
    if (inside(btnScale_)) {
        tagTransformMode_ = TransformModeScale;
    } else if (inside(btnRotate_)) {
        tagTransformMode_ = TransformModeRotate;
    } else if (inside(btnBackground_)) {
        ismouseDragged_ = false;
        tagTransformMode_ = TransformModeMove;
    } else {
        tagTransformMode_ = TransformModeNone;
    }
}

// Only a press that began on btnBackground_ moves the box; presses on the scale and rotate marks
// have no effect here.
void ImageWatermarkView::mouseDragged(const Event& event) {
    if (tagTransformMode_ != TransformModeMove) return;
    ismouseDragged_ = true;
    const Point p = locationIn(*this, event);
    if (vwImageContainer_ && isUsablePoint(p)) {
        const Rect moved = vwImageContainer_->frame().offsetBy(float(p.x - lastDragLocation_.x),
                                                               float(p.y - lastDragLocation_.y));
        const Rect fence = bgimageView_ ? bgimageView_->frame() : bounds();
        // The centre has to stay inside the fence, while the edges may pass it. A refused step
        // leaves lastDragLocation_ alone, so the pointer keeps its grip: with the fence ending at
        // 300 and the centre at 290, a pull of 20 is refused, and coming back to 5 moves the
        // centre to 295.
        if (fence.contains(moved.center())) {
            vwImageContainer_->setFrame(moved);
            lastDragLocation_ = p;
        }
    }
    callDelegateToUpdateValuesISDragging(true);
}

// A move press released without any drag event counts as a click. The closing update runs in every
// mode and asks for the full pictures that the drag steps left out.
void ImageWatermarkView::mouseUp(const Event&) {
    if (tagTransformMode_ == TransformModeMove && !ismouseDragged_ && delegate_)
        delegate_->singleClickOnImageWatermarkView();
    tagTransformMode_ = TransformModeNone;
    ismouseDragged_ = false;
    callDelegateToUpdateValuesISDragging(false);
}

void ImageWatermarkView::mouseEntered(const Event&) { Cursor::closedHandCursor().set(); }

void ImageWatermarkView::mouseExited(const Event& event) {
    View::mouseExited(event);
    Cursor::arrowCursor().set();
}

void ImageWatermarkView::resetCursorRects() {
    if (vwImageContainer_) addCursorRect(vwImageContainer_->frame(), Cursor::openHandCursor());
}

// ---- Interface file

void ImageWatermarkView::setOutlet(std::string_view name, Object* value) {
    auto* view = dynamic_cast<View*>(value);
    if (name == "delegate") delegate_ = dynamic_cast<ImageWatermarkViewDelegate*>(value);
    else if (name == "vwImageContainer") vwImageContainer_ = view;
    else if (name == "imageView") imageView_ = dynamic_cast<ImageView*>(value);
    else if (name == "bgimageView") bgimageView_ = dynamic_cast<ImageView*>(value);
    else if (name == "btnCenter") btnCenter_ = view;
    else if (name == "btnBackground") btnBackground_ = view;
    else if (name == "btnScale") btnScale_ = view;
    else if (name == "btnRotate") btnRotate_ = view;
    else if (name == "btnCross") btnCross_ = view;
    else if (name == "sliderRotateAngle") sliderRotateAngle_ = dynamic_cast<Slider*>(value);
    else if (name == "sliderSizeImage") sliderSizeImage_ = dynamic_cast<Slider*>(value);
    else if (name == "sliderAlpha") sliderAlpha_ = dynamic_cast<Slider*>(value);
    else if (name == "txtRotateAngle") txtRotateAngle_ = dynamic_cast<TextField*>(value);
    else if (name == "txtSizeImage") txtSizeImage_ = dynamic_cast<TextField*>(value);
    else if (name == "txtAlpha") txtAlpha_ = dynamic_cast<TextField*>(value);
    else if (name == "bgColorWell") bgColorWell_ = dynamic_cast<ColorWell*>(value);
}

// Turns an action name from the interface file into a member call. The table is built once and its
// keys view string literals, which live as long as the program. Names not in it go to View, whose
// answer is returned.
bool ImageWatermarkView::tryToPerform(std::string_view action, Object* sender) {
    using Action = void (ImageWatermarkView::*)(Object*);
    static const std::map<std::string_view, Action> actions = {
        {"handleSliderRotationAngle:", &ImageWatermarkView::handleSliderRotationAngle},
        {"handleSliderSize:", &ImageWatermarkView::handleSliderSize},
        {"handleSliderAlpha:", &ImageWatermarkView::handleSliderAlpha},
        {"colorPickerColorWellChanged:", &ImageWatermarkView::colorPickerColorWellChanged},
        {"btnResetTapped:", &ImageWatermarkView::btnResetTapped},
        {"btnCloseOnImageContainerTapped:", &ImageWatermarkView::btnCloseOnImageContainerTapped},
    };
    auto it = actions.find(action);
    if (it == actions.end()) return View::tryToPerform(action, sender);
    (this->*it->second)(sender);
    return true;
}

}  // namespace tools
