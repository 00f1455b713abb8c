// The styling side of the text tool: typing in the box, the size, rotation
// and opacity fields with their sliders, the font family, the three colour
// wells and the three alignment buttons. Each acts on the open record and on
// the editor box at once.

#include <algorithm>
#include <cstdio>

#include "controls/IMGButton.h"
#include "platform/NumberText.h"
#include "platform/ui/ColorWell.h"
#include "platform/ui/Slider.h"
#include "resources/ImageResources.h"
#include "tools/TextWatermarkView.h"

namespace tools {

using namespace platform;
using namespace platform::ui;

namespace {

// A typed value outside the slider's range becomes the nearest limit.
void clampToSlider(TextField* field, const Slider* slider) {
    const double v = field->doubleValue();
    if (v <= slider->minValue())
        field->setDoubleValue(slider->minValue());
    else if (v > slider->maxValue())
        field->setDoubleValue(slider->maxValue());
}

// The notice comes from that box.
bool isFrom(const Notification& notification, const TextBox* box) {
    TextBox* const* from = std::any_cast<TextBox*>(&notification.object);
    return box && from && *from == box;
}

}  // namespace

void TextWatermarkView::controlTextDidBeginEditing(const Notification& notification) {
    if (notification.name != kControlTextDidBeginEditingNotification || !isFrom(notification, textField_)) return;
    turnBox(0);
    textBoxEditable(true);
}

void TextWatermarkView::controlTextDidChange(const Notification& notification) {
    if (isFrom(notification, textField_)) {
        turnBox(0);
        sizeTextContainerFieldToFit();
        textBoxEditable(true);
        return;
    }
    TextField* const* field = std::any_cast<TextField*>(&notification.object);
    if (field && *field) changeSliderValuesAfterTextEdit(*field);
}

bool TextWatermarkView::control(Control&, TextView& textView, const std::string& command) {
    if (command == kInsertNewlineCommand) {
        textView.insertNewlineIgnoringFieldEditor();
        return true;
    }
    if (command == kInsertTabCommand) {
        textView.insertTabIgnoringFieldEditor();
        return true;
    }
    return false;
}

bool TextWatermarkView::isTypedValuePending() const {
    return pendingSize_.isPending() || pendingRotation_.isPending() || pendingAlpha_.isPending();
}

void TextWatermarkView::applyTypedValues() {
    for (platform::dispatch::DelayedPerform* pending : {&pendingSize_, &pendingRotation_, &pendingAlpha_})
        pending->performNow();
}

// One pending apply per field, re-armed by each keystroke: a burst of
// typing is applied once, after the last key.
void TextWatermarkView::changeSliderValuesAfterTextEdit(TextField* field) {
    if (!field) return;
    if (field == txtFontSize_) {
        pendingSize_.schedule(kTypedSizeDelay, [this] { updateTextFonSizeAfterDelay(); });
    } else if (field == txtRotateAngle_ && sliderRotateAngle_) {
        pendingRotation_.schedule(kTypedValueDelay, [this] {
            clampToSlider(txtRotateAngle_, sliderRotateAngle_);
            sliderRotateAngle_->setDoubleValue(txtRotateAngle_->doubleValue());
            txtRotateAngle_->setStringValue(formattedNumber("%.0f", sliderRotateAngle_->doubleValue()));
            handleSliderRotationAngle(sliderRotateAngle_);
        });
    } else if (field == txtAlpha_ && sliderAlpha_) {
        pendingAlpha_.schedule(kTypedValueDelay, [this] {
            clampToSlider(txtAlpha_, sliderAlpha_);
            sliderAlpha_->setDoubleValue(txtAlpha_->doubleValue());
            txtAlpha_->setStringValue(formattedNumber("%.01f", sliderAlpha_->doubleValue()));
            handleSliderAlpha(sliderAlpha_);
        });
    }
}

void TextWatermarkView::updateTextFonSizeAfterDelay() {
    if (!txtFontSize_) return;
    const int v = txtFontSize_->intValue();
    const int size = std::clamp(v, 1, kMaximumFontSize);
    if (size != v) txtFontSize_->setStringValue(std::to_string(size));
    // Kept as a fraction of the view's height at once, as a commit keeps
    // it: the record may already be listed (applied, or committed on
    // leaving the tool), and the export and a re-layout read it as one.
    if (waterMarkObj_ && hasSize()) waterMarkObj_->fontSize = float(size / openBoxSize().height);
    setFontSize(float(txtFontSize_->intValue()));
    recommitApplied();
}

// An applied record shows as its rendered box, and a resize re-lays that box
// from the record alone: a change that resizes the text is committed now,
// so the record's rectangle fits the text and the preview, before and after
// a resize, shows what the file will.
void TextWatermarkView::recommitApplied() {
    if (waterMarkObj_ && !isEditorBoxShown() && indexOfRecord(waterMarkObj_->tagId) >= 0)
        saveOrUpdateWatermarkObjects();
}

void TextWatermarkView::setFontSize(float points) {
    if (!textField_) return;
    turnBox(0);
    TextAttributes a = textField_->textAttributes();
    a.font = a.font.withSize(points);
    textField_->setTextAttributes(a);
    // The box grows and shrinks about its centre, which the move rule keeps
    // on the view: grown from its corner, large type would carry it off.
    const Point centre = vwTextContainer_ ? vwTextContainer_->frame().center() : Point();
    sizeTextContainerFieldToFit();
    if (vwTextContainer_) {
        const Size size = vwTextContainer_->frame().size;
        vwTextContainer_->setFrameOrigin(Point(centre.x - size.width / 2, centre.y - size.height / 2));
    }
    turnBox(rotateAngle_);
    disableTextEvents();
}

void TextWatermarkView::setFontFamilyName(const std::string& family) {
    if (!textField_) return;
    turnBox(0);
    TextAttributes a = textField_->textAttributes();
    a.font = Font::named(family, typedFontSize());
    textField_->setTextAttributes(a);
    if (waterMarkObj_) waterMarkObj_->fontName = family;
    sizeTextContainerFieldToFit();
    turnBox(rotateAngle_);
    recommitApplied();
}

void TextWatermarkView::btnLeftAlignTextWatermarkTapped(Object*) {
    setTextAlginMentButtons(0);
    setLeftTextAlignment();
}

void TextWatermarkView::btnCenterAlignTextWatermarkTapped(Object*) {
    setTextAlginMentButtons(2);
    setCenterTextAlignment();
}

void TextWatermarkView::btnRightAlignTextWatermarkTapped(Object*) {
    setTextAlginMentButtons(1);
    setRightTextAlignment();
}

void TextWatermarkView::setLeftTextAlignment() { applyAlignment(0); }
void TextWatermarkView::setCenterTextAlignment() { applyAlignment(2); }
void TextWatermarkView::setRightTextAlignment() { applyAlignment(1); }

void TextWatermarkView::applyAlignment(int alignment) {
    if (!textField_) return;
    turnBox(0);
    if (waterMarkObj_) waterMarkObj_->alignment = alignment;
    resetTextField();
    sizeTextContainerFieldToFit();
    turnBox(rotateAngle_);
}

// Restyled where it stands rather than made anew: the field keeps its
// frame, text, opacity, editing and keyboard focus, which a new field would
// lose; only its looks follow the record.
void TextWatermarkView::resetTextField() {
    if (!textField_) return;
    const int alignment = waterMarkObj_ ? waterMarkObj_->alignment : 0;
    TextAttributes a = textField_->textAttributes();
    a.font = Font::named(waterMarkObj_ ? waterMarkObj_->fontName : a.font.name(), typedFontSize());
    a.alignment = textAlignmentFromCode(alignment);
    if (waterMarkObj_) a.foregroundColor = waterMarkObj_->color;
    textField_->setTextAttributes(a);
    textField_->setPlaceholderAttributes(editorAttributes());
    textField_->setDelegate(this);
}

void TextWatermarkView::setTextAlginMentButtons(unsigned alignment) {
    const char* left;
    const char* center;
    const char* right;
    switch (alignment) {
        case 0: left = "text_left_active.png", center = "text_center.png", right = "text_right.png"; break;
        case 1: left = "text_left.png", center = "text_center.png", right = "text_right_active.png"; break;
        case 2: left = "text_left.png", center = "text_center_active.png", right = "text_right.png"; break;
        default: return;
    }
    for (auto [button, name] : {std::pair{btnLeftAlign_, left}, std::pair{btnCenterAlign_, center},
                                std::pair{btnRightAlgin_, right}})
        if (button) {
            button->setImage(resources::imageNamed(name));
            button->setButtonsImages("", name, "", "", name, "", "", name, "");
        }
}

void TextWatermarkView::colorPickerColorWellChanged(Object* sender) {
    auto* well = dynamic_cast<ColorWell*>(sender);
    if (!well) return;
    const Color color = well->color();
    switch (well->tag()) {
        case 0:
            if (waterMarkObj_) waterMarkObj_->color = color;
            break;
        case 1:
            if (waterMarkObj_) waterMarkObj_->strokeColor = color;
            break;
        case 2:
            if (waterMarkObj_) waterMarkObj_->bgColor = color;
            if (bgTextField_) bgTextField_->setBackgroundColor(color);
            break;
        default: return;
    }
    // The fit takes the wells' colours into the box's text.
    sizeTextContainerFieldToFit();
}

void TextWatermarkView::handleSliderAlpha(Object*) {
    if (!sliderAlpha_) return;
    const double alpha = sliderAlpha_->doubleValue();
    if (txtAlpha_) txtAlpha_->setStringValue(formattedNumber("%.01f", alpha));
    if (waterMarkObj_) waterMarkObj_->alpha = float(alpha);
    if (textField_) textField_->setTextAlpha(alpha);
    refreshTurnedBox();
}

}  // namespace tools
