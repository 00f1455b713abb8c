#pragma once
// A button drawn from named images in three parts (start cap, stretched
// middle, end cap) chosen by its state, pressed flag and enabling (a mixed
// state keeps the look it had), with a hover image laid over it while the
// pointer is inside and the button is off, and a title fitted to its size
// on one line or two. It tracks its own
// clicks: a press disables the button, so the disabled look shows while it
// is held; a release inside sends the action, toggles the state and enables
// the button again (unless enableImmediately is off), a release outside
// only enables it again. The pointing hand shows over it only while it is
// enabled.
//
// Image names are looked up at every redraw; a part without an image is
// left out.

#include <cstdint>
#include <string>

#include "platform/ui/Button.h"

namespace controls {

using platform::Color;
using platform::Rect;
using platform::Size;
using platform::ui::Event;

class IMGButton : public platform::ui::Button {
public:
    explicit IMGButton(const Rect& frame = {}, const std::string& title = {});

#define IMG_BUTTON_NAME(name, Name)                               \
    const std::string& name() const { return name##_; }           \
    void set##Name(const std::string& value) {                    \
        name##_ = value;                                          \
        setNeedsDisplay();                                        \
    }
    IMG_BUTTON_NAME(imgOnState_St, ImgOnState_St)
    IMG_BUTTON_NAME(imgOnState_Md, ImgOnState_Md)
    IMG_BUTTON_NAME(imgOnState_En, ImgOnState_En)
    IMG_BUTTON_NAME(imgOnStateDwn_St, ImgOnStateDwn_St)
    IMG_BUTTON_NAME(imgOnStateDwn_Md, ImgOnStateDwn_Md)
    IMG_BUTTON_NAME(imgOnStateDwn_En, ImgOnStateDwn_En)
    IMG_BUTTON_NAME(imgOnStateDis_St, ImgOnStateDis_St)
    IMG_BUTTON_NAME(imgOnStateDis_Md, ImgOnStateDis_Md)
    IMG_BUTTON_NAME(imgOnStateDis_En, ImgOnStateDis_En)
    IMG_BUTTON_NAME(imgOffState_St, ImgOffState_St)
    IMG_BUTTON_NAME(imgOffState_Md, ImgOffState_Md)
    IMG_BUTTON_NAME(imgOffState_En, ImgOffState_En)
    IMG_BUTTON_NAME(imgOffStateDwn_St, ImgOffStateDwn_St)
    IMG_BUTTON_NAME(imgOffStateDwn_Md, ImgOffStateDwn_Md)
    IMG_BUTTON_NAME(imgOffStateDwn_En, ImgOffStateDwn_En)
    IMG_BUTTON_NAME(imgOffStateDis_St, ImgOffStateDis_St)
    IMG_BUTTON_NAME(imgOffStateDis_Md, ImgOffStateDis_Md)
    IMG_BUTTON_NAME(imgOffStateDis_En, ImgOffStateDis_En)
    IMG_BUTTON_NAME(imgMouseHover, ImgMouseHover)
    IMG_BUTTON_NAME(imgMouseOut, ImgMouseOut)
    IMG_BUTTON_NAME(multiLineStr, MultiLineStr)
#undef IMG_BUTTON_NAME

    // Eighteen names: start, middle, end of on, on pressed, on disabled, off,
    // off pressed, off disabled. Clears the pressed flag.
    void setButtonImages(const std::string& imgOnState_St, const std::string& imgOnState_Md,
                         const std::string& imgOnState_En, const std::string& imgOnStateDwn_St,
                         const std::string& imgOnStateDwn_Md, const std::string& imgOnStateDwn_En,
                         const std::string& imgOnStateDis_St, const std::string& imgOnStateDis_Md,
                         const std::string& imgOnStateDis_En, const std::string& imgOffState_St,
                         const std::string& imgOffState_Md, const std::string& imgOffState_En,
                         const std::string& imgOffStateDwn_St, const std::string& imgOffStateDwn_Md,
                         const std::string& imgOffStateDwn_En, const std::string& imgOffStateDis_St,
                         const std::string& imgOffStateDis_Md, const std::string& imgOffStateDis_En);
    // Nine names (normal, pressed, disabled) used for both states.
    void setButtonsImages(const std::string& imgState_St, const std::string& imgState_Md,
                          const std::string& imgState_En, const std::string& imgStateDwn_St,
                          const std::string& imgStateDwn_Md, const std::string& imgStateDwn_En,
                          const std::string& imgStateDis_St, const std::string& imgStateDis_Md,
                          const std::string& imgStateDis_En);

