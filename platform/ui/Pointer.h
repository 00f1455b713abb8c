#pragma once
// The pointer: where it is on the screen, and cursors drawn from an image.
//
// An image cursor shows until another cursor is set; Cursor::set() of any
// shape (the arrow included) replaces it.

#include "platform/Geometry.h"
#include "platform/Image.h"

namespace platform::ui {

// The pointer's location in y-up screen coordinates.
Point mouseLocation();

class ImageCursor {
public:
    // The hot spot is in the image's points from its top left, as cursor
    // hot spots are given.
    ImageCursor(ImageRef image, Point hotSpot) : image_(std::move(image)), hotSpot_(hotSpot) {}

    const ImageRef& image() const { return image_; }
    Point hotSpot() const { return hotSpot_; }
    // Shows the image as the pointer; an image that cannot be drawn shows
    // the arrow instead.
    void set() const;
    // The image of the image cursor showing now; none when a shape shows.
    static ImageRef current();

private:
    ImageRef image_;
    Point hotSpot_;
};

}  // namespace platform::ui
