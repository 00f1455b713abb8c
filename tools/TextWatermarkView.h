#pragma once
// The text tool: any number of text watermarks laid over the preview. Each
// is one AddWatermarkObject whose rectangle (of the text, unturned) and font
// size are fractions of this view, so a record shows at any preview size and
// burns into the full-size image. At most one record is open, in the editor
// box (vwTextContainer): the text, its background plate, selection frame and
// edit markers, a rotate handle above the text, a drag cover over it and a
// delete button. Every other committed record shows as a rendered text over
// a rendered background inside vwWaterMarksContaner, later records on top.
//
// y up, this view's points. Widgets cannot be turned, so a turned editor box
// is shown as a turned picture of itself, and presses on it are hit-tested
// in the box's own (unturned) frame and handed to the part under them.

#include <memory>
#include <string>
#include <vector>

#include "controls/MouseDownView.h"
#include "engine/AddWatermarkObject.h"
#include "platform/dispatch/DelayedPerform.h"
#include "platform/text/TextDrawing.h"
#include "platform/ui/NotificationCenter.h"
#include "platform/ui/TextBox.h"
#include "platform/ui/TextField.h"
#include "platform/ui/View.h"
#include "tools/TransformMode.h"

namespace platform::ui {
class Button;
class ColorWell;
class ImageView;
class Slider;
}

namespace controls {
class IMGButton;
}

