/*
 * Turns mouse events into strokes on the main thread and draws them into a mask bitmap on one
 * worker thread. A press puts a stroke in the shared queue, drags add points to it, and a release
 * or an exit marks it ended; the worker then drains it, runs the optional mask operation and posts
 * copies back for the overlay. The queue, the points and the bitmap are guarded by the lock in the
 * shared block, which outlives the view if the worker or a posted block still needs it. A
 * generation number lets the main thread drop overlay copies made before the mask was replaced or
 * cleared.
 */
#include "tools/VMBrushImageView.h"

#include <chrono>
#include <cmath>

#include "engine/ApplicationState.h"
#include "platform/graphics/GraphicsContext.h"
#include "platform/ui/Cursor.h"
#include "platform/ui/NotificationCenter.h"
#include "platform/ui/Pointer.h"
#include "platform/ui/Window.h"

namespace tools {

using namespace platform;
using namespace platform::ui;

namespace {

constexpr Color kGreen{0, 1, 0, 1};
constexpr Color kRed{1, 0, 0, 1};
// The worker's look at an empty queue, while the pointer may still add to it.
constexpr auto kIdleLook = std::chrono::milliseconds(30);
// Larger brushes give no cursor picture.
constexpr double kMaxCursorRadius = 512;
// The centre-point cursor's cross: its bars lie at this x and this y (y up).
constexpr double kCrossAt = 25;

// Relies on the numbering of the types: 0 to 2 are soft, 3 and up are not.
bool isSoft(unsigned type) { return type <= BrushTypeSoftErase; }

// The mask shown half transparent, one pixel per point from the view's
// lower left, as the strokes are drawn; pointer events go to the brush view.
class ScribbleView final : public ImageView {
public:
    using ImageView::ImageView;
    void drawRect(GraphicsContext& context, const Rect&) override {
        const ImageRef& mask = image();
        if (!mask || !mask->isValid()) return;
        context.setAlpha(0.5);
        context.drawImage(*mask, Rect(PointZero, mask->size()));
    }
};

// A whole-point size, or none for an empty or unusable one.
Size wholePoints(Size s) {
    // NaN and infinity are caught first, since floor would pass them on. A size of 640.5 by 480.9
    // gives 640 by 480, and a side below 1 gives 0.
    if (!std::isfinite(s.width) || !std::isfinite(s.height)) return SizeZero;
    return Size(std::floor(s.width), std::floor(s.height));
}

}  // namespace

VMBrushImageView::VMBrushImageView(const Rect& frame) : ImageView(frame), shared_(std::make_shared<Shared>()) {
    shared_->view = this;
    scribbleView_ = new ScribbleView(bounds());
    scribbleView_->setAutoresizingMask(ViewWidthSizable | ViewHeightSizable);
    addSubview(scribbleView_);
    // Called by hand so that the tracking area exists before the view is put in a window.
    viewDidMoveToWindow();
    for (const char* key : {"brushType", "brushRadius", "brushHardness"})
        brushObservations_.push_back(addObserverForKeyPath(key, [this] { updateCursor(); }));
}

platform::GraphicsPathRef VMBrushImageView::cgPathWithBezierPath(const platform::BezierPath& path) {
    return platform::graphicsPathFromBezierPath(path);
}

// The order matters. Clearing the view pointer turns blocks already posted to the main queue into
// no-ops, and setting the flag under the lock keeps the worker from missing it between its check
// and its wait. The join waits for a mask operation in progress, so such an operation must not
// itself wait for the main thread.
VMBrushImageView::~VMBrushImageView() {
    shared_->view = nullptr;
    if (mouseTimer_) mouseTimer_->cancel();
    {
        std::lock_guard<std::mutex> hold(shared_->lock);
        shared_->stopping = true;
    }
    shared_->wake.notify_all();
    if (worker_.joinable()) worker_.join();
}

void VMBrushImageView::setBrushType(unsigned type) {
    brushType_ = type;
    didChangeValueForKey("brushType");
}

// Stores the radius as given; the limits are applied in increaseBrushRadius and
// decreaseBrushRadius. The value is stored before observers are told, so they read the new one.
void VMBrushImageView::setBrushRadius(float radius) {
    brushRadius_ = radius;
    didChangeValueForKey("brushRadius");
}

void VMBrushImageView::setBrushHardness(float hardness) {
    brushHardness_ = hardness;
    didChangeValueForKey("brushHardness");
}

void VMBrushImageView::viewDidMoveToWindow() {
    // Old areas go first, so that repeated moves between windows don't pile up areas and double
    // the enter and exit events.
    removeAllTrackingAreas();
    TrackingArea area;
    area.options = TrackingMouseEnteredAndExited | TrackingInVisibleRect;
    addTrackingArea(area);
}

// Paints nothing, so the photo held as this view's image is not drawn here. It gives the mask its
// size and is handed to the mask operation.
void VMBrushImageView::drawRect(GraphicsContext&, const Rect&) {}

void VMBrushImageView::setRawImage(ImageRef image) {
    setImage(image);
    ImageRef mask;
    // An existing maskImage_ wins over the photo, even when their sizes differ. The bitmap gets
    // its own copy, so strokes don't alter the image that the overlay or a caller holds.
    if (maskImage_ && maskImage_->isValid())
        mask = maskImage_->copy();
    else if (image) {
        Size whole = wholePoints(image->size());
        if (!whole.isEmpty()) mask = Image::make(whole);
    }
    {
        std::lock_guard<std::mutex> hold(shared_->lock);
        shared_->maskRep = mask;
        // Overlay copies of the former bitmap that are still on their way to the main thread are
        // recognised as stale by this.
        ++shared_->generation;
    }
    scribbleView_->setImage(maskImage_ && maskImage_->isValid() ? maskImage_ : nullptr);
}

void VMBrushImageView::hideCustomCursor() {
    showCursor_ = false;
    // The tick re-arms itself only while mouseTimer_ is set and not cancelled, so this ends the
    // chain. Showing the cursor again does not restart it; the next mouseEntered does.
    if (mouseTimer_) mouseTimer_->cancel();
    mouseTimer_.reset();
}

void VMBrushImageView::resetAll() {
    {
        std::lock_guard<std::mutex> hold(shared_->lock);
        // The strokes stay in the queue with no points, and the worker finishes and removes them
        // in its usual way. The lock is released before resetMask, which takes it again, because a
        // std::mutex can't be locked twice by one thread.
        for (const std::shared_ptr<Stroke>& s : shared_->strokes) s->points.clear();
    }
    maskImage_.reset();
    scribbleView_->setImage(nullptr);
    resetMask();
}

void VMBrushImageView::resetMask() {
    ImageRef cleared;
    {
        std::lock_guard<std::mutex> hold(shared_->lock);
        if (shared_->maskRep) {
            GraphicsContext context(*shared_->maskRep);
            // Copy mode overwrites the pixels with clear; normal blending of a clear colour would
            // leave the mask as it was.
            context.setCompositeOperation(CompositeOperation::Copy);
            context.setFillColor(Color::clear());
            context.fillRect(Rect(PointZero, shared_->maskRep->size()));
            cleared = shared_->maskRep->copy();
        }
        // Copies the worker took before the reset must not come back.
        ++shared_->generation;
    }
    scribbleView_->setImage(cleared);
}

// Gives the mask as drawn so far, without waiting for queued strokes. The result is also kept as
// maskImage_, from which the next setRawImage starts.
ImageRef VMBrushImageView::outMask() {
    {
        std::lock_guard<std::mutex> hold(shared_->lock);
        maskImage_ = shared_->maskRep ? shared_->maskRep->copy() : std::make_shared<Image>();
    }
    return maskImage_;
}

void VMBrushImageView::setPointCenterCursor() {
    // Must be saved before the type is overwritten; mouseDown puts it back after the click.
    lastBrushType_ = brushType_;
    setBrushType(BrushTypeCenterPoint);
}

void VMBrushImageView::increaseBrushRadius(float amount) {
    // With the default maximum of 40, a radius of 38 raised by 5 becomes 40, not 43.
    setBrushRadius(std::min(brushRadius_ + amount, maxBrushRadius_));
}

void VMBrushImageView::decreaseBrushRadius(float amount) {
    setBrushRadius(std::max(brushRadius_ - amount, minBrushRadius_));
}

void VMBrushImageView::holdProcess() {
    // Further points are now refused by queuePoint, while those already queued are still drawn.
    // Once they are used up, the worker takes the stroke as ended.
    if (current_) current_->scribbling = false;
}

void VMBrushImageView::restartProcess() {
    // Bound to the stroke that is current at the call, not to one begun during the delay. The weak
    // pointer makes the block do nothing if that stroke is gone.
    std::weak_ptr<Stroke> stroke = current_;
    dispatch::performAfterDelay(0.1, [stroke] {
        if (auto s = stroke.lock()) s->scribbling = true;
    });
}

// Takes effect with the next press, because a stroke copies both values when it begins. The
// operation runs on the worker thread with the lock released.
void VMBrushImageView::setMaskOperation(MaskOperation operation, bool triggerDuringMove) {
    maskOperationBlock_ = std::move(operation);
    triggerDuringMove_ = triggerDuringMove;
}

ScrollView* VMBrushImageView::parentScrollView() const {
    auto* clip = dynamic_cast<ClipView*>(superview());
    return clip ? dynamic_cast<ScrollView*>(clip->superview()) : nullptr;
}

bool VMBrushImageView::isDrawing() const {
    std::lock_guard<std::mutex> hold(shared_->lock);
    // A stroke leaves the queue after its final mask operation, so this stays true while that
    // runs.
    return !shared_->strokes.empty();
}

// ---- strokes (main thread) ----

void VMBrushImageView::mouseDown(const Event& event) {
    Point p = convertPointFromView(event.locationInWindow, nullptr);
    if (brushType_ == BrushTypeCenterPoint) {
        // The type is restored before the notice goes out, so its receivers already see the usual
        // brush. No stroke is begun by this click.
        setBrushType(lastBrushType_);
        NotificationCenter::defaultCenter().postNotificationName(kNotificationCenterPointUpdated, {},
                                                                 {{"point", p}});
        return;
    }
    // Closes a stroke that got no release; otherwise the worker would keep waiting for its points
    // and never reach the new one.
    if (current_) current_->scribbling = false;
    auto stroke = std::make_shared<Stroke>();
    stroke->type = brushType_;
    stroke->radius = brushRadius_;
    // The hardness is the opacity at the rim: 0 fades from full green to nothing, 1 gives an even
    // disc.
    stroke->fillGradient = Gradient::evenlySpaced({kGreen, kGreen.withAlpha(brushHardness_)});
    stroke->eraseGradient = Gradient::evenlySpaced({kRed.withAlpha(0.8), kRed.withAlpha(brushHardness_)});
    stroke->photo = image();
    stroke->maskOperation = maskOperationBlock_;
    stroke->triggerDuringMove = triggerDuringMove_;
    // Kept from going negative because the worker uses (-1, -1) to mean that there is no previous
    // point yet.
    Point start(std::max(0.0, p.x), std::max(0.0, p.y));
    // The start is queued twice: the worker takes the first as its previous point and draws at the
    // second, so a click without a drag leaves a mark.
    stroke->points = {start, start};
    current_ = stroke;
    {
        std::lock_guard<std::mutex> hold(shared_->lock);
        shared_->strokes.push_back(stroke);
    }
    startWorkerIfNeeded();
    shared_->wake.notify_all();
}

void VMBrushImageView::queuePoint(Point p) {
    if (!current_ || !current_->scribbling) return;
    {
        std::lock_guard<std::mutex> hold(shared_->lock);
        current_->points.push_back(p);
    }
    shared_->wake.notify_all();
}

void VMBrushImageView::mouseDragged(const Event& event) {
    Point p = convertPointFromView(event.locationInWindow, nullptr);
    if (current_) current_->isMouseDraggedOutside = false;
    queuePoint(p);
    lastDragPoint_ = p;
}

// The release ends the stroke; the lines of the points still queued are
// drawn, only leaving the view drops them.
void VMBrushImageView::mouseUp(const Event&) {
    if (current_) current_->scribbling = false;
    // Wakes the worker at once rather than at the end of its idle wait.
    shared_->wake.notify_all();
    current_.reset();
}

void VMBrushImageView::mouseExited(const Event&) {
    Cursor::arrowCursor().set();
    NotificationCenter::defaultCenter().postNotificationName(kBrushNotificationMouseout);
    scribbleView_->setHidden(true);
    if (current_) {
        // For the hard brushes, points still queued are now drawn as single dots without the
        // joining line. As current_ is dropped below, dragging back into the view does not resume
        // the stroke; that takes a new press.
        current_->isMouseDraggedOutside = true;
        current_->scribbling = false;
    }
    shared_->wake.notify_all();
    current_.reset();
}

void VMBrushImageView::mouseEntered(const Event&) {
    // Stops the earlier chain, so repeated entries don't leave several ticks running side by side.
    if (mouseTimer_) mouseTimer_->cancel();
    auto token = std::make_shared<std::weak_ptr<dispatch::PerformToken>>();
    std::weak_ptr<Shared> shared = shared_;
    // A repeating tick: each one arms the next until the token is cancelled.
    auto tick = std::make_shared<std::function<void()>>();
    *tick = [shared, tick_ = std::weak_ptr<std::function<void()>>(tick)]() {
        auto s = shared.lock();
        // The function refers to itself weakly, since a strong pointer would keep it alive for
        // good. mouseTick_ is the owner, and replacing it also ends the older chain.
        auto next = tick_.lock();
        if (!s || !s->view || !next) return;
        s->view->checkMouseAfterDelay();
        if (s->view->mouseTimer_ && !s->view->mouseTimer_->isCancelled())
            s->view->mouseTimer_ = dispatch::performAfterDelay(0.1, *next);
    };
    mouseTick_ = tick;
    mouseTimer_ = dispatch::performAfterDelay(0.1, *tick);
    // The timer is already running at this point, so a brush cursor that is switched on appears
    // once the interface is enabled again.
    if (engine::ApplicationState::shared().isUiDisabled()) {
        Cursor::arrowCursor().set();
        return;
    }
    if (showCursor_) showBrushCursor();
    NotificationCenter::defaultCenter().postNotificationName(kBrushNotificationMouseIn);
    scribbleView_->setHidden(false);
}

// Runs about every 0.1 s, also after the pointer has left, since mouseExited doesn't stop the
// timer. That is why the position is tested here before the cursor is touched.
void VMBrushImageView::checkMouseAfterDelay() {
    Window* w = window();
    if (!w) return;
    Point screen = mouseLocation();
    Rect f = w->frame();
    // Taking off the window's origin gives window coordinates: a pointer at (500, 400) and a
    // window at (300, 100) give (200, 300).
    Point inView = convertPointFromView(Point(screen.x - f.x(), screen.y - f.y()), nullptr);
    if (!bounds().contains(inView) || !engine::ApplicationState::shared().isAppActive() || !w->isKeyWindow()) return;
    if (engine::ApplicationState::shared().isUiDisabled())
        Cursor::arrowCursor().set();
    else if (showCursor_)
        showBrushCursor();
}

void VMBrushImageView::showBrushCursor() {
    ImageRef picture = brushCursorImage();
    if (!picture) return Cursor::arrowCursor().set();
    const Size s = picture->size();
    // The brush points with its middle pixel, the centre point with the
    // pixel where the cross's bars meet (hot spots count from the top).
    const Point hotSpot = brushType_ == BrushTypeCenterPoint ? Point(kCrossAt, s.height - 1 - kCrossAt)
                                                             : Point(s.width / 2 - 0.5, s.height / 2 - 0.5);
    // For radius 10 the picture is 21 pixels wide and the hot spot is 21 / 2 - 0.5 = 10, with ten
    // pixels on either side. For the cross it is 50 - 1 - 25 = 24 from the top.
    ImageCursor(picture, hotSpot).set();
}

ImageRef VMBrushImageView::brushCursorImage() const {
    if (brushType_ == BrushTypeCenterPoint)
        return Image::makeByDrawing(Size(50, 50), [](GraphicsContext& c) {
            c.setStrokeColor(Color::black());
            c.strokeEllipse(Rect(1, 1, 48, 48));
            c.setStrokeColor(Color::gray(0.333));
            c.strokeEllipse(Rect(2, 2, 46, 46));
            c.setFillColor(Color::black());
            c.fillRect(Rect(2, kCrossAt, 46, 1));
            c.fillRect(Rect(kCrossAt, 2, 1, 46));
        });
    const double r = brushRadius_;
    // At radius 2 the inner ring is 2 * 2 - 3 = 1 wide, so a smaller radius would leave little or
    // nothing to draw. The caller shows the arrow when there is no picture.
    if (!std::isfinite(r) || r < 2 || r > kMaxCursorRadius) return nullptr;
    Color ring = kRed;
    if (brushType_ == BrushTypeSoftInclude || brushType_ == BrushTypeHardInclude) ring = kGreen;
    if (brushType_ == BrushTypeHardErase) ring = Color::black();
    return Image::makeByDrawing(Size(2 * r + 1, 2 * r + 1), [r, ring](GraphicsContext& c) {
        c.setStrokeColor(Color::white());
        c.strokeEllipse(Rect(1, 1, 2 * r - 1, 2 * r - 1));
        c.setStrokeColor(ring);
        c.strokeEllipse(Rect(2, 2, 2 * r - 3, 2 * r - 3));
    });
}

void VMBrushImageView::showOverlay(ImageRef image) { scribbleView_->setImage(std::move(image)); }

// ---- the worker ----

void VMBrushImageView::startWorkerIfNeeded() {
    // A started thread stays joinable until the destructor joins it, so one worker serves the view
    // for its whole life. It is given the shared block, not the view.
    if (worker_.joinable()) return;
    worker_ = std::thread(&VMBrushImageView::work, shared_);
}

// Holds the lock except while waiting and while a mask operation runs, so the main thread can't
// change the queue or the bitmap in the middle of a drawing turn. The outer loop takes one stroke
// at a time, and the inner one drains its points until the stroke has ended.
void VMBrushImageView::work(std::shared_ptr<Shared> shared) {
    auto post = [&shared](std::function<void(VMBrushImageView&)> step) {
        std::weak_ptr<Shared> weak = shared;
        dispatch::mainQueue().async([weak, step = std::move(step)] {
            if (auto s = weak.lock())
                if (s->view) step(*s->view);
        });
    };
    std::unique_lock<std::mutex> hold(shared->lock);
    for (;;) {
        shared->wake.wait(hold, [&] { return shared->stopping || !shared->strokes.empty(); });
        if (shared->stopping) return;
        std::shared_ptr<Stroke> stroke = shared->strokes.front();
        Point previous(-1, -1);
        for (;;) {
            if (stroke->points.empty()) {
                // An empty queue ends the stroke only when the pointer has let go of it; until
                // then more points may come.
                if (!stroke->scribbling) break;
                shared->wake.wait_for(hold, kIdleLook);
                if (shared->stopping) return;
                continue;
            }
            // Every point of the stroke is drawn, in order, and one copy of
            // the result goes to the overlay per turn.
            bool drew = false;
            while (!stroke->points.empty()) {
                Point current = stroke->points.front();
                stroke->points.pop_front();
                if (previous.x < 0 && previous.y < 0) {
                    previous = current;
                    continue;
                }
                if (shared->maskRep) scribbleFrom(*shared->maskRep, *stroke, previous, current);
                previous = current;
                drew = true;
            }
            // Nothing new to show, for instance when the turn held just the stroke's first point.
            if (!drew || !shared->maskRep) continue;
            if (stroke->maskOperation && stroke->triggerDuringMove) {
                hold.unlock();
                // During a move the operation gets no mask, and its result, if valid, replaces the
                // bitmap. The lock is released so that a slow operation doesn't block the
                // pointer's events.
                ImageRef result = stroke->maskOperation(stroke->photo, nullptr);
                hold.lock();
                if (result && result->isValid()) shared->maskRep = result->copy();
                post([](VMBrushImageView& v) { v.showOverlay(nullptr); });
                continue;
            }
            ImageRef copy = shared->maskRep->copy();
            // Read under the same lock as the copy, so the two belong together. If a reset raises
            // the number from 4 to 5 before the block runs, the copy marked 4 is dropped.
            const uint64_t generation = shared->generation;
            post([copy, generation](VMBrushImageView& v) {
                if (v.shared_->generation == generation) v.showOverlay(copy);
            });
        }
        if (stroke->maskOperation) {
            ImageRef mask = shared->maskRep ? shared->maskRep->copy() : nullptr;
            hold.unlock();
            ImageRef result = stroke->maskOperation(stroke->photo, mask);
            hold.lock();
            // A null or invalid result leaves the drawn mask as it is. The overlay gets a separate
            // copy, because later strokes draw into maskRep.
            if (result && result->isValid()) {
                shared->maskRep = result->copy();
                ImageRef shown = result->copy();
                post([shown](VMBrushImageView& v) { v.showOverlay(shown); });
            }
        }
        // Still the stroke taken above: new ones are added at the back, and nothing else removes
        // any.
        shared->strokes.pop_front();
        // A stroke that began meanwhile tells when it ends.
        if (!shared->strokes.empty()) continue;
        ImageRef finalMask;
        // Soft strokes also renew maskImage_, before the notice is sent; after a hard stroke it
        // keeps its former value until outMask is called. The notice goes out in both cases.
        if (isSoft(stroke->type)) finalMask = shared->maskRep ? shared->maskRep->copy() : std::make_shared<Image>();
        post([finalMask](VMBrushImageView& v) {
            if (finalMask) v.maskImage_ = finalMask;
            NotificationCenter::defaultCenter().postNotificationName(kNotificationBurshDrawedRegionUpdated);
        });
    }
}

void VMBrushImageView::scribbleFrom(Image& mask, const Stroke& stroke, Point from, Point to) {
    const double m = stroke.magnification > 0 && std::isfinite(stroke.magnification) ? stroke.magnification : 1;
    if (!(stroke.radius > 0) || !std::isfinite(stroke.radius)) return;
    // At magnification 1 a radius of 10 gives R = 15. The soft brushes use it whole, for a disc 31
    // wide, while the hard ones take the 5 off again and get a width of 21.
    const double R = std::round(stroke.radius + 5) / m;
    from = Point(std::round(from.x), std::round(from.y));
    to = Point(std::round(to.x), std::round(to.y));
    // A step with either end less than 2 from the left or lower edge is skipped entirely.
    if (from.x < 2 || from.y < 2 || to.x < 2 || to.y < 2) return;
    GraphicsContext context(mask);
    if (!context.isValid()) return;
    if (isSoft(stroke.type)) {
        const double D = 2 * R + 1;
        const Point c(to.x + 0.5, to.y + 0.5);
        if (stroke.type == BrushTypeSoftInclude) {
            // Soft brushes put one disc at the new point and draw no line from the previous one.
            context.drawRadialGradient(stroke.fillGradient, c, 0, c, D / 2);
            return;
        }
        // Removes mask in proportion to the gradient's opacity; its red colour plays no part here.
        if (stroke.type == BrushTypeSoftErase) context.setCompositeOperation(CompositeOperation::DestinationOut);
        // Extending inwards fills the middle with the 0.8 colour. For D = 31 that reaches to about
        // 10.3 from the centre, then changes to the hardness value at 15.5, with nothing beyond.
        context.drawRadialGradient(stroke.eraseGradient, c, D / 3, c, D / 2, GradientExtend{true, false});
        return;
    }
    if (stroke.type > BrushTypeHardErase) return;
    const double h = R - 5, w = 2 * h + 1;
    if (w <= 0) return;
    const Color colour = stroke.type == BrushTypeHardInclude ? kGreen
                         : stroke.type == BrushTypeHardExclude ? kRed
                                                               : Color::black();
    // Clear mode empties the covered pixels whatever the colour.
    if (stroke.type == BrushTypeHardErase) context.setCompositeOperation(CompositeOperation::Clear);
    context.setStrokeColor(colour);
    context.setFillColor(colour);
    if (!stroke.isMouseDraggedOutside) {
        BezierPath path;
        path.moveTo(from);
        path.lineTo(to);
        context.setLineWidth(w);
        context.strokePath(path);
    }
    // The disc rounds off the end of the line and fills the joint with the next one. It is also
    // what marks a click, where both points are the same.
    context.fillEllipse(Rect(to.x - h, to.y - h, w, w));
}

}  // namespace tools
