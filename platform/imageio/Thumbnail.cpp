/*
 * Each overload does one step and hands on: the path form decodes image 0, the source form adds
 * the orientation, and the last form turns and scales. The turn comes before the measuring, so the
 * maximum applies to the upright sides.
 */
#include "platform/imageio/Thumbnail.h"

#include <cmath>

#include "platform/imageio/ImageSource.h"
#include "platform/imageio/Orientation.h"

namespace platform::imageio {

BitmapImageRef createThumbnail(const std::string& path, Size maxSize) {
    // Written as a negated test so that a NaN side is refused too.
    if (!(maxSize.width >= 1 && maxSize.height >= 1)) return nullptr;
    auto source = ImageSource::createWithFile(path);
    if (!source) return nullptr;
    BitmapImageRef stored = source->createImage(0);
    return stored ? createThumbnail(*source, *stored, maxSize) : nullptr;
}

BitmapImageRef createThumbnail(const ImageSource& source, const BitmapImage& stored, Size maxSize) {
    if (!(maxSize.width >= 1 && maxSize.height >= 1)) return nullptr;
    // Only the orientation is wanted here; the rest is left unread.
    return createThumbnail(stored, source.orientation().value_or(1), maxSize);
}

BitmapImageRef createThumbnail(const BitmapImage& stored, int orientation, Size maxSize) {
    if (!(maxSize.width >= 1 && maxSize.height >= 1)) return nullptr;
    QImage upright = applyTurn(stored.qImage(), uprightTurn(orientation));
    if (upright.width() > maxSize.width || upright.height() > maxSize.height) {
        const QSize fit = upright.size().scaled(int(std::floor(maxSize.width)), int(std::floor(maxSize.height)),
                                                Qt::KeepAspectRatio);
        // Integer scaling can round a thin side down to nothing: 10000 x 10 into 100 x 100 fits as
        // 100 x 0, which is raised to 100 x 1.
        upright = upright.scaled(fit.expandedTo(QSize(1, 1)), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    }
    if (upright.isNull()) return nullptr;
    return std::make_shared<BitmapImage>(std::move(upright));
}

}  // namespace platform::imageio