namespace tools {

inline constexpr const char* kNotificationDeleteKeyFromMenuTapped = "notificationDeleteKeyFromMenuTapped";
inline constexpr const char* kNotificationWindowResized = "notificationWindowResized";
inline constexpr const char* kNotificationWindowEndResizing = "notificationWindowEndResizing";
inline constexpr const char* kNotificationSaveChnagesUnsaved = "notificationSaveChnagesUnsaved";

using WatermarkRef = std::shared_ptr<engine::AddWatermarkObject>;

// Every call is optional.
class TextWatermarkViewDelegate {
public:
    virtual ~TextWatermarkViewDelegate() = default;
    // Nothing sends it.
    virtual void btnCrossClickedOnTextWatermarkView() {}
    // After every commit, delete and reset: the open record (none after a
    // delete or reset) and every committed record, the same instances the
    // view holds, in creation order.
    virtual void transformUpdatedOnTextWatermarkViewWithRotationSettingObj(const WatermarkRef& open,
                                                                           const std::vector<WatermarkRef>& records) {
        (void)open, (void)records;
    }
    // A record is being opened in the editor box with this font family.
    virtual void updateFontFamily(const std::string& family) { (void)family; }
};

class TextWatermarkTurnedBox;

class TextWatermarkView : public platform::ui::View,
                          public controls::MouseDownViewDelegate,
                          public platform::ui::TextFieldDelegate {
public:
    static constexpr double kInitialFontSize = 40;
    static constexpr int kMaximumFontSize = 300;
    static constexpr double kTypedValueDelay = 0.5;
    // A typed size is applied this long after the last keystroke.
    static constexpr double kTypedSizeDelay = 1.0;
    static constexpr double kResetRotationDelay = 0.2;
    static constexpr double kEnableTextDelay = 0.5;
    static constexpr const char* kPlaceholder = "Double Click to Edit";
    // How far inside the view's edges a part that slid into reach has its centre.
    static constexpr double kReachInset = 2;
    // The gap between the rotate handle and a close cross slid beside it.
    static constexpr double kBesideGap = 4;

    explicit TextWatermarkView(const platform::Rect& frame = {});
    ~TextWatermarkView() override;

    // ---- Wiring
    void setOutlet(std::string_view name, platform::ui::Object* value) override;
    bool tryToPerform(std::string_view action, platform::ui::Object* sender) override;
    // Once every outlet is connected: the observers, the formatter, the
    // box's first layout.
    void awakeFromNib();

    TextWatermarkViewDelegate* delegate() const { return delegate_; }
    // Non-owning.
    void setDelegate(TextWatermarkViewDelegate* delegate) { delegate_ = delegate; }
    bool isSetTextFieldEditable() const { return isSetTextFieldEditable_; }
    void setIsSetTextFieldEditable(bool editable) { isSetTextFieldEditable_ = editable; }

    platform::ui::TextBox* textField() const { return textField_; }
    platform::ui::View* vwTextContainer() const { return vwTextContainer_; }
    platform::ui::View* vwWaterMarksContaner() const { return vwWaterMarksContaner_; }
    controls::MouseDownView* vwTransparent() const { return vwTransparent_; }
    controls::MouseDownView* vwRotate() const { return vwRotate_; }
    platform::ui::Button* btnCross() const { return btnCross_; }
    platform::ui::View* txtBgBlue() const { return txtBgBlue_; }
    platform::ui::View* leftLine() const { return leftLine_; }
    platform::ui::View* rightLine() const { return rightLine_; }
    platform::ui::TextField* txtFontSize() const { return txtFontSize_; }
    platform::ui::TextField* txtRotateAngle() const { return txtRotateAngle_; }
    platform::ui::TextField* txtAlpha() const { return txtAlpha_; }
    platform::ui::Slider* sliderRotateAngle() const { return sliderRotateAngle_; }
    platform::ui::Slider* sliderAlpha() const { return sliderAlpha_; }
    // Outlets the interface file may connect; nothing reads them.
    platform::ui::View* boxAroundText() const { return boxAroundText_; }
    platform::ui::Button* btnCenter() const { return btnCenter_; }
    platform::ui::Button* btnRotate() const { return btnRotate_; }
    platform::ui::ImageView* bgImgVw() const { return bgImgVw_; }
    // Fields that nothing reads or writes but the flips below.
    int trackingRect() const { return trackingRect_; }
    bool enabledEditing() const { return enabledEditing_; }
    int32_t flagCurrentAttachPopupType() const { return flagCurrentAttachPopupType_; }
    bool flipHorizontal() const { return flipHorizontal_; }
    bool flipVertical() const { return flipVertical_; }

    // ---- Records
    // The open record, or none.
    const WatermarkRef& waterMarkObj() const { return waterMarkObj_; }
    // The committed records in creation order.
    std::vector<WatermarkRef> arrWatermarkObjects() const;
    // The rendered text and background of committed record i.
    platform::ui::View* renderedTextAt(size_t i) const;
    platform::ui::View* renderedBackgroundAt(size_t i) const;
    int counterTagIds() const { return counterTagIds_; }
    float rotateAngle() const { return rotateAngle_; }
    int tagTransformMode() const { return tagTransformMode_; }
    platform::Point centerOfTextContainer() const { return centerOfTextContainer_; }
    // The box is shown (as itself or as its turned picture).
    bool isEditorBoxShown() const;
    // The box's turn as shown now, degrees counter-clockwise.
    double shownBoxTurn() const;

    // ---- Records and the editor box (TextWatermarkView.cpp)
    // Applies the open record, then adds and opens a new one in the middle
    // of the view. Nothing while the view has no size.
    void btnAddTextWatermarkTapped(platform::ui::Object* sender = nullptr);
    void btnApplyTextWatermarkTapped(platform::ui::Object* sender = nullptr);
    void applyWatermarksOnImage();
    // Commits the open record when it has text; a listed record whose text
    // was emptied is removed.
    void saveOrUpdateWatermarkObjects();
    void setWaterMarkObjectAsEditable(const WatermarkRef& record);
    void sizeTextContainerFieldToFit();
    void updateValuesOnResizing();
    void hideTextboxAfterApply();
    void btnDeleteKeyTapped();
    void btnCloseOnTextContainerTapped(platform::ui::Object* sender = nullptr);
    void btnRemoveTextWatermarkTapped(platform::ui::Object* sender = nullptr);
    void removeWatermarkObject();
    void resetWatermarkSettings();
    void textBoxSelected(bool selected);
    void textBoxEditable(bool editable);
    void textBoxApplied(bool applied);
    void enableTextEvents();
    void disableTextEvents();
    void handleSliderRotationAngle(platform::ui::Object* sender = nullptr);
    void updateCenterValues();
    static platform::Point centerOfView(const platform::ui::View* view);
    static double pointPairToBearingDegrees(platform::Point p, platform::Point secondPoint);
    static platform::Rect getRotatedRectForImageByDegrees(double degrees, platform::Size boundSize);
    platform::Rect convertedRectToPercentBase(const platform::Rect& rect) const;
    platform::Rect convertedRectToFrameBase(const platform::Rect& rect) const;
    void windowisResizing();
    void windowEndResizing();
    void saveUnsavedChangesNotification();
    void resetRotatedTextField();

    // ---- Carried, called by nothing
    // Opens a fresh Helvetica 20 record in red, left aligned, in a box
    // framed at (W / 2 − 80, H / 2 − 80, 120, 120) and fitted, its text
    // taking the keys. The record takes the next id, so that committing it
    // could never replace a listed one.
    void initSetup();
    // Store the flag and turn the box to 180 (horizontal) or 270 (vertical)
    // degrees when it is set, to 0 when it is clear.
    void setHorizontalFlipWithFlag(bool flag);
    void setVerticalFlipWithFlag(bool flag);

    // ---- Pointer (TextWatermarkViewPointer.cpp)
    void mouseDown(const platform::ui::Event& event) override;
    void mouseUp(const platform::ui::Event& event) override;
    void keyDown(const platform::ui::Event& event) override;
    void checkForExistingWatermarksToPoint();
    void mouseDown(const platform::ui::Event& event, controls::MouseDownView& view) override;
    void mouseDoubbleClicked(const platform::ui::Event& event, controls::MouseDownView& view) override;
    void mouseDragged(const platform::ui::Event& event, controls::MouseDownView& view) override;
    void mouseUp(const platform::ui::Event& event, controls::MouseDownView& view) override;

    // ---- Styling (TextWatermarkViewStyling.cpp)
    // The text field began editing: the box unturned, the editable look.
    void controlTextDidBeginEditing(const platform::ui::Notification& notification) override;
    // The text field: the box unturned, fitted, the editable look; a size,
    // rotation or opacity field: its typed value applied later.
    void controlTextDidChange(const platform::ui::Notification& notification) override;
    // Return and Tab put a line break and a tab into the text.
    bool control(platform::ui::Control& control, platform::ui::TextView& textView,
                 const std::string& command) override;
    void changeSliderValuesAfterTextEdit(platform::ui::TextField* field);
    void updateTextFonSizeAfterDelay();
    void setFontSize(float points);
    void setFontFamilyName(const std::string& family);
    void btnLeftAlignTextWatermarkTapped(platform::ui::Object* sender = nullptr);
    void btnCenterAlignTextWatermarkTapped(platform::ui::Object* sender = nullptr);
    void btnRightAlignTextWatermarkTapped(platform::ui::Object* sender = nullptr);
    void setLeftTextAlignment();
    void setCenterTextAlignment();
    void setRightTextAlignment();
    void setTextAlginMentButtons(unsigned alignment);
    // The text field takes the open record's family, alignment and colour
    // and the typed size again, keeping its frame and text.
    void resetTextField();
    void colorPickerColorWellChanged(platform::ui::Object* sender);
    void handleSliderAlpha(platform::ui::Object* sender = nullptr);
    // A typed size, rotation or opacity is waiting to be applied.
    bool isTypedValuePending() const;
    // Applies the typed values still waiting, now.
    void applyTypedValues();
    // The deferred steps scheduled and not yet run: enableTextEvents after
    // a double click, resetRotatedTextField after a save notice. None is
    // cancelled, so each schedule runs.
    int enableTextEventsPending() const { return enableTextEventsPending_; }
    int resetRotatedTextFieldPending() const { return resetRotatedTextFieldPending_; }

private:
    friend class TextWatermarkTurnedBox;

    // One committed record with what shows it.
    struct Watermark {
        WatermarkRef record;
        platform::ui::View* text = nullptr;
        platform::ui::View* background = nullptr;
    };

    // The watermark text attributes: the font at the size, the colours, the
    // alignment.
    static platform::TextAttributes watermarkAttributes(const platform::Font& font, const platform::Color& color,
                                                        const std::optional<platform::Color>& stroke,
                                                        int alignment);
    platform::TextAttributes editorAttributes() const;
    // Whole points of a record's size fraction at this view's height.
    int pointSizeOf(const engine::AddWatermarkObject& record) const;
    int typedFontSize() const;
    // The box shown turned by the angle (0 shows the live parts).
    void turnBox(double degrees);
    // Redraws the turned picture after a change to the parts.
    void refreshTurnedBox();
    // Lays the rotate handle and the close cross where a press on the view
    // can take them, the box shown turned by the angle. Each keeps its place
    // (the handle over the text, the cross in the top right corner) when,
    // with the box's centre in the view's middle, its centre would lie on
    // the view, or when it lies on the view now. Otherwise the handle goes
    // beside the text (right, else left) where that lies on the view now,
    // else along its axis toward the centre (from above, or from below where
    // the box is turned towards an edge; towards the view's middle where the
    // centre lies in a corner) just far enough to lie on the view. The cross
    // goes to the first spot on the view now (else that a move of the box
    // brings there) of: across the text from a handle beside it, beside the
    // handle, beside the text, under or over the handle; never on the
    // handle, and on the text only when no other spot will do. Each stays
    // inside the box. Where parts overlap, a press takes the one drawn on
    // top. Not while the handle is held, so it does not run from the pointer.
    void layPartsInReach(double degrees);
    void showEditorBox(bool shown);
    void setDeleteMenuItemHidden(bool hidden);
    void placeRendered(Watermark& w, const platform::Rect& r, int points);
    Watermark makeRendered(const WatermarkRef& record, const platform::Rect& r, int points);
    void removeRendered(Watermark& w);
    // The frame of the open record's text, unturned, in this view.
    platform::Rect openTextRect();
    void tellDelegate(const WatermarkRef& open);
    int indexOfRecord(int32_t tagId) const;
    bool hasSize() const;
    // The view's size the open box was laid out in.
    platform::Size openBoxSize() const;
    void applyAlignment(int alignment);
    // Commits the open record again when it is applied (listed, its box
    // hidden), after a change that resizes its text.
    void recommitApplied();
    // Runs the step on the main run loop later, each call its own and none
    // cancelled, unless the view is gone by then; the count is of those
    // still to run.
    void later(double seconds, void (TextWatermarkView::*step)(), int TextWatermarkView::*pending);
    // Turned-box presses, in this view's points.
    void turnedBoxMouseDown(const platform::ui::Event& event);
    void turnedBoxMouseDragged(const platform::ui::Event& event);
    void turnedBoxMouseUp(const platform::ui::Event& event);

    platform::Point lastDragLocation_;
    platform::Point centerOfTextContainer_;
    float rotateAngle_ = 0;
    float angleForRotateBtn_ = 0;
    int tagTransformMode_ = TransformModeNone;
    std::optional<platform::TextAttributes> textAttributes_;
    int trackingRect_ = 0;
    bool flipHorizontal_ = false, flipVertical_ = false;
    bool enabledEditing_ = false;
    int32_t flagCurrentAttachPopupType_ = 0;
    int counterTagIds_ = 0;
    WatermarkRef waterMarkObj_;
    platform::Size boxLaidIn_;
    // The close cross's margins to the box's right and top edges, as laid
    // by the interface file; negative until first read.
    double crossRightMargin_ = -1, crossTopMargin_ = -1;
    std::vector<Watermark> watermarks_;
    bool isSetTextFieldEditable_ = false;
    bool awoken_ = false;
    TextWatermarkViewDelegate* delegate_ = nullptr;

    platform::ui::View* txtBgBlue_ = nullptr;
    platform::ui::View* bgTextField_ = nullptr;
    platform::ui::View* leftLine_ = nullptr;
    platform::ui::View* rightLine_ = nullptr;
    controls::IMGButton* btnLeftAlign_ = nullptr;
    controls::IMGButton* btnCenterAlign_ = nullptr;
    controls::IMGButton* btnRightAlgin_ = nullptr;
    platform::ui::TextField* txtFontSize_ = nullptr;
    platform::ui::ColorWell* colorPickerForText_ = nullptr;
    platform::ui::ColorWell* colorPickerForTextStoke_ = nullptr;
    platform::ui::ColorWell* colorPickerForTextBackground_ = nullptr;
    platform::ui::Slider* sliderRotateAngle_ = nullptr;
    platform::ui::TextField* txtRotateAngle_ = nullptr;
    platform::ui::Slider* sliderAlpha_ = nullptr;
    platform::ui::TextField* txtAlpha_ = nullptr;
    platform::ui::View* vwTextContainer_ = nullptr;
    platform::ui::TextBox* textField_ = nullptr;
    controls::MouseDownView* vwTransparent_ = nullptr;
    controls::MouseDownView* vwRotate_ = nullptr;
    platform::ui::Button* btnCross_ = nullptr;
    platform::ui::View* vwWaterMarksContaner_ = nullptr;
    platform::ui::View* boxAroundText_ = nullptr;
    platform::ui::Button* btnCenter_ = nullptr;
    platform::ui::Button* btnRotate_ = nullptr;
    platform::ui::ImageView* bgImgVw_ = nullptr;
    TextWatermarkTurnedBox* turnedBox_ = nullptr;
    double boxTurn_ = 0;
    // The part a press on the turned box went to.
    platform::ui::View* turnedPress_ = nullptr;

    platform::dispatch::DelayedPerform pendingSize_, pendingRotation_, pendingAlpha_;
    int enableTextEventsPending_ = 0, resetRotatedTextFieldPending_ = 0;
    std::vector<platform::ui::Observation> observations_;
};

}  // namespace tools
