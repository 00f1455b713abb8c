#include "engine/CropObject.h"

#include <cmath>
#include <cstdint>
#include <limits>

#include "engine/ArchiveValues.h"

namespace engine {

namespace {

// A stored index: its float value truncated toward zero. Not a number reads
// as 0 and a value past the integer's range as the nearest end of it, where
// the plain conversion would be undefined.
int32_t storedIndex(const platform::ArchiveValue& value) {
    const double d = archive::number(value).value_or(0);
    constexpr double kEnd = 2147483648.0;  // 2^31
    if (std::isnan(d)) return 0;
    if (d >= kEnd) return std::numeric_limits<int32_t>::max();
    if (d < -kEnd) return std::numeric_limits<int32_t>::min();
    const float f = float(d);  // may round up to 2^31
    return f >= float(kEnd) ? std::numeric_limits<int32_t>::max() : int32_t(f);
}

}  // namespace

void CropObject::encodeWithCoder(platform::KeyedArchiver& coder) const {
    coder.encodeObject(double(float(cropRatioIndex)), "cropRatioIndex");
    coder.encodeObject(double(float(cropOrinetationIndex)), "cropOrinetationIndex");
    coder.encodeObject(cropRect, "cropRect");
    coder.encodeObject(cropContanerSize, "cropContanerSize");
}

CropObject CropObject::initWithCoder(const platform::KeyedUnarchiver& coder) {
    CropObject o;
    // Stored as float numbers; truncated toward zero on the way back.
    o.cropRatioIndex = storedIndex(coder.decodeObjectForKey("cropRatioIndex"));
    o.cropOrinetationIndex = storedIndex(coder.decodeObjectForKey("cropOrinetationIndex"));
    platform::ArchiveValue rect = coder.decodeObjectForKey("cropRect");
    if (auto r = std::get_if<platform::Rect>(&rect)) o.cropRect = *r;
    platform::ArchiveValue size = coder.decodeObjectForKey("cropContanerSize");
    if (auto s = std::get_if<platform::Size>(&size)) o.cropContanerSize = *s;
    return o;
}

}  // namespace engine
