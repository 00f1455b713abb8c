#include "platform/filters/FilterContext.h"

#include "platform/filters/ColorSpace.h"
#include "platform/filters/PixelBuffers.h"

namespace platform::filters {
namespace {

// Graphs without neighbourhood kernels render in bands of this many rows, so
// their float buffers stay small.
constexpr int kBandRows = 128;

}  // namespace

QImage FilterContext::renderToQImage(const FilterImageRef& image, const Rect& rect) const {
    if (!image) return {};
    const PixelRect r = PixelRect::enclosing(rect);
    if (r.isEmpty() || r.width > Image::kMaxSide || r.height > Image::kMaxSide ||
        (long long)r.width * r.height > Image::kMaxPixels)
        return {};
    QImage out = newBitmap(r.width, r.height, Image::kFormat);
    if (out.isNull()) return {};
    const Node& node = *image->node();
    const int band = node.rendersInBands() ? kBandRows : bandRows_ > 0 ? std::min(bandRows_, r.height) : r.height;
    const RenderScope scope;
    try {
        for (int top = 0; top < r.height; top += band) {
            const int rows = std::min(band, r.height - top);
            // Output rows [top, top + rows) cover filter rows counted down from r's top.
            const PixelRect part{r.x, r.maxY() - top - rows, r.width, rows};
            // Each row is encoded as the graph's last node makes it.
            node.renderFinishing(part, [&](float* px, int row) {
                SrgbTables::shared().encodeRow(px, out.scanLine(top + row), part.width);
            });
        }
    } catch (const std::exception&) {
        // A graph whose buffers cannot be allocated renders nothing.
        return {};
    }
    return out;
}

ImageRef FilterContext::render(const FilterImageRef& image, const Rect& rect) const {
    QImage pixels = renderToQImage(image, rect);
    if (pixels.isNull()) return nullptr;
    const Size size(pixels.width(), pixels.height());
    return Image::fromQImage(pixels, size);
}

BitmapImageRef FilterContext::createCGImage(const FilterImageRef& image, const Rect& rect) const {
    QImage pixels = renderToQImage(image, rect);
    if (pixels.isNull()) return nullptr;
    return std::make_shared<BitmapImage>(std::move(pixels));
}

}  // namespace platform::filters
