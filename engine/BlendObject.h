#pragma once
// The eight slider values of the top/bottom blend panel.

#include "platform/KeyedArchive.h"

namespace engine {

struct BlendObject {
    float topExposureAmount = 0;
    float topContrastAmount = 0;
    float topVibranceAmount = 0;
    float topWarmthAmount = 0;
    float bottomExposureAmount = 0;
    float bottomContrastAmount = 0;
    float bottomVibranceAmount = 0;
    float bottomWarmthAmount = 0;

    friend bool operator==(const BlendObject&, const BlendObject&) = default;

    void encodeWithCoder(platform::KeyedArchiver& coder) const;
    // A missing key reads as 0.
    static BlendObject initWithCoder(const platform::KeyedUnarchiver& coder);
};

}  // namespace engine
