#pragma once
// The canvas tool host: a transparent view laid exactly over the preview
// that carries at most one shape overlay of each kind (the oval, the band,
// the crop frame, the auto rectangle, the blend band; each covering the
// whole host), forwards their reports to its delegate,
// the editing screen, and hands out their geometry in host points (y up).
// It also posts "notificationMouseIn" / "notificationMouseout" as the
// pointer enters and leaves its frame, watched from its superview so that
// the crossing is heard even while the host is hidden; and it has an edge-stroke mode (states 0 and
// 8) that records two freehand paths and stamps them into two matrices.
//
// Builders replace an overlay of their own kind and leave other kinds
// alone; clear() removes every overlay. Geometry that is empty, negative or
// non-finite puts up no overlay. Main thread only; background work reads
// the geometry through geometrySnapshot(), taken on the main thread.

#include <QPointer>

#include <opencv2/core.hpp>

#include "platform/Image.h"
#include "platform/graphics/BezierPath.h"
#include "platform/graphics/GraphicsPath.h"
#include "platform/ui/View.h"
#include "tools/AutoRectView.h"
#include "tools/BlendRectView.h"
#include "tools/CropRectView.h"
#include "tools/LineRectView.h"
#include "tools/OvelView.h"
#include "tools/ToolGeometry.h"

