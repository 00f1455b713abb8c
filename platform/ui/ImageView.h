#pragma once
// Shows an image in its bounds: fitted (down only, or up and down),
// stretched to fill, or at its own size, always centred.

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

    void drawRect(GraphicsContext& context, const Rect& dirtyRect) override;

private:
    ImageRef image_;
    ImageScaling scaling_ = ImageScaling::ProportionallyDown;
};

}  // namespace platform::ui
