/*
 * Archives the blend sliders and restores them by walking two parallel tables, so writing and
 * reading use the same key for the same member.
 */
#include "engine/BlendObject.h"

#include "engine/ArchiveValues.h"

namespace engine {
namespace {

constexpr float BlendObject::*kValues[] = {
    &BlendObject::topExposureAmount,    &BlendObject::topContrastAmount,    &BlendObject::topVibranceAmount,
    &BlendObject::topWarmthAmount,      &BlendObject::bottomExposureAmount, &BlendObject::bottomContrastAmount,
    &BlendObject::bottomVibranceAmount, &BlendObject::bottomWarmthAmount,
};
// Paired with kValues by position, so both lists must change together; the assertion below
// compares only their lengths. Renaming a key makes archives written before read that slider as 0.
constexpr const char* kKeys[] = {
    "topExposureAmount",    "topContrastAmount",    "topVibranceAmount",    "topWarmthAmount",
    "bottomExposureAmount", "bottomContrastAmount", "bottomVibranceAmount", "bottomWarmthAmount",
};
static_assert(std::size(kValues) == std::size(kKeys));

}  // namespace

void BlendObject::encodeWithCoder(platform::KeyedArchiver& coder) const {
    for (size_t i = 0; i < std::size(kValues); ++i) coder.encodeObject(double(this->*kValues[i]), kKeys[i]);
}

BlendObject BlendObject::initWithCoder(const platform::KeyedUnarchiver& coder) {
    BlendObject o;
    for (size_t i = 0; i < std::size(kValues); ++i)
        o.*kValues[i] = float(archive::number(coder.decodeObjectForKey(kKeys[i])).value_or(0.0));
    return o;
}

}  // namespace engine
