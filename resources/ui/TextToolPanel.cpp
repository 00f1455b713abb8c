/*
 * Builds the text panel from the top row down, then the editor box inside the tool. Two builders
 * split the wiring: `screen` serves the panel and font row, `b` the styling controls and editor
 * parts. The tool is woken last, once its outlets are in place.
 */
#include "platform/ui/ColorWell.h"
#include "platform/ui/TextBox.h"
#include "resources/ui/ToolPanels.h"

namespace resources::interface {

namespace {

// The editor box of the open watermark, inside the tool; its parts are the
// tool's outlets. The fit lays the parts out again for every text.
void buildEditorBox(Builder& b, View* tool, View* watermarks) {
    const Rect all(0, 0, tool->frame().width(), tool->frame().height());
    // A view passed in is only registered as the outlet and keeps its own parent. Otherwise a
    // holder is added first, so the editor box added next lies over it.
    if (watermarks)
        b.outlet("vwWaterMarksContaner", watermarks);
    else
        b.add(tool, "vwWaterMarksContaner", new View(all), ViewWidthSizable | ViewHeightSizable);
    View* box = b.add(tool, "vwTextContainer", new View(Rect(0, 0, 451, 150)));
    box->setHidden(true);
    View* plate = b.add(box, "bgTextField", new View(Rect(10, 48, 431, 54)));
    plate->setBackgroundColor(Color::clear());
    View* frame = b.add(box, "txtBgBlue", new View(Rect(12, 48, 427, 54)));
    frame->setBorder(1, Color(93 / 255.0, 107 / 255.0, 1));
    // The side markers sit inside the frame's ends: the frame spans 12 to 439, and the right
    // marker 429 to 439.
    for (auto [name, x] : {std::pair{"leftLine", 12.0}, std::pair{"rightLine", 429.0}}) {
        View* marker = b.add(box, name, new View(Rect(x, 48, 10, 54)));
        marker->setBackgroundColor(Color(93 / 255.0, 107 / 255.0, 1, 0.35));
    }
    b.add(box, "textField", new TextBox(Rect(32, 50, 387, 50)));
    // It covers exactly the text field's rect and is added after it, so it lies on top.
    b.add(box, "vwTransparent", instance<View>("MouseDownView", Rect(32, 50, 387, 50)));
    // The handle is the strip above the text; it draws as a rounded grip.
    View* handle = b.add(box, "vwRotate", instance<View>("MouseDownView", Rect(213, 100, 24, 50)));
    handle->setBackgroundColor(Color(93 / 255.0, 107 / 255.0, 1, 0.55));
    handle->setCornerRadius(12);
    // The flexible left and bottom margins hold the cross 4 points from the box's top right corner
    // when the box is resized.
    Button* cross = b.button(box, "btnCross", Rect(427, 126, 20, 20), "×", "btnCloseOnTextContainerTapped:",
                             ViewMinXMargin | ViewMinYMargin);
    cross->setBordered(false);
}

}  // namespace

void buildTextTool(Builder& screen, View* tool, View* watermarks) {
    const double height = 290;
    View* text = screen.panel("vwWatermarkSetting", height, "TEXT");
    // `y` is the bottom of the current row; each further row first steps down by the row height.
    double y = height - kPanelTitle - kRowHeight;
    screen.label(text, nullptr, Rect(10, y + 6, 50, 18), "Font");
    screen.label(text, "lblSelectedFontName", Rect(60, y + 6, 150, 18), "");
    screen.button(text, nullptr, Rect(216, y + 2, 62, 24), "Choose", "selectFontTapped:");
    // Without a tool the panel keeps only its font row, as everything below needs a target.
    if (!tool) return;

    // The styling controls act on the tool.
    Builder b(tool);
    y -= kRowHeight;
    b.label(text, nullptr, Rect(10, y + 6, 88, 18), "Size");
    b.field(text, "txtFontSize", Rect(98, y + 5, 50, 20))->setStringValue("40");
    static constexpr SliderRow rows[] = {
        {"text", "Rotation", "sliderRotateAngle", "txtRotateAngle", 0, 360, 0, "handleSliderRotationAngle:"},
        {"text", "Opacity", "sliderAlpha", "txtAlpha", 0, 1, 1, "handleSliderAlpha:"},
    };
    y = b.sliderRows(text, rows, "text", y);
    y -= kRowHeight;
    // The three wells share one action, so the tag tells them apart: 0 for Text, 1 for Outline, 2
    // for Fill.
    int tag = 0;
    for (auto [label, name, x] : {std::tuple{"Text", "colorPickerForText", 10.0},
                                  std::tuple{"Outline", "colorPickerForTextStoke", 100.0},
                                  std::tuple{"Fill", "colorPickerForTextBackground", 200.0}}) {
        b.label(text, nullptr, Rect(x, y + 6, 50, 18), label);
        auto* well = b.action(new ColorWell(Rect(x + 52, y + 7, 24, 16)), "colorPickerColorWellChanged:");
        well->setTag(tag++);
        b.add(text, name, well);
    }
    y -= kRowHeight;
    b.label(text, nullptr, Rect(10, y + 6, 88, 18), "Align");
    for (auto [name, selector, x] :
         {std::tuple{"btnLeftAlign", "btnLeftAlignTextWatermarkTapped:", 98.0},
          std::tuple{"btnCenterAlign", "btnCenterAlignTextWatermarkTapped:", 128.0},
          std::tuple{"btnRightAlgin", "btnRightAlignTextWatermarkTapped:", 158.0}}) {
        Button* align = b.button(text, name, Rect(x, y + 3, 24, 24), "", selector, ViewNotSizable, "IMGButton");
        align->setBordered(false);
    }
    y -= kRowHeight + 6;
    b.button(text, "btnAddTextWatermark", Rect(10, y, 130, 28), "Add text", "btnAddTextWatermarkTapped:");
    b.button(text, "btnApplyTextWatermark", Rect(148, y, 130, 28), "Apply", "btnApplyTextWatermarkTapped:");

    buildEditorBox(b, tool, watermarks);
    // This has to follow the editor box, so that the tool finds its controls and box parts already
    // connected when it sets itself up.
    tool->tryToPerform("awakeFromNib", nullptr);
}

}  // namespace resources::interface
