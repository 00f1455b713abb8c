#pragma once
// Attributed text drawn into a box of a graphics context, and measured.
//
// Lines break at '\n' and, to fit the box's width, between words (inside a
// word that is wider than the box). The first line sits at the top of the
// box: its upper edge in y-up coordinates, or its lower-y edge in a flipped
// context; either way the glyphs stand upright. Lines below the first that
// do not fit the box's height whole are left out, and ink is clipped to the
// box.
// Drawing follows the context's transform, so text drawn into a box centred
// on a turned origin turns about that centre.

#include <optional>
#include <string>

#include "platform/Color.h"
#include "platform/Geometry.h"
#include "platform/text/Font.h"

namespace platform {

class GraphicsContext;

// The text system's alignment codes.
enum class TextAlignment { Left = 0, Right = 1, Center = 2, Justified = 3, Natural = 4 };
// The alignment of a code; Natural for a code outside the list.
TextAlignment textAlignmentFromCode(int code);

struct TextAttributes {
    Font font;
    Color foregroundColor = Color::black();
    // Outline colour; none outlines in the foreground colour.
    std::optional<Color> strokeColor;
    // Outline width in percent of the font size: 0 fills the glyphs only, a
    // positive width outlines them only, a negative one fills and outlines.
    double strokeWidth = 0;
    TextAlignment alignment = TextAlignment::Natural;
};

// The size of the text laid out without a width limit (lines break at '\n'
// only); zero for an empty text.
Size sizeOfText(const std::string& text, const Font& font);

// Draws the text into the box (in the context's current coordinates). An
// empty text or an empty box draws nothing.
void drawText(GraphicsContext& context, const std::string& text, const Rect& box, const TextAttributes& attributes);

}  // namespace platform
