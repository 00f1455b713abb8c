/*
 * Turns a crop ratio, an orientation and a container size into a centred crop box, and converts
 * preset parameters between pixels and fractions of an image. The crop path takes the height
 * multiplier, builds a box of the right proportions, takes a margin off the container and has
 * Utils fit one into the other. Both list conversions share state: each replaces the kept list
 * with the caller's, then rewrites entries in it through the keyed update, which does nothing
 * until one of them has run. The lookups read only the list they are given.
 */
#include "engine/FilterCustomization.h"

#include <array>
#include <cmath>

#include "engine/ApplicationState.h"
#include "engine/Utils.h"

namespace engine {

using platform::Point;
using platform::Rect;
using platform::Size;

namespace {

// Short side over long side of the fixed rows, 3 to 11.
constexpr std::array<float, 12> kRatios = {0, 0, 0, 0.6666667f, 0.71428573f, 0.8f, 0.78571427f,
                                           0.5625f, 0.5233333f, 0.5f, 0.5625f, 0.6669691f};

// Infinite and NaN sides are refused along with empty ones, because callers divide by the sides or
// build a rectangle from them.
bool usable(Size s) { return std::isfinite(s.width) && std::isfinite(s.height) && !s.isEmpty(); }

// The portrait "Original Ratio" box height goes through the opened file's
// pixel height and back, in 32-bit floats; with no file (or none of
// height 1 or more) there is nothing to go through.
float throughSelectedFileHeight(float x) {
    auto file = ApplicationState::shared().selectedImageFile();
    if (!file || file->height < 1) return x;
    const float h = float(file->height);
    // The product is rounded to a float before the division, so the result can differ from x in
    // its last bit; cancelling h would lose that.
    return x * h / h;
}

// The box of the row's proportions before fitting, container W × H.
std::pair<float, float> boxShape(int32_t k, int32_t o, float W, float H) {
    // Only the proportions matter here, as the caller fits the box afterwards. Width 600 in the
    // 4x6 row gives 600 × 400. The factor 0.0625 is 1/16 and 0.0009765625 is 1/1024.
    if (o == 0) {
        switch (k) {
            case CropRatioFreeForm:
            case CropRatioOriginal: return {std::max(W, H), std::min(W, H)};
            case CropRatioSquare: return {std::min(W, H), std::min(W, H)};
            case CropRatioPhoto4x6: return {W, 4 * W / 6};
            case CropRatioPhoto5x7: return {W, 5 * W / 7};
            case CropRatioPhoto8x10: return {W, 8 * W / 10};
            case CropRatioPhoto11x14: return {W, 11 * W / 14};
            case CropRatioPhoto16x9:
            case CropRatioYoutubeChannelCover: return {W, 9 * W * 0.0625f};
            case CropRatioFacebookCover: return {W, 628 * W / 1200};
            case CropRatioTwitterCover: return {W, 512 * W * 0.0009765625f};
            case CropRatioPinterestPin: return {W, 735 * W / 1102};
            default: return {W, H};
        }
    }
    // In portrait Y is the container's height and serves as the box's width, so the box may well
    // exceed the container: 400 × 300 in the 4x6 row gives 300 × 450.
    const float X = o == 1 ? W : H, Y = o == 1 ? H : W;
    switch (k) {
        case CropRatioFreeForm: return {std::min(X, Y), std::max(X, Y)};
        case CropRatioOriginal: return {Y, throughSelectedFileHeight(X)};
        case CropRatioSquare: return {std::min(X, Y), std::min(X, Y)};
        case CropRatioPhoto4x6: return {Y, 6 * Y * 0.25f};
        case CropRatioPhoto5x7: return {Y, 7 * Y / 5};
        case CropRatioPhoto8x10: return {Y, 10 * Y * 0.125f};
        case CropRatioPhoto11x14: return {Y, 14 * Y / 11};
        case CropRatioPhoto16x9:
        case CropRatioYoutubeChannelCover: return {Y, 16 * Y / 9};
        case CropRatioFacebookCover: return {Y, 1200 * Y / 628};
        case CropRatioTwitterCover: return {Y, 1024 * Y * 0.001953125f};
        case CropRatioPinterestPin: return {Y, 1102 * Y / 735};
        default: return {Y, X};
    }
}

bool isRectKey(const std::string& key) {
    return key == "inputRectangle" || key == "boundedRect" || key == "rotatedRect";
}

// Vector components past the end read as 0.
double component(const std::vector<double>& v, size_t i) { return i < v.size() ? v[i] : 0; }

// x and width take sx, y and height take sy. The result has four numbers even when the input is
// shorter.
std::vector<double> scaledRect(const std::vector<double>& v, double sx, double sy) {
    return {component(v, 0) * sx, component(v, 1) * sy, component(v, 2) * sx, component(v, 3) * sy};
}

}  // namespace

FilterCustomization& FilterCustomization::sharedInstance() {
    static FilterCustomization* shared = new FilterCustomization();  // never destroyed
    return *shared;
}

// For a 400 × 300 container, the original ratio gives 300 / 400 = 0.75, or 1.3333 in portrait.
float FilterCustomization::getHeightMultiplierRatioForCropRatio(int32_t k, int32_t o, Size c) {
    float r;
    if (k == CropRatioOriginal) {
        if (!usable(c)) return 1;
        const float W = float(c.width), H = float(c.height);
        r = H > W ? W / H : H / W;
    } else if (k >= CropRatioPhoto4x6 && k <= CropRatioPinterestPin) {
        // The range test above keeps the table's zero rows out of reach, so the reciprocal below
        // never divides by one of them.
        r = kRatios[size_t(k)];
    } else {
        return 1;
    }
    return o == 1 ? 1 / r : r;
}

// Example: 600 × 400, row 4x6, landscape. The multiplier is 0.6667, the box 600 × 400 and the room
// 500 × 333.33; the box fills that room and lands at (50, 33.33).
Rect FilterCustomization::getExtendRectForSelectedCropRatio(int32_t k, int32_t o, Size c) {
    if (!usable(c)) return platform::RectZero;
    const float W = float(c.width), H = float(c.height);
    const float m = getHeightMultiplierRatioForCropRatio(k, o, c);
    const auto [bw, bh] = boxShape(k, o, W, H);
    float tw = W - 100, th = H - 100 * m;
    // Both margins go together, even if only one side is too short, so that the room left is the
    // whole container.
    if (!(tw > 0 && th > 0)) tw = W, th = H;  // no room for the margin

    Utils& utils = Utils::sharedUtils();
    Size fit = utils.getAspectFitModeSizeWithsize(Size(bw, bh), Size(tw, th));
    // The tests compare with the full container, but a box that fails one is refitted against the
    // side less its margin. Height is settled before width, so the second step works on the first
    // one's result.
    if (float(fit.height) > H) fit = utils.aspectFitSizeWithMaxHeight(fit, th);
    if (float(fit.width) > W) fit = utils.aspectFitSizeWithMaxSize(fit, tw);
    const float fw = float(fit.width), fh = float(fit.height);
    return {(W - fw) / 2, (H - fh) / 2, fw, fh};
}

float FilterCustomization::getConvertedParamterFromPercentBase(float value, const std::string& key, Size imageSize,
                                                               const std::string& filter) {
    // For these filters only the intensity stays as given; their inputRadius, for instance, still
    // scales.
    const bool intensityKept = filter == "CIBloom" || filter == "CIGloom" || filter == "CIColorMonochrome" ||
                               filter == "CIUnsharpMask" || filter == "CISepiaTone" || filter == "CIVignetteEffect";
    const bool scales = (key == "inputIntensity" && !intensityKept) ||
                        (filter == "CISharpenLuminance" && key == "inputSharpness") ||
                        ((filter == "CIHexagonalPixellate" || filter == "CIPixellate") && key == "inputScale") ||
                        key == "inputRadius" || key == "inputWidth" || key == "inputNoiseLevel" ||
                        key == "inputFalloff" || key == "inputSharpness";
    // The product is taken in double and narrowed once: 0.5 on an image 2000 wide gives 1000. The
    // height plays no part.
    return scales ? float(double(value) * imageSize.width) : value;
}

FilterParameterList FilterCustomization::convertFilterParametrsInPerCent(const std::string&, Size imageSize,
                                                                         const FilterParameterList& list) {
    // The loop reads the argument and writes the kept copy. inputCenter and fontSize pass
    // untouched here although the way back multiplies them, so the two conversions undo each other
    // only for rectangles.
    arrFilterParametres_ = list;
    if (!usable(imageSize)) return *arrFilterParametres_;  // fractions of nothing
    const double w = imageSize.width, h = imageSize.height;
    for (const FilterParameter& entry : list) {
        const auto* v = std::get_if<std::vector<double>>(&entry.value);
        // On a 400 × 200 image, (100, 50, 200, 100) becomes (0.25, 0.25, 0.5, 0.5). An entry with
        // such a key but no vector keeps its value.
        if (v && isRectKey(entry.key)) updateFilterParametersWithKey(entry.key, scaledRect(*v, 1 / w, 1 / h));
    }
    return *arrFilterParametres_;
}

FilterParameterList FilterCustomization::convertBackFilterParametrsFromPerCent(const std::string&, Size imageSize,
                                                                               const FilterParameterList& list) {
    arrFilterParametres_ = list;
    // There is no size check here because nothing is divided; a zero side simply turns the
    // products into zero.
    const double w = imageSize.width, h = imageSize.height;
    for (const FilterParameter& entry : list) {
        const auto* v = std::get_if<std::vector<double>>(&entry.value);
        const auto* number = std::get_if<double>(&entry.value);
        if (v && entry.key == "inputCenter")
            updateFilterParametersWithKey(entry.key, std::vector<double>{component(*v, 0) * w, component(*v, 1) * h});
        else if (v && isRectKey(entry.key))
            updateFilterParametersWithKey(entry.key, scaledRect(*v, w, h));
        else if (number && entry.key == "fontSize")
            updateFilterParametersWithKey(entry.key, *number * h);
    }
    return *arrFilterParametres_;
}

void FilterCustomization::updateFilterParametersWithKey(const std::string& key, const FilterParameterValue& value) {
    if (!arrFilterParametres_) return;
    FilterParameterList& list = *arrFilterParametres_;
    // Searching from the back matches getSavedFloatValueForKey, which then finds the new value.
    // With a = 1, a = 2 in the list, setting a to 3 leaves a = 1, a = 3.
    for (auto it = list.rbegin(); it != list.rend(); ++it)
        if (it->key == key) {
            it->value = value;
            return;
        }
    list.push_back({key, value});
}

// The stored variant comes back whatever it holds, so the caller must check that it is a number.
std::optional<FilterParameterValue> FilterCustomization::getSavedFloatValueForKey(const std::string& key,
                                                                                  const FilterParameterList& list) {
    for (auto it = list.rbegin(); it != list.rend(); ++it)
        if (it->key == key) return it->value;
    return std::nullopt;
}

FilterParameterValue FilterCustomization::getSavedStringValueForKey(const std::string& key,
                                                                    const FilterParameterList& list) {
    // The search runs from the front, so with duplicate keys it can answer differently from the
    // lookup above. The value need not be a text.
    for (const FilterParameter& entry : list)
        if (entry.key == key) return entry.value;
    return std::string();
}

std::optional<PointOrRect> FilterCustomization::getSavedRectOrPointValueForKey(const std::string& key,
                                                                               const FilterParameterList& list,
                                                                               int32_t, int32_t, Size c) {
    for (const FilterParameter& entry : list) {
        const auto* v = std::get_if<std::vector<double>>(&entry.value);
        // A matching entry that holds no vector is passed over and the search goes on. Centre
        // (0.5, 0.5) in a 300 × 200 container gives the point (150, 100).
        if (entry.key != key || !v) continue;
        if (key == "inputCenter") return Point(component(*v, 0) * c.width, component(*v, 1) * c.height);
        if (isRectKey(key)) {
            const std::vector<double> r = scaledRect(*v, c.width, c.height);
            return Rect(r[0], r[1], r[2], r[3]);
        }
    }
    return std::nullopt;
}

Rect FilterCustomization::getDefaultRectForFilter(const std::string&, int32_t, int32_t, Size c) {
    double side = 100;
    // One short side is enough to shrink the square: 80 × 300 gives side 70 at (5, 115). A smaller
    // side of 10 or less gives side 0.
    if (c.width < 100 || c.height < 100) side = std::max(0.0, std::min(c.width, c.height) - 10);
    return {(c.width - side) / 2, (c.height - side) / 2, side, side};
}

}  // namespace engine
