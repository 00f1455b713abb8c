// The share menu and its delegates: the choice is told, the chosen
// service's delegate is asked for, and a share that fails says so to it.

#include <gtest/gtest.h>

#include <QAction>
#include <QClipboard>
#include <QGuiApplication>
#include <QMenu>

#include "platform/ui/SharingServicePicker.h"
#include "tests/support/EventLoop.h"

using namespace platform::ui;

namespace {

// Plays both delegate roles and logs them into one list, so the order of calls across the two can
// be compared.
struct Delegates : SharingServicePickerDelegate, SharingServiceDelegate {
    std::vector<std::string> heard;
    SharingServiceDelegate* sharingServicePicker_delegateForSharingService(SharingServicePicker&,
                                                                           SharingServicePicker::Service) override {
        heard.push_back("delegate for service");
        // Returning itself is what lets this object also hear of a failed share.
        return this;
    }
    void sharingServicePicker_didChooseSharingService(SharingServicePicker&,
                                                      const SharingServicePicker::Offer* offer) override {
        // A null offer means the menu closed without a choice.
        heard.push_back(offer ? "chose " + offer->title : "chose nothing");
    }
    void sharingService(SharingServicePicker::Service, const QImage&, const std::string& error) override {
        heard.push_back("failed: " + error);
    }
};

// Picks the menu entry of that title (none: closes the menu) and waits for the answer.
void choose(SharingServicePicker& picker, const char* title, bool& answered) {
    // The callback holds a reference to answered, so the caller's flag must live until the answer
    // comes; the wait below sees to that.
    picker.showRelativeToView(nullptr, [&](const SharingServicePicker::Offer*) { answered = true; });
    QMenu* menu = picker.menu();
    ASSERT_NE(menu, nullptr);
    for (QAction* a : menu->actions())
        if (title && a->text() == title) a->trigger();
    // Triggering an action from code does not close its menu, so it is hidden in either case.
    // Without a title nothing was triggered, and the closing itself is the answer.
    menu->hide();
    ASSERT_TRUE(testing_support::runEventsUntil([&] { return answered; }));
}

}  // namespace

TEST(SharingServicePicker, TellsItsDelegatesOfTheChoiceAndOfAFailedShare) {
    QImage picture(8, 6, QImage::Format_RGBA8888_Premultiplied);
    picture.fill(Qt::red);
    // A null title picks nothing. The null image shows that the choice is still told and the
    // delegate still asked for before the share fails.
    const struct {
        const char* name;
        QImage image;
        const char* title;
        std::vector<std::string> heard;
    } cases[] = {
        {"copied", picture, "Copy Image", {"chose Copy Image", "delegate for service"}},
        {"nothing to share", QImage(), "Copy Image",
         {"chose Copy Image", "delegate for service", "failed: There is no image to share."}},
        {"no choice", picture, nullptr, {"chose nothing"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Emptied for each case, so an image found later was put there by this case.
        QGuiApplication::clipboard()->clear();
        // Declared before the picker, which holds a pointer to it, and so destroyed after it.
        Delegates delegates;
        SharingServicePicker picker(c.image, "shot");
        picker.setDelegate(&delegates);
        bool answered = false;
        // An ASSERT inside choose() leaves only that function; this wrapper stops the test as
        // well.
        ASSERT_NO_FATAL_FAILURE(choose(picker, c.title, answered));
        EXPECT_EQ(delegates.heard, c.heard);
        if (std::string(c.name) == "copied") {
            // The copied image may not be readable at once, so the event loop runs until it is.
            ASSERT_TRUE(testing_support::runEventsUntil([] { return !QGuiApplication::clipboard()->image().isNull(); }));
            EXPECT_EQ(QGuiApplication::clipboard()->image().size(), QSize(8, 6));
        }
    }
}
