#pragma once
// The painting canvas: every mouse-down and drag becomes a stroke step (two
// ends in fractions of the canvas), drawn as a row of brush dabs into a
// surface that keeps its pixels, while the step list keeps the strokes in a
// size-independent form for replay. The editing screen reads the list after
// each stroke, replays a kept list after a re-layout, clears the canvas and
// reads the painted pixels back (snapshot(), from a background task).
//
// Flipped: view coordinates start at the top left. Steps hold fractions of
// the frame at recording time and are mapped back with the frame at drawing
// time; a step with an end outside the canvas stays in the list but is not
// drawn.
//
// Each redraw draws every step recorded since the last one, in order, so
// drag events that arrive between two redraws leave no gap. The list is
// handed out and taken in as a copy; steps are immutable and may be read on
// any thread.

#include <memory>

#include "platform/Color.h"
#include "platform/dispatch/Dispatch.h"
#include "platform/gl/OpenGLView.h"
#include "tools/AKPaintStep.h"

namespace tools {

class AKPaintView : public platform::gl::OpenGLView {
public:
    explicit AKPaintView(const platform::Rect& frame = {});
    ~AKPaintView() override;

    bool isFlipped() const override { return true; }
    static platform::gl::PixelFormat defaultPixelFormat();
    // A new empty step list and the context's set-up: paint blending,
    // transparent clear colour.
    void prepareOpenGL() override;

    // The step list; none until the context is prepared.
    const AKPaintSession* paintSession() const { return paintSession_.get(); }

    // Brush settings, pushed in by AKPaintControl. Each new step carries
    // those of the moment it is made.
    platform::ImageRef brush() const { return brush_; }
    void setBrush(platform::ImageRef brush) { brush_ = std::move(brush); }
    const platform::Color& brushColor() const { return brushColor_; }
    void setBrushColor(const platform::Color& color) { brushColor_ = color; }
    float pointSize() const { return pointSize_; }  // dab diameter, view points
    void setPointSize(float size) { pointSize_ = size; }
    float brushPixelStep() const { return brushPixelStep_; }  // dab spacing, view points
    void setBrushPixelStep(float step) { brushPixelStep_ = step; }
    float hardness() const { return hardness_; }
    void setHardness(float hardness) { hardness_ = hardness; }
    bool eraser() const { return eraser_; }
    void setEraser(bool eraser) { eraser_ = eraser; }
    float pointAlpha() const { return pointAlpha_; }
    void setPointAlpha(float alpha) { pointAlpha_ = alpha; }
    int toolType() const { return toolType_; }
    void setToolType(int type) { toolType_ = type; }

    void mouseDown(const platform::ui::Event& event) override;
    void mouseDragged(const platform::ui::Event& event) override;
    // Posts "notificationBurshDrawedRegionUpdated".
    void mouseUp(const platform::ui::Event& event) override;
    // Cursor upkeep while the pointer is over the canvas, and the pointer
    // notifications "notificationMouseIn" (not while the interface is
    // disabled) and "notificationMouseout".
    void mouseEntered(const platform::ui::Event& event) override;
    void mouseExited(const platform::ui::Event& event) override;
    // In a window the canvas tracks the pointer over its bounds.
    void viewDidMoveToWindow() override;

    // Draws the steps not drawn yet; clears the surface while the list is
    // empty.
    void drawRect(platform::GraphicsContext& unused, const platform::Rect& dirtyRect) override;

    // A copy of the step list: later strokes do not change it.
    AKPaintSteps arrDrawedPoints() const;
    // Empties the list and the surface.
    void clearDrawing();
    // Adopts a copy of the steps as the list and draws all of it on a clean
    // surface. Afterwards the brush settings are those of the last step drawn.
    void restoreDrawedPoints(AKPaintSteps steps);
    // The undo path: the list becomes the array's steps (in their array
    // form), drawn afresh on a clean surface, and the array becomes the undo
    // array; the window's undo manager gets the step that brings back the
    // undo array before it.
    void updatePaintCanvasBySessionDataArray(const std::vector<PaintStepData>& dataArray);
    // The array the undo path last applied; empty after a clear.
    const std::vector<PaintStepData>& undoArray() const { return undoArray_; }

    // The brush cursor: a yellow circle of the point size with a dark amber
    // (red while erasing) inner ring, its hot spot at the centre.
    platform::ImageRef cursorImage() const;
    // While the pointer is over the canvas a 0.1 s timer keeps its cursor.
    bool isCheckingMouse() const { return mouseTimer_ != nullptr; }
    // The timer's ticks so far.
    int cursorTicks() const { return cursorTicks_; }

    // Dabs of a segment: one per spacing along it (the end point excluded),
    // at least one; a spacing that is not a positive number gives one.
    static size_t dabCountForSegment(float length, float spacing);
    // Room of the vertex buffer that every canvas shares, in points.
    static size_t vertexBufferCapacity();

private:
    using Current = platform::gl::Context::Current;

    void updateMatrices(Current& gl);
    std::shared_ptr<AKPaintStep> paintStepFromPoint(platform::Point start, platform::Point end) const;
    platform::Point fractionOfEvent(const platform::ui::Event& event) const;
    void sendDrawingEndedNotification();
    // Builds the texture from the brush when the brush, eraser or alpha
    // changed since it was last built; binds it.
    void bindBrush(Current& gl);
    void bindPointSize(Current& gl);
    void bindBrushColor(Current& gl);
    void bindEraser(Current& gl);
    void applySettingsOfStep(const AKPaintStep& step);
    // Draws one step when both its ends lie inside the canvas; the wipe
    // pass erases instead, whatever the step's flag.
    void drawStep(Current& gl, const AKPaintStep& step, bool wipe);
    void renderLineFromPoint(Current& gl, platform::Point start, platform::Point end);
    void removeAllPixelsDrawed(Current& gl);
    void deleteBrushTexture(Current& gl);
    void checkMouseAfterDelay();
    void checkMouseCursor(bool showBrush);
    void startMouseTimer();
    void stopMouseTimer();

    std::unique_ptr<AKPaintSession> paintSession_;
    size_t drawnSteps_ = 0;  // the list's steps already on the surface
    platform::ImageRef brush_;
    platform::Color brushColor_ = platform::Color::clear();
    float pointSize_ = 66, brushPixelStep_ = 6.6f;
    float hardness_ = 0.5f;
    bool eraser_ = false;
    float pointAlpha_ = 0.5f;
    int toolType_ = 0;

    unsigned brushTexture_ = 0;
    struct TextureKey {
        long long brushPixels = 0;  // the brush bitmap's identity, 0 for none
        bool eraser = false;
        float alpha = 0;
        friend bool operator==(const TextureKey&, const TextureKey&) = default;
    } textureKey_;
    platform::Rect lastBounds_{0, 0, -1, -1};
    platform::Point firstLocation_;
    std::vector<PaintStepData> undoArray_;
    std::shared_ptr<platform::dispatch::PerformToken> mouseTimer_;
    int cursorTicks_ = 0;
};

}  // namespace tools
