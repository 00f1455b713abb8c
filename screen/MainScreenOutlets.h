#pragma once
// The editing screen's views and controls, as its interface file connects
// them by name. Non-owning: the view hierarchy and the interface file's
// top-level objects own them. An outlet the file does not connect stays
// null, and the screen leaves it alone. The preview views and the tool host
// are followed weakly: they read null once deleted.

#include <QPointer>

#include "controls/AYProgressIndicator.h"
#include "controls/FileDraggingView.h"
#include "platform/ui/Button.h"
#include "platform/ui/ColorWell.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/PopUpButton.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Stepper.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TextField.h"
#include "platform/ui/Window.h"
#include "tools/AKPaintControl.h"
#include "tools/AKPaintView.h"
#include "tools/ImageWatermarkView.h"
#include "tools/TextWatermarkView.h"
#include "tools/TopBottomBlendView.h"
#include "tools/TouchDrawView.h"
#include "tools/VMBrushImageView.h"

namespace screen {

using platform::ui::Button;
using platform::ui::ColorWell;
using platform::ui::ImageView;
using platform::ui::Object;
using platform::ui::PopUpButton;
using platform::ui::ScrollView;
using platform::ui::Slider;
using platform::ui::Stepper;
using platform::ui::TableView;
using platform::ui::TextField;
using platform::ui::View;
using platform::ui::Window;

// A view that is connected is shown or hidden; a missing one is left alone.
inline void show(View* view, bool shown) {
    if (view) view->setHidden(!shown);
}

struct MainScreenOutlets {
    // Title strip and window buttons
    View* vwTopContainer = nullptr;
    Button *btnCloseWindow = nullptr, *btnMinimizeWindow = nullptr, *btnZoomWindow = nullptr;
    Button *btnAddPhoto = nullptr, *btnExport = nullptr, *btnShareService = nullptr;
    TextField* txtZoomLevel = nullptr;
    View* imgDualModeDivider = nullptr;
    View* mainScreenView = nullptr;
    TextField *headerBG = nullptr, *mainBG = nullptr;
    ImageView* imageVwBG = nullptr;  // scales its picture to fill

    // Preview area
    controls::FileDraggingView *vwMainContainer = nullptr, *leftBox = nullptr;
    TextField* txtAddPhoto = nullptr;
    View* vwPreviewContainer = nullptr;
    QPointer<ImageView> imgvwBeforeBokesh, imgvwAfterBokesh;
    ImageView* imgBG = nullptr;
    QPointer<tools::TouchDrawView> touchDrawView;  // the canvas tool host
    tools::AKPaintView* paintView = nullptr;        // the painting canvas
    tools::AKPaintControl* paintControl = nullptr;  // the painting brush settings
    QPointer<tools::VMBrushImageView> brushImageView;  // the mask brush view
    QPointer<tools::ImageWatermarkView> imageWatermarkView;  // the overlay-shape tool
    QPointer<tools::TextWatermarkView> textWatermarkView;    // the text watermark editor
    controls::AYProgressIndicator* progressBar = nullptr;

    // Bottom bar
    View *vwBottom = nullptr, *vwBottomContainer = nullptr;
    TextField *txtPhotoSize = nullptr, *txtPhotoDimensions = nullptr, *txtFilePath = nullptr;

    // Right column
    View *vwRightContainer = nullptr, *vwMenuSetting = nullptr;
    TableView* tblMenuItems = nullptr;
    View* vwSettingOptions = nullptr;
    TextField* lblSettingTitle = nullptr;
    Button* btnBackOnSetting = nullptr;
    ScrollView* scrollvwSettings = nullptr;
    View* scrollContentView = nullptr;

    // Settings panels
    View *vwAutoFind = nullptr, *vwMasking = nullptr, *vwBlur = nullptr, *vwMotion = nullptr, *vwInfocus = nullptr;
    View *vwOverlaySetting = nullptr, *vwCrop = nullptr, *vwRotate = nullptr, *vwWatermarkSetting = nullptr;
    QPointer<tools::TopBottomBlendView> vwTopBottomBlend;
    PopUpButton* popupOverlayShapes = nullptr;  // the overlay designs

