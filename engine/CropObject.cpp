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
    o.cropRatioIndex = archive::index(coder.decodeObjectForKey("cropRatioIndex"));
    o.cropOrinetationIndex = archive::index(coder.decodeObjectForKey("cropOrinetationIndex"));
    platform::ArchiveValue rect = coder.decodeObjectForKey("cropRect");
    if (auto r = std::get_if<platform::Rect>(&rect)) o.cropRect = *r;
    platform::ArchiveValue size = coder.decodeObjectForKey("cropContanerSize");
    if (auto s = std::get_if<platform::Size>(&size)) o.cropContanerSize = *s;
    return o;
}

}  // namespace engine
