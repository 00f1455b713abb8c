/*
 * Gives a button its look from switches on its tag. Hover, enabling and a timed flash all end in
 * setButtonDefault, setButtonHighlighted or setDisabled; the first two act only if looksFollow
 * allows it, which depends on the button's own enabled record and on the application-wide
 * sub-window flag. The two images are captured on loading and swapped in from then on.
 */
#include "controls/HighlightedButton.h"

#include "engine/ApplicationState.h"
#include "platform/text/TextDrawing.h"
#include "platform/ui/Cursor.h"

namespace controls {

using namespace platform;
using namespace platform::ui;

namespace {

const Color kDarkTitle = Color::gray(30 / 255.0);
const Color kStone(167 / 255.0, 166 / 255.0, 165 / 255.0, 0.5);
const Color kLightStone(187 / 255.0, 186 / 255.0, 185 / 255.0, 0.5);

}  // namespace

HighlightedButton::HighlightedButton(const Rect& frame, const std::string& title) : Button(frame, title) {
    awakeFromNib();
}

void HighlightedButton::awakeFromNib() {
    isEnabled_ = true;
    // Both images must be saved before setButtonDefault, which may replace or remove the button's
    // current image. For the same reason, loading again while another look is showing would
    // capture that look's image.
    imgNormalState_ = image();
    imgSelectedState_ = alternateImage();
    setButtonDefault();
    createTrackingArea();
}

bool HighlightedButton::tryToPerform(std::string_view action, Object* sender) {
    if (action != "awakeFromNib") return Button::tryToPerform(action, sender);
    awakeFromNib();
    return true;
}

void HighlightedButton::createTrackingArea() {
    // Loading can happen more than once, in the constructor and again from an interface file, so
    // old areas are removed first or they would pile up.
    removeAllTrackingAreas();
    TrackingArea area;
    area.options = TrackingMouseEnteredAndExited | TrackingInVisibleRect;
    addTrackingArea(area);
}

bool HighlightedButton::looksFollow() const {
    // With a sub-window open, an enabled button tagged 102 gives false, while 104 gives true even
    // when disabled.
    return (!engine::ApplicationState::shared().isSubWindowOpened() && isEnabled_) || tag() == 104;
}

void HighlightedButton::applyTitle(const Color& color, bool bold) {
    if (title().empty()) return;
    // Built from the system font at the current size, not from the current font, so bold from an
    // earlier look does not carry over.
    const Font regular = Control::systemFontOfSize(font().pointSize());
    setTitleColor(color);
    setFont(bold ? regular.bold() : regular);
}

void HighlightedButton::setEnabled(bool enabled) {
    // Must be set before setButtonDefault, which asks looksFollow; with the old value a button
    // being enabled again would keep its disabled look.
    isEnabled_ = enabled;
    Button::setEnabled(enabled);
    if (enabled)
        setButtonDefault();
    else
        setDisabled();
}

// Each case sets again whatever the highlighted and disabled looks change for that tag. A property
// added to one of those looks must be set here too, or it would stay after the pointer leaves.
void HighlightedButton::setButtonDefault() {
    if (!looksFollow()) return;
    switch (tag()) {
        case 101:
        case 103: setImage(imgNormalState_), setCornerRadius(1), applyTitle(Color::white(), false); break;
        case 102: setImage(imgNormalState_); break;
        case 104:
            setImage(imgNormalState_), setBackgroundColor(Color::gray(16 / 255.0)), setCornerRadius(1);
            setBorder(2, Color(24 / 255.0, 27 / 255.0, 27 / 255.0));
            applyTitle(Color::white(), false);
            break;
        case 105: setImage(imgNormalState_), setCornerRadius(1), applyTitle(kDarkTitle, false); break;
        case 106:
            setImage(nullptr), setBackgroundColor(Color::gray(205 / 255.0)), setCornerRadius(4);
            applyTitle(kDarkTitle, false);
            break;
        case 107:
            setImage(nullptr), setBackgroundColor(kStone), setCornerRadius(4), applyTitle(Color::white(), false);
            break;
        case 108:
            setImage(nullptr), setBackgroundColor(Color(57 / 255.0, 57 / 255.0, 58 / 255.0)), setCornerRadius(4);
            applyTitle(Color::white(), false);
            break;
        // A tag without a case keeps its look but still reaches the width check: a button 100 wide
        // gets the tooltip once its title measures more than 92.
        default: break;
    }
    // A title cut short by the button's width can still be read in full.
    if (!title().empty() && sizeOfText(title(), font()).width > bounds().width() - 8) setToolTip(title());
}

// Tags 101, 103 and 105 show the hover by image and bold title, 102 by image alone. The others
// change their background: 106 goes darker (205 to 180), while 104, 107 and 108 go lighter.
void HighlightedButton::setButtonHighlighted() {
    if (!looksFollow()) return;
    switch (tag()) {
        case 101:
        case 103: setImage(imgSelectedState_), setCornerRadius(1), applyTitle(Color::white(), true); break;
        case 102: setImage(imgSelectedState_); break;
        case 104:
            setImage(imgSelectedState_), setBackgroundColor(Color::gray(20 / 255.0)), setCornerRadius(1);
            setBorder(2, Color(34 / 255.0, 37 / 255.0, 37 / 255.0));
            applyTitle(Color::white(), false);
            break;
        case 105: setImage(imgSelectedState_), setCornerRadius(1), applyTitle(kDarkTitle, true); break;
        case 106:
            setImage(nullptr), setBackgroundColor(Color::gray(180 / 255.0)), setCornerRadius(4);
            applyTitle(kDarkTitle, false);
            break;
        case 107:
            setImage(nullptr), setBackgroundColor(kLightStone), setCornerRadius(4);
            applyTitle(Color::white(), false);
            break;
        case 108:
            setImage(nullptr), setBackgroundColor(Color(67 / 255.0, 67 / 255.0, 68 / 255.0)), setCornerRadius(4);
            applyTitle(Color::white(), false);
            break;
        default: break;
    }
}

// Does not ask looksFollow, which is already false for a disabled button unless its tag is 104.
// Tags without a case keep the look they had.
void HighlightedButton::setDisabled() {
    switch (tag()) {
        case 102: setImage(imgSelectedState_); break;
        case 103:
        case 107: setImage(imgSelectedState_), setCornerRadius(4), applyTitle(Color::black(), true); break;
        default: break;
    }
}

void HighlightedButton::highlight(bool, const Rect&, View* view) {
    if (view) view->setBackgroundColor(std::nullopt);
    setButtonHighlighted();
    if (engine::ApplicationState::shared().isSubWindowOpened() && !isEnabled_) return;
    // setButtonDefault asks looksFollow again when the delay ends, so the state at that moment
    // decides whether the look goes back.
    backToDefault_.schedule(kHighlightFlash, [this] { setButtonDefault(); });
}

void HighlightedButton::mouseEntered(const Event&) {
    if (!looksFollow()) return;
    Cursor::pointingHandCursor().set();
    setButtonHighlighted();
}

void HighlightedButton::mouseExited(const Event&) {
    // The arrow is set without asking looksFollow, so a hand shown before a sub-window opened does
    // not remain.
    Cursor::arrowCursor().set();
    setButtonDefault();
}

}  // namespace controls
