/*
 * Runs pictures through named filters: the receiver's pixels become a filter image, a filter is
 * set up on them, and the output is rendered to a new picture. There are two ways out:
 * imageFromContext renders at the receiver's size, while atExtent renders over the input's pixel
 * extent and makes that the size in points. Blends first fit the second picture to the receiver
 * with overlayFor, and blendMode gets that picture from a replaceable lookup shared between
 * threads under a mutex. The number helpers at the end convert between colour models; rgbToHsv
 * decides which entries of the green-key cube turn white.
 */
#include "engine/NSImageFilterEffects.h"

#include <cmath>
#include <limits>
#include <mutex>

#include "engine/NSImageFilters.h"
#include "engine/Utils.h"
#include "platform/filters/Filter.h"
#include "platform/filters/FilterContext.h"
#include "platform/graphics/GraphicsContext.h"

namespace engine::NSImageFilters {

using platform::ImageRef;
using platform::Rect;
using platform::Size;
using namespace platform::filters;

namespace {

// The receiver's own pixels as a filter image, extent = its pixel size.
FilterImageRef pixelsOf(const ImageRef& image) {
    if (!image || !image->isValid()) return nullptr;
    return FilterImage::imageWithImage(*image);
}

// A filter of the name on the receiver's pixels, the settings applied, the
// output rendered at the receiver's size.
ImageRef oneFilter(const ImageRef& image, const char* name, const std::function<void(Filter&)>& settings,
                   bool resetToDefaults = false) {
    FilterImageRef input = pixelsOf(image);
    if (!input) return nullptr;
    FilterRef filter = Filter::filterWithName(name);
    // The reset comes before the input and the settings, since done later it could overwrite them.
    if (resetToDefaults) filter->setDefaults();
    filter->setValue(input, kCIInputImageKey);
    settings(*filter);
    return imageFromContext(image, FilterContext(), filter);
}

// The output rendered over the input's extent, at that extent's size.
ImageRef atExtent(const ImageRef& image, const FilterRef& filter, const FilterImageRef& input) {
    FilterImageRef output = filter->outputImage();
    // The extent counts pixels, so the result has one point for each: a receiver 100 points wide
    // with 200 pixels comes back 200 points wide, unlike the results of oneFilter.
    const Size size = input->extent().size;
    const Rect whole(platform::PointZero, size);
    return getDrawedImage(image, output, size, whole, whole);
}

// B scaled to the receiver's size (which B's own size becomes) as a filter
// image laid over the receiver's whole pixel extent: the scaled copy has a
// pixel a point, the receiver may have more.
FilterImageRef overlayFor(const ImageRef& image, const ImageRef& B) {
    // The receiver must be valid here, as its size is read without a check; callers test it first.
    const ImageRef scaled = scaleImage(image, B, image->size());
    FilterImageRef over = pixelsOf(scaled);
    // The test of over must come first: when scaling gave no picture there is no scaled image to
    // ask for its pixel counts.
    if (!over || (scaled->pixelsWide() == image->pixelsWide() && scaled->pixelsHigh() == image->pixelsHigh()))
        return over;
    // For a receiver of 100 points and 200 pixels the scaled copy is 100 pixels wide, so it is
    // stretched by 2. Without this the overlay would cover only a quarter of the background.
    return over->imageByApplyingTransform(
        platform::AffineTransform::makeScale(double(image->pixelsWide()) / scaled->pixelsWide(),
                                             double(image->pixelsHigh()) / scaled->pixelsHigh()));
}

std::function<ImageRef(const std::string&)>& imageNamedLookup() {
    // Kept inside the function so that it exists before its first use. Reads and writes of it go
    // under lookupMutex.
    static std::function<ImageRef(const std::string&)> lookup;
    return lookup;
}
std::mutex lookupMutex;

}  // namespace

ImageRef saturateImage(const ImageRef& image, float saturation, float contrast) {
    return oneFilter(image, "CIColorControls", [&](Filter& f) {
        f.setValue(saturation, "inputSaturation");
        f.setValue(contrast, "inputContrast");
    });
}

ImageRef brightenImageWithAmount(const ImageRef& image, float amount) {
    return oneFilter(image, "CIColorControls", [&](Filter& f) {
        // Saturation and contrast are held at 1, where they change nothing, so that brightness
        // alone acts.
        f.setValue(1.0, "inputSaturation");
        f.setValue(1.0, "inputContrast");
        f.setValue(amount, "inputBrightness");
    });
}

ImageRef sefiaToneImage(const ImageRef& image, float intensity) {
    return oneFilter(image, "CISepiaTone", [&](Filter& f) { f.setValue(intensity, "inputIntensity"); });
}

ImageRef sharpImage(const ImageRef& image, float sharpness) {
    return oneFilter(image, "CISharpenLuminance", [&](Filter& f) { f.setValue(sharpness, "inputSharpness"); });
}

ImageRef unSharpMaskImageWithInputRadius(const ImageRef& image, float radius, float intensity) {
    return oneFilter(image, "CIUnsharpMask", [&](Filter& f) {
        f.setValue(radius, "inputRadius");
        f.setValue(intensity, "inputIntensity");
    });
}

ImageRef exposureAdjust(const ImageRef& image, float ev) {
    return oneFilter(image, "CIExposureAdjust", [&](Filter& f) { f.setValue(ev, "inputEV"); });
}

ImageRef vibranceAdjust(const ImageRef& image, float amount) {
    return oneFilter(image, "CIVibrance", [&](Filter& f) { f.setValue(amount, "inputAmount"); });
}

ImageRef displacementImageWithAlphaMask(const ImageRef& image, float, const ImageRef& overlapImage, const ImageRef&) {
    // Made before the filter so that a missing overlap image gives no picture instead of an
    // undistorted one. It keeps its own pixel size and is not fitted to the receiver as the blends
    // do.
    FilterImageRef displacement = pixelsOf(overlapImage);
    if (!displacement) return nullptr;
    return oneFilter(image, "CIDisplacementDistortion",
                     [&](Filter& f) { f.setValue(displacement, "inputDisplacementImage"); });
}

ImageRef glassDistortedImageWithAlphaMask(const ImageRef& image, float, const ImageRef& overlapImage, const ImageRef&) {
    FilterImageRef texture = pixelsOf(overlapImage);
    // As with the displacement, a missing texture ends the call before any filter is set up.
    if (!texture) return nullptr;
    return oneFilter(image, "CIGlassDistortion", [&](Filter& f) { f.setValue(texture, "inputTexture"); });
}

std::optional<std::array<platform::Point, 5>> curvePointsForKind(int32_t kind) {
    if (kind < 0 || kind > 7) return std::nullopt;
    // Only the x of the second point depends on the kind: 0.5 for 1, 0.75 for 2, 1 for 3, and 0.25
    // for 0 and for 4 to 7. A kind outside 0..7 has no points at all, which toneCurve takes to
    // mean the filter's default curve.
    const double x1 = kind == 1 ? 0.5 : kind == 2 ? 0.75 : kind == 3 ? 1.0 : 0.25;
    return std::array<platform::Point, 5>{{{0, 0}, {x1, 0.15}, {0.5, 0.5}, {0.75, 0.85}, {1, 1}}};
}

namespace {

ImageRef toneCurve(const ImageRef& image, const std::optional<std::array<platform::Point, 5>>& points) {
    return oneFilter(
        image, "CIToneCurve",
        [&](Filter& f) {
            // Leaves the points that the reset to defaults has just put in place, so an unknown
            // kind still gives a picture.
            if (!points) return;
            const char* keys[] = {"inputPoint0", "inputPoint1", "inputPoint2", "inputPoint3", "inputPoint4"};
            for (int i = 0; i < 5; ++i) f.setValue(Vector((*points)[i]), keys[i]);
        },
        true);
}

}  // namespace

ImageRef curveFilter(const ImageRef& image) { return toneCurve(image, curvePointsForKind(0)); }

ImageRef curveAdjustMentFilters(const ImageRef& image, int32_t kind) { return toneCurve(image, curvePointsForKind(kind)); }

ImageRef blendImage(const ImageRef& image, const ImageRef& A, const std::string& name, const ImageRef& B) {
    // Checked even when A and B are valid, because the receiver sets both the overlay's scale and
    // the size of the result.
    if (!image || !image->isValid()) return nullptr;
    FilterRef filter = Filter::filterWithName(name);
    if (!filter) return nullptr;  // a name that names no filter gives no picture
    // A goes in at its own pixel size; only B is fitted to the receiver. The two line up when A
    // has the receiver's pixel size, as in blendMode, which passes the receiver itself as A.
    FilterImageRef background = pixelsOf(A);
    FilterImageRef over = overlayFor(image, B);
    if (!background || !over) return nullptr;
    filter->setValue(background, kCIInputBackgroundImageKey);
    filter->setValue(over, kCIInputImageKey);
    ImageRef out = imageFromContext(image, FilterContext(), filter);
    // The inputs may be cleared only after the render above, which still needs them.
    Utils::sharedUtils().clearAllInPutParametersFromcurrentFilter(filter);
    return out;
}

void setImageNamedLookup(std::function<ImageRef(const std::string&)> lookup) {
    // Setting an empty function switches named blends off: blendMode then gives no picture.
    std::lock_guard lock(lookupMutex);
    imageNamedLookup() = std::move(lookup);
}

ImageRef blendMode(const ImageRef& image, const std::string& name, const std::string& withImageNamed) {
    std::function<ImageRef(const std::string&)> lookup;
    {
        // The lookup is copied under the lock and called after it is released, so a slow lookup
        // holds up no other thread and one that calls setImageNamedLookup does not deadlock.
        std::lock_guard lock(lookupMutex);
        lookup = imageNamedLookup();
    }
    if (!lookup || !image || !image->isValid()) return nullptr;
    ImageRef named = lookup(withImageNamed);
    if (!named) return nullptr;
    // The resource may be shared: its copy is scaled, not the resource itself.
    return blendImage(image, image, name, named->copy());
}

ImageRef combineImage(const ImageRef& image, const std::string& name, const ImageRef& B) {
    FilterImageRef background = pixelsOf(image);
    FilterRef filter = Filter::filterWithName(name);
    // The background test also stands for the receiver's validity, which overlayFor relies on, so
    // it has to stay ahead of that call.
    if (!background || !filter) return nullptr;
    filter->setDefaults();
    FilterImageRef over = overlayFor(image, B);
    if (!over) return nullptr;
    filter->setValue(background, kCIInputBackgroundImageKey);
    filter->setValue(over, kCIInputImageKey);
    // The receiver is the background, so the result covers its full pixel extent, and any part of
    // the filter's output beyond that is cut off.
    return atExtent(image, filter, background);
}

ImageRef invertColorOfImage(const ImageRef& image) {
    FilterImageRef input = pixelsOf(image);
    if (!input) return nullptr;
    FilterRef filter = Filter::filterWithName("CIColorInvert");
    filter->setDefaults();
    filter->setValue(input, kCIInputImageKey);
    // Rendering is bounded by the input's extent, not the output's, so the result always has the
    // receiver's pixel dimensions.
    return atExtent(image, filter, input);
}

ImageRef edgeDetectedImage(const ImageRef& image) {
    FilterImageRef input = pixelsOf(image);
    if (!input) return nullptr;
    FilterRef filter = Filter::filterWithName("CIEdges");
    filter->setDefaults();
    filter->setValue(input, kCIInputImageKey);
    filter->setValue(1.0, "inputIntensity");
    // Edge filters look at neighbouring pixels, so their output may reach past the picture; the
    // input's extent keeps the size unchanged.
    return atExtent(image, filter, input);
}

namespace {

// The green-key cube: 64³ entries, red fastest, opaque white where
// 90 < hue < 150 degrees, the grid colour elsewhere. Made once: it depends
// on nothing.
FilterData greenKeyCube() {
    // The static is filled by the first caller, with other threads waiting for it, and later calls
    // share the same data. It must therefore not be changed after this.
    static const FilterData cube = [] {
        constexpr int d = 64;
        auto data = std::make_shared<std::vector<float>>(size_t(d) * d * d * 4);
        float* e = data->data();
        for (int k = 0; k < d; ++k)
            for (int j = 0; j < d; ++j)
                for (int i = 0; i < d; ++i, e += 4) {
                    const float r = float(i) / (d - 1), g = float(j) / (d - 1), b = float(k) / (d - 1);
                    const float hue = rgbToHsv(r, g, b)[0];
                    // Only the hue counts, not how strong or bright the colour is: even the grid
                    // colour 0, 1/63, 0 has hue 120 and turns white. Greys have hue 0 and are
                    // kept, as is yellow at 60.
                    const bool green = hue > 90 && hue < 150;
                    e[0] = green ? 1 : r, e[1] = green ? 1 : g, e[2] = green ? 1 : b, e[3] = 1;
                }
        return FilterData(std::move(data));
    }();
    return cube;
}

}  // namespace

ImageRef colorCubeFilteredImage(const ImageRef& image) {
    FilterImageRef input = pixelsOf(image);
    if (!input) return nullptr;
    FilterRef filter = Filter::filterWithName("CIColorCube");
    filter->setValue(input, kCIInputImageKey);
    // Must equal the edge length d used in greenKeyCube, or the filter would misread the table.
    filter->setValue(64.0, "inputCubeDimension");
    filter->setValue(greenKeyCube(), "inputCubeData");
    return atExtent(image, filter, input);
}

ImageRef worn(const ImageRef& image) {
    FilterImageRef input = pixelsOf(image);
    if (!input) return nullptr;
    FilterRef white = Filter::filterWithName("CIWhitePointAdjust");
    white->setValue(input, kCIInputImageKey);
    // A colour's components are fractions: the bytes 212, 235, 200 scaled to 0..1.
    white->setValue(platform::Color::fromRGBA8(212, 235, 200), "inputColor");
    FilterRef controls = Filter::filterWithName("CIColorControls");
    // Each filter takes the previous one's output, so the softer saturation and contrast act on
    // colours already shifted by the white point. Swapping the steps would change the look. Only
    // the last filter is rendered.
    controls->setValue(white->outputImage(), kCIInputImageKey);
    controls->setValue(0.8, "inputSaturation");
    controls->setValue(0.8, "inputContrast");
    FilterRef warmth = Filter::filterWithName("CITemperatureAndTint");
    warmth->setValue(controls->outputImage(), kCIInputImageKey);
    warmth->setValue(Vector{6500, 3000, 0}, "inputNeutral");
    warmth->setValue(Vector{5000, 0, 0}, "inputTargetNeutral");
    return imageFromContext(image, FilterContext(), warmth);
}

ImageRef getTansparentImageWithSize(const ImageRef&, Size size, float, const platform::Color& color) {
    return Utils::sharedUtils().getTansparentImageWithSize(size, color);
}

ImageRef getDrawedImage(const ImageRef&, const FilterImageRef& filterImage, Size size, const Rect& into,
                        const Rect& from) {
    // The from rectangle picks the part of the filter image to render, and an empty one would
    // yield no pixels.
    if (!filterImage || from.isEmpty()) return nullptr;
    ImageRef rendered = FilterContext().render(filterImage, from);
    if (!rendered) return nullptr;
    // When the part fills the whole canvas at the same size, setting the point size is enough, and
    // a second drawing with its resampling is avoided.
    if (into.origin == platform::PointZero && into.size == size && from.size == size) {
        rendered->setSize(size);
        return rendered;
    }
    // Otherwise the part is drawn into its place on a canvas of the wanted size. A 50 × 50 part
    // drawn into (25, 25, 50, 50) of a 100 × 100 canvas sits in the middle at its own scale.
    return platform::Image::makeByDrawing(size, [&](platform::GraphicsContext& ctx) { ctx.drawImage(*rendered, into); });
}

ImageRef scaleImage(const ImageRef&, const ImageRef& toScale, Size newSize) {
    return Utils::sharedUtils().scaleImage(toScale, newSize);
}

}  // namespace engine::NSImageFilters

