/*
 * Gives a picture's pixels as a bitmap, draws faded copies of it and encodes it to a file. The
 * path alone decides the format: its extension picks a BitmapFileType, which is mapped to the
 * image library's type and then to the identifier the file destination is created with. No state
 * is kept between calls.
 */
#include "tools/NSImageAKAdditions.h"

#include "platform/TextCase.h"
#include "platform/graphics/GraphicsContext.h"
#include "platform/imageio/ImageDestination.h"
#include "platform/imageio/ImageHeader.h"

namespace tools::NSImageAKAdditions {

using namespace platform;

namespace {

imageio::ImageType imageType(BitmapFileType type) {
    switch (type) {
        case BitmapFileType::GIF: return imageio::ImageType::GIF;
        case BitmapFileType::JPEG: return imageio::ImageType::JPEG;
        case BitmapFileType::PNG: return imageio::ImageType::PNG;
        default: return imageio::ImageType::TIFF;
    }
}

// The folder part is cut off first, so a dot in a folder name is not taken for an extension:
// "a.b/photo" gives an empty string, and "a.b/photo.png" gives "png".
std::string extensionOf(const std::string& name) {
    const size_t slash = name.find_last_of('/');
    const std::string last = slash == std::string::npos ? name : name.substr(slash + 1);
    const size_t dot = last.find_last_of('.');
    return dot == std::string::npos ? std::string() : last.substr(dot + 1);
}

}  // namespace

// The pixels themselves: reading the picture's encoded form back would give
// the same ones.
BitmapImageRef CGImage(const Image& image) { return image.isValid() ? BitmapImage::fromImage(image) : nullptr; }

// The block also runs for an image without pixels and then receives null, so it has to check its
// argument.
void useCGImageWithBlock(const Image& image, const std::function<void(const BitmapImageRef&)>& block) {
    if (block) block(CGImage(image));
}

ImageRef imageWithAlpha(const Image& image, float opacity) {
    if (!image.isValid()) return nullptr;
    return Image::makeByDrawing(image.size(), [&](GraphicsContext& c) {
        c.drawImage(image, Rect(PointZero, image.size()), {}, CompositeOperation::SourceOver, opacity);
    });
}

BitmapFileType fileTypeForFile(const std::string& name) {
    const std::string ext = lowercase(extensionOf(name));
    if (ext == "png") return BitmapFileType::PNG;
    if (ext == "gif") return BitmapFileType::GIF;
    if (ext == "jpg" || ext == "jpeg") return BitmapFileType::JPEG;
    return BitmapFileType::TIFF;
}

bool writeToFile(const Image& image, const std::string& path) {
    BitmapImageRef pixels = CGImage(image);
    if (!pixels) return false;
    const std::string type = imageio::typeIdentifier(imageType(fileTypeForFile(path)));
    auto destination = imageio::ImageDestination::createWithFile(path, type);
    if (!destination) return false;
    destination->addImage(pixels);
    // Only Failed counts as a failure; any other result of finalize() is reported as written.
    return destination->finalize() != imageio::ImageDestination::Result::Failed;
}

}  // namespace tools::NSImageAKAdditions
