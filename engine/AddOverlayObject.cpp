/*
 * Builds an overlay record with its starting values.
 */
#include "engine/AddOverlayObject.h"

namespace engine {

AddOverlayObject AddOverlayObject::initWithId(int32_t tagId, const platform::Rect& boundedRect) {
    AddOverlayObject o;
    o.boundedRect = boundedRect;
    o.alpha = 100;
    o.angle = 0;
    // Reads o.alpha, so it must come after that is set; 100 / 255 is about 0.39.
    o.bgcolor = platform::Color::white(o.alpha / 255.0f);
    o.imgName = std::string();
    o.shadowAmount = 0;
    o.tagId = tagId;
    o.percentSize = 100;
    return o;
}

}  // namespace engine
