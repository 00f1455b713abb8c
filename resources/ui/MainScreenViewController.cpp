/*
 * Lays out the editing screen for one owner as a main view plus separate top-level panels, covers
 * and a window. One Builder passes through every step, collects the top-level objects and gives
 * them up in take(). The view tree is built back to front, since later siblings lie above earlier
 * ones, and the preview area has to come before the settings panels, which take the tool views it
 * returns. Slider rows are picked out of one shared table by their panel's name. Coordinates count
 * up from the bottom left, so layouts start at a panel's height and subtract.
 */
#include "resources/ui/MainScreenViewController.h"

#include "resources/ui/InterfaceBuilder.h"
#include "resources/ui/ToolPanels.h"

#include <string>
#include <tuple>

#include "platform/ui/Button.h"
#include "platform/ui/ClassRegistry.h"
#include "platform/ui/ColorWell.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/PopUpButton.h"
#include "platform/ui/ProgressIndicator.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Stepper.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TextField.h"
#include "platform/ui/Window.h"

namespace resources {

using namespace platform;
using namespace platform::ui;
using namespace resources::interface;

namespace {

// The screen as first laid out; the window's size takes over at once.
constexpr double kWidth = 1220, kHeight = 640;
// The bottom bar and the right column are cut out of the main view; the top bar is not, being a
// top-level view of its own. The preview area is therefore 1220 − 358 = 862 wide and 640 − 30 =
// 610 high.
constexpr double kTopBar = 40, kBottomBar = 30, kRightColumn = 358, kMenuColumn = 160;
// Every slider. Each range spans its filter's useful effect (warmth
// −100..100 is 4000 K..9000 K; saturation and vividness are neutral at 50,
// highlights at 100).
constexpr SliderRow kSliders[] = {
    {"vwMasking", "Size", "sliderBrushDiameter", "txtBrushDiameter", 5, 100, 40, "hadleSliderBrushDiameter:"},
    {"vwMasking", "Hardness", "sliderBrushHardness", "txtBrushHardness", 0, 100, 0, "hadleSliderBrushHardness:"},
    {"vwAutoFind", "Brush size", "sliderBrushSizeAuto", "txtBrushSizeAuto", 5, 60, 20,
     "handleSliderBrushSizeAutoMode:"},
    {"vwBlur", "Blur", "sliderBlurAmount", "txtBlurAmount", 0, 100, 15, "sliderBlurAmountValueChange:"},
    {"vwBlur", "Edge softness", "sliderEdgeBlurAmount", "txtEdgeBlurAmount", 0, 100, 50, "handleSliderBlurRegion:"},
    {"vwBlur", "Vignette", "sliderVignette", "txtVignette", 0, 30, 0, "handleSliderBlurRegion:"},
    {"vwBlur", "Contrast", "sliderContrast", "txtContrast", -400, 400, 0, "handleSliderBlurRegion:"},
    {"vwBlur", "Highlights", "sliderHighlights", "txtHighlights", 0, 100, 100, "handleSliderBlurRegion:"},
    {"vwBlur", "Saturation", "sliderSaturation", "txtSaturation", 0, 100, 50, "handleSliderBlurRegion:"},
    {"vwBlur", "Warmth", "sliderWarmth", "txtWarmth", -100, 100, 0, "handleSliderBlurRegion:"},
    {"vwBlur", "Motion blur", "sliderMotionBlurAmount", "txtMotionBlurAmount", 0, 100, 0, "handleSliderBlurRegion:"},
    {"vwBlur", "Twist", "sliderMotionRadialTwist", "txtMotionRadialTwist", -100, 100, 0, "handleSliderBlurRegion:"},
    {"vwMotion", "Angle", "sliderMotionLinearAngle", "txtMotionLinearAngle", 0, 360, 0, "handleSliderBlurRegion:"},
    {"vwInfocus", "Brightness", "sliderInFocusBrightness", "txtInFocusBrightness", -250, 250, 0,
     "handleSliderInFocusRegion:"},
    {"vwInfocus", "Sharpness", "sliderInFocusSharpness", "txtInFocusSharpness", 0, 100, 0,
     "handleSliderInFocusRegion:"},
    {"vwInfocus", "Clarity", "sliderInFocusClarity", "txtInFocusClarity", 0, 100, 0, "handleSliderInFocusRegion:"},
    {"vwInfocus", "Vividness", "sliderInFocusVividness", "txtInFocusVividness", 0, 100, 50,
     "handleSliderInFocusRegion:"},
    {"vwInfocus", "Warmth", "sliderInFocusWarmth", "txtInFocusWarmth", -100, 100, 0, "handleSliderInFocusRegion:"},
    {"vwRotate", "Angle", "sliderRoateAngle", "txtRoateAngle", -45, 45, 0, "handleSliderRotateAngle:"},
    {"viewExportQuality", "Quality", "sliderExportQuality", nullptr, 0, 1, 0.7, nullptr},
};

// A row view of an image and a title; the owner's own cell class where it has one.
TableView::Prototype cellPrototype(const char* className, const Rect& image, const Rect& title) {
    // The lambda runs after this function has returned, so the name and both rectangles are
    // captured by copy. For className that copies just the pointer: pass a string literal, or text
    // that lives as long as the prototype.
    return [className, image, title](Object*) -> View* {
        auto* cell = instance<TableCellView>(className, Rect(0, 0, 200, 50));
        auto* picture = new ImageView(image);
        auto* text = TextField::labelWithString("", title);
        text->setTextColor(kText);
        cell->addSubview(picture);
        cell->addSubview(text);
        cell->setOutlet("imageView", picture);
        cell->setOutlet("textField", text);
        return cell;
    };
}

// The bar is not a child of the main view, so its controls are placed from its own origin. A text
// button 26 high at y 7 leaves 7 above and below in the 40 of the bar; the 20 high window buttons
// at y 10 leave 10.
void buildTopBar(Builder& b) {
    View* bar = b.topLevel("vwTopContainer", new View(Rect(0, 0, kWidth, kTopBar)));
    b.add(bar, "headerBG", TextField::labelWithString("", Rect(0, 0, kWidth, kTopBar)), ViewWidthSizable);
    // The window buttons and the open and save buttons are their artwork
    // alone; the glyphs are drawn in it.
    for (auto [name, x, selector] : {std::tuple{"btnCloseWindow", 10.0, "btnCloseWindowTapped:"},
                                     std::tuple{"btnMinimizeWindow", 34.0, "btnMinimizeWindowTapped:"},
                                     std::tuple{"btnZoomWindow", 58.0, "btnZoomWindowTapped:"}})
        b.button(bar, name, Rect(x, 10, 20, 20), "", selector, ViewNotSizable, "IMGButton")->setBordered(false);
    b.label(bar, "txtZoomLevel", Rect(90, 11, 80, 18), "", ViewMaxXMargin);
    // A flexible left margin keeps these buttons at a fixed distance from the right edge when the
    // bar widens. The x values in the list below are that distance: Crop starts at 1220 − 680 =
    // 540 and ends at 590, and Rotate follows at 1220 − 626 = 594. A changed width therefore means
    // moving the neighbours too.
    const unsigned right = ViewMinXMargin;
    // The tools without a row in the mode menu open from here.
    for (auto [title, x, width, selector] :
         {std::tuple{"Crop", 680.0, 50.0, "btnCropToolTapped:"}, std::tuple{"Rotate", 626.0, 58.0, "btnRotateToolTapped:"},
          std::tuple{"Shape", 564.0, 56.0, "btnOverlayToolTapped:"}, std::tuple{"Text", 504.0, 46.0, "btnTextToolTapped:"},
          std::tuple{"Blend", 454.0, 56.0, "btnBlendToolTapped:"}})
        b.button(bar, nullptr, Rect(kWidth - x, 7, width, 26), title, selector, right, "CustomButton");
    b.button(bar, nullptr, Rect(kWidth - 330, 7, 50, 26), "Help", "btnHelpTapped:", right, "CustomButton");
    b.button(bar, nullptr, Rect(kWidth - 270, 7, 50, 26), "Rate", "btnRateMeTapped:", right, "CustomButton");
    b.button(bar, "btnAddPhoto", Rect(kWidth - 210, 7, 60, 26), "Open", "btnAddPhotoTapped:", right, "IMGButton")
        ->setBordered(false);
    b.button(bar, "btnExport", Rect(kWidth - 140, 7, 60, 26), "Save", "btnExportDenoisedImageTapped:", right,
             "IMGButton")
        ->setBordered(false);
    b.button(bar, "btnShareService", Rect(kWidth - 70, 7, 60, 26), "Share", "btnSocialShareImageTapped:", right,
             "IMGButton");
}

// Views made with the preview that the overlay and text panels are connected to later. The
// pointers are borrowed: the views already belong to the preview container.
struct ToolViews {
    View* overlay;
    View* text;
    View* watermarks;  // the text tool's rendered boxes
};

// Fills the area left of the right column and above the bottom bar. It must run before
// buildSettingsPanels, which needs the returned views to build its overlay and text tools.
ToolViews buildPreviewArea(Builder& b, View* root) {
    const double w = kWidth - kRightColumn, h = kHeight - kBottomBar;
    // Both drop areas hand their files to the screen: the empty-state box, and
    // the image area once a photo is open.
    auto* main = b.add(root, "vwMainContainer", instance<View>("FileDraggingView", Rect(0, kBottomBar, w, h)),
                       ViewWidthSizable | ViewHeightSizable);
    main->setOutlet("delegate", b.owner());
    b.add(main, "leftBox", instance<View>("FileDraggingView", Rect(0, 0, w, h)), ViewWidthSizable | ViewHeightSizable);
    // The box is 440 wide, so it starts at 862 / 2 − 220 = 211 and has 211 left on the other side.
    // With all four margins flexible it stays in the middle as the area grows.
    TextField* hint = b.label(main, "txtAddPhoto", Rect(w / 2 - 220, h / 2 - 14, 440, 28),
                              "Drop a photo here, or choose Open", ViewMinXMargin | ViewMaxXMargin | ViewMinYMargin |
                                                                      ViewMaxYMargin, 18);
    hint->setAlignment(TextAlignment::Center);
    // The file opens on the empty state: the hint, no preview.
    auto* preview = b.add(main, "vwPreviewContainer", new View(Rect(40, 20, w - 40, h - 40)),
                          ViewWidthSizable | ViewHeightSizable);
    preview->setHidden(true);
    // The frame shared by the preview's layers, in the preview's own coordinates, hence the zero
    // origin. It measures 862 − 40 = 822 by 610 − 40 = 570; the preview itself stands 40 in from
    // the left and 20 from the bottom, which leaves 20 at the top.
    const Rect all(0, 0, w - 40, h - 40);
    // From here to the divider the preview's children are added from back to front. Their order
    // decides which layer covers which and which one gets a click first, so a new layer has to go
    // in at its proper depth, not simply at the end.
    b.add(preview, "imgBG", new ImageView(all));
    for (const char* name : {"imgvwBeforeBokesh", "imgvwAfterBokesh"}) {
        auto* v = b.add(preview, name, new ImageView(all));
        v->setImageScaling(ImageScaling::AxesIndependently);
        // The before view holds the unprocessed preview in the frame of the
        // after view, which covers it exactly: shown, a translucent picture
        // would be laid over itself and look more opaque than it is.
        if (std::string(name) == "imgvwBeforeBokesh") v->setHidden(true);
    }
    // The text tool's rendered boxes lie on the preview in every mode, as the
    // saved file carries them; below the tools, so they take no clicks.
    View* watermarks = b.add(preview, nullptr, new View(all));
    auto* canvas = b.add(preview, "paintView", instance<View>("AKPaintView", all));
    // The brush settings object, connected to the canvas it pushes into.
    if (std::unique_ptr<Object> control = ClassRegistry::make("AKPaintControl")) {
        // The outlet is set while control still holds the object; release() on the next line
        // empties it and passes the object on as a top-level one. If the class is not registered,
        // make gives null and the canvas stands without a settings object.
        control->setOutlet("paintView", canvas);
        b.topLevel("paintControl", control.release());
    }
    b.add(preview, "brushImageView", instance<View>("VMBrushImageView", all));
    b.add(preview, "touchDrawView", instance<View>("TouchDrawView", all));
    View* overlay = b.add(preview, "imageWatermarkView", instance<View>("ImageWatermarkView", all));
    View* text = b.add(preview, "textWatermarkView", instance<View>("TextWatermarkView", all));
    b.add(preview, "imgDualModeDivider", new View(Rect(all.width() / 2, 0, 2, all.height())));
    b.add(main, "progressBar", instance<ProgressIndicator>("AYProgressIndicator", Rect(0, h - 3, w, 3)),
          ViewWidthSizable | ViewMinYMargin);
    return {overlay, text, watermarks};
}

void buildBottomBar(Builder& b, View* root) {
    auto* bottom = b.add(root, "vwBottom", new View(Rect(0, 0, kWidth, kBottomBar)), ViewWidthSizable);
    auto* strip = b.add(bottom, "vwBottomContainer", new View(Rect(0, 0, kWidth, kBottomBar)), ViewWidthSizable);
    strip->setBackgroundColor(Color::gray(0.1, 0.9));
    b.label(strip, "txtFilePath", Rect(20, 6, 500, 18), "");
    // Both labels keep their distance to the right edge and align right, so longer text grows
    // towards the file path. The dimensions run from 860 to 1040 and the size from 1050 to 1200,
    // which leaves 10 between them and 20 at the edge.
    b.label(strip, "txtPhotoDimensions", Rect(kWidth - 360, 6, 180, 18), "", ViewMinXMargin)
        ->setAlignment(TextAlignment::Right);
    b.label(strip, "txtPhotoSize", Rect(kWidth - 170, 6, 150, 18), "", ViewMinXMargin)
        ->setAlignment(TextAlignment::Right);
}

// The settings slide under the mode menu: with no mode the menu covers all
// but their left edge, with one it narrows to its icons at the right.
void buildRightColumn(Builder& b, View* root) {
    const double h = kHeight - kBottomBar;
    const Color column = Color::gray(0.12);
    // Fixed in width and tied to the right edge: when the window widens, the extra width goes to
    // the preview area, whose own width is flexible. Both stretch in height.
    auto* right = b.add(root, "vwRightContainer", new View(Rect(kWidth - kRightColumn, kBottomBar, kRightColumn, h)),
                        ViewMinXMargin | ViewHeightSizable);
    right->setBackgroundColor(column);

    // This comes to 358 − 70 = 288. The panels' hard-coded positions rely on it: their full-width
    // content runs from 10 to 278, a margin of 10 on either side.
    const double settingsWidth = kRightColumn - 70;
    auto* settings = b.add(right, "vwSettingOptions", new View(Rect(0, 0, settingsWidth, h)), ViewHeightSizable);
    settings->setHidden(true);
    b.button(settings, "btnBackOnSetting", Rect(0, h - 34, 20, 24), "‹", "btnBackOnSettingTapped:", ViewMinYMargin)
        ->setHidden(true);
    b.label(settings, "lblSettingTitle", Rect(0, h - 34, 200, 24), "", ViewMinYMargin, 13);
    b.button(settings, "btnResetCurrentEffect", Rect(212, h - 34, 70, 24), "Reset", "btnResetCurrentEffectTapped:",
             ViewMinYMargin, "IMGButton");
    b.button(settings, nullptr, Rect(140, 6, 70, 22), "Reset all", "btnResetTapped:", ViewNotSizable, "IMGButton");
    // The scroll area fits between two fixed rows. It starts at 34, above the Reset all button,
    // which ends at 6 + 22 = 28, and is 610 − 74 = 536 high, so it stops at 570, 6 below the title
    // row at 576.
    auto* scroll = b.add(settings, "scrollvwSettings", new ScrollView(Rect(0, 34, settingsWidth, h - 74)),
                         ViewHeightSizable);
    scroll->setHasVerticalScroller(true);
    // Registered as an outlet without a parent, because setDocumentView is what places it inside
    // the scroll view.
    auto* content = b.outlet("scrollContentView", new View(Rect(0, 0, settingsWidth, 1000)));
    scroll->setDocumentView(content);

    auto* menu = b.add(right, "vwMenuSetting", new View(Rect(kRightColumn - kMenuColumn, 0, kMenuColumn, h)),
                       ViewMinXMargin | ViewHeightSizable);
    menu->setBackgroundColor(column);
    TableView* modes = b.table(menu, "scrTblview", "tblMenuItems", Rect(0, 0, kMenuColumn, h), ViewHeightSizable);
    modes->registerPrototype("CellCustom", [](Object* owner) -> View* {
        // cellPrototype returns a function, which is called here at once to make the basic cell;
        // the rest of this lambda extends that cell. The static_cast below holds because
        // cellPrototype makes its cells as TableCellView or a class derived from it.
        View* cell = cellPrototype("MenuTableCell", Rect(10, 10, 30, 30), Rect(48, 16, 100, 18))(owner);
        auto* base = static_cast<TableCellView*>(cell);
        // The picture and text made by cellPrototype are given to the cell a second time, under
        // the outlet names this kind of cell uses.
        cell->setOutlet("imgCategoryImage", base->imageView());
        cell->setOutlet("txtCategoryName", base->textField());
        // The row's delete button: kept for favourites lists, hidden in the mode menu.
        auto* remove = new Button(Rect(176, 16, 18, 18));
        remove->setTitle("×");
        remove->setHidden(true);
        // The target is the cell and not the screen, so the action arrives at the very row whose
        // button was clicked.
        remove->setTarget(cell);
        remove->setAction("btnDeleteOncelltapped:");
        cell->addSubview(remove);
        cell->setOutlet("btnDelete", remove);
        return cell;
    });
}

// Panels are laid out from the top down. sliderRows starts below the title, at the height less
// kPanelTitle, adds the kSliders entries whose first column equals the given name, and returns the
// y it has reached; subtracting 34 gives the next row of buttons. The name passed must match the
// table's spelling exactly, and a panel that gains a row needs its height raised by kRowHeight.
void buildSettingsPanels(Builder& b, const ToolViews& tools) {
    const double blurHeight = 336;
    View* autoFind = b.panel("vwAutoFind", 130, "BORDER");
    double y = b.sliderRows(autoFind, kSliders, "vwAutoFind", 130 - kPanelTitle) - 34;
    // The segments carry an icon before their titles.
    for (auto [name, title, x] : {std::tuple{"btnForground", "Foreground", 10.0},
                                  std::tuple{"btnBackground", "Background", 115.0}}) {
        // The two segments meet at 10 + 105 = 115, so without borders they read as one control.
        // Both send the same selector, which leaves the receiver to tell them apart by the sender.
        Button* segment = b.button(autoFind, name, Rect(x, y, 105, 26), title, "segmentForgroundBackgroundTapped:");
        segment->setBordered(false);
        segment->setFont(Control::systemFontOfSize(12));
    }
    b.button(autoFind, nullptr, Rect(226, y, 52, 26), "Reset", "btnResetAutoFindTapped:");
    // The Auto Focus button takes the dark pill look, lighter under the pointer.
    Button* autoFocus = b.button(autoFind, "btnAutoFocus", Rect(10, y - 34, 268, 28), "Auto Focus",
                                 "btnAutoFindTapped:", ViewNotSizable, "HighlightedButton");
    autoFocus->setBordered(false);
    autoFocus->setTag(108);
    // Called after the border and the tag are set, here and for the Replay button on the tips, so
    // that it works from their final values.
    restyle(autoFocus);

    View* masking = b.panel("vwMasking", 130, "BRUSH", 0);
    y = b.sliderRows(masking, kSliders, "vwMasking", 130 - kPanelTitle) - 34;
    b.button(masking, "btnPaint", Rect(10, y, 90, 26), "Paint", "segmentPaintEraseTapped:")->setBordered(false);
    b.button(masking, "btnEraser", Rect(100, y, 90, 26), "Erase", "segmentPaintEraseTapped:")->setBordered(false);

    View* blur = b.panel("vwBlur", blurHeight, "BACKGROUND", 1);
    // Here y lies below the blur rows, but the colour well that follows is measured from the top,
    // three row heights down and 7 up again. The 3 holds because Vignette is the third vwBlur
    // entry in kSliders; moving entries around it means changing that factor.
    y = b.sliderRows(blur, kSliders, "vwBlur", blurHeight - kPanelTitle);
    // The vignette's colour sits after its label, on the third row.
    b.add(blur, "colorPickerVignette",
          b.action(new ColorWell(Rect(70, blurHeight - kPanelTitle - 3 * kRowHeight + 7, 24, 16)),
                   "vignetteColorChanged:"));
    y -= 32;
    for (auto [name, title, x] : {std::tuple{"btnLinear", "Linear", 10.0}, std::tuple{"btnRadial", "Radial", 100.0},
                                  std::tuple{"btnPlaceCenter", "Centre", 190.0}}) {
        // No selector is passed, so these buttons get no action while being built. As push-on,
        // push-off buttons they hold their state after a click.
        Button* toggle = b.button(blur, name, Rect(x, y, 84, 24), title, nullptr);
        toggle->setButtonType(ButtonType::PushOnPushOff);
    }

    View* motion = b.panel("vwMotion", 70, "MOTION", 2);
    b.sliderRows(motion, kSliders, "vwMotion", 70 - kPanelTitle);

    View* inFocus = b.panel("vwInfocus", 190, "IN FOCUS", 3);
    b.sliderRows(inFocus, kSliders, "vwInfocus", 190 - kPanelTitle);

    // Joins the overlay tool's controls to the overlay view that buildPreviewArea has already
    // placed on the preview.
    buildOverlayTool(b, tools.overlay);

    View* crop = b.panel("vwCrop", 240, "CROP");
    b.label(crop, nullptr, Rect(10, 186, 60, 18), "Ratio");
    b.label(crop, "txtCropRatio", Rect(70, 186, 140, 18), "FreeForm");
    b.button(crop, nullptr, Rect(216, 182, 62, 24), "Choose", "selectCropRatioTapped:");
    b.button(crop, "btnLandScapeOrientation", Rect(10, 150, 130, 24), "Landscape", "btnLandscapeTapped:")
        ->setButtonType(ButtonType::PushOnPushOff);
    b.button(crop, "btnPortraitOrientation", Rect(148, 150, 130, 24), "Portrait", "btnPortraitTapped:")
        ->setButtonType(ButtonType::PushOnPushOff);
    // The tag both numbers the steppers and places them in two columns. X (1) goes to x 10 and Y
    // (2) to 148, both at row 116; at tag 3 the row drops to 86, where Width (3) takes x 10 and
    // Height (4) takes 148. Since the four share one selector, the tag tells them apart, and
    // reordering the list would renumber them.
    int tag = 1;
    double row = 116;
    for (auto [label, fieldName, stepperName] :
         {std::tuple{"X", "txtCrop_x", "stepperCrop_x"}, std::tuple{"Y", "txtCrop_y", "stepperCrop_y"},
          std::tuple{"Width", "txtCrop_width", "stepperCrop_w"}, std::tuple{"Height", "txtCrop_height", "stepperCrop_h"}}) {
        double x = (tag - 1) % 2 ? 148 : 10;
        if (tag == 3) row -= 30;
        b.label(crop, nullptr, Rect(x, row + 3, 44, 18), label);
        b.field(crop, fieldName, Rect(x + 46, row, 60, 22));
        auto* stepper = b.action(new Stepper(Rect(x + 110, row, 16, 22)), "stepperCropTapped:");
        stepper->setMaxValue(100000);
        // The increment comes last in the pass: the column and row above are worked out from the
        // current tag, and raising it earlier would shift them.
        stepper->setTag(tag++);
        b.add(crop, stepperName, stepper);
    }
    b.button(crop, "btnApplyCropEffect", Rect(10, 20, 130, 28), "Apply", "btnApplyCropImageTapped:");
    // Sends the same action as the Reset button in the column's title row and starts hidden.
    b.button(crop, "btnResetCropEffect", Rect(148, 20, 130, 28), "Reset crop", "btnResetCurrentEffectTapped:")
        ->setHidden(true);

    View* rotate = b.panel("vwRotate", 130, "ROTATE");
    y = b.sliderRows(rotate, kSliders, "vwRotate", 130 - kPanelTitle) - 34;
    b.button(rotate, "btnRotateL", Rect(10, y, 62, 26), "⟲", "btnRotateLeftTapped:");
    b.button(rotate, "btnRotateR", Rect(76, y, 62, 26), "⟳", "btnRotateRightTapped:");
    // A flip is a state that is on or off, so its button stays down after a click; the two rotate
    // buttons above keep the default type and fire once per click.
    for (auto [name, title, x, selector] :
         {std::tuple{"btnFlipH", "Flip ↔", 148.0, "btnFlipHorizontallyTapped:"},
          std::tuple{"btnFlipV", "Flip ↕", 214.0, "btnFlipVerticallyTapped:"}})
        b.button(rotate, name, Rect(x, y, 62, 26), title, selector)->setButtonType(ButtonType::PushOnPushOff);

    buildTextTool(b, tools.text, tools.watermarks);
    buildBlendPanel(b);
}

// Builds the views that come and go over the screen. They are top-level objects with no parent
// here, so the owner decides where and when to show them.
void buildPopupsAndCovers(Builder& b) {
    View* popup = b.topLevel("vwPopupWithTableOptions", new View(Rect(0, 0, 197, 210)));
    TableView* list = b.table(popup, nullptr, "tblPopupOptions", Rect(0, 0, 197, 210), ViewWidthSizable | ViewHeightSizable);
    list->registerPrototype("TableColumn", cellPrototype("TableCellView", Rect(4, 4, 22, 22), Rect(10, 10, 180, 20)));

    // The longest tip takes three lines. A label centres its text as one
    // line, so its box reaches up under the picture for the text's lower
    // half to hold them (the label draws no background).
    View* tips = b.topLevel("vwTips", new View(Rect(0, 0, 300, 244)));
    b.label(tips, "effectName", Rect(16, 210, 220, 22), "", ViewNotSizable, 15);
    b.button(tips, nullptr, Rect(264, 210, 24, 22), "×", "btnCloseOnTipsTapped:");
    b.add(tips, "effectGif", new ImageView(Rect(16, 100, 268, 104)));
    b.label(tips, "effectMsg", Rect(16, 40, 268, 98), "", ViewNotSizable, 11);
    Button* never = b.button(tips, "checkDontShowTips", Rect(16, 10, 160, 22), "Don't show again",
                             "btnDontshowOnTipsTapped:");
    never->setButtonType(ButtonType::Switch);
    Button* replay = b.button(tips, "btnReplayOnTips", Rect(204, 10, 80, 24), "Replay", "btnReplayTipsTapped:",
                              ViewNotSizable, "HighlightedButton");
    replay->setBordered(false);
    replay->setTag(107);
    restyle(replay);

    View* help = b.topLevel("vwHelpTips", new View(Rect(0, 0, 240, 100)));
    b.label(help, nullptr, Rect(12, 44, 216, 44), "Paint over the edges of the subject, then click Auto Focus.",
            ViewNotSizable, 11);
    b.button(help, nullptr, Rect(140, 10, 88, 26), "OK, Got it", "btnOkGotItOnTapped:");

    // Hidden from the start, as it covers the whole screen with a half-transparent black.
    View* loading = b.topLevel("vwLoading", new View(Rect(0, 0, kWidth, kHeight)));
    loading->setHidden(true);
    auto* backdrop = b.add(loading, "bgForAnimator", new View(Rect(0, 0, kWidth, kHeight)),
                           ViewWidthSizable | ViewHeightSizable);
    backdrop->setBackgroundColor(Color::black(0.5));
    const unsigned centred = ViewMinXMargin | ViewMaxXMargin | ViewMinYMargin | ViewMaxYMargin;
    // The box, picture and words share the centre line x 610 and keep it through their flexible
    // margins. The box runs from 250 to 390 in height, the words from 260 to 280 and the picture
    // from 290 to 354, so moving one means checking the others.
    b.add(loading, "bgLoader", new View(Rect(kWidth / 2 - 100, kHeight / 2 - 70, 200, 140)), centred);
    b.add(loading, "imgLoader", new ImageView(Rect(kWidth / 2 - 32, kHeight / 2 - 30, 64, 64)), centred);
    TextField* words = b.label(loading, "txtLoading", Rect(kWidth / 2 - 90, kHeight / 2 - 60, 180, 20), "", centred);
    words->setTextColor(Color::gray(0.2));
    words->setAlignment(TextAlignment::Center);

    // There are two covers because the title bar is not part of the main view: the first has the
    // bar's size, the second the screen's.
    b.topLevel("disableHeaderVw", new View(Rect(0, 0, kWidth, kTopBar)))->setBackgroundColor(Color::black(0.3));
    b.topLevel("disableMainContainerVw", new View(Rect(0, 0, kWidth, kHeight)))->setBackgroundColor(Color::black(0.3));

    View* exportOptions = b.topLevel("viewExportOptions", new View(Rect(0, 0, 420, 70)));
    b.label(exportOptions, nullptr, Rect(10, 40, 80, 18), "Format");
    b.add(exportOptions, "btnPopupFileFormat", b.action(new PopUpButton(Rect(90, 36, 200, 26)), "selectFormat:"));
    // The name does double duty: it is this view's outlet and the key that finds the Quality entry
    // in kSliders. The view has no title, so the row starts from its full height of 32 with no
    // kPanelTitle taken off.
    View* quality = b.add(exportOptions, "viewExportQuality", new View(Rect(0, 0, 420, 32)));
    b.sliderRows(quality, kSliders, "viewExportQuality", 32);
}

void buildSaveChangesPanel(Builder& b) {
    auto* panel = b.topLevel("windowSaveChanges", new Window(Rect(0, 0, 440, 130), TitledWindowMask));
    panel->setTitle("Save changes");
    // Dark as the screen it comes down over, so its light text reads.
    panel->setBackgroundColor(Color::gray(40 / 255.0));
    // Controls go into the window's content view, since the window is not itself a view they could
    // be added to.
    View* content = panel->contentView();
    TextField* question = b.label(content, "lblSaveChangeHeader", Rect(20, 74, 400, 36), "", ViewNotSizable, 13);
    question->setAlignment(TextAlignment::Center);
    // Answered from the keyboard as an alert is: Return saves, Escape
    // cancels, Tab goes from button to button and Space clicks the one in focus.
    Button* dontSave = b.button(content, nullptr, Rect(20, 20, 120, 30), "Don't Save", "btnDontSaveChangesTapped:");
    Button* cancel = b.button(content, nullptr, Rect(180, 20, 110, 30), "Cancel", "btnCancelChangesTapped:");
    Button* save = b.button(content, nullptr, Rect(300, 20, 120, 30), "Save", "btnSaveChangesTapped:");
    cancel->setKeyEquivalent("\x1b");
    save->setKeyEquivalent("\r");
    // Don't Save has no key equivalent, so taking the focus is its one way to be reached from the
    // keyboard.
    for (Button* answer : {dontSave, cancel, save}) answer->setRefusesFirstResponder(false);
}

}  // namespace

// Entry point for the registered name. The main view's children are added from back to front: the
// two backgrounds, the bottom bar, the preview area, then the right column. The remaining steps
// make top-level objects, and take() comes last because it hands over what the builder has
// gathered.
TopLevelObjects buildMainScreenViewController(Object* owner) {
    Builder b(owner);
    View* root = b.topLevel("view", new View(Rect(0, 0, kWidth, kHeight)));
    root->setAutoresizingMask(ViewWidthSizable | ViewHeightSizable);
    // The same view under a second outlet name, so the owner can reach it as either "view" or
    // "mainScreenView".
    b.outlet("mainScreenView", root);
    auto* body = b.add(root, "mainBG", TextField::labelWithString("", Rect(0, 0, kWidth, kHeight)),
                       ViewWidthSizable | ViewHeightSizable);
    body->setBackgroundColor(Color::gray(30 / 255.0, 0.9));
    auto* backdrop = b.add(root, "imageVwBG", new ImageView(Rect(0, 0, kWidth, kHeight)),
                           ViewWidthSizable | ViewHeightSizable);
    backdrop->setImageScaling(ImageScaling::AxesIndependently);
    buildBottomBar(b, root);
    const ToolViews tools = buildPreviewArea(b, root);
    buildRightColumn(b, root);
    buildTopBar(b);
    buildSettingsPanels(b, tools);
    buildPopupsAndCovers(b);
    buildSaveChangesPanel(b);
    return b.take();
}

}  // namespace resources
