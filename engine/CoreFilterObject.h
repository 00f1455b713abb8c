#pragma once
// The render settings of one editing state: background and in-focus amounts,
// the zoom-blur centre, the brush, a title and a date string. Values only;
// ranges are not checked here.

#include <cstdint>
#include <optional>
#include <string>

#include "engine/BoxedNumber.h"
#include "platform/Color.h"
#include "platform/Geometry.h"
#include "platform/KeyedArchive.h"

namespace engine {

struct CoreFilterObject {
    std::optional<std::string> dateString;
    BoxedFloat brushDiameter = 0.0f;
    BoxedFloat brushHardness = 1.0f;
    BoxedFloat brushDiameterAuto = 0.0f;
    BoxedFloat blurAmount = 0.0f;
    // Size of the box blur applied to the mask, in preview pixels.
    BoxedFloat edgeblurAmount = 0.0f;
    BoxedFloat vignetteAmount = 1.0f;
    std::optional<platform::Color> colorVignette;  // no renderer reads it
    BoxedFloat contrastAmount = 0.0f;
    BoxedFloat highlightsAmount = 1.0f;
    BoxedFloat saturationAmount = 0.0f;
    BoxedFloat warmthAmount = 0.0f;
    BoxedFloat motionBlurAmount = 0.0f;
    BoxedFloat motionRadialTwist = 0.0f;
    BoxedFloat motionLinearAngle = 0.0f;  // carried, no effect on the picture
    // Fractions 0..1 of the image width and height.
    platform::Point motionblurCenter;
    int32_t motionBlurType = 0;  // nothing reads it
    // Not 0 by default, though the in-focus chain reads it / 1000 as the
    // colour controls' brightness (6500 gives 6.5).
    BoxedFloat inFocusBrightness = 6500.0f;
    BoxedFloat inFocusSharpness = 0.0f;
    BoxedFloat inFocusClarity = 0.0f;
    BoxedFloat inFocusVividness = 1.0f;
    BoxedFloat inFocusWarmth = 0.0f;
    BoxedBool isFavouriteOn = false;  // nothing reads it
    std::optional<std::string> strPresetTitle = std::string();

    // The defaults above (the record's `init`).
    CoreFilterObject() = default;
    // Every property absent or zero, as a decoder starts.
    static CoreFilterObject allAbsent();

    // Fifteen of the properties; brush values, edge softness, both warmths,
    // the vignette colour and the motion centre and type are not archived.
    void encodeWithCoder(platform::KeyedArchiver& coder) const;
    static CoreFilterObject initWithCoder(const platform::KeyedUnarchiver& coder);
};

}  // namespace engine
