/*
 * Records mouse strokes as steps in a session and draws each one as a row of textured points
 * through OpenGL. The mouse handlers only append steps and ask for a redraw; drawRect then draws
 * the list from drawnSteps_ onward over pixels already on the surface. The brush fields serve
 * twice: a new step copies them, and drawing a step overwrites them before the bind calls read
 * them. Code that replaces the list must therefore also clear the surface and set drawnSteps_ to
 * match, or steps are lost or painted twice.
 */
#include "tools/AKPaintView.h"

#include <QPointer>

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/ApplicationState.h"
#include "engine/Utils.h"
#include "platform/graphics/GraphicsContext.h"
#include "platform/ui/Cursor.h"
#include "platform/ui/NotificationCenter.h"
#include "platform/ui/Window.h"
#include "tools/AKPaintControl.h"
#include "tools/NSImageAKAdditions.h"

namespace tools {

using platform::Color;
using platform::ImageRef;
using platform::Point;
using platform::Rect;
using platform::gl::BlendFactor;
using platform::ui::Event;
using platform::ui::NotificationCenter;

namespace {

// Finer spacing than this paints nothing new and only costs dabs.
constexpr float kMinDabSpacing = 0.1f;
// Caps one segment at 1,048,576 dabs, so the shared vertex buffer stays within 8 MiB at two 4-byte
// floats per point.
constexpr size_t kMaxDabsPerSegment = size_t(1) << 20;

// Vertex positions (x, y) of the segment being drawn: shared by every
// canvas, used on the main thread only, grown by doubling from 64 points
// and never shrunk, so drawing stops allocating once it has met its
// longest segment.
struct VertexBuffer {
    std::unique_ptr<float[]> points;
    // Counted in points, not floats: the array holds twice this many values.
    size_t capacity = 0;
};

VertexBuffer& vertexBuffer() {
    static VertexBuffer buffer;
    return buffer;
}

// Growing discards the old contents, so the caller must fill every point it draws, and the pointer
// holds only until a larger request. A first request for 100 points gives room for 128, which is
// 256 floats.
float* vertexRoom(size_t count) {
    VertexBuffer& b = vertexBuffer();
    size_t capacity = b.capacity ? b.capacity : 64;
    while (capacity < count) capacity *= 2;
    if (capacity != b.capacity || !b.points) {
        b.points = std::make_unique<float[]>(capacity * 2);
        b.capacity = capacity;
    }
    return b.points.get();
}

engine::Utils& utils() { return engine::Utils::sharedUtils(); }

}  // namespace

AKPaintView::AKPaintView(const Rect& frame) : OpenGLView(frame) {}

// Old areas go first, so moving from one window to another does not leave the canvas with two
// areas and doubled enter and exit events.
void AKPaintView::viewDidMoveToWindow() {
    removeAllTrackingAreas();
    if (!window()) return;
    addTrackingArea({Rect(), platform::ui::TrackingMouseEnteredAndExited | platform::ui::TrackingInVisibleRect, {}, false});
}

// The timer's closure holds a bare this pointer, so it must not outlive the view.
AKPaintView::~AKPaintView() { stopMouseTimer(); }

platform::gl::PixelFormat AKPaintView::defaultPixelFormat() {
    using A = platform::gl::PixelFormatAttribute;
    return {{{A::Accelerated, 1}, {A::NoRecovery, 1}, {A::ColorSize, 32}, {A::AllowOfflineRenderers, 1}}};
}

void AKPaintView::prepareOpenGL() {
    paintSession_ = std::make_unique<AKPaintSession>();
    // Goes with the new list: a count left from the old one would make drawRect skip the first
    // steps.
    drawnSteps_ = 0;
    auto gl = openGLContext().makeCurrent();
    gl.setBlendEnabled(false);
    gl.setBlendEnabled(true);
    // Blending for premultiplied colour: the source is added whole and the destination keeps what
    // the source alpha leaves, so a source alpha of 0.25 keeps 75% of the pixel beneath.
    gl.blendFunc(BlendFactor::One, BlendFactor::OneMinusSrcAlpha);
    gl.clearColor(0, 0, 0, 0);
}

// Does nothing while the bounds are unchanged. lastBounds_ starts with a width and height of -1,
// so the first call gets through. One GL unit then equals one view point, with the origin at the
// bottom left.
void AKPaintView::updateMatrices(Current& gl) {
    const Rect b = bounds();
    if (b == lastBounds_) return;
    // The surface already has the bounds' whole-pixel size.
    gl.viewport(0, 0, gl.surfaceWidth(), gl.surfaceHeight());
    gl.ortho(0, b.width(), 0, b.height(), -1, 1);
    lastBounds_ = b;
}

// ---- Stroke capture

Point AKPaintView::fractionOfEvent(const Event& event) const {
    const Point p = convertPointFromView(event.locationInWindow, nullptr);
    return utils().convertedPointToPercentBase(p, frame().size);
}

std::shared_ptr<AKPaintStep> AKPaintView::paintStepFromPoint(Point start, Point end) const {
    return AKPaintStep::initWithColor(brushColor_, start, end, pointSize_, hardness_, eraser_, pointAlpha_,
                                      brushPixelStep_);
}

// Start and end are the same point; the zero length yields exactly one dab, so a plain click
// leaves a dot.
void AKPaintView::mouseDown(const Event& event) {
    prepareIfNeeded();
    firstLocation_ = fractionOfEvent(event);
    paintSession_->addStep(paintStepFromPoint(firstLocation_, firstLocation_));
    setNeedsDisplay();
}

void AKPaintView::mouseDragged(const Event& event) {
    // Without a session no mouse-down has set the stroke's starting point.
    if (!paintSession_) return;
    const Point location = fractionOfEvent(event);
    paintSession_->addStep(paintStepFromPoint(firstLocation_, location));
    firstLocation_ = location;
    setNeedsDisplay();
}

void AKPaintView::mouseUp(const Event&) {
    // Steps still waiting for a redraw are drawn now, so whoever reads the
    // surface back at the end of the stroke gets all of it.
    display();
    // Comes after the redraw because observers may read the pixels as soon as they are told.
    sendDrawingEndedNotification();
}

void AKPaintView::sendDrawingEndedNotification() {
    NotificationCenter::defaultCenter().postNotificationName("notificationBurshDrawedRegionUpdated");
}

// ---- Drawing

void AKPaintView::drawRect(platform::GraphicsContext&, const Rect&) {
    if (!paintSession_) return;
    auto gl = openGLContext().makeCurrent();
    updateMatrices(gl);
    const AKPaintSteps& steps = paintSession_->steps();
    if (steps.empty()) gl.clear();
    brush_ = AKPaintControl::brushImageWithHardness(hardness_, eraser_, 1);
    // The count also moves past a step that drawStep refuses, so a later redraw does not try it
    // again.
    for (; drawnSteps_ < steps.size(); ++drawnSteps_) drawStep(gl, *steps[drawnSteps_], false);
    gl.finish();
    gl.flush();
}

// Only hardness and alpha call for a new brush image here. Colour and point size are passed to GL
// separately by the bind calls, so changing them needs no new texture.
void AKPaintView::applySettingsOfStep(const AKPaintStep& step) {
    if (step.hardness() != hardness_ || step.alpha() != pointAlpha_) {
        brush_ = AKPaintControl::brushImageWithHardness(step.hardness(), eraser_, step.alpha());
        hardness_ = step.hardness();
        pointAlpha_ = step.alpha();
    }
    if (step.color() != brushColor_) brushColor_ = step.color();
    if (step.eraser() != eraser_) eraser_ = step.eraser();
    if (step.pointSize() != pointSize_) pointSize_ = step.pointSize();
    if (step.brushPixelStep() != brushPixelStep_) brushPixelStep_ = step.brushPixelStep();
}

void AKPaintView::drawStep(Current& gl, const AKPaintStep& step, bool wipe) {
    // Fractions are scaled by the present frame, so an end stored as (0.5, 0.25) lands on (400,
    // 150) in an 800 by 600 canvas, whatever size it was recorded at.
    const platform::Size size = frame().size;
    const Point start = utils().convertedPointToFrameBase(step.start(), size);
    const Point end = utils().convertedPointToFrameBase(step.end(), size);
    // The right and bottom edges lie outside.
    const Rect canvas(0, 0, size.width, size.height);
    // Leaves before the settings are applied, so a skipped step does not alter the brush fields.
    if (!canvas.contains(start) || !canvas.contains(end)) return;
    // Must precede the binds: the branch below reads eraser_, and the bind calls read the colour,
    // size and brush set here.
    applySettingsOfStep(step);
    if (wipe || eraser_)
        bindEraser(gl);
    else
        bindBrushColor(gl);
    bindPointSize(gl);
    bindBrush(gl);
    renderLineFromPoint(gl, start, end);
}

// Rounds up, so dabs lie no further apart than asked unless the cap applies: a length of 20 at
// spacing 6.6 gives 3.03, hence 4 dabs placed 5 points apart.
size_t AKPaintView::dabCountForSegment(float length, float spacing) {
    // The negated comparison also catches NaN, for which length > 0 is false.
    if (!(length > 0) || !std::isfinite(length)) return 1;
    if (!(spacing > 0) || !std::isfinite(spacing)) return 1;
    const float count = std::ceil(length / std::max(spacing, kMinDabSpacing));
    // Compared as a float before the cast, since converting a float too large for size_t is
    // undefined.
    return count >= float(kMaxDabsPerSegment) ? kMaxDabsPerSegment : std::max<size_t>(1, size_t(count));
}

size_t AKPaintView::vertexBufferCapacity() { return vertexBuffer().capacity; }

void AKPaintView::renderLineFromPoint(Current& gl, Point start, Point end) {
    // GL runs upwards.
    const double height = bounds().height();
    // Steps use a top-left origin: in a canvas 600 high, y = 100 becomes 500.
    start.y = height - start.y;
    end.y = height - end.y;
    const float dx = float(end.x - start.x), dy = float(end.y - start.y);
    const float length = std::sqrt(dx * dx + dy * dy);
    const size_t count = dabCountForSegment(length, brushPixelStep_);
    float* points = vertexRoom(count);
    for (size_t i = 0; i < count; ++i) {
        // Runs from 0 to just below 1, leaving out the end point. The next drag segment begins
        // there, so the joint between the two is not painted twice.
        const float t = float(i) / float(count);
        points[2 * i] = float(start.x) + t * dx;
        points[2 * i + 1] = float(start.y) + t * dy;
    }
    gl.drawPoints(points, count);
}

// Sets the blend function every time because an erasing step drawn before may have left its own in
// place.
void AKPaintView::bindBrushColor(Current& gl) {
    gl.blendFunc(BlendFactor::One, BlendFactor::OneMinusSrcAlpha);
    gl.color4f(float(brushColor_.red), float(brushColor_.green), float(brushColor_.blue), float(brushColor_.alpha));
}

// Adds no colour and scales what is there by one minus the source alpha, so a dab pixel of alpha
// 0.25 leaves three quarters of the paint.
void AKPaintView::bindEraser(Current& gl) {
    gl.blendFunc(BlendFactor::Zero, BlendFactor::OneMinusSrcAlpha);
    gl.color4f(0, 0, 0, 1);
}

void AKPaintView::bindPointSize(Current& gl) { gl.pointSize(pointSize_); }

void AKPaintView::deleteBrushTexture(Current& gl) {
    if (brushTexture_) gl.deleteTexture(brushTexture_);
    brushTexture_ = 0;
    // Cleared together with the handle; bindBrush takes a handle of 0 to mean that nothing can be
    // reused.
    textureKey_ = {};
}

// Reuses the uploaded texture while the bitmap, eraser flag and alpha all match the key, so a run
// of steps with one brush uploads once.
void AKPaintView::bindBrush(Current& gl) {
    const bool usable = brush_ && brush_->isValid();
    const TextureKey key{usable ? brush_->bitmap().cacheKey() : 0, eraser_, pointAlpha_};
    if (brushTexture_ && key == textureKey_) return gl.bindTexture(brushTexture_);
    deleteBrushTexture(gl);
    if (!usable) return;  // no brush, no trace
    // Premultiplied with alpha first, uploaded byte for byte: the texture's
    // first channel carries the alpha. A white brush has four equal bytes.
    const platform::BitmapImageRef cgImage = NSImageAKAdditions::CGImage(*brush_);
    if (!cgImage) return;
    const QImage pixels = cgImage->toImageFormat();
    const int w = pixels.width(), h = pixels.height();
    std::vector<uint8_t> bytes(size_t(w) * size_t(h) * 4);
    for (int y = 0; y < h; ++y) {
        const uint8_t* from = pixels.constScanLine(y);
        uint8_t* to = bytes.data() + size_t(y) * size_t(w) * 4;
        // Moves alpha from last to first: bytes 10, 20, 30, 40 become 40, 10, 20, 30.
        for (int x = 0; x < w; ++x, from += 4, to += 4) to[0] = from[3], to[1] = from[0], to[2] = from[1], to[3] = from[2];
    }
    brushTexture_ = gl.genTexture();
    gl.bindTexture(brushTexture_);
    gl.texImage2D(w, h, bytes.data());
    // Stored only after the upload, so a build that stopped early is tried again at the next step.
    textureKey_ = key;
}

// ---- Clear, replay and the wipe pass

void AKPaintView::removeAllPixelsDrawed(Current& gl) {
    updateMatrices(gl);
    if (paintSession_->steps().empty()) gl.clear();
    brush_ = AKPaintControl::brushImageWithHardness(hardness_, eraser_, 1);
    // Every recorded dab is erased the way an erasing dab erases. Both
    // callers clear the whole surface right after, so only the settings of
    // the steps are taken over; drawing the dabs would change no pixel.
    const platform::Size size = frame().size;
    const Rect canvas(0, 0, size.width, size.height);
    // Walks the list in order, so the last step with both ends inside decides the settings left
    // behind.
    for (const auto& step : paintSession_->steps())
        if (canvas.contains(utils().convertedPointToFrameBase(step->start(), size)) &&
            canvas.contains(utils().convertedPointToFrameBase(step->end(), size)))
            applySettingsOfStep(*step);
    gl.finish();
    gl.flush();
}

void AKPaintView::clearDrawing() {
    prepareIfNeeded();
    auto gl = openGLContext().makeCurrent();
    deleteBrushTexture(gl);
    // Reads the old list, so it has to run before the list is emptied.
    removeAllPixelsDrawed(gl);
    undoArray_.clear();
    paintSession_->setSteps({});
    drawnSteps_ = 0;
    gl.clearColor(0, 0, 0, 0);
    gl.clear();
    gl.finish();
}

void AKPaintView::restoreDrawedPoints(AKPaintSteps steps) {
    prepareIfNeeded();
    auto gl = openGLContext().makeCurrent();
    removeAllPixelsDrawed(gl);
    gl.clearColor(0, 0, 0, 0);
    gl.clear();
    gl.finish();
    // drawStep and the wipe pass dereference every entry, so null ones are dropped before the list
    // is adopted.
    std::erase(steps, nullptr);
    paintSession_->setSteps(std::move(steps));
    for (const auto& step : paintSession_->steps()) drawStep(gl, *step, false);
    // Marks the whole list as drawn; otherwise the redraw requested below would paint it again and
    // thicken translucent strokes.
    drawnSteps_ = paintSession_->steps().size();
    gl.finish();
    gl.flush();
    update();
}

void AKPaintView::updatePaintCanvasBySessionDataArray(const std::vector<PaintStepData>& dataArray) {
    // Captures the old undo array before it is replaced at the end. Running the closure comes back
    // through this method and so registers the opposite step. The guarded pointer turns it into a
    // no-op once the canvas is gone.
    if (platform::ui::Window* w = window())
        w->undoManager().registerUndo([canvas = QPointer<AKPaintView>(this), previous = undoArray_] {
            if (canvas) canvas->updatePaintCanvasBySessionDataArray(previous);
        });
    prepareIfNeeded();
    AKPaintSession rebuilt;
    rebuilt.setDataArray(dataArray);
    restoreDrawedPoints(rebuilt.steps());
    undoArray_ = dataArray;
}

AKPaintSteps AKPaintView::arrDrawedPoints() const {
    return paintSession_ ? paintSession_->steps() : AKPaintSteps();
}

// ---- Pointer and cursor

ImageRef AKPaintView::cursorImage() const {
    const double s = pointSize_;
    // A null result makes checkMouseCursor leave the current cursor alone.
    if (!(s > 0) || !std::isfinite(s)) return nullptr;
    return platform::Image::makeByDrawing(platform::Size(s + 1, s + 1), [&](platform::GraphicsContext& c) {
        const Color yellow(1, 1, 0, 1);
        c.setStrokeColor(yellow);
        c.setLineWidth(1);
        // For a point size of 66 the image is 67 points square, this circle spans 1 to 66 and the
        // inner ring 2 to 65.
        c.strokeEllipse(Rect(1, 1, s - 1, s - 1));
        c.setFillColor(yellow.withAlpha(0.1));
        c.fillEllipse(Rect(1, 1, s - 1, s - 1));
        c.setStrokeColor(eraser_ ? Color(1, 0, 0, 1) : Color(190 / 255.0, 126 / 255.0, 6 / 255.0, 1));
        c.strokeEllipse(Rect(2, 2, s - 3, s - 3));
    });
}

void AKPaintView::checkMouseCursor(bool showBrush) {
    if (!showBrush) return platform::ui::Cursor::arrowCursor().set();
    if (ImageRef image = cursorImage()) setCursorImage(*image, Point(pointSize_ / 2, pointSize_ / 2));
}

// Each delay fires once and the closure arms the next, so stopping first keeps a single chain
// running when the pointer enters again.
void AKPaintView::startMouseTimer() {
    stopMouseTimer();
    mouseTimer_ = platform::dispatch::performAfterDelay(0.1, [this] {
        ++cursorTicks_;
        checkMouseAfterDelay();
        // A stop made during the check resets the token, and the chain ends here.
        if (mouseTimer_) startMouseTimer();
    });
}

void AKPaintView::stopMouseTimer() {
    if (mouseTimer_) mouseTimer_->cancel();
    mouseTimer_.reset();
}

void AKPaintView::checkMouseAfterDelay() {
    const engine::ApplicationState& app = engine::ApplicationState::shared();
    platform::ui::Window* w = window();
    // Outside the canvas, in an inactive application or in a window without key status, the cursor
    // belongs to others and is not touched.
    if (!bounds().contains(pointerLocation()) || !app.isAppActive() || !w || !w->isKeyWindow()) return;
    checkMouseCursor(!app.isUiDisabled());
}

void AKPaintView::mouseEntered(const Event&) {
    // Started even while the interface is disabled, so the brush cursor appears about 0.1 s after
    // it is enabled with the pointer still inside.
    startMouseTimer();
    if (engine::ApplicationState::shared().isUiDisabled()) return checkMouseCursor(false);
    checkMouseCursor(true);
    NotificationCenter::defaultCenter().postNotificationName("notificationMouseIn");
}

void AKPaintView::mouseExited(const Event&) {
    checkMouseCursor(false);
    NotificationCenter::defaultCenter().postNotificationName("notificationMouseout");
    stopMouseTimer();
}

}  // namespace tools
