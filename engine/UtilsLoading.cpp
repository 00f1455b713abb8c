#include <cmath>
#include <cstdio>
#include <iostream>
#include <memory>

#include "engine/ExifInfo.h"
#include "engine/Utils.h"
#include "platform/imageio/ImageDestination.h"
#include "platform/imageio/ImageSource.h"
#include "platform/imageio/Thumbnail.h"

namespace engine {

using platform::Image;
using platform::ImageRef;
using platform::Size;
namespace imageio = platform::imageio;

namespace {

// The displayed pixel size in the file's properties: the stored "W x H",
// exchanged for orientations 5..8; 0 × 0 without two numbers. For an EPS or
// PICT file (by its extension) the properties' size is its representation's
// own: the bounding box or frame, in points.
Size displayedSize(const ExifInfo& info) {
    double w = 0, h = 0;
    if (!info.imageSize || std::sscanf(info.imageSize->c_str(), "%lf x %lf", &w, &h) != 2) w = h = 0;
    if (info.orientation >= 5 && info.orientation <= 8) return {h, w};
    return {w, h};
}

// The file opened once for the whole load, and its properties as read
// from that one source; none and no properties when it cannot be opened.
struct OpenedFile {
    std::shared_ptr<imageio::ImageSource> source;
    ExifInfo info;
};

OpenedFile openFile(const std::string& path) {
    auto source = imageio::ImageSource::createWithFile(path);
    ExifInfo info = ExifInfo::initWithDict(source ? source->copyProperties().get() : nullptr);
    return {std::move(source), std::move(info)};
}

// The loader's first step on a file opened with its properties read. The
// file is decoded once for both roads: a picture that cannot be made (a
// PostScript program stopped at its time limit, say) is not tried again.
ImageRef imageFromFile(const std::string& path, const OpenedFile& file, float minWidth) {
    const std::shared_ptr<imageio::ImageSource>& source = file.source;
    const ExifInfo& info = file.info;
    if (!source) {
        std::cerr << "Image source is NULL." << std::endl;
        return nullptr;
    }
    std::string reason;
    platform::BitmapImageRef bitmap = source->createImage(0, &reason);
    if (!bitmap) {
        if (!reason.empty()) std::cerr << path << ": " << reason << "." << std::endl;
        std::cerr << "Image not created from image source." << std::endl;
        return nullptr;
    }
    if (info.orientation != 1 && !path.empty()) {
        const Size fitted = Utils::sharedUtils().aspectFitSizeWithMaxSize(displayedSize(info), minWidth);
        // Without readable properties there is no size to fit to: the file
        // goes the direct road rather than becoming a 0 × 0 or NaN image.
        if (std::isfinite(fitted.width) && std::isfinite(fitted.height) && fitted.width >= 1 && fitted.height >= 1) {
            // The picture with the orientation applied, as a thumbnail service gives it.
            if (platform::BitmapImageRef thumbnail = imageio::createThumbnail(*bitmap, info.orientation, fitted))
                if (ImageRef image = Image::fromQImage(thumbnail->toImageFormat(), fitted)) return image;
        }
    }
    return Image::fromQImage(bitmap->toImageFormat(), Size(bitmap->width(), bitmap->height()));
}

}  // namespace

// The file's properties are read once for the whole load.
ImageRef Utils::getImageWithFixedOrientionFromUrl(const std::string& path) {
    const OpenedFile file = openFile(path);
    const ExifInfo& info = file.info;
    ImageRef image = imageFromFile(path, file, float(displayedSize(info).width));
    if (info.colorModel.isString() && info.colorModel.string() == "Gray") image = convertGraycolorModelToRgb(image);
    return image;
}

Size Utils::getImageOriginalSizeAtFilePathUrl(const std::string& path) {
    return displayedSize(ExifInfo::initWithFile(path));
}

ImageRef Utils::getImageFromFile(const std::string& path, float minWidth, float) {
    return imageFromFile(path, openFile(path), minWidth);
}

// The colour controls at brightness 0, contrast 1 and saturation 1 leave
// every pixel as it is, so the drawn RGBA copy is the colour image.
ImageRef Utils::convertGraycolorModelToRgb(const ImageRef& image) { return getTransparentImageFromImage(image, 1.0f); }

bool Utils::saveImageInSelectedFormat(int formatIndex, const std::string& filePath, platform::BitmapImageRef imageRef) {
    struct Format {
        const char* type;
        float quality;  // below 0: none given
        bool lzw;
    };
    static const Format formats[] = {{"public.jpeg", 0.7f, false},      {"public.tiff", -1, true},
                                     {"com.microsoft.bmp", 1.0f, false}, {"com.compuserve.gif", 1.0f, false},
                                     {"public.png", -1, false},          {"public.jpeg-2000", -1, false}};
    const platform::BitmapImageRef image = std::move(imageRef);
    if (formatIndex < SaveFormatJPEG || formatIndex > SaveFormatJPEG2000 || !image) return false;
    const Format& f = formats[formatIndex];
    imageio::PropertyDictionary properties;
    if (f.quality >= 0) properties.set(imageio::kLossyCompressionQuality, double(f.quality));
    if (f.lzw) properties.dictionaryForWriting("{TIFF}").set("Compression", 5);
    auto destination = imageio::ImageDestination::createWithFile(filePath, f.type);
    if (!destination) return false;
    destination->addImage(image, &properties);
    return destination->finalize() != imageio::ImageDestination::Result::Failed;
}

}  // namespace engine
