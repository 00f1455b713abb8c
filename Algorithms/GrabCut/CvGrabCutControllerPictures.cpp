#include "Algorithms/GrabCut/CvGrabCutControllerPictures.h"

#include "engine/Utils.h"

namespace algorithms::grabcut {

platform::ImageRef levelsPicture(const platform::ImageRef& image, unsigned char (*level)(const unsigned char* rgb)) {
    const engine::PixelBytes bytes = engine::Utils::sharedUtils().NSImageToCharByteArray(image);
    if (bytes.empty()) return nullptr;
    QImage out(bytes.width, bytes.height, platform::Image::kFormat);
    if (out.isNull()) return nullptr;
    for (int y = 0; y < bytes.height; ++y) {
        uchar* row = out.scanLine(y);
        for (int x = 0; x < bytes.width; ++x) {
            const uchar v = level(bytes.pixel(x, y));
            row[4 * x] = row[4 * x + 1] = row[4 * x + 2] = v;
            row[4 * x + 3] = 255;
        }
    }
    return platform::Image::fromQImage(out, image->size());
}

}  // namespace algorithms::grabcut
