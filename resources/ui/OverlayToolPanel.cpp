#include "platform/ui/ColorWell.h"
#include "platform/ui/PopUpButton.h"
#include "resources/OverlayShapes.h"
#include "resources/ui/ToolPanels.h"

namespace resources::interface {

namespace {

constexpr double kOverlayPanelHeight = 200;
constexpr double kFirstBox = 200;  // the container's side until a record places it
constexpr double kMark = 16;

const SliderRow kOverlayRows[] = {
    {"vwOverlaySetting", "Rotation", "sliderRotateAngle", "txtRotateAngle", 0, 360, 0, "handleSliderRotationAngle:"},
    {"vwOverlaySetting", "Size", "sliderSizeImage", "txtSizeImage", 10, 100, 100, "handleSliderSize:"},
    {"vwOverlaySetting", "Tint strength", "sliderAlpha", "txtAlpha", 0, 255, 100, "handleSliderAlpha:"},
};

// A corner mark of the shape's box: drawn only, so a press on it reaches
// the tool, which tells the marks apart by their rects.
View* mark(const Color& color) {
    auto* v = new View(Rect(0, 0, kMark, kMark));
    v->setBackgroundColor(color);
    v->setCornerRadius(kMark / 2);
    v->setBorder(1, Color::white(0.9));
    return v;
}

// The shape's box inside the tool: its body, the shape, the centre marker
// and the corner marks follow the box as it is sized. Only the close mark
// is a button; every other part lets presses through to the tool.
void buildShapeBox(Builder& b, View* tool) {
    const Rect all = tool->bounds();
    auto* live = b.add(tool, "bgimageView", instance<ImageView>("ImageWatermarkLivePicture", all),
                       ViewWidthSizable | ViewHeightSizable);
    live->setImageScaling(ImageScaling::AxesIndependently);
    live->setHidden(true);

    const double s = kFirstBox, inset = 20;
    auto* box = b.add(tool, "vwImageContainer",
                      new View(Rect((all.width() - s) / 2, (all.height() - s) / 2, s, s)));
    auto* body = b.add(box, "btnBackground", new View(Rect(0, 0, s, s)), ViewWidthSizable | ViewHeightSizable);
    body->setBorder(1, Color::white(0.7));
    auto* shape = b.add(box, "imageView", new ImageView(Rect(inset, inset, s - 2 * inset, s - 2 * inset)),
                        ViewWidthSizable | ViewHeightSizable);
    shape->setImageScaling(ImageScaling::ProportionallyUpOrDown);
    // The designs are black, for the mask, and the render beneath shows the
    // shape as the file will have it: drawn over it, the design would darken
    // the photo inside the shape. It only holds the picture the tool reads.
    shape->setHidden(true);
    // Its origin is the box's centre, wherever the box is sized to.
    b.add(box, "btnCenter", new View(Rect(s / 2, s / 2, 0, 0)),
          ViewMinXMargin | ViewMaxXMargin | ViewMinYMargin | ViewMaxYMargin);

    const Color amber = Color::fromRGBA8(250, 186, 26);
    View* scale = b.add(box, "btnScale", mark(amber), ViewMinXMargin | ViewMaxYMargin);
    scale->setFrame(Rect(s - kMark, 0, kMark, kMark));
    View* rotate = b.add(box, "btnRotate", mark(amber), ViewMinXMargin | ViewMinYMargin);
    rotate->setFrame(Rect(s - kMark, s - kMark, kMark, kMark));
    Button* cross = b.button(box, "btnCross", Rect(0, s - 20, 20, 20), "×", "btnCloseOnImageContainerTapped:",
                             ViewMaxXMargin | ViewMinYMargin);
    cross->setBordered(false);
}

}  // namespace

void buildOverlayTool(Builder& screen, View* tool) {
    const double h = kOverlayPanelHeight;
    View* panel = screen.panel("vwOverlaySetting", h, "OVERLAY");

    // The design picker is the screen's: it lays the chosen design anew.
    double y = h - kPanelTitle - kRowHeight;
    screen.label(panel, nullptr, Rect(10, y + 6, 88, 18), "Shape");
    auto* picker = screen.action(new PopUpButton(Rect(98, y + 3, 180, 24)), "overlayShapeSelected:");
    for (const OverlayShape& shape : overlayShapes()) picker->addItemWithTitle(shape.title);
    picker->selectItemAtIndex(0);
    screen.add(panel, "popupOverlayShapes", picker);
    if (!tool) return;

    // The rest acts on the tool.
    Builder b(tool);
    y = b.sliderRows(panel, kOverlayRows, "vwOverlaySetting", y);
    y -= kRowHeight;
    b.label(panel, nullptr, Rect(10, y + 6, 88, 18), "Tint");
    b.add(panel, "bgColorWell", b.action(new ColorWell(Rect(98, y + 7, 40, 16)), "colorPickerColorWellChanged:"));
    b.button(panel, nullptr, Rect(kPanelWidth - 70, y + 3, 60, 24), "Reset", "btnResetTapped:", ViewNotSizable,
             "IMGButton");
    buildShapeBox(b, tool);
}

}  // namespace resources::interface
