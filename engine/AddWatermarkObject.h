#pragma once
// One text watermark: its box and font size as fractions of the text tool's
// view, so that the same record draws at any size; the text, its font,
// colours, opacity, alignment and turn.

#include <cstdint>
#include <optional>
#include <string>

#include "platform/Color.h"
#include "platform/Geometry.h"

namespace engine {

struct AddWatermarkObject {
    int32_t tagId = 0;  // from the text tool's counter
    // Fractions 0..1 of the text tool's view, y up.
    platform::Rect boundedRect;
    // Points while the box is edited; a fraction of the view's height once
    // the tool applies the box, which is what the burn-in expects.
    float fontSize = 40;
    float alpha = 1;        // opacity of the text, 0..1
    int32_t alignment = 0;  // 0 left, 1 right, 2 centre
    float angle = 0;        // degrees, counter-clockwise about the box's centre
    platform::Color color{1, 0, 0};
    // Outline of the glyphs; none draws no outline.
    std::optional<platform::Color> strokeColor = platform::Color::black();
    platform::Color bgColor = platform::Color::clear();  // the box behind the text
    std::string txtStr;
    std::string fontName = "Helvetica";

    // The identifier and box, everything else at the defaults above.
    static AddWatermarkObject initWithId(int32_t tagId, const platform::Rect& boundedRect);
    friend bool operator==(const AddWatermarkObject&, const AddWatermarkObject&) = default;
};

}  // namespace engine