namespace tools {

class TouchViewDelegate {
public:
    virtual ~TouchViewDelegate() = default;
    // Pointer events that reach the host itself (only while no overlay is up).
    virtual void touchesBeganWithEvent(const platform::ui::Event& event) = 0;
    virtual void touchesMovedWithEvent(const platform::ui::Event& event) = 0;
    virtual void touchesEndedWithEvent(const platform::ui::Event& event) = 0;
    virtual void ovalPositionUpdated() = 0;
    virtual void lineRectPositionUpdated() = 0;
    virtual void autoRectUpdated() = 0;
    virtual void cropRectUpdated() = 0;
    virtual void blendRectPositionUpdated() = 0;
};

class TouchDrawView : public platform::ui::View,
                      public OvalViewDelegate,
                      public LineRectViewDelegate,
                      public CropRectViewDelegate,
                      public BlendRectViewDelegate,
                      public autoRectViewDelegate {
public:
    static constexpr int kStateNone = 14;
    static constexpr int kStateOval = 2;
    static constexpr int kStateHorizontalBand = 3;
    static constexpr int kStateCrop = 6;
    static constexpr int kStateBlend = 9;  // the only state with a blend mask
    static constexpr int kStateForeground = 0;  // edge strokes kept in plusPath
    static constexpr int kStateBackground = 8;  // edge strokes kept in minusPath
    static constexpr int kStateAutoRect = 12;
    // A new crop frame or auto rectangle is set up again this much later.
    static constexpr double kOverlaySetUpDelay = 0.05;
    // Each auto-rectangle report reaches the delegate this much later.
    static constexpr double kAutoRectReportDelay = 0.2;

    explicit TouchDrawView(const platform::Rect& frame = {});
    ~TouchDrawView() override;

    // Creation's own set-up: brush size 10, empty paths, state 14.
    void initTouchView();

    TouchViewDelegate* delegate() const { return delegate_; }
    // Non-owning.
    void setDelegate(TouchViewDelegate* delegate) { delegate_ = delegate; }
    int32_t currentState() const { return currentState_; }
    void setCurrentState(int32_t state) { currentState_ = state; }
    void setToolType(int32_t type) { currentState_ = type; }
    int32_t brushSize() const { return brushSize_; }
    void setbrushSize(int32_t size);
    // The last rect given to drawOval(), drawCropRect(), drawAutoRect(),
    // drawBlendRect(), setCropRectFrame() or drawRectangle().
    platform::Rect rectangle() const { return rectangle_; }
    platform::Point startPoint() const { return startPoint_; }
    platform::Point endPoint() const { return endPoint_; }
    const platform::BezierPath& plusPath() const { return plusPath_; }
    const platform::BezierPath& minusPath() const { return minusPath_; }
    // A picture the host keeps for whoever sets it; the host itself neither
    // sets nor reads it.
    const platform::ImageRef& incrementalImage() const { return incrementalImage_; }
    void setIncrementalImage(platform::ImageRef image) { incrementalImage_ = std::move(image); }
    // The path for the 2-D drawing: its elements in order, closed at the end
    // when it does not end with a close; none for an empty path.
    static platform::GraphicsPathRef cgPathFromBeizerPath(const platform::BezierPath& path);
    OvelView* oval() const { return oval_; }
    LineRectView* lineRectvw() const { return lineRectvw_; }
    CropRectView* cropRectvw() const { return cropRectvw_; }
    AutoRectView* autoRectvw() const { return autoRectvw_; }
    BlendRectView* blendRectvw() const { return blendRectvw_; }

    // ---- Builders

    // Replaces the oval overlay with a new one on the rect (state 2).
    void drawOval(const platform::Rect& rect);
    // Re-frames the oval overlay (shown again); the stored rectangle stays.
    void setOvalRectFrameAfterDelay(const platform::Rect& rect);
    // Replaces the band overlay (state = type: 3 horizontal, else vertical).
    // An unusable inner rect leaves the band's derived one.
    void updateLineRectOuterFrame(const platform::Rect& outer, const platform::Rect& innerFrame, int32_t type);
    // Sets both rects of the band overlay again and re-lays its handles.
    void setLineRectFrameAfterDelay(const platform::Rect& outer, const platform::Rect& innerFrame);
    // Creates a band overlay without explicit rects, only when none exists.
    void drawLineRect(const platform::Rect& rect, int32_t type);
    // Replaces the crop frame with a new one on the rect (state 6); 0.05 s
    // later it is set to the stored rectangle again.
    void drawCropRect(const platform::Rect& rect);
    // Stores the rect and sets the crop frame to it (shown), now and 0.05 s later.
    void setCropRectFrame(const platform::Rect& rect);
    // Replaces the auto rectangle with a new one on the rect (state 12);
    // 0.05 s later it is shown and set to the stored rectangle again.
    void drawAutoRect(const platform::Rect& rect);
    // State = type and the rectangle; puts up a blend band on the rect only
    // when there is none (an existing band stays as it is). The blend tool
    // gives type 9.
    void drawBlendRect(const platform::Rect& rect, int32_t type);
    // State 12 and the rectangle, no overlay.
    void drawRectangle(const platform::Rect& rect);
    // State 14, no strokes, no overlays (removed oval, band, crop, auto, blend).
    void clear();
    // The set-up steps scheduled and not yet run: the second setting of a
    // new crop frame or auto rectangle, 0.05 s after it is put up.
    int setUpStepsPending() const { return setUpStepsPending_; }

    // ---- Geometry, host points

    platform::Rect getOvalRect() const;
    platform::Point getOvalCenterPoint() const;
    platform::Rect getLineRectOuterRect() const;
    platform::Rect getLineRectInnerRect() const;
    platform::Point getLineRectCenterPoint() const;
    platform::Rect getCropRect() const;
    // Main thread; background work reads geometrySnapshot().autoRect.
    platform::Rect getAutoRect() const;
    platform::Rect getRectFroAutoBlurOption() const { return rectangle_; }
    // The rect two points span, x scaled by sx and y by sy.
    static platform::Rect getTouchedRect(platform::Point start, platform::Point endPoint, double widthScale = 1,
                                         double heightScale = 1);
    // startPoint to endPoint scaled from the host's size to the image size.
    platform::Rect getTouchedRectWithImageSize(platform::Size size) const;
    // One consistent copy for work on other threads.
    ToolGeometry geometrySnapshot() const;

    // ---- Masks of the current geometry (tools/FocusMasks.h); each draws
    // from one geometrySnapshot(). Background work takes the snapshot on
    // the main thread and calls FocusMasks itself.
    platform::ImageRef maskImageWithOval() const;
    platform::ImageRef greenMaskImageWithOval() const;
    platform::ImageRef invertedMaskImage() const;
    platform::ImageRef maskImageWithLineRect() const;
    platform::ImageRef greenMaskImageWithLineRect() const;
    platform::ImageRef maskImageWithBlendRect() const;
    platform::ImageRef maskImageWithPainting() const;
    platform::ImageRef maskImageWithPaintingForAutoMatting() const;
    // Also draws the host as it shows now, overlays included, over the strokes.
    platform::ImageRef fMaskImageWithPainting();

    // ---- Edge strokes

    // The label matrix becomes the image's size (CV_32S, all 0), the stroke
    // image its size in grey (CV_8UC3, 128). An image that cannot be drawn
    // leaves both as they are.
    void initForgroundBackgroundSetup(const platform::Image& image);
    // The stroke image becomes the matrix's size, all 0.
    void resetStrokeImage(const cv::Mat& matrix);
    // Shared, not copied; empty until set up.
    cv::Mat getForgroundBackgroundImage() const { return strokeLabels_; }
    cv::Mat copyStrokeImage() const { return strokeImage_; }
    void touchStarted(platform::Point point);
    void touchMoved(platform::Point point);
    void touchEnded(platform::Point point);

    // ---- Overlay reports
    void ovalPositionChanged() override;
    void lineRectPositionChanged() override;
    void cropRectPositionChanged() override;
    void blendRectPositionChanged() override;
    // Each report is handed on on its own, 0.2 s later; none replaces another.
    void autoRectPositionChanged() override;

    void mouseDown(const platform::ui::Event& event) override;
    void mouseDragged(const platform::ui::Event& event) override;
    void mouseUp(const platform::ui::Event& event) override;
    void mouseEntered(const platform::ui::Event& event) override;
    void mouseExited(const platform::ui::Event& event) override;
    void viewDidMoveToSuperview() override;
    void drawRect(platform::GraphicsContext& context, const platform::Rect& dirtyRect) override;

private:
    bool isStroking() const { return currentState_ == kStateForeground || currentState_ == kStateBackground; }
    void stamp(platform::Point point);
    void removeOverlay(platform::ui::View* overlay);
    // drawOval()'s steps: a new oval overlay in place of the old one, then
    // shown on the stored rectangle.
    void addOvalInView(const platform::Rect& rect);
    void setOvalFrameAfterDelay();
    void addLineRectInView(const platform::Rect& outer, int32_t type);
    void addCropRectInView();
    void addAutoRectInView();
    void addBlendRectInView(const platform::Rect& rect, int32_t type);
    void setFrameAfterDelay();
    void setFrameAfterDelayForAutoRect();
    void callAutorectDelegateAfterDelay();
    // Runs the step on the main run loop later, unless the host is gone by then.
    void later(double seconds, void (TouchDrawView::*step)());

    TouchViewDelegate* delegate_ = nullptr;
    QPointer<platform::ui::View> watched_;  // the superview that tells of crossings
    int32_t currentState_ = kStateNone;
    int32_t brushSize_ = 10;
    int setUpStepsPending_ = 0;
    platform::Rect rectangle_;
    QPointer<OvelView> oval_;
    QPointer<LineRectView> lineRectvw_;
    QPointer<CropRectView> cropRectvw_;
    QPointer<AutoRectView> autoRectvw_;
    QPointer<BlendRectView> blendRectvw_;
    platform::BezierPath plusPath_, minusPath_;
    platform::Point pts[5];
    unsigned ctr = 0;
    platform::Point startPoint_, endPoint_;
    platform::ImageRef incrementalImage_;
    cv::Mat strokeLabels_;  // CV_32SC1: 1 background, 2 foreground
    cv::Mat strokeImage_;   // CV_8UC3
};

}  // namespace tools
