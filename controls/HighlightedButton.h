#pragma once
// A button that restyles itself on hover, enabling and disabling by the
// style number in its tag (101 to 108): image, layer look and title colour
// and weight. It keeps its own record of being enabled. While a sub-window
// is open (or the button is disabled) only style 104 still follows the
// pointer; the pointing hand shows only where the look follows it.

#include "platform/dispatch/DelayedPerform.h"
#include "platform/ui/Button.h"

namespace controls {

class HighlightedButton : public platform::ui::Button {
public:
    explicit HighlightedButton(const platform::Rect& frame = {}, const std::string& title = {});

    const platform::ImageRef& imgNormalState() const { return imgNormalState_; }
    void setImgNormalState(platform::ImageRef image) { imgNormalState_ = std::move(image); }
    const platform::ImageRef& imgSelectedState() const { return imgSelectedState_; }
    void setImgSelectedState(platform::ImageRef image) { imgSelectedState_ = std::move(image); }
    // The button's own record, answering in place of the platform's.
    bool isEnabled() const { return isEnabled_; }

    // On load: enabled, the images taken from the button's image and
    // alternate image, the default look, the hover area.
    void awakeFromNib();
    void setEnabled(bool enabled) override;
    void setButtonDefault();
    void setButtonHighlighted();
    void setDisabled();
    void createTrackingArea();
    // A flash of the highlighted look: the view loses its background, the
    // button takes the highlighted look and 0.1 s later the default one,
    // unless a sub-window is open and the button is disabled.
    void highlight(bool flag, const platform::Rect& frame, platform::ui::View* view);
    static constexpr double kHighlightFlash = 0.1;

    // An interface file loads the button again ("awakeFromNib") once it has
    // given it its tag and images.
    bool tryToPerform(std::string_view action, platform::ui::Object* sender) override;
    void mouseEntered(const platform::ui::Event& event) override;
    void mouseExited(const platform::ui::Event& event) override;

private:
    // Whether hover and enabling change the look now.
    bool looksFollow() const;
    void applyTitle(const platform::Color& color, bool bold);

    platform::ImageRef imgNormalState_, imgSelectedState_;
    bool isEnabled_ = true;
    platform::dispatch::DelayedPerform backToDefault_;
};

}  // namespace controls
