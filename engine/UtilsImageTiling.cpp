/*
 * Cuts pictures into tiles and joins them again, adds mirrored borders, converts to and from raw
 * bytes, and makes crops, turns, overlays and re-encoded copies. The drawing methods check their
 * input, then paint onto a new canvas whose y axis points up, so tile row 0 is the bottom one.
 * Splitting and joining rely on the same row-by-row order of tiles.
 */
#include <QBuffer>
#include <QImageWriter>

#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "engine/NSImageFlippedImage.h"
#include "engine/Utils.h"
#include "platform/TemporaryDirectory.h"
#include "platform/graphics/GraphicsContext.h"
#include "platform/ui/View.h"

namespace engine {

using platform::CompositeOperation;
using platform::GraphicsContext;
using platform::Image;
using platform::ImageRef;
using platform::Rect;
using platform::Size;

std::vector<ImageRef> Utils::splitImagesIntoSubImagesWithImage(const ImageRef& image, uint64_t rows,
                                                               uint64_t columns) {
    std::vector<ImageRef> tiles;
    if (!image || rows == 0 || columns == 0) return tiles;
    // Sides are rounded down so that the tiles are whole and alike; what remains at the right and
    // top is left out. A width of 100 in 3 columns gives tiles of 33 and drops 1.
    const int tileW = int(float(image->size().width) / float(columns));
    const int tileH = int(float(image->size().height) / float(rows));
    // A tile of no width would come back from the crop as the whole picture.
    if (tileW < 1 || tileH < 1) return tiles;
    tiles.reserve(size_t(rows * columns));
    // With 2 rows and 3 columns, index 4 is row 1, column 1, the order
    // constructImageWithPatchArray reads. An entry is null when its crop cannot be made.
    for (uint64_t i = 0; i < rows; ++i)
        for (uint64_t j = 0; j < columns; ++j)
            tiles.push_back(cropImage_toRect(image, Rect(double(j) * tileW, double(i) * tileH, tileW, tileH)));
    return tiles;
}

ImageRef Utils::constructImageWithPatchArray(const std::vector<ImageRef>& array, int64_t rows, int64_t columns) {
    if (rows < 1 || columns < 1 || array.empty()) return nullptr;
    // Checked by division: rows × columns may not fit in 64 bits.
    if (uint64_t(rows) > array.size() || uint64_t(columns) > array.size() / uint64_t(rows)) return nullptr;
    for (int64_t k = 0; k < rows * columns; ++k)
        if (!array[size_t(k)]) return nullptr;
    // The array's last patch sets the size for the whole grid, and patches of another size are
    // stretched to it.
    const Size last = array.back()->size();
    const float canvasW = float(double(columns) * last.width), canvasH = float(double(rows) * last.height);
    // Fractions are cut off: 3 columns of 33.5 make a canvas of 100.5 but tiles of 33, so 1.5 at
    // the right stays bare.
    const int tileW = int(canvasW / float(columns)), tileH = int(canvasH / float(rows));
    return Image::makeByDrawing(Size(canvasW, canvasH), [&](GraphicsContext& ctx) {
        for (int64_t i = 0; i < rows; ++i)
            for (int64_t j = 0; j < columns; ++j) {
                const ImageRef& patch = array[size_t(i * columns + j)];
                const ImageRef copy = cropImage_toRect(patch, Rect(platform::PointZero, patch->size()));
                // A patch that is not valid leaves its cell undrawn rather than failing the join.
                if (copy && copy->isValid())
                    ctx.drawImage(*copy, Rect(double(j) * tileW, double(i) * tileH, tileW, tileH));
            }
    });
}

ImageRef Utils::addBorderToImage(const ImageRef& image, int b) {
    if (!image || !image->isValid()) return image;
    const int w = int(image->size().width), h = int(image->size().height);
    // Strips wider than half the picture overlap, each a mirror of its own
    // edge; a strip cannot be wider than the picture it is cut from.
    if (b < 0 || w < 1 || h < 1 || b > std::min(w, h)) return nullptr;
    // Without a border the result is still a new image, not the caller's own.
    if (b == 0) return cropImage_cropRect(image, Rect(0, 0, w, h));
    using namespace NSImageFlippedImage;
    // Mirroring lets the border run on from the edge without a seam: with b = 2, columns 0 and 1
    // become 1 and 0, so column 0 lies beside the picture's own column 0.
    const ImageRef left = flipImageHorizontally(cropImage_toRect(image, Rect(0, 0, b, h)));
    const ImageRef right = flipImageHorizontally(cropImage_toRect(image, Rect(w - b, 0, b, h)));
    const ImageRef top = flipImageVertically(cropImage_toRect(image, Rect(0, h - b, w, b)));
    const ImageRef bottom = flipImageVertically(cropImage_toRect(image, Rect(0, 0, w, b)));
    if (!left || !right || !top || !bottom) return nullptr;
    // A picture of 100 by 80 with b = 10 gives 120 by 100. No strip covers the four corner
    // squares, so nothing is drawn there.
    return Image::makeByDrawing(Size(w + 2 * b, h + 2 * b), [&](GraphicsContext& ctx) {
        ctx.drawImage(*image, Rect(b, b, w, h));
        ctx.drawImage(*left, Rect(0, b, b, h));
        ctx.drawImage(*right, Rect(w + b, b, b, h));
        ctx.drawImage(*top, Rect(b, h + b, w, b));
        ctx.drawImage(*bottom, Rect(b, 0, w, b));
    });
}

std::vector<uint32_t> Utils::NSImageToIntByteArray(const ImageRef& image) {
    const platform::BitmapImageRef bitmap = getCgiImageRef(image);
    if (!bitmap) return {};
    const std::vector<unsigned char> bytes = bitmap->copyData();
    // Up to three bytes left over at the end are dropped. The copy keeps the bytes in memory
    // order, so a word's value depends on the machine's byte order.
    std::vector<uint32_t> words(bytes.size() / 4);
    std::memcpy(words.data(), bytes.data(), words.size() * 4);
    return words;
}

ImageRef Utils::convertBitmapRGBA8ToNSImage(std::span<const unsigned char> buffer, int width, int height) {
    // The product is taken in 64 bits, as two valid int sides could overflow an int.
    if (width < 1 || height < 1 || width > Image::kMaxSide || height > Image::kMaxSide ||
        int64_t(width) * height > Image::kMaxPixels)
        return nullptr;
    const size_t pixels = size_t(width) * size_t(height);
    // The input is read as three bytes a pixel with no padding between rows, top row first: 4 by 2
    // pixels need at least 24 bytes. Alpha is filled in as 255.
    if (!buffer.data() || buffer.size() < pixels * 3) return nullptr;
    QImage out(width, height, Image::kFormat);
    if (out.isNull()) return nullptr;
    const unsigned char* in = buffer.data();
    for (int y = 0; y < height; ++y) {
        uchar* row = out.scanLine(y);
        for (int x = 0; x < width; ++x, in += 3, row += 4) row[0] = in[0], row[1] = in[1], row[2] = in[2], row[3] = 255;
    }
    return Image::fromQImage(out, Size(width, height));
}

ImageRef Utils::removeAlphaChannelFromImage(const ImageRef& image, Size size) {
    const platform::BitmapImageRef bitmap = getCgiImageRef(image);
    if (!bitmap || !(size.width > 0 && size.height > 0)) return nullptr;
    QImage opaque(bitmap->width(), bitmap->height(), QImage::Format_RGBX8888);
    if (opaque.isNull()) return nullptr;
    {
        // The context draws straight into the bytes of opaque, so its scope ends before opaque is
        // handed on.
        GraphicsContext ctx(opaque.bits(), opaque.width(), opaque.height(), int(opaque.bytesPerLine()),
                            platform::BitmapFormat::RGBX8888);
        // A new QImage's bytes are not initialised and would show through where the source is
        // transparent.
        ctx.clearRect(Rect(0, 0, opaque.width(), opaque.height()));
        // Wrapped at its pixel size, the source covers the canvas one to one; the size asked for
        // is applied only to the result.
        const Image source(bitmap->toImageFormat(), Size(bitmap->width(), bitmap->height()));
        ctx.drawImage(source, Rect(0, 0, opaque.width(), opaque.height()));
    }
    return Image::fromQImage(opaque, size);
}

ImageRef Utils::getImageByDrawingOnImage(const ImageRef& image, const Rect& inRect, const ImageRef& overlayImage,
                                         const Rect& overlayRect) {
    // The canvas takes only inRect's size, while both pictures are placed by their rectangles'
    // origins: an inRect at x = 10 shifts the picture 10 to the right. The overlay is drawn second
    // to lie on top.
    return Image::makeByDrawing(inRect.size, [&](GraphicsContext& ctx) {
        if (image && image->isValid()) ctx.drawImage(*image, inRect);
        if (overlayImage && overlayImage->isValid()) ctx.drawImage(*overlayImage, overlayRect);
    });
}

ImageRef Utils::cropImage_cropRect(const ImageRef& image, const Rect& r) {
    // Unlike cropImage_toRect, an empty rectangle gives back the picture itself.
    if (!(r.width() > 0 && r.height() > 0)) return image;
    ImageRef out = Image::make(r.size);
    if (!out) return nullptr;
    if (image && image->isValid())
        GraphicsContext(*out).drawImage(*image, Rect(0, 0, r.width(), r.height()), r, CompositeOperation::Copy);
    return out;
}

ImageRef Utils::rotateImagedByDegrees(double degrees, const ImageRef& image) {
    if (!image) return image;
    const double w = image->size().width, h = image->size().height;
    if (w <= 0 || h <= 0 || degrees == 0) return image;
    const ImageRef turned = rotateImagedByDegreesWithoutChangingSize(degrees, image);
    // The turn returns the very same pointer when it cannot make its canvas, so comparing pointers
    // detects that.
    if (!turned || turned == image) return image;
    const Size bounds = turned->size();
    // A 200 by 100 picture turned by 90 degrees has bounds of 100 by 200; they fit as 50 by 100
    // and are centred at x = 75.
    Size s = getAspectFitModeSizeWithsize(bounds, Size(w, h));
    // The fit compares sides as floats, which may round past the exact doubles, so both limits are
    // checked again here.
    if (s.height > h) s = aspectFitSizeWithMaxHeight(s, h);
    if (s.width > w) s = aspectFitSizeWithMaxSize(s, w);
    ImageRef out = Image::make(Size(w, h));
    if (!out) return image;
    GraphicsContext(*out).drawImage(*turned, Rect((w - s.width) / 2, (h - s.height) / 2, s.width, s.height),
                                    Rect(platform::PointZero, bounds));
    return out;
}

ImageRef Utils::compressImage(const ImageRef& image, float factor) {
    if (!image || !image->isValid()) return nullptr;
    // JPEG has no alpha: the premultiplied colour is the picture over black.
    const QImage rgb = image->bitmap().convertToFormat(QImage::Format_RGB888);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "jpeg");
    // NaN would pass through the clamp, so a factor that is not finite counts as 1. A factor of
    // 0.756 gives quality 76.
    const float f = std::isfinite(factor) ? std::clamp(factor, 0.0f, 1.0f) : 1.0f;
    writer.setQuality(int(std::lround(f * 100)));
    if (!writer.write(rgb)) return nullptr;
    // Decoding the bytes at once gives the caller a picture that shows the compression's losses,
    // not the JPEG data.
    const QImage decoded = QImage::fromData(bytes, "JPEG");
    if (decoded.isNull()) return nullptr;
    return Image::fromQImage(decoded, image->size());
}

