#pragma once
// Shows an image in its bounds: fitted (down only, or up and down),
// stretched to fill, or at its own size, always centred.

#include <QTimer>

#include <vector>

#include "platform/Image.h"
#include "platform/ui/Control.h"

namespace platform::ui {

enum class ImageScaling {
    ProportionallyDown,      // fitted, never enlarged
    AxesIndependently,       // stretched to the bounds
    None,                    // at its own size
    ProportionallyUpOrDown,  // fitted
};

// Where an image of the size goes in the box under the scaling.
Rect imageRectInBox(Size image, const Rect& box, ImageScaling scaling);

class ImageView : public Control {
public:
    explicit ImageView(const Rect& frame = {});

    const ImageRef& image() const { return image_; }
    void setImage(ImageRef image);
    ImageScaling imageScaling() const { return scaling_; }
    void setImageScaling(ImageScaling scaling);

    // Where the image is drawn in the bounds; empty without an image.
    Rect imageRect() const;

    // An animation: frames with how long each stays, in seconds. Setting
    // one stops a running one and shows its first frame; setImage() drops it.
    void setAnimationFrames(std::vector<ImageRef> frames, std::vector<double> delays);
    size_t animationFrameCount() const { return frames_.size(); }
    // Starts from the first frame and loops until stopped; stopping keeps
    // the frame on show.
    void setAnimates(bool animates);
    bool animates() const { return animationTimer_.isActive(); }
    size_t currentFrameIndex() const { return frameIndex_; }

    void drawRect(GraphicsContext& context, const Rect& dirtyRect) override;

private:
    void showFrame(size_t index);

    ImageRef image_;
    std::vector<ImageRef> frames_;
    std::vector<double> delays_;
    size_t frameIndex_ = 0;
    QTimer animationTimer_;
    ImageScaling scaling_ = ImageScaling::ProportionallyDown;
};

}  // namespace platform::ui
