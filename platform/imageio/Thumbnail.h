#pragma once
// Upright pictures of image files at a maximum size, as a thumbnail service
// gives them. There is one road for every file: the full decode of image 0
// with its EXIF orientation applied, scaled down (never up) to fit the
// maximum size; EPS and PICT files too, as ImageSource reads them.

#include <string>

#include "platform/Geometry.h"
#include "platform/graphics/BitmapImage.h"

namespace platform::imageio {

// None when the file cannot be decoded or the maximum size is empty.
BitmapImageRef createThumbnail(const std::string& path, Size maxSize);

class ImageSource;
// The same for a source whose image 0 is decoded already (`stored`).
BitmapImageRef createThumbnail(const ImageSource& source, const BitmapImage& stored, Size maxSize);
// The same for a decoded picture whose EXIF orientation was read already
// with the rest of its properties; values outside 1..8 leave it as stored.
BitmapImageRef createThumbnail(const BitmapImage& stored, int orientation, Size maxSize);

}  // namespace platform::imageio