ImageRef Utils::getConvertedImageFromImageAtFilePath(const std::string& filePath, int64_t outputRepType) {
    const ImageRef loaded = getImageWithFixedOrientionFromUrl(filePath);
    platform::BitmapImageRef bitmap = getCgiImageRef(loaded);
    // The type is checked at 64 bits because it is narrowed to int for the save below.
    if (!bitmap || outputRepType < 0 || outputRepType > SaveFormatJPEG2000) return nullptr;
    // A name of our own making in the program's private folder: a shared
    // folder would let another user plant a link there or a picture to read back.
    const std::string folder = platform::temporaryDirectory();
    if (folder.empty()) return nullptr;
    std::string stem = std::filesystem::path(filePath).stem().string();
    if (stem.size() > 100) stem.resize(100);
    std::string path = folder + "/" + stem + "InputImage-XXXXXX.png";
    // The 4 is the length of ".png", kept behind the letters that mkstemps replaces in path
    // itself. The call also creates the file, so the name is taken; the save opens it by path and
    // the descriptor can be closed.
    const int fd = mkstemps(path.data(), 4);
    if (fd < 0) return nullptr;
    close(fd);
    ImageRef result;
    if (saveImageInSelectedFormat(int(outputRepType), path, std::move(bitmap)))
        result = getImageWithFixedOrientionFromUrl(path);
    // This runs after a failed save too, since the file already exists by then.
    deleteFileAtPath(path);
    return result;
}

ImageRef Utils::screenShotOfImageView(platform::ui::View* view) {
    if (!view) return nullptr;
    ImageRef shot = view->cachedImage();
    if (!shot || !shot->isValid()) return nullptr;
    shot->setSize(view->bounds().size);
    return shot;
}

}  // namespace engine
