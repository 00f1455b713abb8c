/*
 * Draws a button from image names and a title fitted to its size, and runs its own press cycle.
 * mouseDown marks the press and disables the platform button, event lets the release through all
 * the same, and mouseUp ends the press and clicks if the pointer is still inside. Each redraw
 * picks names by enabled state, on/off state and press, keeps them in look_, then lays out the
 * title and adds the hover images.
 */
#include "controls/IMGButton.h"

#include <QEvent>
#include <QMouseEvent>

#include <vector>

#include "platform/graphics/GraphicsContext.h"
#include "platform/text/TextDrawing.h"
#include "platform/ui/Cursor.h"
#include "platform/ui/View.h"
#include "resources/ImageResources.h"

namespace controls {

using namespace platform;
using namespace platform::ui;

namespace {

constexpr int kSmallestSize = 5, kLargestSize = 50;

std::vector<std::string> split(const std::string& text, const std::string& separator) {
    std::vector<std::string> pieces;
    // An empty separator would be found at every position without moving forward, so the loop
    // would never end.
    if (separator.empty()) return {text};
    size_t from = 0;
    for (size_t at; (at = text.find(separator, from)) != std::string::npos; from = at + separator.size())
        pieces.push_back(text.substr(from, at - from));
    // The rest is added even when empty, so there is at least one piece; "a||b" split at "|" gives
    // "a", "" and "b".
    pieces.push_back(text.substr(from));
    return pieces;
}

// Joins the pieces from "from" up to but not including "to", with separators only between them;
// "to" must not exceed the number of pieces.
std::string joined(const std::vector<std::string>& pieces, size_t from, size_t to, const std::string& separator) {
    std::string out;
    for (size_t i = from; i < to; ++i) out += (i > from ? separator : "") + pieces[i];
    return out;
}

}  // namespace

IMGButton::IMGButton(const Rect& frame, const std::string& title) : Button(frame, title) {
    TrackingArea area;
    area.options = TrackingMouseEnteredAndExited | TrackingInVisibleRect;
    addTrackingArea(area);
}

// Only names are stored; the images are looked up at each draw. An empty name leaves its part
// undrawn.
void IMGButton::setButtonImages(const std::string& onSt, const std::string& onMd, const std::string& onEn,
                                const std::string& onDwnSt, const std::string& onDwnMd, const std::string& onDwnEn,
                                const std::string& onDisSt, const std::string& onDisMd, const std::string& onDisEn,
                                const std::string& offSt, const std::string& offMd, const std::string& offEn,
                                const std::string& offDwnSt, const std::string& offDwnMd,
                                const std::string& offDwnEn, const std::string& offDisSt,
                                const std::string& offDisMd, const std::string& offDisEn) {
    imgOnState_St_ = onSt, imgOnState_Md_ = onMd, imgOnState_En_ = onEn;
    imgOnStateDwn_St_ = onDwnSt, imgOnStateDwn_Md_ = onDwnMd, imgOnStateDwn_En_ = onDwnEn;
    imgOnStateDis_St_ = onDisSt, imgOnStateDis_Md_ = onDisMd, imgOnStateDis_En_ = onDisEn;
    imgOffState_St_ = offSt, imgOffState_Md_ = offMd, imgOffState_En_ = offEn;
    imgOffStateDwn_St_ = offDwnSt, imgOffStateDwn_Md_ = offDwnMd, imgOffStateDwn_En_ = offDwnEn;
    imgOffStateDis_St_ = offDisSt, imgOffStateDis_Md_ = offDisMd, imgOffStateDis_En_ = offDisEn;
    pressed_ = false;
    setNeedsDisplay();
}

void IMGButton::setButtonsImages(const std::string& st, const std::string& md, const std::string& en,
                                 const std::string& dwnSt, const std::string& dwnMd, const std::string& dwnEn,
                                 const std::string& disSt, const std::string& disMd, const std::string& disEn) {
    // The same nine names serve on and off, so toggling the state does not change the image set.
    setButtonImages(st, md, en, dwnSt, dwnMd, dwnEn, disSt, disMd, disEn, st, md, en, dwnSt, dwnMd, dwnEn, disSt,
                    disMd, disEn);
}

std::string IMGButton::twoLineTitle(const std::string& title, const std::string& separator) {
    const std::vector<std::string> pieces = split(title, separator);
    const size_t n = pieces.size();
    if (n < 2) return title;
    if (n == 2) return pieces[0] + "\n" + pieces[1];
    // Rounding down gives the second line the extra piece: "a b c d e" split at spaces has k = 2
    // and becomes "a b" over "c d e".
    const size_t k = n / 2;
    return joined(pieces, 0, k, separator) + "\n" + joined(pieces, k, n, separator);
}

// Disabled from outside, the button hears no leaving, so it stops hovering.
void IMGButton::setEnabled(bool enabled) {
    if (!enabled) hovered_ = false;
    Button::setEnabled(enabled);
}

// A click from code sends the action and toggles the state, as a release
// inside does; without enableImmediately the button is disabled after it.
void IMGButton::performClick() {
    if (!isEnabled()) return;
    click();
    // This goes through the class's own setEnabled, so hovering ends too. The button then stays
    // disabled until setEnabled(true) is called.
    if (!enableImmediately_) setEnabled(false);
}

void IMGButton::click() {
    // The action goes out before the toggle, so its receiver still reads the old state. A mixed
    // state turns to off, like on.
    sendAction();
    setState(state() == ControlStateValueOff ? ControlStateValueOn : ControlStateValueOff);
    setNeedsDisplay();
}

bool IMGButton::event(QEvent* e) {
    // Qt withholds mouse events from a disabled widget, and mouseDown has just disabled this one.
    // Without this detour the release would be lost, leaving pressed_ set and the button disabled.
    if (pressed_ && e->type() == QEvent::MouseButtonRelease) {
        mouseReleaseEvent(static_cast<QMouseEvent*>(e));
        return true;
    }
    return Button::event(e);
}

void IMGButton::mouseDown(const Event&) {
    if (!isEnabled()) return;
    pressed_ = true;
    // While disabled, a second press or a performClick is turned away by the isEnabled checks. The
    // base method is called because this class's own setEnabled would clear hovered_.
    Button::setEnabled(false);  // the hover stays: the pointer is still over the button
    setNeedsDisplay();
}

void IMGButton::mouseUp(const Event& event) {
    if (!pressed_) return;
    pressed_ = false;
    setNeedsDisplay();
    const Point p = convertPointFromView(event.locationInWindow, nullptr);
    const Rect b = bounds();
    // A release outside cancels the press: no action, no toggle, and the button is enabled again.
    // The edges count as inside, so on a button 100 wide x = 100 still clicks.
    if (p.x < b.minX() || p.x > b.maxX() || p.y < b.minY() || p.y > b.maxY()) return Button::setEnabled(true);
    click();
    // Otherwise the disabling done in mouseDown stays in force after the click.
    if (enableImmediately_) Button::setEnabled(true);
}

void IMGButton::mouseEntered(const Event&) {
    if (isEnabled()) hovered_ = true;
    setNeedsDisplay();
}

void IMGButton::mouseExited(const Event&) {
    hovered_ = false;
    setNeedsDisplay();
}

void IMGButton::resetCursorRects() {
    if (isEnabled()) addCursorRect(bounds(), Cursor::pointingHandCursor());
}

void IMGButton::drawThreePart(GraphicsContext& context, const std::string& start, const std::string& middle,
                              const std::string& end) const {
    const Rect b = bounds();
    auto named = [](const std::string& name) { return name.empty() ? nullptr : resources::imageNamed(name); };
    ImageRef st = named(start), md = named(middle), en = named(end);
    // The end images keep their own widths and the middle is stretched over what remains: 100 wide
    // with ends of 10 and 15 leaves 75. A missing end counts as 0, so the middle reaches the edge;
    // with no room left the middle is skipped. All parts take the full height.
    const double left = st ? st->size().width : 0, right = en ? en->size().width : 0;
    if (st) context.drawImage(*st, Rect(b.minX(), b.minY(), left, b.height()));
    if (md && b.width() - left - right > 0)
        context.drawImage(*md, Rect(b.minX() + left, b.minY(), b.width() - left - right, b.height()));
    if (en) context.drawImage(*en, Rect(b.maxX() - right, b.minY(), right, b.height()));
}

// The largest size from 5 to 50 at which the text fits the box, measured in
// the face it is drawn in.
IMGButton::TitleLayout IMGButton::fitTitle(const std::string& text, const Rect& b, double topInset,
                                           double bottomInset) const {
    const double W = b.width() - marginLeft_ - marginRight_;
    const double H = b.height() - topInset - bottomInset;
    int chosen = kLargestSize;
    double failingWidth = 0;
    // Sizes are tried upwards and the first that fails ends the search. If none fails, 50 stands
    // and failingWidth stays 0, which rules out the bold case below.
    for (int s = kSmallestSize; s <= kLargestSize; ++s) {
        const Size measured = sizeOfText(text, Control::systemFontOfSize(s));
        if (measured.width > W || measured.height > H) {
            // If even size 5 is too large, this gives 4.
            chosen = s - 1;
            failingWidth = measured.width;
            break;
        }
    }
    TitleLayout layout;
    layout.text = text;
    layout.font = Control::systemFontOfSize(chosen);
    // The width tested is that of the first size that did not fit. If size 17 fails at 210 wide,
    // the title gets 20 bold instead of 16; textSize is measured afterwards so that it matches the
    // font used.
    if (makeBoldFont_ && failingWidth > 200 && failingWidth < 245) layout.font = Control::systemFontOfSize(20).bold();
    layout.textSize = sizeOfText(text, layout.font);
    // The text's block centred in the box between the insets (y up here).
    const double top = b.maxY() - topInset - (H - layout.textSize.height) / 2;
    // In a box from 0 to 40 without insets, text 20 high has its top at 30 and a rect from 9 to
    // 30: the extra unit lies below the text. Margins wider than the box would make W negative,
    // hence the limit at 0.
    layout.rect = Rect(b.minX() + marginLeft_, top - layout.textSize.height - 1, std::max(0.0, W),
                       layout.textSize.height + 1);
    return layout;
}

// Here isMultiLine_ alone decides on two lines, whereas drawRect compares both layouts. The
// multi-line path also overwrites mTitle_.
IMGButton::TitleLayout IMGButton::getAttributesForRect(const Rect& rect) {
    if (!isMultiLine_) return fitTitle(title(), rect, marginTop_, marginBottom_);
    mTitle_ = twoLineTitle(title(), multiLineStr_);
    return fitTitle(mTitle_, rect, marginTopML_, marginBottomML_);
}

void IMGButton::drawRect(GraphicsContext& context, const Rect&) {
    mTitle_ = title();
    if (isBordered()) drawBezel(context);

    // A mixed state keeps the look of the redraw before.
    const bool off = state() == ControlStateValueOff, on = state() == ControlStateValueOn;
    // These are references into look_, so names chosen in one redraw are still there in the next;
    // a mixed state assigns nothing and reuses them.
    const std::string*& st = look_[0], *&md = look_[1], *&en = look_[2];
    if (isEnabled() && (on || off)) {
        titleColorNow_ = on ? colorOnState_ : colorOffState_;
        if (on && !pressed_) st = &imgOnState_St_, md = &imgOnState_Md_, en = &imgOnState_En_;
        else if (on) st = &imgOnStateDwn_St_, md = &imgOnStateDwn_Md_, en = &imgOnStateDwn_En_;
        else if (!pressed_) st = &imgOffState_St_, md = &imgOffState_Md_, en = &imgOffState_En_;
        else st = &imgOffStateDwn_St_, md = &imgOffStateDwn_Md_, en = &imgOffStateDwn_En_;
    } else if (on || off) {
        titleColorNow_ = on ? colorOnStateDis_ : colorOffStateDis_;
        if (on) st = &imgOnStateDis_St_, md = &imgOnStateDis_Md_, en = &imgOnStateDis_En_;
        else st = &imgOffStateDis_St_, md = &imgOffStateDis_Md_, en = &imgOffStateDis_En_;
    }
    if (st && md && en) drawThreePart(context, *st, *md, *en);

    // The title: one line, or two where splitting gives the text more room.
    const std::string& text = title();
    TitleLayout oneLine = fitTitle(text, bounds(), marginTop_, marginBottom_);
    TitleLayout shown = oneLine;
    // A title that already holds a line break counts as split even without the separator.
    // twoLineTitle then returns it unchanged, and it is fitted with the multi-line margins.
    const bool splits = split(text, multiLineStr_).size() > 1 || text.find('\n') != std::string::npos;
    if (splits) {
        TitleLayout twoLines = fitTitle(twoLineTitle(text, multiLineStr_), bounds(), marginTopML_, marginBottomML_);
        // The layout covering more area wins: one line of 120 × 16 is 1920, two lines of 90 × 40
        // are 3600, so two lines are shown. A tie keeps one line.
        if (twoLines.textSize.width * twoLines.textSize.height > oneLine.textSize.width * oneLine.textSize.height) {
            shown = twoLines;
            mTitle_ = twoLines.text;
        }
        // With y pointing up, this moves the title one unit right and one down, whichever layout
        // was chosen.
        if (pressed_) shown.rect = shown.rect.offsetBy(1, -1);
    }
    // Kept even for an empty title, and with the press offset included.
    drawnTitle_ = shown;
    if (!shown.text.empty()) {
        TextAttributes attributes;
        attributes.font = shown.font;
        attributes.foregroundColor = titleColorNow_;
        attributes.alignment = TextAlignment::Center;
        drawText(context, shown.text, shown.rect, attributes);
    }

    // Only in the off state does hovering add the on images, with imgMouseHover_ as the end part.
    // They are drawn last and so lie over the title.
    if (hovered_ && off) drawThreePart(context, imgOnState_St_, imgOnState_Md_, imgMouseHover_);
}

}  // namespace controls
