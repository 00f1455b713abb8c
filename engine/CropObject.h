#pragma once
// The crop ratio row, orientation, crop rectangle and the container size the
// rectangle refers to.

#include <cstdint>

#include "platform/Geometry.h"
#include "platform/KeyedArchive.h"

namespace engine {

struct CropObject {
    int32_t cropRatioIndex = 0;        // row 0..11 of the ratio table, 0 free form
    int32_t cropOrinetationIndex = 0;  // 0 landscape, 1 portrait
    platform::Rect cropRect;           // in points of the container
    platform::Size cropContanerSize;

    friend bool operator==(const CropObject&, const CropObject&) = default;

    void encodeWithCoder(platform::KeyedArchiver& coder) const;
    static CropObject initWithCoder(const platform::KeyedUnarchiver& coder);
};

}  // namespace engine
