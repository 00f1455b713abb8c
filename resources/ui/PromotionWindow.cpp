/*
 * Lays out a fixed 480 × 360 window from top to bottom, with y counted up from the bottom edge.
 * Texts and picture start empty and are reached through the owner's outlets, while the two push
 * buttons send their actions to it. The returned list owns the window; the outlets are plain
 * pointers into it.
 */
#include "resources/ui/PromotionWindow.h"

#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/TextField.h"
#include "platform/ui/Window.h"

namespace resources {

using namespace platform;
using namespace platform::ui;

namespace {

constexpr double kWidth = 480, kHeight = 360;

}  // namespace

TopLevelObjects buildPromotionWindow(Object* owner) {
    auto window = std::make_unique<Window>(Rect(0, 0, kWidth, kHeight), TitledWindowMask | ClosableWindowMask);
    window->setTitle("Before you go");
    window->setBackgroundColor(Color(37 / 255.0, 36 / 255.0, 40 / 255.0));
    View* content = window->contentView();
    // With a null owner the outlets are skipped, and the window is still built and returned.
    auto outlet = [owner](const char* name, Object* value) {
        if (owner) owner->setOutlet(name, value);
    };
    auto action = [owner](Control* control, const char* selector) {
        control->setTarget(owner);
        control->setAction(selector);
    };

    TextField* heading = TextField::labelWithString("You may also like", Rect(20, 322, kWidth - 40, 22));
    heading->setAlignment(TextAlignment::Center);
    heading->setTextColor(Color::gray(147 / 255.0));
    heading->setFont(Control::systemFontOfSize(12));
    content->addSubview(heading);

    // Centred: 240 - 48 = 192, so the picture spans x 192 to 288, and its top at 314 stays 8
    // points below the heading.
    auto* logo = new ImageView(Rect(kWidth / 2 - 48, 218, 96, 96));
    logo->setImageScaling(ImageScaling::ProportionallyUpOrDown);
    content->addSubview(logo);
    outlet("imgViewAppLogo", logo);

    TextField* name = TextField::labelWithString("", Rect(20, 186, kWidth - 40, 26));
    name->setAlignment(TextAlignment::Center);
    name->setTextColor(Color::gray(0.92));
    name->setFont(Control::systemFontOfSize(18));
    content->addSubview(name);
    outlet("lblAppName", name);

    TextField* desc = TextField::labelWithString("", Rect(30, 150, kWidth - 60, 30));
    desc->setAlignment(TextAlignment::Center);
    desc->setTextColor(Color::gray(0.8));
    desc->setFont(Control::systemFontOfSize(12));
    content->addSubview(desc);
    outlet("lblAppDesc", desc);

    // The strip between this button's bottom at 104 and the check box's top at 38 stays free for
    // the owner's page control.
    auto* open = new Button(Rect(kWidth / 2 - 70, 104, 140, 30));
    open->setTitle("Learn More");
    action(open, "btnOpenSuggestedAppTapped:");
    content->addSubview(open);

    // It sends no action, so the owner has to read its state through the outlet.
    auto* never = new Button(Rect(20, 14, 220, 24));
    never->setTitle("Don't show this again");
    never->setButtonType(ButtonType::Switch);
    content->addSubview(never);
    outlet("btnCheckDontShow", never);

    auto* quit = new Button(Rect(kWidth - 120, 12, 100, 28));
    quit->setTitle("Quit");
    action(quit, "btnQuitApp:");
    content->addSubview(quit);

    outlet("windowPromotion", window.get());
    TopLevelObjects objects;
    objects.push_back(std::move(window));
    return objects;
}

}  // namespace resources
