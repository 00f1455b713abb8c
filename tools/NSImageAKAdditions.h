#pragma once
// Additions to images that the painting canvas brings: the 2-D drawing's
// image of a picture, a faded copy, and writing a picture to a file in the
// type its name asks for.

#include <functional>
#include <string>

#include "platform/Image.h"
#include "platform/graphics/BitmapImage.h"

namespace tools::NSImageAKAdditions {

// The file types of a picture written by name.
enum class BitmapFileType { TIFF, GIF, JPEG, PNG };

// The picture's pixels as the 2-D drawing's image; none for an image
// without pixels.
platform::BitmapImageRef CGImage(const platform::Image& image);
// Calls the block with CGImage(image); the block must not keep it.
void useCGImageWithBlock(const platform::Image& image, const std::function<void(const platform::BitmapImageRef&)>& block);
// A new image of the same size with the picture drawn whole at (0, 0),
// source-over, at the opacity (0..1); none for an image without pixels.
platform::ImageRef imageWithAlpha(const platform::Image& image, float opacity);
// By the name's extension, in any case: "png" PNG, "gif" GIF, "jpg" and
// "jpeg" JPEG, anything else (bmp too) TIFF.
BitmapFileType fileTypeForFile(const std::string& name);
// Writes the picture in the type fileTypeForFile() gives for the path's
// last component, with no properties. The file appears whole or not at
// all (it is written beside the path and renamed over it); false when
// nothing was written.
bool writeToFile(const platform::Image& image, const std::string& path);

}  // namespace tools::NSImageAKAdditions
