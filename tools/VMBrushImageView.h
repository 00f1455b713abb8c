#pragma once
// The mask brush: an image view holding a photo over which the user paints
// a mask with soft (radial-gradient) or hard (line) brushes that include
// (green), exclude (red) or erase. Strokes are drawn on the view's worker
// thread into the mask bitmap, which is shown half transparent in an overlay.
// One click in the centre-point type picks a point instead.
//
// Each stroke is one job of the worker: jobs run in the order the strokes
// began, each from its own point queue, and every queued point is drawn, so
// a press while the previous stroke still drains neither joins the two nor
// loses points. The worker draws only into the bitmap and hands copies to
// the main thread; it stops when the view goes away.

#include <atomic>
#include <cstdint>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/dispatch/Dispatch.h"
#include "platform/graphics/Gradient.h"
#include "platform/graphics/GraphicsPath.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/KeyValueObserving.h"
#include "platform/ui/ScrollView.h"

namespace tools {

enum BrushType : unsigned {
    BrushTypeSoftInclude = 0,
    BrushTypeSoftExclude = 1,
    BrushTypeSoftErase = 2,
    BrushTypeHardInclude = 3,
    BrushTypeHardExclude = 4,
    BrushTypeHardErase = 5,
    BrushTypeCenterPoint = 6,
};

inline constexpr const char* kNotificationCenterPointUpdated = "notificationCenterPointUpdated";
inline constexpr const char* kNotificationBurshDrawedRegionUpdated = "notificationBurshDrawedRegionUpdated";
inline constexpr const char* kBrushNotificationMouseIn = "notificationMouseIn";
inline constexpr const char* kBrushNotificationMouseout = "notificationMouseout";

// Declared for the view's owners; the view calls none of it.
class VMBrushImageViewDelegate {
public:
    virtual ~VMBrushImageViewDelegate() = default;
};

class VMBrushImageView : public platform::ui::ImageView, public platform::ui::KeyValueObservable {
public:
    using MaskOperation = std::function<platform::ImageRef(const platform::ImageRef& photo, const platform::ImageRef& mask)>;

    explicit VMBrushImageView(const platform::Rect& frame = {});
    ~VMBrushImageView() override;

    unsigned brushType() const { return brushType_; }
    void setBrushType(unsigned type);
    float brushRadius() const { return brushRadius_; }
    void setBrushRadius(float radius);
    float maxBrushRadius() const { return maxBrushRadius_; }
    void setMaxBrushRadius(float radius) { maxBrushRadius_ = radius; }
    float minBrushRadius() const { return minBrushRadius_; }
    void setMinBrushRadius(float radius) { minBrushRadius_ = radius; }
    float brushHardness() const { return brushHardness_; }
    void setBrushHardness(float hardness);
    // The image the last outMask() made; none before.
    const platform::ImageRef& maskImage() const { return maskImage_; }
    VMBrushImageViewDelegate* delegate() const { return delegate_; }
    void setDelegate(VMBrushImageViewDelegate* delegate) { delegate_ = delegate; }

    // The photo becomes the view's image, and the mask bitmap is made for
    // it: from maskImage when there is one, else clear at the photo's size
    // in whole points. A photo without a usable size leaves no bitmap.
    void setRawImage(platform::ImageRef image);
    void hideCustomCursor();
    void showCustomCursor() { showCursor_ = true; }
    bool isCustomCursorShown() const { return showCursor_; }
    // Drops queued points, maskImage and the overlay, and clears the mask.
    void resetAll();
    void resetMask();
    // The mask as an image (green, red, clear; an empty image without a
    // bitmap); it becomes maskImage.
    platform::ImageRef outMask();
    // One click picks a centre point, then the type before comes back.
    void setPointCenterCursor();
    void increaseBrushRadius(float amount);
    void decreaseBrushRadius(float amount);
    void holdProcess();
    void restartProcess();
    void setMaskOperation(MaskOperation operation, bool triggerDuringMove);
    // The enclosing scroll view when the superview is its clip view.
    platform::ui::ScrollView* parentScrollView() const;
    // The path for the 2-D drawing, element for element, its last subpath
    // closed when the path does not end with a close; none for an empty path.
    static platform::GraphicsPathRef cgPathWithBezierPath(const platform::BezierPath& path);
    // Told of every change of the brush type, radius and hardness; the
    // cursor is drawn afresh at each use, so there is nothing to update.
    void updateCursor() {}
    // Kept for an owner's timer; the view uses none of it.
    const std::shared_ptr<platform::dispatch::PerformToken>& timer() const { return timer_; }
    void setTimer(std::shared_ptr<platform::dispatch::PerformToken> timer) { timer_ = std::move(timer); }

