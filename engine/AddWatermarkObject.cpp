/*
 * Makes a watermark record by overwriting two fields of a default-constructed one.
 */
#include "engine/AddWatermarkObject.h"

namespace engine {

AddWatermarkObject AddWatermarkObject::initWithId(int32_t tagId, const platform::Rect& boundedRect) {
    AddWatermarkObject o;
    o.tagId = tagId;
    o.boundedRect = boundedRect;
    return o;
}

}  // namespace engine
