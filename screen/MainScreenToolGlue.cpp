// The screen's side of the three tools that keep their own panels: the
// top/bottom blend, the overlay shape and the text watermarks.

#include "engine/Utils.h"
#include "platform/ui/NotificationCenter.h"
#include "resources/OverlayShapes.h"
#include "screen/MainScreenViewController.h"

namespace screen {

using namespace platform;
using namespace platform::ui;

// ---- Entering the tools from the title bar

void MainScreenViewController::btnOverlayToolTapped(Object*) {
    if (!enterToolPanel(ToolTypeOverlay)) return;
    overlayImageSelectionChange(chosenOverlayDesign());
    layModeParts();
}

// The design picked in the picker; empty when none is.
std::string MainScreenViewController::pickedOverlayDesign() const {
    const std::vector<resources::OverlayShape> shapes = resources::overlayShapes();
    const PopUpButton* picker = outlets_.popupOverlayShapes;
    const int index = picker ? picker->indexOfSelectedItem() : -1;
    return index >= 0 && size_t(index) < shapes.size() ? shapes[size_t(index)].imgName : std::string();
}

// The picker's design, else the first one offered.
std::string MainScreenViewController::chosenOverlayDesign() const {
    std::string picked = pickedOverlayDesign();
    if (!picked.empty()) return picked;
    const std::vector<resources::OverlayShape> shapes = resources::overlayShapes();
    return shapes.empty() ? std::string() : shapes.front().imgName;
}

void MainScreenViewController::btnTextToolTapped(Object*) { enterToolPanel(ToolTypeTextEditor); }

// ---- The top/bottom blend

// Entered from any mode, with or without a photo, while a render runs too.
// The old mode's tool and canvas go, as leaving it through the menu takes
// them away, so they do not stay over the blend; the column's title and
// panels stay as they are. Each tap lays a fresh band.
void MainScreenViewController::btnBlendToolTapped(Object*) {
    MainScreenOutlets& o = outlets_;
    if (state_.toolType != ToolTypeBlend) leaveModeForBlend();
    auto clearCanvas = [&] {
        show(o.touchDrawView, true);
        hideMaskBrush();
        if (o.touchDrawView) o.touchDrawView->clear();
    };
    clearCanvas();
    if (o.vwCrop) o.vwCrop->removeFromSuperview();
    if (tools::TopBottomBlendView* panel = o.vwTopBottomBlend; panel && o.vwSettingOptions) {
        placeBlendPanel();
        o.vwSettingOptions->addSubview(panel);
        show(o.scrollvwSettings, false);
        panel->setHidden(false);
        panel->setDelegate(this);
    }
    state_.toolType = ToolTypeBlend;
    clearCanvas();
    if (tools::TouchDrawView* host = o.touchDrawView) {
        const Size canvas = host->frame().size;
        host->drawBlendRect(Rect(-10, canvas.height / 3, canvas.width + 20, canvas.height / 3), ToolTypeBlend);
    }
    layModeParts();
    applyTopBottomFilter();
}

// The preview is rebuilt, so a render of the old mode still under way is
// dropped rather than laid over the blend.
void MainScreenViewController::leaveModeForBlend() {
    MainScreenOutlets& o = outlets_;
    applyTypedValues();
    if (state_.toolType == ToolTypeCrop) restoreKeptCrop();
    if (state_.toolType == ToolTypeTextEditor)
        NotificationCenter::defaultCenter().postNotificationName(kNotificationSaveChnagesUnsaved);
    cancelModeSteps();
    if (o.paintView) o.paintView->clearDrawing();
    clearAllOverlayViews();
    toolColumnOpen_ = true;
    layMenuColumn(ToolTypeBlend);
    if (o.tblMenuItems) o.tblMenuItems->reloadData();
    showHideRightMenu();
    resizeImageToApsectFit();
}

// The panel hangs 50 points below the top of the settings column.
void MainScreenViewController::placeBlendPanel() {
    tools::TopBottomBlendView* panel = outlets_.vwTopBottomBlend;
    if (!panel || !outlets_.vwSettingOptions) return;
    const Rect f = panel->frame();
    panel->setFrame(Rect(f.x(), outlets_.vwSettingOptions->frame().height() - f.height() - 50, f.width(), f.height()));
}

void MainScreenViewController::blendSettingChanged(const std::optional<engine::BlendObject>&) {
    applyTopBottomFilter();
}

void MainScreenViewController::blendRectPositionUpdated() {
    if (state_.toolType == ToolTypeBlend) applyTopBottomFilter();
}

engine::BlendObject MainScreenViewController::currentBlendSettings() const {
    if (const tools::TopBottomBlendView* panel = outlets_.vwTopBottomBlend)
        return panel->createBlendObjectFromSetting();
    return {};
}

// The panel's values go with the task: the sliders may move meanwhile.
void MainScreenViewController::applyTopBottomFilter() {
    MainScreenState& s = state_;
    s.maskImage = outlets_.touchDrawView ? outlets_.touchDrawView->maskImageWithBlendRect() : nullptr;
    if (!s.resizedInputImage) return;
    s.lastExportedImage = nullptr;
    const ImageRef preview = s.resizedInputImage, mask = s.maskImage;
    const engine::BlendObject settings = currentBlendSettings();
    blendRequests_.submit([this, preview, mask, settings]() -> std::function<void()> {
        ImageRef out = tools::TopBottomBlendView::renderBlend(preview, mask, settings);
        if (!out) return {};
        return [this, preview, out] {
            if (state_.resizedInputImage != preview || state_.toolType != ToolTypeBlend) return;
            if (outlets_.imgvwAfterBokesh) outlets_.imgvwAfterBokesh->setImage(out);
        };
    });
}

// ---- The overlay shape

void MainScreenViewController::overlayImageSelectionChange(const std::string& imageName) {
    MainScreenState& s = state_;
    if (!s.overlayObj) return;
    engine::AddOverlayObject& overlay = *s.overlayObj;
    overlay.imgName = imageName;
    overlay.alpha = 100;
    overlay.angle = 0;
    overlay.percentSize = 100;
    overlay.bgcolor = Color(1, 1, 1, 1);
    overlay.boundedRect = initialBoundedRectForOverlay();
    setSettingUIwithTool(s.toolType);
}

void MainScreenViewController::overlayShapeSelected(Object*) {
    if (state_.toolType != ToolTypeOverlay) return;
    const std::string picked = pickedOverlayDesign();
    if (picked.empty()) return;
    // A design picked is laid at its first size, turn and tint, as a photo
    // opened in this mode lays the picker's design.
    overlayImageSelectionChange(picked);
    layOverlayAfresh();
}

void MainScreenViewController::overlayViewUpdated(const engine::AddOverlayObject& record, const ImageRef& mask,
                                                  const ImageRef& overlay) {
    MainScreenState& s = state_;
    if (s.toolType != ToolTypeOverlay) return;
    s.maskImage = mask;
    s.overlayImage = overlay;
    s.overlayObj = record;
    btnProcessTapped(nullptr);
}

// The tool shows its own live picture over the plain preview meanwhile.
void MainScreenViewController::startDragging() {
    if (outlets_.imgvwAfterBokesh) outlets_.imgvwAfterBokesh->setImage(state_.resizedInputImage);
}

void MainScreenViewController::endDragging() {}

// ---- The text watermarks

void MainScreenViewController::transformUpdatedOnTextWatermarkViewWithRotationSettingObj(
    const tools::WatermarkRef&, const std::vector<tools::WatermarkRef>& records) {
    MainScreenState& s = state_;
    s.lastExportedImage = nullptr;
    s.arrWatermarkObjects = records;
}

void MainScreenViewController::resetTextWatermarks() {
    if (tools::TextWatermarkView* text = outlets_.textWatermarkView) text->resetWatermarkSettings();
}

void MainScreenViewController::updateFontFamily(const std::string& family) {
    if (outlets_.lblSelectedFontName)
        outlets_.lblSelectedFontName->setStringValue(family == "Helvetica" ? "System Default" : family);
}

}  // namespace screen
