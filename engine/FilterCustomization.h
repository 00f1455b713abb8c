#pragma once
// Crop-ratio geometry and preset parameters, reached through the one shared
// instance.
//
// Crop ratios are rows of a fixed table (short side over long side);
// orientation 0 is landscape (wider than tall), 1 portrait. A preset is a
// list of parameter entries, each a name and a value, searched by name;
// centres are two numbers (x, y), rectangles four (x, y, width, height).

#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "platform/Geometry.h"

namespace engine {

enum CropRatio : int32_t {
    CropRatioFreeForm = 0,
    CropRatioOriginal = 1,  // the container's own proportions
    CropRatioSquare = 2,
    CropRatioPhoto4x6 = 3,
    CropRatioPhoto5x7 = 4,
    CropRatioPhoto8x10 = 5,
    CropRatioPhoto11x14 = 6,
    CropRatioPhoto16x9 = 7,
    CropRatioFacebookCover = 8,
    CropRatioTwitterCover = 9,
    CropRatioYoutubeChannelCover = 10,
    CropRatioPinterestPin = 11,
};

// A parameter's value: a number, a vector of numbers or a text.
using FilterParameterValue = std::variant<double, std::vector<double>, std::string>;

struct FilterParameter {
    std::string key;
    FilterParameterValue value;
    friend bool operator==(const FilterParameter&, const FilterParameter&) = default;
};
using FilterParameterList = std::vector<FilterParameter>;

using PointOrRect = std::variant<platform::Point, platform::Rect>;

class FilterCustomization {
public:
    // Made on first use, thread-safely; lives until the program ends.
    static FilterCustomization& sharedInstance();

    // ---- Crop-ratio geometry (main thread)

    // The crop box's height per unit of its width: the row's ratio, its
    // reciprocal in portrait; 1 for free form, square and unknown rows, and
    // for "Original Ratio" of a container with an empty side.
    float getHeightMultiplierRatioForCropRatio(int32_t cropRatio, int32_t orientation, platform::Size contanerSize);
    // The largest box of the row's shape that fits the container less a
    // margin of 100 points in width and 100 times the multiplier in height,
    // centred, in 32-bit float steps. A container too small for the margin
    // fits the box into all of it; an empty container gives an empty box.
    platform::Rect getExtendRectForSelectedCropRatio(int32_t cropRatio, int32_t orientation,
                                                     platform::Size contanerSize);

    // ---- Preset parameters (not safe for concurrent use)

    // The value in pixels: times the image width for keys that scale with
    // the picture (radii, widths, most intensities), else unchanged.
    float getConvertedParamterFromPercentBase(float value, const std::string& key, platform::Size imageSize,
                                              const std::string& filterName);
    // The list, kept as arrFilterParametres, with its rectangles
    // ("inputRectangle", "boundedRect", "rotatedRect") as fractions of the
    // image; unchanged for an image with an empty side. The filter is not
    // read.
    FilterParameterList convertFilterParametrsInPerCent(const std::string& filter, platform::Size imageSize,
                                                        const FilterParameterList& filterparams);
    // The way back, kept as arrFilterParametres: rectangles, "inputCenter"
    // and "fontSize" (times the height) in pixels. The filter is not read.
    FilterParameterList convertBackFilterParametrsFromPerCent(const std::string& filter, platform::Size imageSize,
                                                              const FilterParameterList& filterparams);
    // Replaces the last entry of the key in arrFilterParametres, or appends
    // one; nothing before the first conversion.
    void updateFilterParametersWithKey(const std::string& key, const FilterParameterValue& value);

    // The value of the last entry of the key; none when there is none.
    std::optional<FilterParameterValue> getSavedFloatValueForKey(const std::string& key,
                                                                 const FilterParameterList& arrayOfParameters);
    // The value of the first entry of the key; "" when there is none.
    FilterParameterValue getSavedStringValueForKey(const std::string& key,
                                                   const FilterParameterList& arrayOfParameters);
    // The first "inputCenter" (a point) or rectangle entry of the key, in
    // the container's points; none otherwise. The orientation and crop ratio
    // are not read.
    std::optional<PointOrRect> getSavedRectOrPointValueForKey(const std::string& key,
                                                              const FilterParameterList& arrayOfParameters,
                                                              int32_t orientation, int32_t cropratio,
                                                              platform::Size contanerSize);
    // A centred square of 100 points, or of the smaller side less 10 in a
    // container smaller than 100 (never below nothing). Only the container
    // is read.
    platform::Rect getDefaultRectForFilter(const std::string& filter, int32_t orientation, int32_t cropratio,
                                           platform::Size contanerSize);

    const std::optional<FilterParameterList>& arrFilterParametres() const { return arrFilterParametres_; }

private:
    FilterCustomization() = default;
    std::optional<FilterParameterList> arrFilterParametres_;
};

}  // namespace engine