    // Masking panel
    Slider *sliderBrushDiameter = nullptr, *sliderBrushHardness = nullptr;
    TextField *txtBrushDiameter = nullptr, *txtBrushHardness = nullptr;
    Button *btnPaint = nullptr, *btnEraser = nullptr;

    // Auto Focus panel
    Slider* sliderBrushSizeAuto = nullptr;
    TextField* txtBrushSizeAuto = nullptr;
    Button *btnForground = nullptr, *btnBackground = nullptr, *btnAutoFocus = nullptr;

    // Background panel
    Slider *sliderBlurAmount = nullptr, *sliderEdgeBlurAmount = nullptr, *sliderVignette = nullptr;
    Slider *sliderContrast = nullptr, *sliderHighlights = nullptr, *sliderSaturation = nullptr, *sliderWarmth = nullptr;
    Slider *sliderMotionBlurAmount = nullptr, *sliderMotionRadialTwist = nullptr, *sliderMotionLinearAngle = nullptr;
    TextField *txtBlurAmount = nullptr, *txtEdgeBlurAmount = nullptr, *txtVignette = nullptr;
    TextField *txtContrast = nullptr, *txtHighlights = nullptr, *txtSaturation = nullptr, *txtWarmth = nullptr;
    TextField *txtMotionBlurAmount = nullptr, *txtMotionRadialTwist = nullptr, *txtMotionLinearAngle = nullptr;
    ColorWell* colorPickerVignette = nullptr;
    Button *btnLinear = nullptr, *btnRadial = nullptr, *btnPlaceCenter = nullptr;

    // In-focus panel
    Slider *sliderInFocusBrightness = nullptr, *sliderInFocusSharpness = nullptr, *sliderInFocusClarity = nullptr;
    Slider *sliderInFocusVividness = nullptr, *sliderInFocusWarmth = nullptr;
    TextField *txtInFocusBrightness = nullptr, *txtInFocusSharpness = nullptr, *txtInFocusClarity = nullptr;
    TextField *txtInFocusVividness = nullptr, *txtInFocusWarmth = nullptr;

    // Crop panel
    TextField* txtCropRatio = nullptr;
    Button *btnPortraitOrientation = nullptr, *btnLandScapeOrientation = nullptr;
    TextField *txtCrop_x = nullptr, *txtCrop_y = nullptr, *txtCrop_width = nullptr, *txtCrop_height = nullptr;
    Stepper *stepperCrop_x = nullptr, *stepperCrop_y = nullptr, *stepperCrop_w = nullptr, *stepperCrop_h = nullptr;
    Button *btnApplyCropEffect = nullptr, *btnResetCropEffect = nullptr;

    // Rotate panel
    Slider* sliderRoateAngle = nullptr;
    TextField* txtRoateAngle = nullptr;
    Button *btnFlipH = nullptr, *btnFlipV = nullptr;

    // Text panel
    TextField* lblSelectedFontName = nullptr;

    // Popups, tips, loading
    View *vwPopupWithTableOptions = nullptr;
    TableView* tblPopupOptions = nullptr;
    View* vwTips = nullptr;
    TextField *effectName = nullptr, *effectMsg = nullptr;
    ImageView* effectGif = nullptr;
    Button *btnReplayOnTips = nullptr, *checkDontShowTips = nullptr;
    ScrollView* scrTblview = nullptr;
    View *vwHelpTips = nullptr, *vwLoading = nullptr;
    ImageView* imgLoader = nullptr;
    View* bgLoader = nullptr;
    TextField* txtLoading = nullptr;
    View *bgForAnimator = nullptr, *disableHeaderVw = nullptr, *disableMainContainerVw = nullptr;

    // Save
    Window* windowSaveChanges = nullptr;
    TextField* lblSaveChangeHeader = nullptr;
    View *viewExportOptions = nullptr, *viewExportQuality = nullptr;
    Slider* sliderExportQuality = nullptr;
    PopUpButton* btnPopupFileFormat = nullptr;
};

}  // namespace screen
