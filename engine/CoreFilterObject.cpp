/*
 * Writes filter settings to a keyed archive and reads them back. The numeric settings are driven
 * by two parallel tables, one of member pointers and one of keys, which both directions walk with
 * the same index; the favourite flag and the two texts are handled one by one.
 */
#include "engine/CoreFilterObject.h"

#include "engine/ArchiveValues.h"

namespace engine {
namespace {

// The archived properties, in the order they are written.
constexpr BoxedFloat CoreFilterObject::*kArchivedFloats[] = {
    &CoreFilterObject::blurAmount,        &CoreFilterObject::vignetteAmount,
    &CoreFilterObject::contrastAmount,    &CoreFilterObject::highlightsAmount,
    &CoreFilterObject::saturationAmount,  &CoreFilterObject::motionBlurAmount,
    &CoreFilterObject::motionRadialTwist, &CoreFilterObject::motionLinearAngle,
    &CoreFilterObject::inFocusBrightness, &CoreFilterObject::inFocusSharpness,
    &CoreFilterObject::inFocusClarity,    &CoreFilterObject::inFocusVividness,
};
// Entry i is the key of member i in kArchivedFloats. The assertion below catches a missing entry
// but not two swapped ones.
constexpr const char* kArchivedFloatKeys[] = {
    "blurAmount",        "vignetteAmount",    "contrastAmount",   "highlightsAmount",
    "saturationAmount",  "motionBlurAmount",  "motionRadialTwist", "motionLinearAngle",
    "inFocusBrightness", "inFocusSharpness",  "inFocusClarity",   "inFocusVividness",
};
static_assert(std::size(kArchivedFloats) == std::size(kArchivedFloatKeys));

}  // namespace

// A default record already carries values, such as inFocusBrightness 6500, so the fields are
// cleared one by one; a new field with a default has to be cleared here too.
CoreFilterObject CoreFilterObject::allAbsent() {
    CoreFilterObject o;
    o.dateString.reset();
    o.brushDiameter = o.brushHardness = o.brushDiameterAuto = BoxedFloat::absent();
    o.blurAmount = o.edgeblurAmount = o.vignetteAmount = BoxedFloat::absent();
    o.colorVignette.reset();
    o.contrastAmount = o.highlightsAmount = o.saturationAmount = o.warmthAmount = BoxedFloat::absent();
    o.motionBlurAmount = o.motionRadialTwist = o.motionLinearAngle = BoxedFloat::absent();
    o.motionblurCenter = {};
    o.motionBlurType = 0;
    o.inFocusBrightness = o.inFocusSharpness = o.inFocusClarity = BoxedFloat::absent();
    o.inFocusVividness = o.inFocusWarmth = BoxedFloat::absent();
    o.isFavouriteOn = BoxedBool::absent();
    o.strPresetTitle.reset();
    return o;
}

void CoreFilterObject::encodeWithCoder(platform::KeyedArchiver& coder) const {
    coder.encodeObject(archive::value(isFavouriteOn), "isFavouriteOn");
    coder.encodeObject(archive::value(dateString), "dateString");
    coder.encodeObject(archive::value(strPresetTitle), "strPresetTitle");
    // An absent number is passed on as absent, not as 0.
    for (size_t i = 0; i < std::size(kArchivedFloats); ++i)
        coder.encodeObject(archive::value(this->*kArchivedFloats[i]), kArchivedFloatKeys[i]);
}

CoreFilterObject CoreFilterObject::initWithCoder(const platform::KeyedUnarchiver& coder) {
    // Settings that are not archived, or whose key holds no number, stay absent and read as 0
    // instead of taking the constructor's default: brushHardness gives 0 here, not 1.
    CoreFilterObject o = allAbsent();
    o.isFavouriteOn = archive::boxedBool(coder.decodeObjectForKey("isFavouriteOn"));
    o.dateString = archive::string(coder.decodeObjectForKey("dateString"));
    o.strPresetTitle = archive::string(coder.decodeObjectForKey("strPresetTitle"));
    for (size_t i = 0; i < std::size(kArchivedFloats); ++i)
        o.*kArchivedFloats[i] = archive::boxedFloat(coder.decodeObjectForKey(kArchivedFloatKeys[i]));
    return o;
}

}  // namespace engine