    // The overlay showing the mask.
    platform::ui::ImageView* scribbleView() const { return scribbleView_; }
    // The brush cursor for the current type and radius (hot spot at its
    // centre); none for a radius that gives no picture.
    platform::ImageRef brushCursorImage() const;
    // True while a stroke is drawn or queued.
    bool isDrawing() const;

    void drawRect(platform::GraphicsContext& context, const platform::Rect& dirtyRect) override;
    void mouseDown(const platform::ui::Event& event) override;
    void mouseDragged(const platform::ui::Event& event) override;
    void mouseUp(const platform::ui::Event& event) override;
    void mouseEntered(const platform::ui::Event& event) override;
    void mouseExited(const platform::ui::Event& event) override;
    void viewDidMoveToWindow() override;

private:
    // What a stroke draws with, fixed when it begins.
    struct Stroke {
        unsigned type = 0;
        double radius = 10;
        double magnification = 1;
        platform::Gradient fillGradient, eraseGradient;
        platform::ImageRef photo;
        MaskOperation maskOperation;
        bool triggerDuringMove = false;
        std::deque<platform::Point> points;  // under Shared::lock
        std::atomic<bool> scribbling{true};
        std::atomic<bool> isMouseDraggedOutside{false};
    };
    // Shared with the worker and with the main-queue blocks it posts; the
    // view field is touched on the main thread only.
    struct Shared {
        VMBrushImageView* view = nullptr;
        std::mutex lock;  // the stroke queue and the mask bitmap
        std::condition_variable wake;
        std::deque<std::shared_ptr<Stroke>> strokes;  // running first
        platform::ImageRef maskRep;
        uint64_t generation = 0;  // bumped when the mask is replaced or cleared
        bool stopping = false;
    };

    void startWorkerIfNeeded();
    static void work(std::shared_ptr<Shared> shared);
    static void scribbleFrom(platform::Image& mask, const Stroke& stroke, platform::Point from, platform::Point to);
    void queuePoint(platform::Point p);
    void checkMouseAfterDelay();
    void showBrushCursor();
    void showOverlay(platform::ImageRef image);

    unsigned brushType_ = BrushTypeSoftInclude;
    float brushRadius_ = 10, maxBrushRadius_ = 40, minBrushRadius_ = 2, brushHardness_ = 0;
    unsigned lastBrushType_ = BrushTypeSoftInclude;
    platform::ImageRef maskImage_;
    VMBrushImageViewDelegate* delegate_ = nullptr;
    platform::ui::ImageView* scribbleView_ = nullptr;
    std::shared_ptr<Shared> shared_;
    std::shared_ptr<Stroke> current_;  // the stroke the pointer draws
    platform::Point lastDragPoint_;
    bool showCursor_ = false;
    std::shared_ptr<platform::dispatch::PerformToken> mouseTimer_;
    std::shared_ptr<std::function<void()>> mouseTick_;
    MaskOperation maskOperationBlock_;
    bool triggerDuringMove_ = false;
    std::shared_ptr<platform::dispatch::PerformToken> timer_;
    std::vector<platform::ui::KeyValueObservable::Token> brushObservations_;
    std::thread worker_;
};

}  // namespace tools
