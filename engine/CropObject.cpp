#include "engine/CropObject.h"

#include "engine/ArchiveValues.h"

namespace engine {

void CropObject::encodeWithCoder(platform::KeyedArchiver& coder) const {
    coder.encodeObject(double(float(cropRatioIndex)), "cropRatioIndex");
    coder.encodeObject(double(float(cropOrinetationIndex)), "cropOrinetationIndex");
    coder.encodeObject(cropRect, "cropRect");
    coder.encodeObject(cropContanerSize, "cropContanerSize");
}

CropObject CropObject::initWithCoder(const platform::KeyedUnarchiver& coder) {
    CropObject o;
    // Stored as float numbers; truncated toward zero on the way back.
    o.cropRatioIndex = int32_t(float(archive::number(coder.decodeObjectForKey("cropRatioIndex")).value_or(0)));
    o.cropOrinetationIndex =
        int32_t(float(archive::number(coder.decodeObjectForKey("cropOrinetationIndex")).value_or(0)));
    platform::ArchiveValue rect = coder.decodeObjectForKey("cropRect");
    if (auto r = std::get_if<platform::Rect>(&rect)) o.cropRect = *r;
    platform::ArchiveValue size = coder.decodeObjectForKey("cropContanerSize");
    if (auto s = std::get_if<platform::Size>(&size)) o.cropContanerSize = *s;
    return o;
}

}  // namespace engine
