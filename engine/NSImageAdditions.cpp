/*
 * Recolours, blurs, lights, splits and joins pictures through free functions that share no
 * changing state. Work on single pixels goes through a premultiplied copy: pixelsOf makes it,
 * forVisiblePixels hands out straight colour and stores the result, and the copy becomes a new
 * image of the old point size. Filter work builds a named filter in pixel units, and atPixelExtent
 * renders it and restores the point size. Several functions ignore their first image and work on
 * the source that follows it. The glow and the vignette combine these routes and lay their layer
 * on with laidOver.
 */
#include "engine/NSImageAdditions.h"

#include <cmath>
#include <cstring>

#include "engine/NSImageFilters.h"
#include "platform/filters/Filter.h"
#include "platform/filters/FilterContext.h"

namespace engine::NSImageAdditions {

using platform::Color;
using platform::CompositeOperation;
using platform::GraphicsContext;
using platform::Image;
using platform::ImageRef;
using platform::Point;
using platform::Rect;
using platform::Size;
using platform::filters::Filter;
using platform::filters::FilterContext;
using platform::filters::FilterImage;
using platform::filters::FilterImageRef;
using platform::filters::FilterRef;
using platform::filters::kCIInputBackgroundImageKey;
using platform::filters::kCIInputImageKey;

// ---- Colour conversions

HSL rgbToHsl(float r, float g, float b) {
    // Takes channels in 0..255 and gives hue, saturation and lightness in 0..1. Pure red comes out
    // at hue 1, not 0: g is the minimum and bc is 1, so x = 5 + 1 and x / 6 = 1. Hue 0 is what
    // greys get.
    r /= 255.0f, g /= 255.0f, b /= 255.0f;
    const float max = std::max({r, g, b}), min = std::min({r, g, b});
    const float l = 0.5f * (max + min);
    // Black and greys leave here, before anything is divided by d or by max + min.
    if (l <= 0) return {0, 0, l};
    const float d = max - min;
    if (d <= 0) return {0, 0, l};
    // Each value is that channel's distance below the maximum as a share of the spread, from 0 to
    // 1. The branches add it to or take it from a whole number of sixths of the hue circle.
    const float rc = (max - r) / d, gc = (max - g) / d, bc = (max - b) / d;
    float x;
    if (r == max)
        x = g == min ? 5 + bc : 1 - gc;
    else if (g == max)
        x = b == min ? 1 + rc : 3 - bc;
    else
        x = r == min ? 3 + gc : 5 - rc;
    // The divisor is the largest spread possible at this lightness. For (255, 128, 128) l is about
    // 0.75 and s is 0.498 / (2 - 1.502) = 1.
    const float s = l <= 0.5f ? d / (max + min) : float(double(d) / (2.0 - double(max) - double(min)));
    return {x / 6, s, l};
}

namespace {

// One channel's level at hue t: it climbs from p to q in the first sixth of the circle, holds q up
// to a half, falls back by two thirds and then stays at p.
float hueComponent(float p, float q, float t) {
    // A single wrap is enough for hues in 0..1, since hslToRgb shifts them by no more than a
    // third.
    if (t < 0) t += 1;
    if (t > 1) t -= 1;
    if (6 * t < 1) return p + (q - p) * 6 * t;
    if (2 * t < 1) return q;
    if (3 * t < 2) return p + (q - p) * (2.0f / 3 - t) * 6;
    return p;
}

}  // namespace

// Gives channels in 0..1, unlike the 0..255 that rgbToHsl takes, so callers must scale. For h =
// 0.5, s = 1, l = 0.5, q is 1 and p is 0, which gives (0, 1, 1).
RGB hslToRgb(float h, float s, float l) {
    if (s == 0) return {l, l, l};
    const float q = l < 0.5f ? l * (1 + s) : l + s - l * s;
    const float p = 2 * l - q;
    return {hueComponent(p, q, h + 1.0f / 3), hueComponent(p, q, h), hueComponent(p, q, h - 1.0f / 3)};
}

// These colour functions return a reference to one lasting object because hueWindowFor compares
// addresses. A caller that passes the address of a copy is not recognised in the same way.
const Color& blueColor() {
    static const Color c(0, 0, 1);
    return c;
}
const Color& cyanColor() {
    static const Color c(0, 1, 1);
    return c;
}
const Color& greenColor() {
    static const Color c(0, 1, 0);
    return c;
}
const Color& yellowColor() {
    static const Color c(1, 1, 0);
    return c;
}
const Color& redColor() {
    static const Color c(1, 0, 0);
    return c;
}

// ---- Pixels and renders

platform::BitmapImageRef getCgiImageRef(const ImageRef&, const ImageRef& source) {
    return Utils::sharedUtils().getCgiImageRef(source);
}

PixelBytes imageToCharByteArray(const ImageRef&, const ImageRef& source) {
    return Utils::sharedUtils().NSImageToCharByteArray(source);
}

std::unique_ptr<BitmapRGBA8Context> newBitmapRGBA8ContextFromImage(const ImageRef&,
                                                                   const platform::BitmapImageRef& bitmap) {
    // The result is an empty canvas of the bitmap's size; nothing of the bitmap is drawn here.
    if (!bitmap || bitmap->width() < 1 || bitmap->height() < 1) return nullptr;
    auto made = std::make_unique<BitmapRGBA8Context>();
    made->width = bitmap->width();
    made->height = bitmap->height();
    made->bytesPerRow = 4 * made->width;
    made->buffer.assign(size_t(made->bytesPerRow) * size_t(made->height), 0);
    // The context draws straight into the buffer's storage, so the buffer is sized first and must
    // not be resized while the context lives.
    made->context = std::make_unique<GraphicsContext>(made->buffer.data(), made->width, made->height,
                                                      made->bytesPerRow,
                                                      platform::BitmapFormat::RGBA8888Premultiplied);
    if (!made->context->isValid()) return nullptr;
    return made;
}

PixelBytes NSImageToCharByteArray(const ImageRef& image, const ImageRef& source) {
    const platform::BitmapImageRef bitmap = getCgiImageRef(image, source);
    std::unique_ptr<BitmapRGBA8Context> ctx = newBitmapRGBA8ContextFromImage(image, bitmap);
    if (!ctx) return {};
    // The image's point size is set to its pixel count, so the drawing below maps one bitmap pixel
    // to one buffer pixel.
    const Image pixels(bitmap->toImageFormat(), Size(bitmap->width(), bitmap->height()));
    ctx->context->drawImage(pixels, Rect(0, 0, ctx->width, ctx->height));
    ctx->context.reset();  // ends the drawing before the bytes are read
    return {std::move(ctx->buffer), ctx->width, ctx->height, ctx->bytesPerRow};
}

ImageRef getDrawedImage(const ImageRef&, const FilterImageRef& filterImage, Size size, Point at, const Rect& from) {
    return Utils::sharedUtils().getDrawedImage(filterImage, size, at, from);
}

ImageRef getTransparentImageFromImage(const ImageRef&, const ImageRef& source, float factor) {
    return Utils::sharedUtils().getTransparentImageFromImage(source, factor);
}

namespace {

// The image's pixels as RGBA premultiplied bytes (a copy); null without pixels.
QImage pixelsOf(const ImageRef& image) {
    if (!image || !image->isValid()) return {};
    return image->bitmap().convertToFormat(Image::kFormat).copy();
}

// Straight colour of a premultiplied pixel.
void unpremultiply(const uchar* p, float* rgb) {
    const int a = p[3];
    // Opaque pixels are taken as they are and clear ones give 0, which avoids dividing by zero.
    // Otherwise 64 at alpha 128 gives 127.5; the fraction is kept for the caller's sums.
    for (int c = 0; c < 3; ++c) rgb[c] = a == 255 ? p[c] : a == 0 ? 0 : std::min(255.0f, p[c] * 255.0f / a);
}

// Adding 127 rounds to nearest: 127 at alpha 128 gives (16256 + 127) / 255 = 64.
uchar premultiplied(int straight, int alpha) { return uchar((straight * alpha + 127) / 255); }

// Calls f(straight rgb in 0..255, pixel bytes, pixel index) for every pixel
// that is not fully clear; f writes the new straight colour back into rgb
// and returns whether it changed it.
template <class F>
void forVisiblePixels(QImage& pixels, const F& f) {
    const int w = pixels.width();
    for (int y = 0; y < pixels.height(); ++y) {
        uchar* p = pixels.scanLine(y);
        for (int x = 0; x < w; ++x, p += 4) {
            if (p[3] == 0) continue;
            float rgb[3];
            unpremultiply(p, rgb);
            // The index counts clear pixels too, so a callback can get the row and column back
            // from it by dividing by the width.
            if (!f(rgb, p, size_t(y) * size_t(w) + size_t(x))) continue;
            // Colour is clamped and cut to a whole number before the alpha is multiplied in again.
            // The alpha byte itself is not changed.
            for (int c = 0; c < 3; ++c) p[c] = premultiplied(int(std::clamp(rgb[c], 0.0f, 255.0f)), p[3]);
        }
    }
}

}  // namespace

bool isDarkImage(const ImageRef& image) {
    QImage pixels = pixelsOf(image);
    if (pixels.isNull()) return false;
    // Pixels are compared with pixels, whatever the point size, and clear
    // pixels show nothing, dark or light.
    long long visible = 0, dark = 0;
    // The callback returns false for each pixel, so this pass only counts and writes nothing back.
    forVisiblePixels(pixels, [&](float* rgb, const uchar*, size_t) {
        ++visible;
        if (float(0.299 * rgb[0] + 0.587 * rgb[1] + 0.114 * rgb[2]) < 150) ++dark;
        return false;
    });
    // The threshold is cut to a whole number: of 10 visible pixels, 4.5 becomes 4, so 4 dark ones
    // are enough. A picture with nothing visible is not dark.
    return visible > 0 && dark >= (long long)(double(visible) * 0.45);
}

// Chooses each pixel's colour from three pictures by the mask, while the alpha stays that of the
// filtered one.
ImageRef filteredOvaelayAdjustWithFilteredImage(const ImageRef& image, const ImageRef& filtered, const ImageRef& mask,
                                                const ImageRef& blurred) {
    const QImage r = pixelsOf(image), m = pixelsOf(mask), b = pixelsOf(blurred);
    QImage f = pixelsOf(filtered);
    if (r.isNull() || f.isNull() || m.isNull() || b.isNull()) return nullptr;
    // The rows are walked in step with a single x and y, so all four must have the same pixel
    // size.
    if (r.size() != f.size() || m.size() != f.size() || b.size() != f.size()) return nullptr;
    for (int y = 0; y < f.height(); ++y) {
        uchar* out = f.scanLine(y);
        const uchar *rp = r.constScanLine(y), *mp = m.constScanLine(y), *bp = b.constScanLine(y);
        for (int x = 0; x < f.width(); ++x, out += 4, rp += 4, mp += 4, bp += 4) {
            const int key = mp[0];
            // A mask red of 0 to 80 takes the original and 100 to 200 the blurred picture. Values
            // of 81 to 99 and above 200 leave the filtered pixel as it is.
            const uchar* from = key <= 80 ? rp : (key >= 100 && key <= 200) ? bp : nullptr;
            // Colour above the kept alpha is no premultiplied pixel.
            if (from)
                for (int c = 0; c < 3; ++c) out[c] = std::min(from[c], out[3]);
        }
    }
    return Image::fromQImage(f, image->size());
}

std::vector<ImageRef> splitImagesIntoSubImagesWithImage(const ImageRef&, const ImageRef& source, uint64_t rows,
                                                        uint64_t columns) {
    std::vector<ImageRef> tiles;
    // Even a tile under a point is a picture of its own; only the count is
    // bounded, checked by division since rows × columns may not fit in 64 bits.
    if (!source || rows == 0 || columns == 0 || rows > kMaxSplitTiles || columns > kMaxSplitTiles / rows) return tiles;
    const float tileW = float(source->size().width) / float(columns);
    const float tileH = float(source->size().height) / float(rows);
    // Tiles are stored row by row, the order in which constructImageWithPatchArray reads them:
    // tile (i, j) is at i * columns + j.
    tiles.reserve(size_t(rows * columns));
    for (uint64_t i = 0; i < rows; ++i)
        for (uint64_t j = 0; j < columns; ++j)
            tiles.push_back(Utils::sharedUtils().cropImage_toRect(
                source, Rect(double(j) * tileW, double(i) * tileH, tileW, tileH)));
    return tiles;
}

ImageRef constructImageWithPatchArray(const ImageRef&, const std::vector<ImageRef>& array, int64_t rows,
                                      int64_t columns, const ImageRef&) {
    if (rows < 1 || columns < 1 || array.empty()) return nullptr;
    // Dividing avoids overflow in rows * columns. Once this passes, the product is no more than
    // the array's length, so the loops below can use it freely. Patches beyond it are not drawn.
    if (uint64_t(rows) > array.size() || uint64_t(columns) > array.size() / uint64_t(rows)) return nullptr;
    for (int64_t k = 0; k < rows * columns; ++k)
        if (!array[size_t(k)]) return nullptr;
    // The array's last patch sets the cell size for all of them, even when it lies beyond the
    // grid.
    const Size last = array.back()->size();
    // Columns are 10 points narrower than the patches; a patch that narrow leaves no column.
    if (!(last.width > 10) || !(last.height > 0)) return nullptr;
    // With 3 columns and a last patch 110 points wide, the canvas is 3 * 100 = 300 wide and each
    // patch is drawn into a cell 100 wide.
    const float canvasW = float(double(columns) * (last.width - 10)), canvasH = float(double(rows) * last.height);
    const float cellW = canvasW / float(columns), cellH = canvasH / float(rows);
    return Image::makeByDrawing(Size(canvasW, canvasH), [&](GraphicsContext& ctx) {
        for (int64_t i = 0; i < rows; ++i)
            for (int64_t j = 0; j < columns; ++j) {
                const ImageRef& patch = array[size_t(i * columns + j)];
                // A patch without pixels is skipped and its cell left undrawn; the others keep
                // their places.
                if (patch->isValid()) ctx.drawImage(*patch, Rect(double(j) * cellW, double(i) * cellH, cellW, cellH));
            }
    });
}

// ---- Effects

namespace {

// The hues the colour chooses.
struct HueWindow {
    float lo = 0, hi = 0;
    bool any = false;
    bool except09 = false;  // the standard red leaves out h = 0.9 exactly
    // Both bounds are exclusive, and a window with any unset holds no hue.
    bool contains(float h) const { return any && h > lo && h < hi && !(except09 && h == 0.9f); }
};

// The shared colours are recognised by address, not by value, so an equal copy of blue, cyan,
// green or yellow chooses nothing. No colour also chooses nothing.
HueWindow hueWindowFor(const Color* c) {
    if (!c) return {};
    if (c == &blueColor()) return {0.525f, 0.775f, true};
    if (c == &cyanColor()) return {0.325f, 0.575f, true};
    if (c == &greenColor()) return {0.15f, 0.4f, true};
    if (c == &yellowColor()) return {0.1f, 0.175f, true};
    // The upper bound of 2 is beyond any hue rgbToHsl gives, so pure red, at hue 1, falls inside.
    if (c == &redColor()) return {0.725f, 2.0f, true, true};
    const Color& red = redColor();
    // Red is the one colour also matched by value. A copy gets a narrower window that ends below
    // 0.9, so it does not take in pure red at hue 1.
    if (c->red == red.red && c->green == red.green && c->blue == red.blue) return {0.725f, 0.9f, true};
    return {};
}

ImageRef selectiveAdjust(const ImageRef& image, const Color* color, float amount, bool saturation) {
    QImage pixels = pixelsOf(image);
    if (pixels.isNull()) return nullptr;
    const HueWindow window = hueWindowFor(color);
    // With no window the pixels are left alone, and the caller still gets a new image.
    if (window.any)
        forVisiblePixels(pixels, [&](float* rgb, const uchar*, size_t) {
            HSL hsl = rgbToHsl(rgb[0], rgb[1], rgb[2]);
            if (!window.contains(hsl.h)) return false;
            // The amount is a percentage for saturation and a fifth as strong for lightness: at
            // 50, a saturation of 0.4 becomes 0.6 and a lightness of 0.4 becomes 0.44.
            if (saturation)
                hsl.s = std::clamp(hsl.s * amount / 100 + hsl.s, 0.0f, 1.0f);
            else
                hsl.l = std::clamp(hsl.l * amount / 500 + hsl.l, 0.0f, 1.0f);
            const RGB out = hslToRgb(hsl.h, hsl.s, hsl.l);
            rgb[0] = float(int(std::min(out.r * 255, 255.0f)));
            rgb[1] = float(int(std::min(out.g * 255, 255.0f)));
            rgb[2] = float(int(std::min(out.b * 255, 255.0f)));
            return true;
        });
    return Image::fromQImage(pixels, image->size());
}

// The filter's output over the picture's whole pixel extent, as a new image
// of the picture's size in points; none for an empty output.
ImageRef atPixelExtent(const FilterImageRef& output, const Image& picture) {
    if (!output || output->extent().width() == 0 || output->extent().height() == 0) return nullptr;
    // Rendering just the picture's rectangle cuts off whatever a filter spreads past the edges, as
    // a blur does.
    ImageRef out = FilterContext().render(output, Rect(0, 0, picture.pixelsWide(), picture.pixelsHigh()));
    // The render is measured in pixels, so the point size is put back for pictures with more than
    // one pixel per point.
    if (out) out->setSize(picture.size());
    return out;
}

// The filter on the image's pixels (one unit a pixel), the whole picture
// rendered into an image of the image's size, whatever its pixels a point.
ImageRef singleFilter(const ImageRef& image, const char* name,
                      std::initializer_list<std::pair<const char*, double>> numbers) {
    if (!image || !image->isValid()) return nullptr;
    FilterRef filter = Filter::filterWithName(name);
    filter->setValue(FilterImage::imageWithImage(*image), kCIInputImageKey);
    for (const auto& [key, value] : numbers) filter->setValue(value, key);
    ImageRef out = atPixelExtent(filter->outputImage(), *image);
    // The inputs are cleared only after the output has been rendered from them.
    Utils::sharedUtils().clearAllInPutParametersFromcurrentFilter(filter);
    return out;
}

// `over` laid source-over on the picture by the compositing filter, in
// linear light as every filter blends.
ImageRef laidOver(const ImageRef& image, const ImageRef& over) {
    // A missing layer or a failed blend gives a copy of the picture, so the effect is dropped and
    // not the image. The picture itself must not be null.
    if (!over || !over->isValid()) return image->copy();
    ImageRef out = NSImageFilters::blendImage(image, image, "CISourceOverCompositing", over);
    return out ? out : image->copy();
}

// The two-colour gradient band over w × h pixels, bottom to top.
QImage gradientPixels(int w, int h, const Color& start, const Color& end, float m, float p) {
    QImage pixels(w, h, Image::kFormat);
    if (pixels.isNull()) return {};
    // A new QImage holds undefined bytes, so it is cleared before the gradient is drawn on it.
    pixels.fill(Qt::transparent);
    // One step is an eighth of m, and p shifts the whole band. With m = 1 and p = 0 the stops lie
    // at 0, 0.125, 0.25, 0.375, 0.625, 0.75, 0.875 and 1.
    const float step = ((m + p) - p) * 0.125f;
    std::vector<platform::Gradient::Stop> stops;
    const int at[8] = {0, 1, 2, 3, 5, 6, 7, 8};
    const double alphas[8] = {1, 0.75, 0.5, 0, 0, 0.5, 0.75, 1};
    // The start colour fades from full to clear over the first four stops and the end colour
    // returns over the last four. The gap at position 4 keeps the middle clear. The alphas replace
    // any alpha the colours had.
    for (int i = 0; i < 8; ++i) {
        const Color& c = i < 4 ? start : end;
        stops.push_back({double(p + float(at[i]) * step), Color(c.red, c.green, c.blue, alphas[i])});
    }
    GraphicsContext ctx(pixels.bits(), w, h, int(pixels.bytesPerLine()), platform::BitmapFormat::RGBA8888Premultiplied);
    ctx.drawLinearGradient(platform::Gradient(stops), Point(w, 0), Point(w, h), {false, true});
    return pixels;
}

}  // namespace

// Asks the same window that selectiveAdjust uses, so both agree on which hues a colour covers.
bool selectiveHueWindowContains(const Color* color, float hue) { return hueWindowFor(color).contains(hue); }

ImageRef saturationAdjustWithColor(const ImageRef& image, const Color* color, float amount) {
    return selectiveAdjust(image, color, amount, true);
}

ImageRef LuminanceAdjustWithColor(const ImageRef& image, const Color* color, float amount) {
    return selectiveAdjust(image, color, amount, false);
}

ImageRef saturateImage(const ImageRef&, const ImageRef& source, float v) {
    // Brightness 0 and contrast 1 change nothing, so only the saturation moves. LuminanceImage
    // holds the saturation at 1 in the same way.
    return singleFilter(source, "CIColorControls", {{"inputBrightness", 0}, {"inputContrast", 1.0}, {"inputSaturation", v}});
}

ImageRef LuminanceImage(const ImageRef&, const ImageRef& source, float v) {
    return singleFilter(source, "CIColorControls", {{"inputBrightness", v}, {"inputContrast", 1.0}, {"inputSaturation", 1.0}});
}

ImageRef hueImage(const ImageRef&, const ImageRef& source, float v) {
    return singleFilter(source, "CIHueAdjust", {{"inputAngle", v}});
}

ImageRef getGaussianBlurredImage(const ImageRef&, const ImageRef& source, float v) {
    // The radius counts in pixels, since singleFilter works at one unit a pixel; a caller that
    // thinks in points must convert first.
    return singleFilter(source, "CIGaussianBlur", {{"inputRadius", v}});
}

ImageRef adjustExposureOfImage(const ImageRef&, const ImageRef& source, float v) {
    return singleFilter(source, "CIExposureAdjust", {{"inputEV", v}});
}

ImageRef getBoxBlurredImage(const ImageRef&, const ImageRef& source, float v) {
    return singleFilter(source, "CIBoxBlur", {{"inputRadius", v}});
}

ImageRef getBloomFilteredImage(const ImageRef&, const ImageRef& source, float r, float i) {
    return singleFilter(source, "CIBloom", {{"inputRadius", r}, {"inputIntensity", i}});
}

ImageRef glowImageWithAmount(const ImageRef& image, float amount) {
    const QImage source = pixelsOf(image);
    if (source.isNull()) return nullptr;
    // Everything at the bitmap's own pixel size: the point size may differ.
    const int w = source.width(), h = source.height();
    // The brightened copy supplies the glow's colour, while the original's lightness decides where
    // it glows. If the filter fails, the copy has no size and the check below ends in null.
    const QImage exposed = pixelsOf(adjustExposureOfImage(image, image, amount / 10));
    if (exposed.size() != source.size()) return nullptr;
    QImage glow(w, h, Image::kFormat);
    if (glow.isNull()) return nullptr;
    glow.fill(Qt::transparent);
    for (int y = 0; y < h; ++y) {
        const uchar *sp = source.constScanLine(y), *ep = exposed.constScanLine(y);
        uchar* gp = glow.scanLine(y);
        for (int x = 0; x < w; ++x, sp += 4, ep += 4, gp += 4) {
            if (sp[3] == 0) continue;
            float rgb[3], lit[3];
            unpremultiply(sp, rgb);
            const float l = rgbToHsl(rgb[0], rgb[1], rgb[2]).l;
            // Brighter pixels glow more: at amount 20, k is 1, 0.5 or about 0.33, and 2 to the
            // power k gives factors of 2, 1.41 or 1.26. Pixels below 0.7 stay clear, as does
            // everything when the amount is zero or negative.
            const float k = l >= 0.9f ? amount / 20 : l >= 0.8f ? amount / 40 : l >= 0.7f ? amount / 60 : 0;
            if (!(k > 0)) continue;
            unpremultiply(ep, lit);
            const float boost = std::exp2(k);
            for (int c = 0; c < 3; ++c) gp[c] = uchar(int(std::min(lit[c] * boost, 255.0f)));
            // With full alpha, straight and premultiplied colour are the same, so the bytes above
            // can be stored directly.
            gp[3] = 255;
        }
    }
    const double W = image->size().width;
    // A picture 1400 points wide at amount 10 gets 2 * 10 * 0.6 = 12 points. If it has 2800 pixels
    // across, the blur below is given 24.
    const float radius = float(double(float(W / 700) * amount) * 0.6);
    // The blur's radius is in the glow layer's pixels, the halo's width in points.
    const ImageRef halo = getGaussianBlurredImage(image, Image::fromQImage(glow, image->size()), float(radius * w / W));
    return laidOver(image, halo);
}

ImageRef imageGradientWithStartColor(const ImageRef& image, const Color& start, const Color& end, float, float,
                                     float m, float p) {
    if (!image) return nullptr;
    // The picture supplies only its size: the gradient is made at one pixel per point, with
    // fractions of a point cut off.
    const int w = int(image->size().width), h = int(image->size().height);
    if (w < 1 || h < 1) return nullptr;
    const QImage pixels = gradientPixels(w, h, start, end, m, p);
    return pixels.isNull() ? nullptr : Image::fromQImage(pixels, image->size());
}

ImageRef lightImageWithStartColor(const ImageRef& image, const Color& start, const Color& end, float, float, float m,
                                  float p) {
    QImage pixels = pixelsOf(image);
    if (pixels.isNull()) return nullptr;
    // The gradient is made at the picture's pixel size, so both are read pixel for pixel.
    const QImage g = gradientPixels(pixels.width(), pixels.height(), start, end, m, p);
    if (g.isNull()) return nullptr;
    // Half the pixel bytes, so the split falls at half the pixels in reading order. For 10 by 3 it
    // is 60, which puts indexes 0 to 14 in the first half and divides the middle row after 5
    // pixels.
    const size_t half = size_t(pixels.width()) * size_t(pixels.height()) * 4 / 2;
    const int w = pixels.width();
    forVisiblePixels(pixels, [&](float* rgb, const uchar*, size_t index) {
        const uchar* gp = g.constScanLine(int(index / size_t(w))) + 4 * (index % size_t(w));
        // The gradient's alpha sets the strength, so nothing changes where the band is clear.
        const float mu = float(gp[3] / 255.0);
        for (int c = 0; c < 3; ++c) {
            const float v = rgb[c];
            // The first half adds up to a quarter of the gradient's colour: 100 with a gradient
            // byte of 200 at full alpha becomes 150. The second half ignores that colour and only
            // darkens: 200 becomes 200 - 200 / 1.3, cut to 46.
            rgb[c] = 4 * index < half ? float(int(std::min(v + gp[c] * mu * 0.25f, 255.0f)))
                                      : float(int(std::min(v - double(v * mu) / 1.3, 255.0)));
        }
        return true;
    });
    return Image::fromQImage(pixels, image->size());
}

ImageRef radialGradientWithR0(const ImageRef& image, float r0, float r1, const Color& c0, const Color& c1) {
    if (!image) return nullptr;
    const Size size = image->size();
    FilterRef gradient = Filter::filterWithName("CIRadialGradient");
    // The centre, the radii and the drawn rectangle are all in points, so the gradient matches the
    // picture's point size and not its pixels.
    gradient->setValue(platform::filters::Vector{size.width * 0.5, size.height * 0.5}, "inputCenter");
    gradient->setValue(double(r0), "inputRadius0");
    gradient->setValue(double(r1), "inputRadius1");
    gradient->setValue(c0, "inputColor0");
    gradient->setValue(c1, "inputColor1");
    return getDrawedImage(image, gradient->outputImage(), size, platform::PointZero, Rect(platform::PointZero, size));
}

ImageRef vignetteWithCenter(const ImageRef& image, Point, float radius, float intensity) {
    if (!image || !image->isValid()) return nullptr;
    // The point passed in is not used; the gradient is centred on the picture. Sizes follow the
    // longer side.
    const float longest = std::max(float(image->size().width), float(image->size().height));
    const float rho = radius * longest / 100;
    // A negative intensity gives a white rim, with a value from 0.2 up to 1 at -1. Zero and above
    // give a black one, from 0.5 up to 1 at 1.
    const Color rim = intensity < 0 ? Color::white(0.2 - 0.8 * double(intensity)) : Color::black(0.5 * double(intensity) + 0.5);
    const float d = intensity < 0 ? rho * 0.4f : rho * 0.2f;
    // With a longest side of 1000 and radius 50, rho is 500. A black rim gets r0 = 100 + 100 = 200
    // and r1 = 340; a white one starts further out, at 300 and 510.
    const float r0 = float(double(longest) * 0.1 + double(d));
    const float r1 = float(1.7 * double(r0));
    return laidOver(image, radialGradientWithR0(image, r0, r1, Color::clear(), rim));
}

ImageRef tintImageWithColor(const ImageRef& image, const Color* color) {
    if (!image) return nullptr;
    if (!color) return image->copy();
    if (!image->isValid()) return image->copy();
    // The picture is first reduced to shades of one grey and then multiplied by the flat colour,
    // so its light and dark remain while its own hues go.
    FilterRef constant = Filter::filterWithName("CIConstantColorGenerator");
    constant->setValue(*color, "inputColor");
    FilterRef mono = Filter::filterWithName("CIColorMonochrome");
    mono->setValue(FilterImage::imageWithImage(*image), kCIInputImageKey);
    mono->setValue(Color(0.75, 0.75, 0.75), "inputColor");
    mono->setValue(1.0, "inputIntensity");
    FilterRef multiply = Filter::filterWithName("CIMultiplyCompositing");
    multiply->setValue(constant->outputImage(), kCIInputImageKey);
    multiply->setValue(mono->outputImage(), kCIInputBackgroundImageKey);
    // The flat colour has no edges of its own, so the result is cut to the picture's pixels here.
    const ImageRef tinted = atPixelExtent(multiply->outputImage(), *image);
    // A failed render gives an image of the right size in place of null.
    return tinted ? tinted : Image::make(image->size());
}

}  // namespace engine::NSImageAdditions
