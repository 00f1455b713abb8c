// The mode menu and the mode switch: a menu choice leaves the old mode
// (its tools, panels, preview and sliders cleared), enters the new one with
// its tool over the preview, lays out its panels and restores its sliders.
// Also the popup list's choices, the paint/erase segment and the font list.

#include <algorithm>
#include <initializer_list>

#include "Algorithms/GrabCut/CvGrabCutController.h"
#include "engine/ApplicationState.h"
#include "engine/CropObject.h"
#include "engine/Utils.h"
#include "platform/text/Font.h"
#include "platform/ui/ColorPanel.h"
#include "platform/ui/NotificationCenter.h"
#include "platform/ui/UserDefaults.h"
#include "screen/MainScreenViewController.h"
#include "screen/MenuTableCell.h"

namespace screen {

using namespace platform;
using namespace platform::ui;

namespace {

constexpr double kClickLock = 0.5;
constexpr double kMenuWidthWithoutMode = 160, kMenuWidthWithMode = 70;
constexpr double kSettingsTopGap = 50;
constexpr double kTitleX = 0, kTitleXWithBack = 20;
constexpr int kFontList = 0, kCropRatioList = 5;
constexpr long kCropRatioCount = 12;

// The families the program lists first, in order; row 0 stands for the
// system's default face and is always there.
constexpr const char* kShippedFonts[] = {"System Default", "3d", "Adorable", "Cartwright Regular",
                                         "Bascula College", "Barron", "A Yummy Apology", "Androgyne Medium",
                                         "AlphaWood", "Akka", "Agreloy", "3D Hand Drawns", "Comic Strip",
                                         "The Heart Maze Demo", "MAIL RAY STUFF"};

struct ModeLayout {
    const char* title;
    View* MainScreenOutlets::*topPanel;  // null: none
    bool stacked;                        // background and in-focus follow
};

ModeLayout layoutOf(int32_t tool) {
    using O = MainScreenOutlets;
    switch (tool) {
        case ToolTypeEdge:
        case ToolTypeBorderStrokes:
        case ToolTypeAutoRect: return {"EDGE ADJUSTMENT", &O::vwAutoFind, true};
        case ToolTypeCustom:
        case ToolTypeCustomErase: return {"CUSTOM ADJUSTMENT", &O::vwMasking, true};
        case ToolTypeCircular: return {"CIRCULAR ADJUSTMENT", nullptr, true};
        case ToolTypeHorizontal: return {"HORIZONTAL ADJUSTMENT", nullptr, true};
        case ToolTypeVertical: return {"VERTICAL ADJUSTMENT", nullptr, true};
        case ToolTypeOverlay: return {"OVERLAY ADJUSTMENT", &O::vwOverlaySetting, true};
        case ToolTypeCrop: return {"CROP", nullptr, false};
        case ToolTypeRotate: return {"ROTATE", nullptr, false};
        case ToolTypeFace: return {"", nullptr, true};
        case ToolTypeTextEditor: return {"TEXT EDITOR", nullptr, false};
        case ToolTypeBlend: return {"BLEND", nullptr, false};
        default: return {"", nullptr, false};
    }
}

Size sizeOf(const View* view) { return view ? view->frame().size : SizeZero; }

}  // namespace

// ---- The menu and popup tables' choices

void MainScreenViewController::tableViewSelectionDidChange(TableView& tableView) {
    if (&tableView == outlets_.tblMenuItems) {
        const long row = tableView.selectedRow();
        MainScreenState& s = state_;
        if (row >= 0 && row < kModeMenuRows && row != s.toolType && !s.isEffectApplying) {
            disbaleTblvwClick();
            s.menuSelectedIndex = int32_t(row);
            tableView.reloadData();
            setupRightSettingOptionWithSelectionIndex(int(row));
            btnCloseOnTipsTapped(nullptr);
        }
        // The chosen row's look comes from its image, not the table's highlight.
        if (tableView.selectedRow() >= 0) tableView.deselectAll();
        return;
    }
    if (&tableView != outlets_.tblPopupOptions) return;
    const long row = tableView.selectedRow();
    // The row the field shows is the value it has already: no choice.
    if (row < 0 || row == rowTheFieldShows()) return;
    MainScreenState& s = state_;
    MainScreenOutlets& o = outlets_;
    if (s.flagCurrentAttachPopupType == kFontList && row < long(s.arrFontList.size())) {
        removeAttachedPopupWindow();
        if (o.lblSelectedFontName) o.lblSelectedFontName->setStringValue(s.arrFontList[size_t(row)]);
        if (o.textWatermarkView) o.textWatermarkView->setFontFamilyName(row == 0 ? "Helvetica" : s.arrFontList[size_t(row)]);
    } else if (s.flagCurrentAttachPopupType == kCropRatioList && row < kCropRatioCount) {
        if (o.btnApplyCropEffect && o.btnApplyCropEffect->isHidden()) btnResetCurrentEffectTapped(nullptr);
        if (o.txtCropRatio) o.txtCropRatio->setStringValue(cropRatioName(int(row)));
        if (auto crop = engine::ApplicationState::shared().cropObject()) crop->cropRatioIndex = int32_t(row);
        removeAttachedPopupWindow();
        setupViewForCropFilter(false);
    }
}

void MainScreenViewController::disbaleTblvwClick() {
    state_.isEffectApplying = true;
    std::weak_ptr<int> alive = alive_;
    if (state_.timer) state_.timer->cancel();
    state_.timer = dispatch::performAfterDelay(kClickLock, [this, alive] {
        if (!alive.expired()) enableTblvwClick();
    });
}

void MainScreenViewController::enableTblvwClick() { state_.isEffectApplying = false; }

// ---- The mode switch

void MainScreenViewController::setupRightSettingOptionWithSelectionIndex(int index) {
    MainScreenState& s = state_;
    MainScreenOutlets& o = outlets_;
    // A value typed for the mode being left is applied to it first.
    applyTypedValues();
    const int32_t left = s.toolType;
    if (left == ToolTypeCrop && index != ToolTypeCrop) restoreKeptCrop();
    layMenuColumn(index);
    if (s.toolType == ToolTypeNone) showHideRightMenu();
    // The text tool applies the text still being typed.
    if (s.toolType == ToolTypeTextEditor)
        NotificationCenter::defaultCenter().postNotificationName(kNotificationSaveChnagesUnsaved);

    cancelModeSteps();
    if (o.paintView) o.paintView->clearDrawing();
    clearAllOverlayViews();
    clearAllRightSettingViews();
    resetPreviewImage();
    resetAllSlidersAndTextfields();

    s.toolType = index;
    if (index == ToolTypeCustom && o.btnEraser && o.btnEraser->state() == ControlStateValueOn)
        s.toolType = ToolTypeCustomErase;

    tools::TouchDrawView* host = o.touchDrawView;
    switch (s.toolType) {
        case ToolTypeCustom:
        case ToolTypeCustomErase:
            show(host, false);
            show(o.brushImageView, false);
            adjustPaintEraseview();
            break;
        case ToolTypeCircular:
        case ToolTypeHorizontal:
        case ToolTypeVertical:
            show(host, true);
            hideMaskBrush();
            if (host) host->clear();
            if (s.toolType == ToolTypeCircular)
                adjustOvalRectViews();
            else
                adjustLineRectViews();
            break;
        case ToolTypeFace:
            show(host, false);
            hideMaskBrush();
            if (host) host->clear();
            // The faces are found by the mask road in the background.
            btnProcessTapped(nullptr);
            break;
        default: break;
    }
    if (s.toolType != ToolTypeOverlay) setSettingUIwithTool(s.toolType);
    updateSliderWithCurrentSavedSettingObject();
    restoreModeMotion();
    const bool backFromPanel =
        isLookingPanel(left) && !lookingPanelShown() && s.toolType == panelFromMode_ && panelKeep_;
    if (backFromPanel) {
        restoreAfterPanel(panelKeep_->snapshot);
        // A save from the panel under another turn or crop wrote the mode's
        // picture as it was laid before them; the mode now lays it afresh
        // under them, a picture no file holds.
        if (savedState_ && !(savedState_->rotate == panelKeep_->rotate && savedState_->crop == panelKeep_->crop))
            savedEditsUnknown_ = true;
    }
    // The brush was laid from the reset sliders; it takes the mode's own values.
    if (s.toolType == ToolTypeEdge || s.toolType == ToolTypeCustom || s.toolType == ToolTypeCustomErase)
        layBrushFromSliders();
    // The overlay laid again over itself keeps the sliders the user moved as an edit.
    if (left == ToolTypeOverlay && s.toolType == ToolTypeOverlay)
        layOverlayAfresh();
    else if (backFromPanel && panelKeep_->laid.mode == s.toolType)
        laidModeParts_ = panelKeep_->laid;  // what the user had changed before the look stays a change
    else
        layModeParts();
}

// The menu column, flush with the right edge: wide with its titles before
// the first mode, narrowed to its icons once one is chosen.
void MainScreenViewController::layMenuColumn(int index) {
    View* menu = outlets_.vwMenuSetting;
    if (!menu) return;
    const double width = index < 0 ? kMenuWidthWithoutMode : kMenuWidthWithMode;
    const Rect f = menu->frame();
    menu->setFrame(Rect(sizeOf(outlets_.vwRightContainer).width - width, f.y(), width, f.height()));
}

// The designs are picked in the overlay panel itself, so going back lays
// the picked design afresh instead of leaving an empty column.
void MainScreenViewController::btnBackOnSettingTapped(Object*) {
    if (state_.toolType != ToolTypeOverlay) return;
    setupRightSettingOptionWithSelectionIndex(ToolTypeOverlay);
    overlayImageSelectionChange(chosenOverlayDesign());
    layOverlayAfresh();
}

// The mask brush view hidden, its cursor hidden and its strokes dropped.
void MainScreenViewController::hideMaskBrush() {
    if (tools::VMBrushImageView* brush = outlets_.brushImageView) {
        brush->setHidden(true);
        brush->hideCustomCursor();
        brush->resetAll();
    }
}

void MainScreenViewController::clearAllOverlayViews() {
    MainScreenState& s = state_;
    MainScreenOutlets& o = outlets_;
    s.maskImage = nullptr;
    s.maskImageGreen = nullptr;
    for (View* v : std::initializer_list<View*>{o.touchDrawView.data(), o.paintView}) show(v, false);
    hideMaskBrush();
    if (o.touchDrawView) o.touchDrawView->clear();
    for (View* v : std::initializer_list<View*>{o.vwTopBottomBlend.data(), o.vwCrop})
        if (v) v->removeFromSuperview();
    show(o.vwCrop, false);
    show(o.scrollvwSettings, true);
    show(o.vwTopBottomBlend, false);
    show(o.imageWatermarkView, false);
    show(o.textWatermarkView, false);
}

void MainScreenViewController::clearAllRightSettingViews() {
    ColorPanel::sharedColorPanel().close();
    MainScreenOutlets& o = outlets_;
    for (View* v : {o.vwOverlaySetting, o.vwMasking, o.vwBlur, o.vwMotion, o.vwInfocus, o.vwWatermarkSetting, o.vwCrop,
                    o.vwRotate, o.vwAutoFind})
        if (v) v->removeFromSuperview();
    state_.overlayImage = nullptr;
}

void MainScreenViewController::resetPreviewImage() {
    resizeImageToApsectFit();
    state_.maskImage = nullptr;
}

// ---- The panels of a mode

void MainScreenViewController::setSettingUIwithTool(int tool) {
    MainScreenState& s = state_;
    MainScreenOutlets& o = outlets_;
    for (Button* b : {o.btnLinear, o.btnRadial, o.btnPlaceCenter}) show(b, false);
    // The column between the right edge of the window's content and the
    // menu, 50 points short of the container's top.
    if (View* column = o.vwSettingOptions; column && o.vwRightContainer) {
        const Rect f = column->frame();
        column->setFrame(Rect(f.x(), 0, f.width(), sizeOf(o.vwRightContainer).height - kSettingsTopGap));
        o.vwRightContainer->addSubview(column);
        if (o.vwMenuSetting) o.vwRightContainer->addSubview(o.vwMenuSetting);  // the menu stays on top
        column->setHidden(false);
    }
    clearAllRightSettingViews();
    View* content = o.scrollContentView;
    const double contentWidth = sizeOf(content).width;
    // The content is at least as tall as the column, so panels hang from its top.
    const double visible = o.scrollvwSettings ? o.scrollvwSettings->contentSize().height : 0;
    double startHeight = 0;
    // A panel shown alone at the top of the content.
    auto placeAlone = [&](View* panel) {
        if (!panel || !content) return;
        startHeight = sizeOf(panel).height;
        const double height = std::max(startHeight, visible);
        content->setFrameSize({contentWidth, height});
        panel->setFrame(Rect(panel->frame().x(), height - sizeOf(panel).height, sizeOf(panel).width,
                             sizeOf(panel).height));
        panel->setHidden(false);
        content->addSubview(panel);
    };
    const Size preview = sizeOf(o.imgvwAfterBokesh);
    engine::Utils& utils = engine::Utils::sharedUtils();

    switch (tool) {
        case ToolTypeEdge:
            show(o.touchDrawView, false);
            show(o.brushImageView, false);
            show(o.paintView, true);
            if (o.imgvwAfterBokesh) o.imgvwAfterBokesh->setImage(s.resizedInputImage);
            adjustEdgeOptionview();
            break;
        case ToolTypeCustom:
        case ToolTypeCustomErase:
            for (Button* b : {o.btnLinear, o.btnRadial, o.btnPlaceCenter}) show(b, true);
            break;
        case ToolTypeOverlay: adjustOverlayview(); break;
        case ToolTypeCrop: {
            show(o.touchDrawView, true);
            placeAlone(o.vwCrop);
            resizeImageToApsectFit();
            s.toolType = ToolTypeCrop;
            // The tool shows the whole photo; the applied crop is kept until a new Apply.
            if (s.isCroppApplied) keptCrop_ = s.croppedRect;
            s.isCroppApplied = false;
            if (o.btnApplyCropEffect) {
                o.btnApplyCropEffect->setEnabled(true);
                o.btnApplyCropEffect->setHidden(false);
            }
            show(o.btnResetCropEffect, false);
            engine::ApplicationState& app = engine::ApplicationState::shared();
            if (auto crop = app.cropObject()) {
                resizeImageToApsectFit();
                if (o.touchDrawView) o.touchDrawView->drawCropRect(crop->cropRect);
            } else {
                crop = std::make_shared<engine::CropObject>();
                crop->cropOrinetationIndex = 0;
                crop->cropRatioIndex = 0;
                crop->cropRect = Rect(20, 20, preview.width - 40, preview.height - 40);
                crop->cropContanerSize = preview;
                app.setCropObject(crop);
                setupViewForCropFilter(true);
            }
            if (o.imgvwAfterBokesh) o.imgvwAfterBokesh->setImage(s.resizedInputImage);
            modeSteps_.cropReport.schedule(0.1, [this] { cropRectUpdated(); });
            break;
        }
        case ToolTypeRotate:
            placeAlone(o.vwRotate);
            adjustRotateview();
            break;
        case ToolTypeBorderStrokes:
            show(o.touchDrawView, true);
            hideMaskBrush();
            if (tools::TouchDrawView* host = o.touchDrawView) {
                host->setToolType(tool);
                if (s.grabCutController && s.resizedInputImage) {
                    host->resetStrokeImage(cv::Mat::zeros(
                        s.grabCutController->cvMatFromUIImage(s.resizedInputImage).size(), CV_8UC1));
                    host->initForgroundBackgroundSetup(*s.resizedInputImage);
                }
            }
            break;
        case ToolTypeAutoRect:
            if (!preview.isEmpty())
                s.autoFindRect = utils.convertedRectToPercentBase(
                    Rect(20, 20, preview.width - 40, preview.height - 40), preview);
            if (o.imgvwAfterBokesh) o.imgvwAfterBokesh->setImage(s.resizedInputImage);
            if (o.touchDrawView && !preview.isEmpty())
                o.touchDrawView->drawAutoRect(utils.convertedRectToFrameBase(s.autoFindRect, preview));
            break;
        case ToolTypeTextEditor:
            placeAlone(o.vwWatermarkSetting);
            loadFonts();
            if (tools::TextWatermarkView* text = o.textWatermarkView; text && o.imgvwAfterBokesh) {
                frameTextWatermarks(o.imgvwAfterBokesh->frame());
                text->setDelegate(this);
                text->sizeTextContainerFieldToFit();
                text->setHidden(false);
                if (platform::ui::TextBox* field = text->textField()) field->selectText();
                text->setIsSetTextFieldEditable(true);
                text->enableTextEvents();
                if (View* box = text->vwTextContainer()) box->setHidden(true);
                text->btnAddTextWatermarkTapped(nullptr);
            }
            break;
        default: break;
    }

    const ModeLayout layout = layoutOf(tool);
    if (TextField* title = o.lblSettingTitle) {
        title->setStringValue(layout.title);
        const Rect f = title->frame();
        title->setFrameOrigin({tool == ToolTypeOverlay ? kTitleXWithBack : kTitleX, f.y()});
    }
    show(o.btnBackOnSetting, tool == ToolTypeOverlay);

    if (layout.stacked && content) {
        View* top = layout.topPanel ? o.*layout.topPanel : nullptr;
        // Single precision, as the column has always summed them.
        float sum = float(startHeight);
        for (View* v : {top, o.vwBlur, o.vwInfocus})
            if (v) sum += float(sizeOf(v).height);
        const double height = std::max(double(sum), visible);
        content->setFrame(Rect(0, 0, contentWidth, height));
        double y = height;
        for (View* v : {top, o.vwBlur, o.vwInfocus}) {
            if (!v) continue;
            y -= sizeOf(v).height;
            v->setFrame(Rect(0, y, sizeOf(v).width, sizeOf(v).height));
            v->setHidden(false);
            content->addSubview(v);
        }
    }
    scrollSettingsToTop();
}

void MainScreenViewController::scrollSettingsToTop() {
    ScrollView* settings = outlets_.scrollvwSettings;
    if (!settings) return;
    if (Scroller* scroller = settings->verticalScroller()) scroller->setFloatValue(0);
    if (View* document = settings->documentView())
        settings->scrollToPoint(Point(0, std::max(0.0, document->frame().height() - settings->contentSize().height)));
}

// ---- The paint/erase segment

void MainScreenViewController::segmentPaintEraseTapped(Object* sender) {
    MainScreenOutlets& o = outlets_;
    const bool paint = sender && sender == o.btnPaint;
    changeSegmentUiForButton(o.btnPaint, paint, true);
    changeSegmentUiForButton(o.btnEraser, !paint, true);
    if (o.paintControl) o.paintControl->setEraser(!paint);
    state_.toolType = paint ? ToolTypeCustom : ToolTypeCustomErase;
}

// ---- The font list

void MainScreenViewController::loadFonts() {
    MainScreenState& s = state_;
    if (!s.arrFontList.empty()) return;
    s.arrFontList = Font::availableFontFamilies();
    // Inserted at the front from the last to the first; a family that is not
    // installed would be drawn by another face, so it is not offered.
    for (auto it = std::rbegin(kShippedFonts); it != std::rend(kShippedFonts); ++it) {
        const bool isDefault = it == std::prev(std::rend(kShippedFonts));
        if (isDefault || Font::isFamilyInstalled(*it)) s.arrFontList.insert(s.arrFontList.begin(), *it);
    }
    if (outlets_.lblSelectedFontName) outlets_.lblSelectedFontName->setStringValue(s.arrFontList.front());
}

std::vector<std::string> MainScreenViewController::shippedFontFamilies() {
    return {std::begin(kShippedFonts), std::end(kShippedFonts)};
}

}  // namespace screen
