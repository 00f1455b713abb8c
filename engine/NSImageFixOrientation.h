#pragma once
// Turning an upright picture back into the pixel orientation that an EXIF
// orientation describes, for writing it with the source file's metadata:
//
//   EXIF orientation   2    3    4    5    6    7    8
//   mirror left-right  yes  yes  no   no   no   yes  yes
//   mirror top-bottom  no   yes  yes  yes  no   no   yes
//   quarter turn       no   no   no   yes  yes  yes  yes
//
// The quarter turn is counter-clockwise as the picture is seen and comes
// first; the mirrors are done within the turned picture. Pixels move
// exactly, without smoothing.

#include "platform/Image.h"
#include "platform/graphics/BitmapImage.h"

namespace engine::NSImageFixOrientation {

// A new bitmap for orientations 2..8; the given bitmap itself for any other
// value. The receiving image is not used.
platform::BitmapImageRef RotateWithEXIF(const platform::ImageRef& receiver, const platform::BitmapImageRef& image,
                                        int orientation);

// A new bitmap turned by `angle` degrees (0, or 90 for the quarter turn)
// and mirrored; grey bitmaps stay grey, others become premultiplied RGBA.
// None for another angle or no bitmap.
platform::BitmapImageRef RotateAndFlipCGImage(const platform::BitmapImageRef& image, bool flipHorizontal,
                                              bool flipVertical, float angle);

}  // namespace engine::NSImageFixOrientation
