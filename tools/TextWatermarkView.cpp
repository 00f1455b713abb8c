/*
 * Edits one text watermark at a time in a box and shows the applied ones as pairs of a label and a
 * background. setWaterMarkObjectAsEditable() fills the box and the controls from a record;
 * applyWatermarksOnImage() reads them back, stores place and size as fractions of the view, and
 * renders the record into watermarks_. Since records hold fractions, a resize lays the pairs out
 * again from them. waterMarkObj_ is the record being worked on and may stay set after the box is
 * hidden. Rotation goes through turnBox(), which shows a turned picture over the live box and
 * needs awakeFromNib() to have run after the outlets were set.
 */
#include "tools/TextWatermarkView.h"

#include <QPointer>

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "controls/IMGButton.h"
#include "controls/OnlyDecimalNumberFormatter.h"
#include "engine/ApplicationState.h"
#include "platform/NumberText.h"
#include "platform/graphics/GraphicsContext.h"
#include "platform/ui/Button.h"
#include "platform/ui/ColorPanel.h"
#include "platform/ui/ColorWell.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Menu.h"
#include "platform/ui/Slider.h"
#include "tools/TextWatermarkViewParts.h"

namespace tools {

using namespace platform;
using namespace platform::ui;

namespace {

// The rendered background: the rendered text grown 8 points left and
// right and 2 below and above.
Rect backgroundFrame(const Rect& r) { return Rect(r.x() - 8, r.y() - 2, r.width() + 16, r.height() + 4); }

}  // namespace

// ---- The parts the view makes itself

void TextWatermarkLabel::setText(const std::string& text, const TextAttributes& attributes, double alpha) {
    text_ = text;
    attributes_ = attributes;
    alpha_ = alpha;
    setNeedsDisplay();
}

void TextWatermarkLabel::drawRect(GraphicsContext& context, const Rect&) {
    TextAttributes a = attributes_;
    // The text's alpha multiplies that of the colour: 0.5 on a colour of alpha 0.5 draws at 0.25.
    // The scaling is done on a copy, so that repeated draws do not fade the text further.
    a.foregroundColor = a.foregroundColor.withAlpha(a.foregroundColor.alpha * alpha_);
    if (a.strokeColor) a.strokeColor = a.strokeColor->withAlpha(a.strokeColor->alpha * alpha_);
    drawText(context, text_, bounds(), a);
}

void TextWatermarkTurnedBox::setPicture(ImageRef picture) {
    picture_ = std::move(picture);
    setNeedsDisplay();
}

void TextWatermarkTurnedBox::drawRect(GraphicsContext& context, const Rect&) {
    View* box = owner_ ? owner_->vwTextContainer() : nullptr;
    // This view can stay up over a hidden box while a press on it lasts, and then it draws
    // nothing.
    if (!picture_ || !box || box->isHidden()) return;
    context.drawImage(*picture_, bounds());
}

bool TextWatermarkTurnedBox::boxShown() const {
    View* box = owner_ ? owner_->vwTextContainer() : nullptr;
    return box && !box->isHidden();
}

void TextWatermarkTurnedBox::mouseDown(const Event& event) {
    if (!owner_) return View::mouseDown(event);
    // With no box shown there is nothing to grab, so the press goes to the owner as if this view
    // were not in the way.
    if (!boxShown()) return owner_->mouseDown(event);
    owner_->turnedBoxMouseDown(event);
}

void TextWatermarkTurnedBox::mouseDragged(const Event& event) {
    if (owner_) owner_->turnedBoxMouseDragged(event);
}

void TextWatermarkTurnedBox::mouseUp(const Event& event) {
    if (owner_) owner_->turnedBoxMouseUp(event);
}

// ---- Wiring

TextWatermarkView::TextWatermarkView(const Rect& frame) : View(frame) {}

TextWatermarkView::~TextWatermarkView() = default;

// Connects the parts by name. An object of another type becomes null in the cast, just as a null
// value does, which is why so many methods below test a part before they use it. An unknown name
// is ignored.
void TextWatermarkView::setOutlet(std::string_view name, Object* value) {
    auto* view = dynamic_cast<View*>(value);
    if (name == "txtBgBlue") txtBgBlue_ = view;
    else if (name == "bgTextField") bgTextField_ = view;
    else if (name == "leftLine") leftLine_ = view;
    else if (name == "rightLine") rightLine_ = view;
    else if (name == "btnLeftAlign") btnLeftAlign_ = dynamic_cast<controls::IMGButton*>(value);
    else if (name == "btnCenterAlign") btnCenterAlign_ = dynamic_cast<controls::IMGButton*>(value);
    else if (name == "btnRightAlgin") btnRightAlgin_ = dynamic_cast<controls::IMGButton*>(value);
    else if (name == "txtFontSize") txtFontSize_ = dynamic_cast<TextField*>(value);
    else if (name == "colorPickerForText") colorPickerForText_ = dynamic_cast<ColorWell*>(value);
    else if (name == "colorPickerForTextStoke") colorPickerForTextStoke_ = dynamic_cast<ColorWell*>(value);
    else if (name == "colorPickerForTextBackground") colorPickerForTextBackground_ = dynamic_cast<ColorWell*>(value);
    else if (name == "sliderRotateAngle") sliderRotateAngle_ = dynamic_cast<Slider*>(value);
    else if (name == "txtRotateAngle") txtRotateAngle_ = dynamic_cast<TextField*>(value);
    else if (name == "sliderAlpha") sliderAlpha_ = dynamic_cast<Slider*>(value);
    else if (name == "txtAlpha") txtAlpha_ = dynamic_cast<TextField*>(value);
    else if (name == "vwTextContainer") vwTextContainer_ = view;
    else if (name == "textField") textField_ = dynamic_cast<TextBox*>(value);
    else if (name == "vwTransparent") vwTransparent_ = dynamic_cast<controls::MouseDownView*>(value);
    else if (name == "vwRotate") vwRotate_ = dynamic_cast<controls::MouseDownView*>(value);
    else if (name == "btnCross") btnCross_ = dynamic_cast<Button*>(value);
    else if (name == "vwWaterMarksContaner") vwWaterMarksContaner_ = view;
    else if (name == "boxAroundText") boxAroundText_ = view;
    else if (name == "btnCenter") btnCenter_ = dynamic_cast<Button*>(value);
    else if (name == "btnRotate") btnRotate_ = dynamic_cast<Button*>(value);
    else if (name == "bgImgVw") bgImgVw_ = dynamic_cast<ImageView*>(value);
    else if (name == "delegate") delegate_ = dynamic_cast<TextWatermarkViewDelegate*>(value);
}

bool TextWatermarkView::tryToPerform(std::string_view action, Object* sender) {
    using Action = void (TextWatermarkView::*)(Object*);
    static const std::pair<std::string_view, Action> actions[] = {
        {"btnAddTextWatermarkTapped:", &TextWatermarkView::btnAddTextWatermarkTapped},
        {"btnApplyTextWatermarkTapped:", &TextWatermarkView::btnApplyTextWatermarkTapped},
        {"btnCloseOnTextContainerTapped:", &TextWatermarkView::btnCloseOnTextContainerTapped},
        {"btnRemoveTextWatermarkTapped:", &TextWatermarkView::btnRemoveTextWatermarkTapped},
        {"handleSliderRotationAngle:", &TextWatermarkView::handleSliderRotationAngle},
        {"handleSliderAlpha:", &TextWatermarkView::handleSliderAlpha},
        {"colorPickerColorWellChanged:", &TextWatermarkView::colorPickerColorWellChanged},
        {"btnLeftAlignTextWatermarkTapped:", &TextWatermarkView::btnLeftAlignTextWatermarkTapped},
        {"btnCenterAlignTextWatermarkTapped:", &TextWatermarkView::btnCenterAlignTextWatermarkTapped},
        {"btnRightAlignTextWatermarkTapped:", &TextWatermarkView::btnRightAlignTextWatermarkTapped},
    };
    // The methods take the sender but the table fixes which one runs, so a new action needs an
    // entry here as well as its method. Names found nowhere in this function go on to View.
    for (const auto& [name, method] : actions)
        if (name == action) {
            (this->*method)(sender);
            return true;
        }
    // Claimed without doing anything: returning true keeps this name from reaching
    // View::tryToPerform().
    if (action == "btnRotateOnTextContainerTapped:") return true;
    if (action == "awakeFromNib") {
        awakeFromNib();
        return true;
    }
    return View::tryToPerform(action, sender);
}

void TextWatermarkView::awakeFromNib() {
    // A second run would add another turned box and register every observer again.
    if (awoken_) return;
    awoken_ = true;
    if (vwTransparent_) vwTransparent_->setDelegate(this);
    if (vwRotate_) vwRotate_->setDelegate(this);
    if (textField_) {
        textField_->setDelegate(this);
        textField_->setPlaceholderString(kPlaceholder);
    }
    for (TextField* f : {txtFontSize_, txtRotateAngle_, txtAlpha_})
        if (f) f->setDelegate(this);
    // The size and angle fields share one formatter; the alpha field, which is shown with a
    // decimal, gets none.
    auto formatter = std::make_shared<controls::OnlyDecimalNumberFormatter>();
    if (txtFontSize_) txtFontSize_->setFormatter(formatter);
    if (txtRotateAngle_) txtRotateAngle_->setFormatter(formatter);
    // Above the box, to show it turned.
    turnedBox_ = new TextWatermarkTurnedBox(this);
    turnedBox_->setHidden(true);
    addSubview(turnedBox_);
    // The turned box has to exist before these three calls, because they run through turnBox(),
    // which does no more than record the angle while it is missing. Hiding the box comes last, so
    // the view starts with its parts measured and nothing open.
    disableTextEvents();
    sizeTextContainerFieldToFit();
    showEditorBox(false);

    // The handlers hold a bare this, so the registrations gathered in observations_ must not
    // outlive the view.
    auto observe = [this](const char* name, std::function<void()> handler) {
        observations_.push_back(NotificationCenter::defaultCenter().addObserver(
            name, [handler = std::move(handler)](const Notification&) { handler(); }));
    };
    observe(kNotificationDeleteKeyFromMenuTapped, [this] { btnDeleteKeyTapped(); });
    observe(kNotificationWindowResized, [this] { windowisResizing(); });
    observe(kNotificationWindowEndResizing, [this] { windowEndResizing(); });
    observe(kNotificationSaveChnagesUnsaved, [this] { saveUnsavedChangesNotification(); });
}

// ---- Small helpers

void TextWatermarkView::later(double seconds, void (TextWatermarkView::*step)(), int TextWatermarkView::*pending) {
    // The counter goes up for each step scheduled and down just before that step runs, so it tells
    // how many are still waiting.
    ++(this->*pending);
    // The QPointer turns null when the view is destroyed, so a step that falls due afterwards is
    // dropped. The counter is a member of the view, which is why it is touched after that test.
    dispatch::performAfterDelay(seconds, [self = QPointer<TextWatermarkView>(this), step, pending] {
        if (!self) return;
        --(self.data()->*pending);
        (self.data()->*step)();
    });
}

// A view collapsed in either direction cannot turn points into fractions, so the methods that
// divide by its size ask this first.
bool TextWatermarkView::hasSize() const { return frame().width() > 0 && frame().height() > 0; }

// The screen may re-frame the view for a new window size before the resize
// notice reaches the tool, which then commits the open box: its points, and
// its point size, are still those of the size it was laid out in.
Size TextWatermarkView::openBoxSize() const {
    // Until a box has been laid out there is no such size, and the current frame stands in.
    return boxLaidIn_.width > 0 && boxLaidIn_.height > 0 ? boxLaidIn_ : frame().size;
}

// Lists the records in the order they were added. The pointers are shared, so a change made
// through one of them reaches the view's own record.
std::vector<WatermarkRef> TextWatermarkView::arrWatermarkObjects() const {
    std::vector<WatermarkRef> records;
    records.reserve(watermarks_.size());
    for (const Watermark& w : watermarks_) records.push_back(w.record);
    return records;
}

View* TextWatermarkView::renderedTextAt(size_t i) const { return i < watermarks_.size() ? watermarks_[i].text : nullptr; }
View* TextWatermarkView::renderedBackgroundAt(size_t i) const {
    return i < watermarks_.size() ? watermarks_[i].background : nullptr;
}

// Searches by id and not by pointer, so a different object with the same id takes over the entry
// when it is saved. The result -1 marks a record that is not listed yet.
int TextWatermarkView::indexOfRecord(int32_t tagId) const {
    for (size_t i = 0; i < watermarks_.size(); ++i)
        if (watermarks_[i].record->tagId == tagId) return int(i);
    return -1;
}

int TextWatermarkView::pointSizeOf(const engine::AddWatermarkObject& record) const {
    // Rounded, not truncated: s / H × H may come back a hair under s, and a
    // truncation would then shrink the text by a point at every visit.
    const double points = std::round(double(record.fontSize) * frame().height());
    // A fontSize of 0.05 gives 30 points in a view 600 high and 15 in one 300 high. NaN would pass
    // through the clamp, and its cast to int is undefined, so a product that is not finite becomes
    // 1 point.
    return std::isfinite(points) ? int(std::clamp(points, 1.0, double(kMaximumFontSize))) : 1;
}

int TextWatermarkView::typedFontSize() const {
    const int size = txtFontSize_ ? txtFontSize_->intValue() : int(kInitialFontSize);
    // A typed 0 counts as 1 point, so the fraction saved from it stays above zero.
    return std::clamp(size, 1, kMaximumFontSize);
}

// The editor and the applied labels both build their attributes here, so a text keeps its look
// when it leaves the box, apart from its size.
TextAttributes TextWatermarkView::watermarkAttributes(const Font& font, const Color& color,
                                                      const std::optional<Color>& stroke, int alignment) {
    TextAttributes a;
    a.font = font;
    a.foregroundColor = color;
    a.strokeColor = stroke;
    a.strokeWidth = stroke ? -2 : 0;
    a.alignment = textAlignmentFromCode(alignment);
    return a;
}

// The colour wells come first, then the open record, then red with a black stroke, so the box can
// be laid out with no wells and no record. The font is whatever the text field has now: to change
// it, set it on the field before calling this.
TextAttributes TextWatermarkView::editorAttributes() const {
    const Font font = textField_ ? textField_->textAttributes().font : Font();
    const Color color = colorPickerForText_ ? colorPickerForText_->color()
                        : waterMarkObj_     ? waterMarkObj_->color
                                            : Color(1, 0, 0);
    std::optional<Color> stroke = colorPickerForTextStoke_ ? std::optional<Color>(colorPickerForTextStoke_->color())
                                  : waterMarkObj_          ? waterMarkObj_->strokeColor
                                                           : std::optional<Color>(Color::black());
    return watermarkAttributes(font, color, stroke, waterMarkObj_ ? waterMarkObj_->alignment : 0);
}

Rect TextWatermarkView::convertedRectToPercentBase(const Rect& rect) const {
    const Size s = frame().size;
    // An empty view gives an empty rectangle here in place of infinities.
    if (!(s.width > 0 && s.height > 0)) return {};
    return Rect(rect.x() / s.width, rect.y() / s.height, rect.width() / s.width, rect.height() / s.height);
}

// Needs no size check, as it only multiplies: an empty view gives an empty rectangle.
Rect TextWatermarkView::convertedRectToFrameBase(const Rect& rect) const {
    const Size s = frame().size;
    return Rect(rect.x() * s.width, rect.y() * s.height, rect.width() * s.width, rect.height() * s.height);
}

Point TextWatermarkView::centerOfView(const View* view) {
    if (!view) return {};
    const Rect f = view->frame();
    return Point(f.x() + f.width() / 2, f.y() + f.height() / 2);
}

// The y difference is taken the other way round from the x difference, so with y pointing up the
// angle grows clockwise. From (0, 0) to (10, 0) it is 0, and to (0, 10) it is -90.
double TextWatermarkView::pointPairToBearingDegrees(Point p, Point q) {
    const float dy = float(p.y - q.y), dx = float(q.x - p.x);
    return double(float(std::atan2(dy, dx) * 57.29577951308232));
}

// Gives the bounding box of the turned size, placed about the same centre. For 200 by 100 turned
// by 90 degrees it is 100 wide and 200 high with its origin at (50, -50), so the centre stays at
// (100, 50).
Rect TextWatermarkView::getRotatedRectForImageByDegrees(double degrees, Size size) {
    const double a = degrees * M_PI / 180;
    const double bw = size.width * std::fabs(std::cos(a)) + size.height * std::fabs(std::sin(a));
    const double bh = size.width * std::fabs(std::sin(a)) + size.height * std::fabs(std::cos(a));
    return Rect((size.width - bw) / 2, (size.height - bh) / 2, bw, bh);
}

void TextWatermarkView::setDeleteMenuItemHidden(bool hidden) {
    if (MenuItem* item = engine::ApplicationState::shared().btnDeleteOnMenu()) item->setHidden(hidden);
}

// Sends the whole list each time, so the delegate need not keep track of additions and removals.
// The first argument is null after a deletion, and after an emptied text was removed it is a
// record that the list no longer holds.
void TextWatermarkView::tellDelegate(const WatermarkRef& open) {
    if (delegate_) delegate_->transformUpdatedOnTextWatermarkViewWithRotationSettingObj(open, arrWatermarkObjects());
}

bool TextWatermarkView::isEditorBoxShown() const { return vwTextContainer_ && !vwTextContainer_->isHidden(); }

// Gives the turn that is visible, not the one stored: at 360 degrees boxTurn_ is 360, but the
// straight live box is shown and the result is 0.
double TextWatermarkView::shownBoxTurn() const {
    return turnedBox_ && !turnedBox_->isHidden() ? turnedBox_->frameCenterRotation() : 0;
}

// ---- The editor box

void TextWatermarkView::showEditorBox(bool shown) {
    if (vwTextContainer_) vwTextContainer_->setHidden(!shown);
    // The turned picture has to come and go with the box, so the stored angle is applied again
    // after each change.
    turnBox(boxTurn_);
}

// Decides which of the two views shows the box. At a real angle a picture taken of the live box is
// turned and shown over it; otherwise the live box shows itself. The angle is stored even when a
// part is missing, so a later call can still apply it.
void TextWatermarkView::turnBox(double degrees) {
    boxTurn_ = degrees;
    if (!vwTextContainer_ || !turnedBox_) return;
    layPartsInReach(degrees);
    // Whole turns are folded away with the sign kept: 450 leaves 90 and -360 leaves zero. The
    // second test catches a remainder that rounding left just short of a full turn, such as
    // 359.9999999.
    const double rest = std::fmod(degrees, 360.0);
    const bool turned = std::fabs(rest) > 1e-6 && std::fabs(std::fabs(rest) - 360) > 1e-6;
    // An earlier turn left the alpha at 0, so it is reset here for the path that returns with the
    // live box showing itself.
    vwTextContainer_->setAlphaValue(1);
    if (!turned || vwTextContainer_->isHidden()) {
        // A press that began on the turned picture keeps it until released.
        if (turnedPress_) {
            turnedBox_->setFrame(vwTextContainer_->frame());
            turnedBox_->setFrameCenterRotation(0);
            turnedBox_->setPicture(vwTextContainer_->isHidden() ? nullptr : vwTextContainer_->cachedImage());
            // The picture now shows the box straight, so the live one is made invisible to keep it
            // from being drawn twice.
            if (!vwTextContainer_->isHidden()) vwTextContainer_->setAlphaValue(0);
            return;
        }
        turnedBox_->setHidden(true);
        turnedBox_->setPicture(nullptr);
        return;
    }
    // The live box stays in place, unseen, so a press it holds keeps going.
    ImageRef picture = vwTextContainer_->cachedImage();
    vwTextContainer_->setAlphaValue(0);
    // The frame belongs to the straight box, so it is set with the turn at 0, and the turn is then
    // made about the centre of that frame.
    turnedBox_->setFrameCenterRotation(0);
    turnedBox_->setFrame(vwTextContainer_->frame());
    turnedBox_->setFrameCenterRotation(degrees);
    turnedBox_->setPicture(std::move(picture));
    turnedBox_->setHidden(false);
}

void TextWatermarkView::refreshTurnedBox() { turnBox(boxTurn_); }

// Places the rotate handle and the close button where they can be pressed even when the turned box
// hangs over the edge of the view. Each candidate is an offset from the box's centre in the box's
// own axes, tested at the spot where the turn shows it. The handle is placed first, because the
// close button has to keep clear of it.
void TextWatermarkView::layPartsInReach(double degrees) {
    // While the handle is being dragged to rotate, it stays where it is in the box, so that it
    // does not slip away from under the pointer.
    if (!vwTextContainer_ || !textField_ || tagTransformMode_ == TransformModeRotate) return;
    const Rect box = vwTextContainer_->frame();
    const double bw = box.width(), bh = box.height();
    const Point c = box.center();
    // With y pointing up, these turn an offset anticlockwise: (0, 40) at 90 degrees comes out as
    // (-40, 0), so what lies above the centre is shown to its left.
    const double a = degrees * M_PI / 180, ca = std::cos(a), sa = std::sin(a);
    const Rect view = bounds();
    // A point nearer to the edge than kReachInset counts as out of reach, since a part centred
    // there would show too little of itself to press.
    const double lox = view.x() + kReachInset, hix = view.maxX() - kReachInset;
    const double loy = view.y() + kReachInset, hiy = view.maxY() - kReachInset;
    // Offsets from the box's centre, in the box's own axes, as shown turned.
    auto shown = [&](Point o) { return Point(c.x + o.x * ca - o.y * sa, c.y + o.x * sa + o.y * ca); };
    auto onView = [&](Point o) {
        const Point p = shown(o);
        return p.x >= lox && p.x <= hix && p.y >= loy && p.y <= hiy;
    };
    // A place the part keeps: with the box's centre in the view's middle it
    // lies on the view, so a move of the box brings it into reach.
    auto fits = [&](Point o) {
        const double x = o.x * ca - o.y * sa, y = o.x * sa + o.y * ca;
        return std::fabs(x) <= view.width() / 2 - kReachInset && std::fabs(y) <= view.height() / 2 - kReachInset;
    };
    // A part outside the box is cut off by it, unseen and untouchable.
    auto inBox = [&](Point o, Size s) {
        // The small allowance lets a part that exactly touches the border count as inside despite
        // rounding.
        return std::fabs(o.x) <= (bw - s.width) / 2 + 1e-9 && std::fabs(o.y) <= (bh - s.height) / 2 + 1e-9;
    };
    // The largest share s of the way from `near` to `far` (0 to 1) whose
    // point lies on the view, or -1 where none does: the view is convex, so
    // the shares that do form one span, cut from [0, 1] axis by axis.
    auto reach = [&](Point nearO, Point farO) {
        const Point n = shown(nearO), f = shown(farO);
        double from = 0, to = 1;
        auto cut = [&](double a, double b, double lo, double hi) {
            const double d = b - a;
            // With no movement along this axis there is nothing to divide by: the whole way is
            // either within the limits or outside them. Setting from to 2 puts it above the
            // largest possible to, which makes the result -1.
            if (std::fabs(d) < 1e-12) {
                if (a < lo || a > hi) from = 2;
                return;
            }
            // Going from 0 to 200 with limits 10 and 100, the shares are 0.05 and 0.5, and the
            // span shrinks to lie between them. When the way runs downwards the two come out in
            // reverse order, hence the min and max.
            const double s0 = (lo - a) / d, s1 = (hi - a) / d;
            from = std::max(from, std::min(s0, s1));
            to = std::min(to, std::max(s0, s1));
        };
        cut(n.x, f.x, lox, hix);
        cut(n.y, f.y, loy, hiy);
        return from <= to ? to : -1.0;
    };
    const Rect text = textField_->frame();
    const Point textCentre(text.midX() - bw / 2, text.midY() - bh / 2);

    // With no rotate handle this stays a spot of no size at the centre, from which places for the
    // close button are still measured.
    Point handle(0, 0);
    Size handleSize;
    // Which side of the text the handle went to, when beside it.
    int handleSide = 0;
    if (vwRotate_) {
        handleSize = Size(vwRotate_->frame().width(), 50);
        const double w = handleSize.width, hh = handleSize.height;
        // Its place is the band over the text. Where the view cannot hold
        // that, it goes beside the text, on its middle line, so that it
        // covers none of it; where neither side lies on the view (a text
        // about as wide as the view) it slides along its axis over the text,
        // at most to a point beside the centre, so its bearing from the
        // centre stays straight up or down.
        const Point place(0, text.maxY() + hh / 2 - bh / 2);
        // For a text 200 wide and a handle 20 wide this is 100 + kBesideGap + 10 from the centre.
        // The box leaves 32 points on each side of the text, so inBox() accepts the place if the
        // gap and the handle together take no more than that. Mirroring it for the left side
        // relies on the text being centred in the box.
        const Point right(text.maxX() - bw / 2 + kBesideGap + w / 2, textCentre.y), left(-right.x, right.y);
        if (fits(place) || onView(place)) {
            handle = place;
        } else if (inBox(right, handleSize) && onView(right)) {
            handle = right, handleSide = 1;
        } else if (inBox(left, handleSize) && onView(left)) {
            handle = left, handleSide = -1;
        } else {
            // Up its axis, or down it where that lies farther on the view
            // (the box turned towards an edge), as far out as the view allows.
            const double nearest = 1, far = place.y;
            // Turns the share from reach() into a distance: with far at 50 and a share of 0.5 it
            // is 1 + 0.5 × 49, or 25.5. Starting at 1 and not at 0 keeps the handle off the
            // centre, where it would have no bearing.
            auto length = [&](double sign) {
                const double s = reach(Point(0, sign * nearest), Point(0, sign * far));
                return s < 0 ? -1.0 : nearest + s * (far - nearest);
            };
            const double up = length(1), down = length(-1);
            // On a tie the handle goes up. If both lengths are -1 it sits 1 point above the
            // centre, and stays there unless the search below finds something better.
            handle = down > up ? Point(0, -down) : Point(0, std::max(up, nearest));
            if (up < 0 && down < 0) {
                // A centre in a corner of the view: neither way along the
                // axis lies on it, so it goes from the centre towards the
                // view's middle, its bearing taken where it is pressed.
                const double mx = view.midX() - c.x, my = view.midY() - c.y, d = std::hypot(mx, my);
                // A box centred on the view's middle has no direction to go in, and the division
                // below would be by zero.
                if (d > 1e-9) {
                    // The direction is found in the view's axes and turned back by the same angle,
                    // because offsets are kept in the box's own axes.
                    const Point u((mx * ca + my * sa) / d, (-mx * sa + my * ca) / d);
                    const double s = reach(Point(u.x * nearest, u.y * nearest), Point(u.x * far, u.y * far));
                    const Point o(u.x * (nearest + std::max(s, 0.0) * (far - nearest)),
                                  u.y * (nearest + std::max(s, 0.0) * (far - nearest)));
                    if (s >= 0 && inBox(o, handleSize)) handle = o;
                }
            }
        }
        // Offsets run from centre to centre, so half the box is added and half the part taken off
        // to get a frame origin.
        vwRotate_->setFrame(Rect(bw / 2 + handle.x - w / 2, bh / 2 + handle.y - hh / 2, w, hh));
    }
    if (btnCross_) {
        const Rect x = btnCross_->frame();
        const Size size = x.size;
        // A negative margin means that nothing has been measured yet. The margins are taken once,
        // from the place the button came with, because a later pass may have moved it elsewhere in
        // the box.
        if (crossRightMargin_ < 0) {
            crossRightMargin_ = bw - x.maxX();
            crossTopMargin_ = bh - x.maxY();
        }
        // Measured from the right and top borders, so the button keeps to its corner when the box
        // changes size with its text.
        const Point place(bw - crossRightMargin_ - size.width / 2 - bw / 2, bh - crossTopMargin_ - size.height / 2 - bh / 2);
        // Never over the handle, and over the text only where nothing else
        // is in reach: across the text from a handle beside it, beside the
        // handle, beside the text, then under or over the handle.
        const double besideX = handleSize.width / 2 + size.width / 2 + kBesideGap;
        const double besideY = handleSize.height / 2 + size.height / 2 + kBesideGap;
        const double besideText = text.width() / 2 + kBesideGap + size.width / 2;
        std::vector<Point> spots;
        if (handleSide != 0) spots.push_back(Point(textCentre.x - handleSide * besideText, textCentre.y));
        for (Point p : {Point(handle.x + besideX, handle.y), Point(handle.x - besideX, handle.y),
                        Point(textCentre.x + besideText, textCentre.y), Point(textCentre.x - besideText, textCentre.y),
                        Point(handle.x, handle.y - besideY), Point(handle.x, handle.y + besideY)})
            spots.push_back(p);
        auto rectAt = [&](Point p) {
            return Rect(bw / 2 + p.x - size.width / 2, bh / 2 + p.y - size.height / 2, size.width, size.height);
        };
        const Rect handleRect(bw / 2 + handle.x - handleSize.width / 2, bh / 2 + handle.y - handleSize.height / 2,
                              handleSize.width, handleSize.height);
        auto clear = [&](Point p, bool overText) {
            const Rect r = rectAt(p);
            return inBox(p, size) && !(vwRotate_ && r.intersects(handleRect)) && (overText || !r.intersects(text));
        };
        Point o = place;
        if (!fits(place) && !onView(place)) {
            auto first = [&](auto&& ok) { return std::find_if(spots.begin(), spots.end(), ok); };
            // In reach now, else one that a move of the box brings there,
            // before one that covers the text.
            auto found = first([&](Point p) { return clear(p, false) && onView(p); });
            if (found == spots.end()) found = first([&](Point p) { return clear(p, false) && fits(p); });
            if (found == spots.end()) found = first([&](Point p) { return clear(p, true) && onView(p); });
            if (found == spots.end()) found = first([&](Point p) { return clear(p, true) && fits(p); });
            // When no spot passes, the button stays at its usual place, even though that is out of
            // reach for now.
            if (found != spots.end()) o = *found;
        }
        btnCross_->setFrame(Rect(bw / 2 + o.x - size.width / 2, bh / 2 + o.y - size.height / 2, size.width, size.height));
    }
}

// Fits the box to its text and lays the parts out around it. The box's origin is kept, so a longer
// or larger text makes it grow away from that corner. Call it after the text, its font or its
// colours have changed.
void TextWatermarkView::sizeTextContainerFieldToFit() {
    if (!vwTextContainer_ || !textField_) return;
    double width, textHeight;
    const std::string text = textField_->stringValue();
    if (text.empty()) {
        // An empty field still gets a box at least 377 by 50 in its text area. Once a text has
        // been measured, textAttributes_ holds its font, and a large font can then make the empty
        // box bigger.
        if (textAttributes_) {
            const Size m = sizeOfText("Double Click To Edit", textAttributes_->font);
            width = std::max(m.width + 10, 377.0);
            textHeight = std::max(m.height, 50.0);
        } else {
            width = 377;
            textHeight = 50;
        }
    } else {
        textAttributes_ = editorAttributes();
        const Size m = sizeOfText(text, textAttributes_->font);
        width = std::max(m.width, 10.0);
        textHeight = std::max(m.height, 10.0);
    }
    const double textWidth = std::trunc(width + 10);
    const Rect old = vwTextContainer_->frame();
    // The margins are 32 on the left and right and 50 below and above. A text measured as 123.4 by
    // 20 gets a field of 133 by 20 in a box of 197 by 120.
    const double boxWidth = textWidth + 64, boxHeight = textHeight + 100;
    vwTextContainer_->setFrame(Rect(old.x(), old.y(), boxWidth, boxHeight));
    const Rect textRect(32, 50, textWidth, textHeight);
    textField_->setFrame(textRect);
    if (txtBgBlue_) txtBgBlue_->setFrame(Rect(12, 48, textWidth + 40, textHeight + 4));
    if (leftLine_) leftLine_->setFrame(Rect(12, 48, 10, textHeight + 4));
    if (rightLine_) rightLine_->setFrame(Rect(boxWidth - 22, 48, 10, textHeight + 4));
    if (vwRotate_) {
        const double w = vwRotate_->frame().width();
        // Centred in the 50 points above the text. This is its usual place; the refresh at the end
        // may move it if the view cannot show it there.
        vwRotate_->setFrame(Rect((boxWidth - w) / 2, textRect.maxY(), w, 50));
    }
    if (vwTransparent_) vwTransparent_->setFrame(textRect);
    if (bgTextField_) bgTextField_->setFrame(Rect(10, 48, boxWidth - 20, textHeight + 4));
    const TextAttributes attributes = editorAttributes();
    // editorAttributes() reads the font from this very field, so the font survives and the colours
    // and the alignment are renewed.
    textField_->setTextAttributes(attributes);
    textField_->setPlaceholderAttributes(attributes);
    if (bgTextField_ && colorPickerForTextBackground_)
        bgTextField_->setBackgroundColor(colorPickerForTextBackground_->color());
    refreshTurnedBox();
}

// Gives the text's rectangle in the view's coordinates as if the box were straight; the turn is
// kept apart, in the record's angle. It tests neither part, so the caller has to make sure that
// both exist.
Rect TextWatermarkView::openTextRect() {
    const Rect box = vwTextContainer_->frame(), text = textField_->frame();
    return Rect(box.x() + text.x(), box.y() + text.y(), text.width(), text.height());
}

// ---- Records

void TextWatermarkView::btnAddTextWatermarkTapped(Object*) {
    // The record in hand is applied first, because opening another one replaces both waterMarkObj_
    // and what the box holds.
    if (waterMarkObj_) btnApplyTextWatermarkTapped(nullptr);
    // Fractions of an empty view are no numbers: no box until it has a size.
    if (!hasSize() || !vwTextContainer_ || !textField_) return;
    const double W = frame().width(), H = frame().height();
    // In a view of 800 by 600 the rectangle is (200, 280) with a size of 200 by 40, stored as
    // about (0.25, 0.467) and 0.25 by 0.067.
    const Rect r = convertedRectToPercentBase(Rect(W / 2 - 200, H / 2 - 20, 200, 40));
    // The new record is not in watermarks_ yet. It is listed when it is applied with a text, so an
    // empty one leaves no trace.
    auto record = std::make_shared<engine::AddWatermarkObject>(engine::AddWatermarkObject::initWithId(counterTagIds_, r));
    record->fontSize = float(kInitialFontSize / H);
    setWaterMarkObjectAsEditable(record);
    // indexOfRecord() tells records apart by this number, so it must not be given out twice.
    ++counterTagIds_;
    if (vwTransparent_) vwTransparent_->setDelegate(this);
    if (vwRotate_) vwRotate_->setDelegate(this);
    textBoxEditable(true);
    textField_->setPlaceholderAttributes(editorAttributes());
    ColorPanel::sharedColorPanel().setShowsAlpha(true);
}

void TextWatermarkView::btnApplyTextWatermarkTapped(Object*) { applyWatermarksOnImage(); }

void TextWatermarkView::setWaterMarkObjectAsEditable(const WatermarkRef& record) {
    if (!record || !hasSize() || !vwTextContainer_ || !textField_) return;
    // Set before the layout below, which reads the alignment from it through editorAttributes().
    waterMarkObj_ = record;
    // Remembers the size these points belong to. Applying the box divides by it, even if the view
    // has been given another frame by then.
    boxLaidIn_ = frame().size;
    const int points = pointSizeOf(*record);
    textField_->setStringValue(record->txtStr);
    textField_->setTextAlpha(record->alpha);
    textField_->setTextAttributes(watermarkAttributes(Font::named(record->fontName, points), record->color,
                                                      record->strokeColor, record->alignment));
    setTextAlginMentButtons(unsigned(std::max(0, record->alignment)));
    if (bgTextField_) bgTextField_->setBackgroundColor(record->bgColor);

    const Rect r = convertedRectToFrameBase(record->boundedRect);
    // The box starts 32 to the left of the text and 50 below it. Once
    // sizeTextContainerFieldToFit() has put the field at (32, 50) inside, the text begins where
    // the record's rectangle does.
    vwTextContainer_->setFrame(Rect(r.x() - 32, r.y() - 50, r.width() + 64, r.height() + 100));
    textField_->setFrame(Rect(20, 50, r.width(), r.height()));

    if (sliderRotateAngle_) sliderRotateAngle_->setDoubleValue(record->angle);
    if (txtRotateAngle_) txtRotateAngle_->setStringValue(std::to_string(int(record->angle)));
    if (sliderAlpha_) sliderAlpha_->setDoubleValue(record->alpha);
    if (txtAlpha_) txtAlpha_->setStringValue(formattedNumber("%.01f", record->alpha));
    if (colorPickerForText_) colorPickerForText_->setColor(record->color);
    if (colorPickerForTextStoke_) colorPickerForTextStoke_->setColor(record->strokeColor.value_or(Color::black()));
    if (colorPickerForTextBackground_) colorPickerForTextBackground_->setColor(record->bgColor);
    if (txtFontSize_) txtFontSize_->setStringValue(std::to_string(points));

    showEditorBox(true);
    setDeleteMenuItemHidden(false);
    // The box is kept straight while it is measured and moved. The record's angle goes on at the
    // end, in updateCenterValues().
    turnBox(0);
    if (delegate_) delegate_->updateFontFamily(record->fontName);
    sizeTextContainerFieldToFit();
    // Laid again at another size, the box fits text of another width from
    // the same origin, and its centre may come to lie off the view, where
    // its text could not be taken: it comes back just inside.
    const Point c = vwTextContainer_->frame().center();
    // In a view 600 high a centre at -30 comes back to 1 and one at 640 to 599, while one at 600
    // stays. The inner max keeps the result at 1 or more when the view is very small.
    auto into = [](double v, double extent) { return v <= 0 ? 1.0 : v > extent ? std::max(1.0, extent - 1) : v; };
    const Point inside(into(c.x, frame().width()), into(c.y, frame().height()));
    if (inside != c) {
        const Rect f = vwTextContainer_->frame();
        vwTextContainer_->setFrameOrigin(Point(f.x() + inside.x - c.x, f.y() + inside.y - c.y));
    }
    // Has to come before updateCenterValues(), which turns the box to this angle.
    rotateAngle_ = record->angle;
    updateCenterValues();
    textField_->becomeFirstResponder();
}

void TextWatermarkView::applyWatermarksOnImage() {
    // The record stays in waterMarkObj_ once applied, until some other step replaces or clears it,
    // so callers must not take a set record to mean an open box.
    if (!waterMarkObj_) return;
    if (textField_) waterMarkObj_->txtStr = textField_->stringValue();
    // Divided by the height the box was laid out in: 30 points typed at a height of 600 are stored
    // as 0.05, even if the view is 300 high by now.
    if (hasSize()) waterMarkObj_->fontSize = float(typedFontSize() / openBoxSize().height);
    saveOrUpdateWatermarkObjects();
    hideTextboxAfterApply();
}

TextWatermarkView::Watermark TextWatermarkView::makeRendered(const WatermarkRef& record, const Rect& r, int points) {
    Watermark w{record, new TextWatermarkLabel(r), new View(backgroundFrame(r))};
    if (vwWaterMarksContaner_) {
        // The background is added first so that the text is drawn over it.
        vwWaterMarksContaner_->addSubview(w.background);
        vwWaterMarksContaner_->addSubview(w.text);
    }
    placeRendered(w, r, points);
    return w;
}

// Brings a pair in line with its record, for a new watermark, an edited one and a resized view
// alike. The rectangle and the point size come from the caller, because they may belong to a box
// laid out at an earlier size.
void TextWatermarkView::placeRendered(Watermark& w, const Rect& r, int points) {
    const engine::AddWatermarkObject& record = *w.record;
    // The cast holds because makeRendered() puts a TextWatermarkLabel here.
    auto* label = static_cast<TextWatermarkLabel*>(w.text);
    label->setFrameCenterRotation(0);
    label->setFrame(r);
    label->setTag(record.tagId);
    // A point smaller than the editor box shows it.
    label->setText(record.txtStr,
                   watermarkAttributes(Font::named(record.fontName, std::max(1, points - 1)), record.color,
                                       record.strokeColor, record.alignment),
                   record.alpha);
    label->setFrameCenterRotation(record.angle);
    label->setHidden(false);
    // backgroundFrame() grows the rectangle evenly on opposite sides, so both views turn about one
    // centre and stay aligned at any angle. A label at (100, 50) of 200 by 40 has a background at
    // (92, 48) of 216 by 44, and both are centred on (200, 70).
    w.background->setFrameCenterRotation(0);
    w.background->setFrame(backgroundFrame(r));
    w.background->setTag(record.tagId);
    w.background->setBackgroundColor(record.bgColor);
    w.background->setFrameCenterRotation(record.angle);
    w.background->setHidden(false);
}

// Detaches and deletes both views, then clears the pointers so that a second call does nothing.
// The caller has to drop the entry afterwards, since updateValuesOnResizing() uses the pointers
// untested.
void TextWatermarkView::removeRendered(Watermark& w) {
    for (View* v : {w.text, w.background}) {
        if (!v) continue;
        v->removeFromSuperview();
        delete v;
    }
    w.text = w.background = nullptr;
}

void TextWatermarkView::saveOrUpdateWatermarkObjects() {
    if (!waterMarkObj_ || !hasSize() || !textField_ || !vwTextContainer_) return;
    const int s = typedFontSize();
    const double H = openBoxSize().height;
    const std::string text = textField_->stringValue();
    const int index = indexOfRecord(waterMarkObj_->tagId);
    if (text.empty()) {
        // A box without text shows nothing and would only catch clicks: a
        // new one is not kept, a listed one that was emptied goes.
        if (index < 0) return;
        removeRendered(watermarks_[size_t(index)]);
        watermarks_.erase(watermarks_.begin() + index);
        // Told after the entry is erased, so the list that goes out no longer holds the record.
        tellDelegate(waterMarkObj_);
        return;
    }
    waterMarkObj_->txtStr = text;
    waterMarkObj_->fontSize = float(s / H);
    const Rect r = openTextRect();
    const Size laid = openBoxSize();
    // A text at (200, 150) of 400 by 60 in a box laid out at 800 by 600 is stored as (0.25, 0.25)
    // and 0.5 by 0.1.
    waterMarkObj_->boundedRect = Rect(r.x() / laid.width, r.y() / laid.height, r.width() / laid.width, r.height() / laid.height);
    // A record being listed for the first time takes its stroke and background from the wells
    // here. For one already listed, the record's own values are used as they stand.
    if (index < 0) {
        if (colorPickerForTextStoke_) waterMarkObj_->strokeColor = colorPickerForTextStoke_->color();
        if (colorPickerForTextBackground_) waterMarkObj_->bgColor = colorPickerForTextBackground_->color();
        // Rendered in the points of the size the box was laid out in. If the view has changed
        // since, updateValuesOnResizing() places it again from the fractions.
        watermarks_.push_back(makeRendered(waterMarkObj_, r, s));
    } else {
        Watermark& w = watermarks_[size_t(index)];
        w.record = waterMarkObj_;
        placeRendered(w, r, s);
    }
    tellDelegate(waterMarkObj_);
}

void TextWatermarkView::hideTextboxAfterApply() {
    showEditorBox(false);
    setDeleteMenuItemHidden(true);
}

void TextWatermarkView::updateValuesOnResizing() {
    for (Watermark& w : watermarks_) {
        // A collapsed view hides its watermarks and keeps the records. placeRendered() shows them
        // again once there is a size.
        if (!hasSize()) {
            w.text->setHidden(true);
            w.background->setHidden(true);
            continue;
        }
        placeRendered(w, convertedRectToFrameBase(w.record->boundedRect), pointSizeOf(*w.record));
    }
}

void TextWatermarkView::btnDeleteKeyTapped() {
    if (!waterMarkObj_) return;
    const int index = indexOfRecord(waterMarkObj_->tagId);
    // A record that was never applied has no entry, so there is nothing rendered to take down; the
    // box is still closed below.
    if (index >= 0) {
        removeRendered(watermarks_[size_t(index)]);
        watermarks_.erase(watermarks_.begin() + index);
    }
    waterMarkObj_ = nullptr;
    hideTextboxAfterApply();
    tellDelegate(nullptr);
}

void TextWatermarkView::btnCloseOnTextContainerTapped(Object*) { btnDeleteKeyTapped(); }

void TextWatermarkView::btnRemoveTextWatermarkTapped(Object*) {
    // Applying leaves waterMarkObj_ set, so without this test the button would delete a watermark
    // whose box is already closed.
    if (isEditorBoxShown()) removeWatermarkObject();
}

// The record, its id and what shows it are one entry, so removing it
// removes all of them.
void TextWatermarkView::removeWatermarkObject() { btnDeleteKeyTapped(); }

void TextWatermarkView::resetWatermarkSettings() {
    // The entries hold plain pointers, so the views are deleted before the list is cleared. The id
    // counter is left alone, and later records get new numbers.
    for (Watermark& w : watermarks_) removeRendered(w);
    watermarks_.clear();
    waterMarkObj_ = nullptr;
    hideTextboxAfterApply();
    tellDelegate(nullptr);
}

// ---- Looks and focus

void TextWatermarkView::textBoxSelected(bool selected) {
    if (!selected) return;
    if (vwRotate_) vwRotate_->setHidden(false);
    if (vwTextContainer_) vwTextContainer_->setBorder(1, Color(0, 1, 0, 0));
    if (txtBgBlue_) {
        txtBgBlue_->setBackgroundColor(Color::clear());
        // The outline borrows the colour of the side lines, which are hidden just below.
        txtBgBlue_->setBorder(1, leftLine_ && leftLine_->backgroundColor() ? *leftLine_->backgroundColor()
                                                                          : Color::white());
    }
    for (View* v : {leftLine_, rightLine_})
        if (v) v->setHidden(true);
    if (btnCross_) btnCross_->setHidden(false);
    setDeleteMenuItemHidden(false);
    if (textField_) textField_->selectText();
    // The turned picture still shows the old borders and buttons, so it has to be taken again.
    refreshTurnedBox();
}

// Puts on the look for typing: the side lines come back and the text gets an outline in a fixed
// blue, where textBoxSelected() hides the lines and leaves the outline to their colour.
void TextWatermarkView::textBoxEditable(bool) {
    if (vwRotate_) vwRotate_->setHidden(false);
    if (vwTextContainer_) vwTextContainer_->setBorder(1, Color::clear());
    if (txtBgBlue_) txtBgBlue_->setBorder(1, Color(93 / 255.0, 107 / 255.0, 1));
    for (View* v : {leftLine_, rightLine_})
        if (v) v->setHidden(false);
    if (btnCross_) btnCross_->setHidden(false);
    setDeleteMenuItemHidden(false);
    refreshTurnedBox();
}

// Strips the box down to its text by taking away the outline, the lines, the handle and the close
// button. The box itself stays up, unlike in hideTextboxAfterApply().
void TextWatermarkView::textBoxApplied(bool) {
    if (vwRotate_) vwRotate_->setHidden(true);
    if (vwTextContainer_) vwTextContainer_->setBorder(1, Color::clear());
    if (txtBgBlue_) txtBgBlue_->setBorder(1, Color::clear());
    for (View* v : {leftLine_, rightLine_})
        if (v) v->setHidden(true);
    if (btnCross_) btnCross_->setHidden(true);
    setDeleteMenuItemHidden(true);
    if (textField_) textField_->resignFirstResponder();
    // Ends by renewing the turned picture, so no separate refresh is needed here.
    sizeTextContainerFieldToFit();
}

void TextWatermarkView::enableTextEvents() {
    if (!textField_) return;
    // vwTransparent_ has the same frame as the text field. It is hidden for typing, so that
    // presses reach the field, and shown otherwise to take them itself.
    if (isSetTextFieldEditable_) {
        if (vwTransparent_) vwTransparent_->setHidden(true);
        textField_->setEditable(true);
        textField_->becomeFirstResponder();
        textBoxEditable(true);
    } else {
        if (vwTransparent_) vwTransparent_->setHidden(false);
        textField_->setEditable(false);
        textField_->selectText();
    }
    refreshTurnedBox();
}

void TextWatermarkView::disableTextEvents() {
    if (vwTransparent_) vwTransparent_->setHidden(false);
    if (textField_) {
        textField_->setEditable(false);
        textField_->setSelectable(false);
        textField_->selectText();
    }
    // Goes through the slider's handler so that typing ends and the box takes the slider's angle
    // in one step.
    handleSliderRotationAngle(sliderRotateAngle_);
}

void TextWatermarkView::handleSliderRotationAngle(Object*) {
    if (textField_) textField_->resignFirstResponder();
    // With no slider connected, the last angle is used again.
    if (sliderRotateAngle_) rotateAngle_ = sliderRotateAngle_->floatValue();
    turnBox(rotateAngle_);
    if (txtRotateAngle_) txtRotateAngle_->setStringValue(formattedNumber("%.0f", rotateAngle_));
    // The angle goes into the record right here, which is why saveOrUpdateWatermarkObjects() does
    // not read it from the box.
    if (waterMarkObj_) waterMarkObj_->angle = rotateAngle_;
}

void TextWatermarkView::updateCenterValues() {
    if (!vwTextContainer_) return;
    centerOfTextContainer_ = centerOfView(vwTextContainer_);
    Point handle = centerOfView(vwRotate_);
    // The handle's frame is relative to the box, so the box's origin is added to bring both
    // centres into the view's coordinates.
    handle = Point(handle.x + vwTextContainer_->frame().x(), handle.y + vwTextContainer_->frame().y());
    // Gives the handle's direction from the centre, counted anticlockwise. Straight above the
    // centre the bearing is 90, and -(90 + 180) is -270, the same direction as 90.
    angleForRotateBtn_ = -float(pointPairToBearingDegrees(handle, centerOfTextContainer_) + 180);
    turnBox(rotateAngle_);
}

// ---- Notifications

void TextWatermarkView::windowisResizing() {
    // Only a box still being edited is committed: an applied record already
    // holds its fractions, and committing it again would measure its old
    // points against the new size.
    if (isEditorBoxShown()) applyWatermarksOnImage();
    waterMarkObj_ = nullptr;
    // Runs after the commit, so that a record saved just now is laid out at the new size along
    // with the rest.
    updateValuesOnResizing();
}

// Does the same pass for the final size. The box is closed by then if an earlier notice came, so
// nothing is committed twice.
void TextWatermarkView::windowEndResizing() { windowisResizing(); }

void TextWatermarkView::saveUnsavedChangesNotification() {
    applyWatermarksOnImage();
    // The field is looked at when the delay is over, not now, so a text put in meanwhile keeps its
    // turn.
    later(kResetRotationDelay, &TextWatermarkView::resetRotatedTextField,
          &TextWatermarkView::resetRotatedTextFieldPending_);
}

void TextWatermarkView::resetRotatedTextField() {
    if (!textField_ || !textField_->stringValue().empty()) return;
    if (sliderRotateAngle_) sliderRotateAngle_->setDoubleValue(0);
    // Called by hand to carry the new 0 from the slider into the angle field, the box's turn and
    // the current record.
    handleSliderRotationAngle(sliderRotateAngle_);
}

// ---- Carried, called by nothing

void TextWatermarkView::initSetup() {
    if (!hasSize() || !vwTextContainer_ || !textField_) return;
    const double W = frame().width(), H = frame().height();
    const Color red(1, 0, 0);
    auto record = std::make_shared<engine::AddWatermarkObject>();
    record->tagId = counterTagIds_++;
    record->fontName = "Helvetica";
    record->fontSize = float(20 / H);  // 20 points, kept as every record keeps its size
    record->txtStr.clear();
    record->alpha = 1;
    record->color = red;
    record->alignment = 0;
    waterMarkObj_ = record;
    boxLaidIn_ = frame().size;
    if (colorPickerForText_) colorPickerForText_->setColor(red);
    vwTextContainer_->setFrame(Rect(W / 2 - 80, H / 2 - 80, 120, 120));
    textField_->setStringValue("");
    textField_->setTextAlpha(1);
    textField_->setTextAttributes(watermarkAttributes(Font::named("Helvetica", 20), red,
                                                      colorPickerForTextStoke_ ? colorPickerForTextStoke_->color()
                                                                               : Color::black(),
                                                      0));
    textField_->becomeFirstResponder();
    sizeTextContainerFieldToFit();
    setTextAlginMentButtons(0);
    ColorPanel::sharedColorPanel().setShowsAlpha(true);
}

void TextWatermarkView::setHorizontalFlipWithFlag(bool flag) {
    flipHorizontal_ = flag;
    turnBox(flag ? 180 : 0);
}

void TextWatermarkView::setVerticalFlipWithFlag(bool flag) {
    flipVertical_ = flag;
    turnBox(flag ? 270 : 0);
}

}  // namespace tools
