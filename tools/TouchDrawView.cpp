/*
 * Puts shape overlays up over a picture, takes them down again and turns their geometry into
 * masks. A builder such as drawOval() checks the rect, sets currentState_ and rectangle_ and adds
 * an overlay with this view as its delegate; the overlay's reports then pass through this view to
 * delegate_. Crop and auto rectangles are framed a second time by a delayed step that reads
 * rectangle_ when it runs. The getters ask the live overlays, and geometrySnapshot() gathers their
 * answers for FocusMasks. In the two stroke states the mouse handlers call touchStarted() and then
 * touchMoved(), which build the paths and write the matrices once those are set up.
 */
#include "tools/TouchDrawView.h"

#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <cmath>

#include "platform/dispatch/Dispatch.h"
#include "platform/graphics/GraphicsContext.h"
#include "platform/ui/NotificationCenter.h"
#include "tools/FocusMasks.h"
#include "tools/ToolLook.h"

namespace tools {

using namespace platform;
using namespace platform::ui;

namespace {

constexpr const char* kNotificationMouseIn = "notificationMouseIn";
constexpr const char* kNotificationMouseout = "notificationMouseout";

// Half the side of the square of labels a stroke point sets.
constexpr int kLabelReach = 5;
// 0 stays free for pixels no stroke has touched, because the label matrix starts as all zeros.
constexpr int kBackgroundLabel = 1, kForegroundLabel = 2;

}  // namespace

TouchDrawView::TouchDrawView(const Rect& frame) : View(frame) { initTouchView(); }

// The superview holds a tracking area that names this view as its owner, so the area has to be
// taken back before the view goes.
TouchDrawView::~TouchDrawView() {
    // Not while the superview itself is going (it is no view by then).
    if (View* s = superview(); s && s == watched_) s->removeTrackingAreasOwnedBy(this);
}

platform::GraphicsPathRef TouchDrawView::cgPathFromBeizerPath(const platform::BezierPath& path) {
    return platform::graphicsPathFromBezierPath(path);
}

// The screen hides the host when the pointer leaves the image, and a hidden
// view hears nothing; so the superview watches the host's frame for it.
void TouchDrawView::viewDidMoveToSuperview() {
    // This has to come before watched_ is overwritten, since watched_ is the only record of where
    // the old area sits. It is a QPointer, so it reads null if the old superview has already been
    // deleted.
    if (watched_) watched_->removeTrackingAreasOwnedBy(this);
    watched_ = superview();
    if (!watched_) return;
    TrackingArea area;
    area.options = TrackingMouseEnteredAndExited | TrackingOwnersFrame;
    area.owner = this;
    area.hasOwner = true;
    watched_->addTrackingArea(area);
}

// Overlays, stroke matrices and pending steps are left alone here; clear() is what takes overlays
// down.
void TouchDrawView::initTouchView() {
    brushSize_ = 10;
    plusPath_ = BezierPath();
    minusPath_ = BezierPath();
    currentState_ = kStateNone;
}

void TouchDrawView::setbrushSize(int32_t size) {
    // Zero or a negative size keeps the previous brush.
    if (size > 0) brushSize_ = size;
}

// Overlays may be removed from inside their own event handling (a report
// that makes the screen switch modes), so they are detached and silenced
// now and deleted once the event loop is back.
void TouchDrawView::removeOverlay(View* overlay) {
    // Null is accepted so that builders can pass a member whose overlay was never made or is
    // already deleted.
    if (!overlay) return;
    if (auto* o = dynamic_cast<OvelView*>(overlay)) o->setDelegate(nullptr);
    if (auto* b = dynamic_cast<LineRectView*>(overlay)) b->setDelegate(nullptr);
    if (auto* c = dynamic_cast<CropRectView*>(overlay)) c->setDelegate(nullptr);
    if (auto* a = dynamic_cast<AutoRectView*>(overlay)) a->setDelegate(nullptr);
    if (auto* b = dynamic_cast<BlendRectView*>(overlay)) b->setDelegate(nullptr);
    overlay->setHidden(true);
    overlay->removeFromSuperview();
    // Until the event loop deletes the overlay, a QPointer to it still reads non-null. Callers
    // therefore have to overwrite or null their member themselves after this call.
    overlay->deleteLater();
}

void TouchDrawView::drawOval(const Rect& rect) {
    // The check comes before any change, so a refused rect leaves the state, the stored rectangle
    // and the present oval as they were.
    if (!isUsableRect(rect) || bounds().isEmpty()) return;
    currentState_ = kStateOval;
    rectangle_ = rect;
    addOvalInView(rect);
}

// The parameter is not used: the oval takes its rect from rectangle_, which must be set before
// this call. oval_ must also be assigned before the framing step, which does nothing without it.
void TouchDrawView::addOvalInView(const Rect&) {
    removeOverlay(oval_);
    auto* oval = new OvelView(Rect(0, 0, frame().width(), frame().height()));
    oval->setDelegate(this);
    addSubview(oval);
    oval_ = oval;
    setOvalFrameAfterDelay();
}

// Named for a delay it has never had: the new oval takes its rect at once.
void TouchDrawView::setOvalFrameAfterDelay() { setOvalRectFrameAfterDelay(rectangle_); }

void TouchDrawView::setOvalRectFrameAfterDelay(const Rect& rect) {
    if (!oval_ || !isUsableRect(rect)) return;
    oval_->setHidden(false);
    oval_->setFrame(rect, bounds());
}

// Does not look for an existing band. The caller must have removed it or checked that there is
// none, otherwise lineRectvw_ would lose track of the old one and clear() could not remove it.
void TouchDrawView::addLineRectInView(const Rect& outer, int32_t type) {
    auto* band = new LineRectView(Rect(0, 0, frame().width(), frame().height()));
    band->setCountainerFrame(frame());
    band->setType(type);
    band->setFrame(outer);
    band->setDelegate(this);
    addSubview(band);
    lineRectvw_ = band;
}

void TouchDrawView::updateLineRectOuterFrame(const Rect& outer, const Rect& innerFrame, int32_t type) {
    if (!isUsableRect(outer) || bounds().isEmpty()) return;
    currentState_ = type;
    removeOverlay(lineRectvw_);
    addLineRectInView(outer, type);
    setLineRectFrameAfterDelay(outer, innerFrame);
}

void TouchDrawView::setLineRectFrameAfterDelay(const Rect& outer, const Rect& innerFrame) {
    if (!lineRectvw_ || !isUsableRect(outer)) return;
    lineRectvw_->setOuterRectFrame(outer);
    lineRectvw_->setInnerRectFrame(innerFrame);  // ignored when unusable: the derived band stays
    // The rects are read back from the band, not taken from the parameters, so the handles fit
    // what the band kept when the inner rect was ignored.
    lineRectvw_->addbuttonsOnRect(lineRectvw_->outerRectFrame(), lineRectvw_->innerRectFrame());
}

// With a band already up, only the state and the stored rectangle change; the band keeps its own
// type and rects. Use updateLineRectOuterFrame() to replace it.
void TouchDrawView::drawLineRect(const Rect& rect, int32_t type) {
    if (!isUsableRect(rect) || bounds().isEmpty()) return;
    currentState_ = type;
    rectangle_ = rect;
    if (!lineRectvw_) addLineRectInView(rect, type);
}

void TouchDrawView::later(double seconds, void (TouchDrawView::*step)()) {
    // Delayed auto-rectangle reports are not set-up work, so they stay out of the count that
    // setUpStepsPending() gives.
    const bool setUp = step != &TouchDrawView::callAutorectDelegateAfterDelay;
    if (setUp) ++setUpStepsPending_;
    dispatch::performAfterDelay(seconds, [self = QPointer<TouchDrawView>(this), step, setUp] {
        if (!self) return;
        // Counted down before the step runs, so the step itself already sees the count without it.
        if (setUp) --self->setUpStepsPending_;
        (self.data()->*step)();
    });
}

void TouchDrawView::drawCropRect(const Rect& rect) {
    if (!isUsableRect(rect) || bounds().isEmpty()) return;
    currentState_ = kStateCrop;
    rectangle_ = rect;
    addCropRectInView();
}

void TouchDrawView::addCropRectInView() {
    removeOverlay(cropRectvw_);
    auto* crop = new CropRectView(Rect(0, 0, frame().width(), frame().height()));
    crop->setDelegate(this);
    addSubview(crop);
    cropRectvw_ = crop;
    crop->setFrame(rectangle_, bounds());
    // The step carries no rect. It reads rectangle_ when it runs, so a setCropRectFrame() made in
    // the meantime is kept and not undone.
    later(kOverlaySetUpDelay, &TouchDrawView::setFrameAfterDelay);
}

void TouchDrawView::setFrameAfterDelay() {
    // Scheduled steps are not cancelled. One that outlives its crop frame ends here, or acts on
    // the frame that has since replaced it.
    if (!cropRectvw_) return;
    cropRectvw_->setFrame(rectangle_, bounds());
    cropRectvw_->setHidden(false);
}

// The rect is stored even when no crop frame is up, and the state is not touched.
void TouchDrawView::setCropRectFrame(const Rect& rect) {
    if (!isUsableRect(rect)) return;
    rectangle_ = rect;
    if (!cropRectvw_) return;
    cropRectvw_->setHidden(false);
    cropRectvw_->setFrame(rectangle_, bounds());
    later(kOverlaySetUpDelay, &TouchDrawView::setFrameAfterDelay);
}

void TouchDrawView::drawAutoRect(const Rect& rect) {
    if (!isUsableRect(rect) || bounds().isEmpty()) return;
    currentState_ = kStateAutoRect;
    rectangle_ = rect;
    addAutoRectInView();
}

void TouchDrawView::addAutoRectInView() {
    removeOverlay(autoRectvw_);
    auto* box = new AutoRectView(Rect(0, 0, frame().width(), frame().height()));
    box->setDelegate(this);
    addSubview(box);
    autoRectvw_ = box;
    box->setFrame(rectangle_, bounds());
    later(kOverlaySetUpDelay, &TouchDrawView::setFrameAfterDelayForAutoRect);
}

void TouchDrawView::setFrameAfterDelayForAutoRect() {
    if (!autoRectvw_) return;
    autoRectvw_->setHidden(false);
    autoRectvw_->setFrame(rectangle_, bounds());
}

void TouchDrawView::drawBlendRect(const Rect& rect, int32_t type) {
    if (!isUsableRect(rect) || bounds().isEmpty()) return;
    currentState_ = type;
    rectangle_ = rect;
    addBlendRectInView(rect, type);
}

void TouchDrawView::addBlendRectInView(const Rect& rect, int32_t type) {
    // Only clear() removes a blend band, so a new type or rect takes effect on the band only after
    // a clear().
    if (blendRectvw_) return;
    auto* band = new BlendRectView(Rect(0, 0, frame().width(), frame().height()));
    band->setCountainerFrame(frame());
    band->setType(type);
    band->setFrame(rect);
    band->setDelegate(this);
    addSubview(band);
    blendRectvw_ = band;
}

// Without an overlay on top, presses reach mouseDown(), which records startPoint_ in this state.
// The redraw wipes strokes shown earlier, as drawRect() paints nothing outside the stroke states.
void TouchDrawView::drawRectangle(const Rect& rect) {
    if (!isUsableRect(rect)) return;
    currentState_ = kStateAutoRect;
    rectangle_ = rect;
    setNeedsDisplay();
}

// The stored rectangle, the brush size and both stroke matrices survive a clear.
void TouchDrawView::clear() {
    currentState_ = kStateNone;
    plusPath_ = BezierPath();
    minusPath_ = BezierPath();
    setNeedsDisplay();
    // Every kind of overlay goes, in this order: oval, band, crop frame,
    // auto rectangle, blend band.
    removeOverlay(oval_);
    removeOverlay(lineRectvw_);
    removeOverlay(cropRectvw_);
    removeOverlay(autoRectvw_);
    removeOverlay(blendRectvw_);
    // The removed overlays live on until the event loop deletes them. Nulling the members now
    // makes the getters answer with zero rects at once and turns pending set-up steps into no-ops.
    oval_ = nullptr;
    lineRectvw_ = nullptr;
    cropRectvw_ = nullptr;
    autoRectvw_ = nullptr;
    blendRectvw_ = nullptr;
}

Rect TouchDrawView::getOvalRect() const { return oval_ ? oval_->rectFrame() : RectZero; }

// A rect at (10, 20) sized 100 x 60 gives (60, 50). PointZero also stands for no oval, so callers
// that must tell the two apart should check oval().
Point TouchDrawView::getOvalCenterPoint() const {
    if (!oval_) return PointZero;
    Rect r = oval_->rectFrame();
    return Point(r.x() + r.width() * 0.5, r.y() + r.height() * 0.5);
}

Rect TouchDrawView::getLineRectOuterRect() const { return lineRectvw_ ? lineRectvw_->outerRectFrame() : RectZero; }
Rect TouchDrawView::getLineRectInnerRect() const { return lineRectvw_ ? lineRectvw_->innerRectFrame() : RectZero; }

Point TouchDrawView::getLineRectCenterPoint() const {
    if (!lineRectvw_) return PointZero;
    Rect r = lineRectvw_->outerRectFrame();
    return Point(r.x() + r.width() * 0.5, r.y() + r.height() * 0.5);
}

Rect TouchDrawView::getCropRect() const { return cropRectvw_ ? cropRectvw_->rectFrame() : RectZero; }
Rect TouchDrawView::getAutoRect() const { return autoRectvw_ ? autoRectvw_->rectFrame() : RectZero; }

// Taking the minimum and maximum makes the drag direction irrelevant. From (30, 10) to (10, 50)
// with factors 2 and 0.5, x runs 20 to 60 and y runs 5 to 25, giving a 40 x 20 rect at (20, 5).
// The factors must not be negative, or the width or height would be too.
Rect TouchDrawView::getTouchedRect(Point start, Point endPoint, double sx, double sy) {
    double x0 = std::min(start.x, endPoint.x) * sx, x1 = std::max(start.x, endPoint.x) * sx;
    double y0 = std::min(start.y, endPoint.y) * sy, y1 = std::max(start.y, endPoint.y) * sy;
    return Rect(x0, y0, x1 - x0, y1 - y0);
}

Rect TouchDrawView::getTouchedRectWithImageSize(Size size) const {
    const Size host = frame().size;
    // Guards the divisions below. A 400 x 300 host and a 2000 x 1500 image give a factor of 5 on
    // both axes.
    if (host.isEmpty()) return RectZero;
    return getTouchedRect(startPoint_, endPoint_, size.width / host.width, size.height / host.height);
}

// Overlays that are not up contribute zero rects. The crop rect is not part of the snapshot;
// getCropRect() gives it.
ToolGeometry TouchDrawView::geometrySnapshot() const {
    ToolGeometry g;
    g.size = frame().size;
    g.currentState = currentState_;
    g.ovalRect = getOvalRect();
    g.lineOuter = getLineRectOuterRect();
    g.lineInner = getLineRectInnerRect();
    g.autoRect = getAutoRect();
    g.blendOuter = blendRectvw_ ? blendRectvw_->outerRectFrame() : RectZero;
    g.plusPath = plusPath_;
    g.minusPath = minusPath_;
    return g;
}

// ---- Masks

ImageRef TouchDrawView::maskImageWithOval() const { return FocusMasks::maskImageWithOval(geometrySnapshot()); }
ImageRef TouchDrawView::greenMaskImageWithOval() const {
    return FocusMasks::greenMaskImageWithOval(geometrySnapshot());
}
ImageRef TouchDrawView::invertedMaskImage() const { return FocusMasks::invertedMaskImage(geometrySnapshot()); }
ImageRef TouchDrawView::maskImageWithLineRect() const {
    return FocusMasks::maskImageWithLineRect(geometrySnapshot());
}
ImageRef TouchDrawView::greenMaskImageWithLineRect() const {
    return FocusMasks::greenMaskImageWithLineRect(geometrySnapshot());
}
ImageRef TouchDrawView::maskImageWithBlendRect() const {
    return FocusMasks::maskImageWithBlendRect(geometrySnapshot());
}
ImageRef TouchDrawView::maskImageWithPainting() const {
    return FocusMasks::maskImageWithPainting(geometrySnapshot());
}
ImageRef TouchDrawView::maskImageWithPaintingForAutoMatting() const {
    return FocusMasks::maskImageWithPaintingForAutoMatting(geometrySnapshot());
}
ImageRef TouchDrawView::fMaskImageWithPainting() {
    // The local reference keeps the picture alive while FocusMasks works through the raw pointer.
    ImageRef picture = cachedImage();
    return FocusMasks::fMaskImageWithPainting(geometrySnapshot(), picture.get());
}

// ---- Edge strokes

void TouchDrawView::initForgroundBackgroundSetup(const Image& image) {
    if (!image.isValid()) return;
    const Size s = image.size();
    // Written as a negated test so that NaN sides are refused too, since every comparison with NaN
    // is false. The limits also keep the int conversions below in range; fractions are cut off, so
    // 100.7 becomes 100.
    if (!(s.width >= 1 && s.height >= 1) || s.width > Image::kMaxSide || s.height > Image::kMaxSide) return;
    const int cols = int(s.width), rows = int(s.height);
    // OpenCV refills the present buffer when size and type already match, so a matrix handed out
    // earlier by getForgroundBackgroundImage() may be zeroed along with this one. The stroke image
    // below gets a new buffer each time.
    strokeLabels_ = cv::Mat::zeros(rows, cols, CV_32SC1);
    strokeImage_ = cv::Mat(rows, cols, CV_8UC3, cv::Scalar(128, 128, 128));
}

void TouchDrawView::resetStrokeImage(const cv::Mat& matrix) {
    // Only the matrix's size is used, and rows and cols are meaningful only for two dimensions.
    // The labels are not reset here.
    if (matrix.empty() || matrix.dims != 2) return;
    strokeImage_ = cv::Mat::zeros(matrix.rows, matrix.cols, CV_8UC3);
}

void TouchDrawView::touchStarted(Point point) {
    // A press alone adds no curve and no stamp; it only sets where the first curve starts.
    if (!isStroking() || !isUsablePoint(point)) return;
    ctr = 0;
    pts[0] = point;
}

void TouchDrawView::touchMoved(Point point) {
    if (!isStroking() || !isUsablePoint(point)) return;
    // Between calls ctr stays within 0 to 3, so the index never passes 4, the last slot of pts.
    // Refused points do not advance it.
    ctr += 1;
    pts[ctr] = point;
    if (ctr == 4) {
        // The curve ends midway between its second control point and the newest point, which
        // becomes the next curve's first control point. The three lie on one line, so the curves
        // join without a corner: (10, 0) and (20, 10) meet at (15, 5).
        pts[3] = Point((pts[2].x + pts[4].x) / 2, (pts[2].y + pts[4].y) / 2);
        BezierPath& path = currentState_ == kStateBackground ? minusPath_ : plusPath_;
        path.moveTo(pts[0]);
        path.curveTo(pts[3], pts[1], pts[2]);
        setNeedsDisplay();
        // The joint and the newest point open the next curve, so the first curve of a stroke takes
        // four moves and each later one three.
        pts[0] = pts[3];
        pts[1] = pts[4];
        ctr = 1;
        if (!strokeLabels_.empty()) {
            const int x = int(point.x), y = int(point.y);
            const cv::Rect square(x - kLabelReach, y - kLabelReach, 2 * kLabelReach + 1, 2 * kLabelReach + 1);
            // OpenCV throws on a region outside the matrix, so the 11 x 11 square is clipped
            // first. Around x = 3 it would start at -2; clipping leaves columns 0 to 8. A point
            // far outside gives an empty area and sets nothing.
            const cv::Rect inside = square & cv::Rect(0, 0, strokeLabels_.cols, strokeLabels_.rows);
            if (inside.area() > 0)
                strokeLabels_(inside).setTo(currentState_ == kStateBackground ? kBackgroundLabel : kForegroundLabel);
        }
    }
    // Runs for each accepted move, not only when a curve is completed: six moves give six discs
    // but one curve.
    stamp(point);
}

// Without a set-up there is nothing to stamp into: the stroke is drawn only.
void TouchDrawView::stamp(Point point) {
    if (strokeImage_.empty()) return;
    // After initForgroundBackgroundSetup() the image is already 128, so background discs show only
    // over foreground ones; after resetStrokeImage() it is 0 and both kinds show.
    const double grey = currentState_ == kStateBackground ? 128 : 255;
    // Host y runs up while matrix rows run down: with a height of 300, y = 40 lands in row 260.
    // The centre may lie outside, as cv::circle clips.
    const cv::Point centre(int(point.x), int(frame().height() - point.y));
    cv::circle(strokeImage_, centre, brushSize_ / 2, cv::Scalar(grey, grey, grey), cv::FILLED, cv::LINE_8);
}

void TouchDrawView::touchEnded(Point) {}

// ---- Reports and the pointer

void TouchDrawView::ovalPositionChanged() {
    // Reports carry no geometry; the current rect comes from the getters. rectangle_ does not
    // follow a moved overlay and keeps the rect last given to a builder.
    if (delegate_) delegate_->ovalPositionUpdated();
}

void TouchDrawView::lineRectPositionChanged() {
    if (delegate_) delegate_->lineRectPositionUpdated();
}

void TouchDrawView::cropRectPositionChanged() {
    if (delegate_) delegate_->cropRectUpdated();
}

void TouchDrawView::blendRectPositionChanged() {
    if (delegate_) delegate_->blendRectPositionUpdated();
}

void TouchDrawView::autoRectPositionChanged() {
    later(kAutoRectReportDelay, &TouchDrawView::callAutorectDelegateAfterDelay);
}

void TouchDrawView::callAutorectDelegateAfterDelay() {
    // The delegate is looked up when the delay ends, so one set or cleared in between is
    // respected. If clear() ran meanwhile, the report still goes out and getAutoRect() is then
    // zero.
    if (delegate_) delegate_->autoRectUpdated();
}

void TouchDrawView::mouseDown(const Event& event) {
    const Point p = locationIn(*this, event);
    if (isStroking())
        touchStarted(p);
    else if (currentState_ == kStateAutoRect)
        startPoint_ = p;
    // Told last, so the delegate already sees the new start point.
    if (delegate_) delegate_->touchesBeganWithEvent(event);
}

void TouchDrawView::mouseDragged(const Event& event) {
    if (delegate_) delegate_->touchesMovedWithEvent(event);
    // The state is tested after the delegate's turn, so a state change made in its callback
    // decides whether this point is drawn.
    if (isStroking()) touchMoved(locationIn(*this, event));
}

void TouchDrawView::mouseUp(const Event& event) {
    if (delegate_) delegate_->touchesEndedWithEvent(event);
}

void TouchDrawView::mouseEntered(const Event&) {
    NotificationCenter::defaultCenter().postNotificationName(kNotificationMouseIn);
}

void TouchDrawView::mouseExited(const Event&) {
    NotificationCenter::defaultCenter().postNotificationName(kNotificationMouseout);
}

void TouchDrawView::drawRect(GraphicsContext& c, const Rect&) {
    if (!isStroking()) return;
    // The present brush size applies to all stored curves, earlier ones included, whereas discs in
    // the stroke image keep the size they were stamped with.
    c.setLineWidth(brushSize_);
    c.setStrokeColor(Color(0, 1, 0, 0.7));
    c.strokePath(plusPath_);
    c.setStrokeColor(Color(1, 0, 0, 0.3));
    c.strokePath(minusPath_);
}

}  // namespace tools