    const Color& colorOnState() const { return colorOnState_; }
    void setColorOnState(const Color& c) { colorOnState_ = c, setNeedsDisplay(); }
    const Color& colorOffState() const { return colorOffState_; }
    void setColorOffState(const Color& c) { colorOffState_ = c, setNeedsDisplay(); }
    const Color& colorOnStateDis() const { return colorOnStateDis_; }
    void setColorOnStateDis(const Color& c) { colorOnStateDis_ = c, setNeedsDisplay(); }
    const Color& colorOffStateDis() const { return colorOffStateDis_; }
    void setColorOffStateDis(const Color& c) { colorOffStateDis_ = c, setNeedsDisplay(); }

    int32_t marginLeft() const { return marginLeft_; }
    void setMarginLeft(int32_t m) { marginLeft_ = m, setNeedsDisplay(); }
    int32_t marginRight() const { return marginRight_; }
    void setMarginRight(int32_t m) { marginRight_ = m, setNeedsDisplay(); }
    int32_t marginTop() const { return marginTop_; }
    void setMarginTop(int32_t m) { marginTop_ = m, setNeedsDisplay(); }
    int32_t marginBottom() const { return marginBottom_; }
    void setMarginBottom(int32_t m) { marginBottom_ = m, setNeedsDisplay(); }
    int32_t marginTopML() const { return marginTopML_; }
    void setMarginTopML(int32_t m) { marginTopML_ = m, setNeedsDisplay(); }
    int32_t marginBottomML() const { return marginBottomML_; }
    void setMarginBottomML(int32_t m) { marginBottomML_ = m, setNeedsDisplay(); }

    // The title as last laid out (its two-line form when drawn split).
    const std::string& mTitle() const { return mTitle_; }
    bool isMultiLine() const { return isMultiLine_; }
    void setIsMultiLine(bool v) { isMultiLine_ = v; }
    bool enableImmediately() const { return enableImmediately_; }
    void setEnableImmediately(bool v) { enableImmediately_ = v; }
    bool makeBoldFont() const { return makeBoldFont_; }
    void setMakeBoldFont(bool v) { makeBoldFont_ = v, setNeedsDisplay(); }

    bool isPressed() const { return pressed_; }
    bool isHovered() const { return hovered_; }
    // The title's text, font and box of the last redraw.
    struct TitleLayout {
        std::string text;
        platform::Font font;
        Rect rect;
        Size textSize;
    };
    const TitleLayout& lastTitleLayout() const { return drawnTitle_; }

    // The title broken at the separator into two lines: two pieces become
    // one per line, more split at half their count; one piece stays as it is.
    static std::string twoLineTitle(const std::string& title, const std::string& separator);
    // The older layout: the title fitted into the rect, split into its
    // two-line form first (which becomes mTitle) when isMultiLine is set.
    TitleLayout getAttributesForRect(const Rect& rect);

    void setEnabled(bool enabled) override;
    void performClick() override;
    void mouseDown(const Event& event) override;
    void mouseDragged(const Event&) override {}
    void mouseUp(const Event& event) override;
    void mouseEntered(const Event& event) override;
    void mouseExited(const Event& event) override;
    void resetCursorRects() override;
    void drawRect(platform::GraphicsContext& context, const Rect& dirtyRect) override;

protected:
    // Held down and disabled, the release is still the button's.
    bool event(QEvent* event) override;

private:
    TitleLayout fitTitle(const std::string& text, const Rect& box, double topInset, double bottomInset) const;
    void drawThreePart(platform::GraphicsContext& context, const std::string& start, const std::string& middle,
                       const std::string& end) const;
    void click();

    std::string imgOnState_St_, imgOnState_Md_, imgOnState_En_;
    std::string imgOnStateDwn_St_, imgOnStateDwn_Md_, imgOnStateDwn_En_;
    std::string imgOnStateDis_St_, imgOnStateDis_Md_, imgOnStateDis_En_;
    std::string imgOffState_St_, imgOffState_Md_, imgOffState_En_;
    std::string imgOffStateDwn_St_, imgOffStateDwn_Md_, imgOffStateDwn_En_;
    std::string imgOffStateDis_St_, imgOffStateDis_Md_, imgOffStateDis_En_;
    std::string imgMouseHover_, imgMouseOut_;
    std::string multiLineStr_ = " ";
    Color colorOnState_ = Color::white(), colorOffState_ = Color::white();
    Color colorOnStateDis_ = Color::gray(float(96 / 255.0)), colorOffStateDis_ = Color::gray(float(96 / 255.0));
    int32_t marginLeft_ = 5, marginRight_ = 5, marginTop_ = 5, marginBottom_ = 5;
    int32_t marginTopML_ = 2, marginBottomML_ = 2;
    std::string mTitle_;
    bool isMultiLine_ = false;
    bool enableImmediately_ = true;
    bool makeBoldFont_ = false;

    bool pressed_ = false, hovered_ = false;
    // The start, middle and end image names and the title colour of the last redraw.
    const std::string* look_[3] = {nullptr, nullptr, nullptr};
    Color titleColorNow_ = Color::white();
    TitleLayout drawnTitle_;
};

}  // namespace controls
