#pragma once
// What the user has done to the open photo, as one value: everything a save
// writes or a mode brings back. The save question compares two of these;
// no road keeps a flag of its own for it.
//
// Shapes are fractions of the views they lie in and come back through points
// of other sizes, so two states are the same edit when they draw the same:
// places within a small fraction, settings by the values the chains read.

#include <array>
#include <optional>
#include <vector>

#include "engine/AddOverlayObject.h"
#include "engine/AddWatermarkObject.h"
#include "engine/BlendObject.h"
#include "engine/CoreFilterObject.h"
#include "engine/RotateObject.h"
#include "platform/Geometry.h"
#include "screen/ToolType.h"
#include "tools/AKPaintStep.h"

namespace screen {

// What the current mode lays afresh each time it is entered and does not
// bring back: the overlay shape, the blend band, the auto rectangle, the
// sliders of a mode that keeps no record, a zoom-blur centre picked by hand.
struct ModeParts {
    int32_t mode = ToolTypeNone;
    std::optional<engine::CoreFilterObject> sliders;
    std::optional<engine::AddOverlayObject> overlay;
    std::optional<platform::Rect> autoRect, blendBand;
    std::optional<platform::Point> zoomCentre;
    bool operator==(const ModeParts& other) const;
};

struct EditState {
    // The records of modes 0..4; the one of the mode that is on as its sliders show it.
    std::array<engine::CoreFilterObject, 5> modeSettings;
    platform::Rect ovalRect, hLineRectOuter, hLineRectInner, vLineRectOuter, vLineRectInner;
    tools::AKPaintSteps edgeStrokes, customStrokes;
    bool autoFocus = false;  // applied, asked for or under way
    std::optional<platform::Rect> crop;  // the applied crop, fractions of the source
    engine::RotateObject rotate;         // a full turn kept as none
    std::vector<engine::AddWatermarkObject> watermarks;
    engine::BlendObject blend;
    ModeParts current;
    bool operator==(const EditState& other) const;
    // The kept edits of one mode (its record, shape or strokes, an Auto
    // Focus, the blend values) taken from the other state.
    void takeModeFrom(const EditState& other, int32_t mode);
};

}  // namespace screen