namespace engine {

namespace {

// The index place is written only when an element after the first wins.
template <class Better>
double extremeValue(const std::vector<double>& values, std::optional<size_t>* index, double ofNone, Better better) {
    if (values.empty()) return ofNone;
    float best = float(values[0]);
    for (size_t i = 1; i < values.size(); ++i)
        if (better(float(values[i]), best)) {
            best = float(values[i]);
            // Comparisons are strict and made in float, so the first of equal values wins: the
            // minimum of 3, 1, 1 reports place 1. For 1, 3 the minimum is the first element and
            // the caller's index keeps the value it came with.
            if (index) *index = i;
        }
    return double(best);
}

}  // namespace

double minValueInArray(const std::vector<double>& values, std::optional<size_t>* index) {
    // An empty list gives the lowest float, not a large value, so callers that may pass one should
    // test for it.
    return extremeValue(values, index, -double(std::numeric_limits<float>::max()),
                        [](float a, float b) { return a < b; });
}

double maxValueInArray(const std::vector<double>& values, std::optional<size_t>* index) {
    // An empty list gives −1, which a list of negative numbers can give as well.
    return extremeValue(values, index, -1.0, [](float a, float b) { return a > b; });
}

std::array<float, 3> rgbToHsv(float r, float g, float b) {
    const std::vector<double> rgb{r, g, b};
    // The values pass from float to double and back unchanged, so the exact comparisons of mx with
    // r and g below are reliable.
    const float mn = float(minValueInArray(rgb)), mx = float(maxValueInArray(rgb));
    // Black has no hue, and the division by mx below would fail.
    if (mx == 0) return {0, 0, 0};
    const float delta = mx - mn, s = delta / mx;
    float h = 0;
    if (delta != 0) {
        // For 0.2, 0.6, 0.4 green is largest: (0.4 − 0.2) / 0.4 + 2 = 2.5, which is 150 degrees,
        // with saturation about 66.7 and value 60.
        if (mx == r)
            h = (g - b) / delta;
        else if (mx == g)
            h = (b - r) / delta + 2;
        else
            h = (r - g) / delta + 4;
        h *= 60;
        // Reds that lean to blue come out negative: 1, 0, 0.5 gives −30, which becomes 330.
        if (h < 0) h += 360;
    }
    return {h, s * 100, mx * 100};
}

std::array<float, 3> hsvToRgb(float h, float s, float v) {
    // Hue, saturation and value are all fractions here, so results of rgbToHsv must be divided by
    // 360, 100 and 100 first. A hue of 1.25 wraps to 0.25, while exactly 1 is left for the line
    // that sets x, which treats it as 0.
    if (h > 1) h -= std::floor(h);
    s = std::clamp(s, 0.0f, 1.0f), v = std::clamp(v, 0.0f, 1.0f);
    // Without saturation the hue has no effect, so a grey comes back whatever the hue is.
    if (s == 0) return {v, v, v};
    const float x = h == 1 ? 0 : 6 * h;
    // The fraction comes from the hue's own sector; only the choice of
    // components is held to -1..6 before the cast, so a NaN or far-out hue
    // lands in the last sector, as any hue outside 0..6 does.
    const float sector = std::floor(x);
    const int n = std::isfinite(x) ? int(std::clamp(sector, -1.0f, 6.0f)) : 6;
    // For h = 0.25, s = 0.5, v = 0.8, x is 1.5 and the sector 1, so f = 0.5, p = 0.4 and q = 0.6,
    // and the result is 0.6, 0.8, 0.4.
    const float f = x - sector, p = v * (1 - s), q = v * (1 - s * f), t = v * (1 - s * (1 - f));
    switch (n) {
        case 0: return {v, t, p};
        case 1: return {q, v, p};
        case 2: return {p, v, t};
        case 3: return {p, q, v};
        case 4: return {t, p, v};
        default: return {v, p, q};
    }
}

}  // namespace engine
