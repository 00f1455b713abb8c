// The callouts attached to the screen's controls (tips, the Auto Focus
// note, the popup lists), the outside click that closes a popup, the
// processing cover and the loading overlay with its frame loop.

#include "tests/screen/ScreenFixture.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QScreen>
#include <QTest>


#include "engine/ApplicationState.h"
#include "platform/dispatch/Dispatch.h"
#include "platform/ui/AttachedWindow.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/NotificationCenter.h"
#include "platform/ui/UserDefaults.h"
#include "resources/ImageResources.h"
#include "tests/support/Fixtures.h"
#include "tests/support/PoolBlocker.h"

namespace screen_tests {

using namespace platform;
using namespace platform::ui;

namespace {

UserDefaults& defaults() { return UserDefaults::standardUserDefaults(); }

engine::ApplicationState& app() { return engine::ApplicationState::shared(); }

// Hears the actions sent to it.
struct Recorder : Object {
    std::vector<std::string> heard;
    bool tryToPerform(std::string_view action, Object*) override {
        heard.emplace_back(action);
        return true;
    }
};

}  // namespace

class Tips : public EditingScreen {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(EditingScreen::SetUp());
        defaults().removeObjectForKey("dontShowTips");
    }
    AttachedWindow* callout() { return dynamic_cast<AttachedWindow*>(s().attachedPopUpWindow.data()); }
    // A mode row chosen as a click on the menu chooses it, the click lock lifted.
    void chooseMode(long row) {
        o().tblMenuItems->selectRow(row);
        screen().enableTblvwClick();
    }
    // The tip of the mode shows once its short delay has passed.
    bool tipShownFor(View* hosted) {
        waitFor([&] { return !screen().tipPending(); });
        QApplication::processEvents();
        return callout() && callout()->hostedView() == hosted && callout()->isVisible();
    }
    // Covered: open, save and share disabled, the window fixed in size.
    // Uncovered, save and share come back only with a photo to save.
    void expectCovered(bool covered) {
        EXPECT_EQ(app().isUiDisabled(), covered);
        EXPECT_EQ(o().disableMainContainerVw->superview() == screen().view(), covered);
        EXPECT_EQ(o().btnAddPhoto->isEnabled(), !covered);
        const bool open = app().selectedImageFile() != nullptr;
        EXPECT_EQ(o().btnExport->isEnabled(), !covered && open);
        EXPECT_EQ(o().btnShareService->isEnabled(), !covered && open);
        EXPECT_EQ(bool(window->styleMask() & ResizableWindowMask), !covered);
    }
    // The settings panel of the control a callout hangs from, on the screen.
    void showPanel(View* panel) {
        ASSERT_NE(panel, nullptr);
        panel->setFrameOrigin(Point(800, 200));
        screen().view()->addSubview(panel);
        panel->setHidden(false);
    }
    // Runs the loop until the loader's frames have gone round once (true),
    // noting whether the screen was uncovered meanwhile.
    bool loaderWentRound(bool& uncovered) {
        QElapsedTimer clock;
        clock.start();
        int32_t last = s().loaderCounter;
        while (clock.elapsed() < 60000) {  // generous: a loaded machine draws the frames slowly
            QTest::qWait(2);
            if (o().vwLoading->isHidden() || o().btnAddPhoto->isEnabled() || !app().isUiDisabled()) uncovered = true;
            if (s().loaderCounter < last) return true;
            last = s().loaderCounter;
        }
        return false;
    }
    void openSmallPhoto() {
        drop(writePhoto("tips.jpg", 80, 60));
        ASSERT_NE(s().inputImage, nullptr);
    }
};

TEST_F(Tips, EachModeShowsItsTipOnceAndNoneAfterDontShowTips) {
    ASSERT_NO_FATAL_FAILURE(openSmallPhoto());
    // The clock runs from the choice on, so what it measures is a lower
    // bound however late the test looks.
    QElapsedTimer sinceChoice;
    sinceChoice.start();
    chooseMode(1);
    ASSERT_TRUE(tipShownFor(o().vwTips));
    EXPECT_EQ(o().effectName->stringValue(), "Custom");
    EXPECT_EQ(o().effectMsg->stringValue(),
              "Paint the area you want to highlight from your image. Erase to rub off the unwanted highlighted area.");
    EXPECT_GT(o().effectGif->animationFrameCount(), 1u);
    EXPECT_TRUE(defaults().boolForKey("Custom"));
    EXPECT_EQ(window->childWindows().size(), 1u);
    expectCovered(true);
    // The animation starts half a second after the tip, which shows 0.05 s
    // after the choice; replay stays off for the 2.6 s it plays.
    ASSERT_TRUE(waitFor([&] { return o().effectGif->animates(); }));
    EXPECT_GE(sinceChoice.elapsed(), 50 + 500);
    EXPECT_FALSE(o().btnReplayOnTips->isEnabled());
    ASSERT_TRUE(waitFor([&] { return o().btnReplayOnTips->isEnabled(); }));
    EXPECT_GE(sinceChoice.elapsed(), 50 + 500 + 2600);
    EXPECT_FALSE(o().effectGif->animates());

    screen().btnCloseOnTipsTapped(o().btnReplayOnTips);
    EXPECT_EQ(callout(), nullptr);
    expectCovered(false);

    // Another mode has its own tip; back in the first, none again.
    chooseMode(2);
    ASSERT_TRUE(tipShownFor(o().vwTips));
    EXPECT_EQ(o().effectName->stringValue(), "Circular");
    screen().btnCloseOnTipsTapped(nullptr);
    chooseMode(1);
    EXPECT_FALSE(tipShownFor(o().vwTips));

    // Closed with "don't show" on, no mode shows one any more.
    defaults().removeObjectForKey("Custom");
    chooseMode(3);
    ASSERT_TRUE(tipShownFor(o().vwTips));
    o().checkDontShowTips->setState(ControlStateValueOn);
    screen().btnCloseOnTipsTapped(o().checkDontShowTips);
    EXPECT_TRUE(defaults().boolForKey("dontShowTips"));
    for (long row : {4L, 1L}) {
        chooseMode(row);
        EXPECT_FALSE(tipShownFor(o().vwTips)) << row;
        expectCovered(false);
    }
}

// Pictures to look at: the tip beside the mode menu, and the whole screen.
TEST_F(Tips, TheTipCalloutPicture) {
    ASSERT_NO_FATAL_FAILURE(openSmallPhoto());
    chooseMode(0);
    ASSERT_TRUE(tipShownFor(o().vwTips));
    QTest::qWait(1500);
    const QImage tip = callout()->grab().toImage();
    ASSERT_FALSE(tip.isNull());
    EXPECT_TRUE(tip.save(QString::fromStdString(testing_support::artifactPath("tips-callout.png"))));
    if (QScreen* display = QGuiApplication::primaryScreen())
        display->grabWindow(0).save(QString::fromStdString(testing_support::artifactPath("tips-screen.png")));
    screen().btnCloseOnTipsTapped(nullptr);
    ASSERT_NO_FATAL_FAILURE(showPanel(o().vwCrop));
    screen().selectCropRatioTapped(nullptr);
    QTest::qWait(300);
    if (QScreen* display = QGuiApplication::primaryScreen())
        display->grabWindow(0).save(QString::fromStdString(testing_support::artifactPath("popup-screen.png")));
}

TEST_F(Tips, WithNoModeChosenTheTipShowsNothing) {
    ASSERT_EQ(s().menuSelectedIndex, -1);
    screen().showTipsScreen();
    EXPECT_EQ(callout(), nullptr);
    expectCovered(false);
}

TEST_F(Tips, TheAutoFocusNoteShowsOnce) {
    defaults().removeObjectForKey("helpAutoFindDiaplayed");
    ASSERT_NO_FATAL_FAILURE(showPanel(o().vwAutoFind));
    screen().showHelpTipForAutoFindOption();
    ASSERT_NE(callout(), nullptr);
    EXPECT_EQ(callout()->hostedView(), o().vwHelpTips);
    EXPECT_TRUE(callout()->hasArrow());
    EXPECT_TRUE(defaults().hasKey("helpAutoFindDiaplayed"));
    expectCovered(true);
    screen().btnOkGotItOnTapped(nullptr);
    EXPECT_EQ(callout(), nullptr);
    expectCovered(false);
    screen().showHelpTipForAutoFindOption();
    EXPECT_EQ(callout(), nullptr);
    expectCovered(false);
}

TEST_F(Tips, AClickInsideThePopupListKeepsItAndAClickElsewhereClosesItAndReachesItsTarget) {
    Recorder target;
    auto* other = new Button(Rect(400, 300, 80, 30), "Other");
    other->setTarget(&target);
    other->setAction("otherTapped:");
    screen().view()->addSubview(other);
    ASSERT_NO_FATAL_FAILURE(showPanel(o().vwCrop));

    screen().selectCropRatioTapped(nullptr);
    ASSERT_NE(callout(), nullptr);
    EXPECT_EQ(callout()->hostedView(), o().vwPopupWithTableOptions);
    EXPECT_EQ(s().flagCurrentAttachPopupType, 5);
    EXPECT_EQ(o().vwPopupWithTableOptions->frame(), Rect(0, 0, 197, 210));
    EXPECT_FALSE(callout()->hasArrow());
    EXPECT_NE(s().mouseEventMonitor, nullptr);
    expectCovered(false);

    QTest::mouseClick(o().vwPopupWithTableOptions, Qt::LeftButton, {}, QPoint(5, 5));
    ASSERT_NE(callout(), nullptr);
    EXPECT_TRUE(callout()->isVisible());

    QTest::mouseClick(other, Qt::LeftButton, {}, QPoint(10, 10));
    EXPECT_EQ(callout(), nullptr);
    EXPECT_EQ(s().mouseEventMonitor, nullptr);
    EXPECT_EQ(target.heard, std::vector<std::string>{"otherTapped:"});
    // The popup's view is the interface file's again, ready for the next one.
    EXPECT_EQ(o().vwPopupWithTableOptions->superview(), nullptr);
}

// The monitor a popup list left behind closes whatever callout shows at the
// next outside click; a tip closed that way uncovers the screen too.
TEST_F(Tips, AnOutsideClickThatClosesATipAlsoUncoversTheScreen) {
    auto* other = new Button(Rect(400, 300, 80, 30), "Other");
    screen().view()->addSubview(other);
    ASSERT_NO_FATAL_FAILURE(showPanel(o().vwCrop));
    screen().selectCropRatioTapped(nullptr);
    screen().removeAttachedPopupWindow();  // as a choice in the list does
    ASSERT_NE(s().mouseEventMonitor, nullptr);
    s().menuSelectedIndex = 2;
    screen().showTipsScreen();
    ASSERT_NE(callout(), nullptr);
    expectCovered(true);
    QTest::mouseClick(other, Qt::LeftButton, {}, QPoint(10, 10));
    EXPECT_EQ(callout(), nullptr);
    expectCovered(false);
}

TEST_F(Tips, OpeningTheFontPopupWhileTheRatioPopupShowsReplacesIt) {
    ASSERT_NO_FATAL_FAILURE(showPanel(o().vwCrop));
    ASSERT_NO_FATAL_FAILURE(showPanel(o().vwWatermarkSetting));
    screen().selectCropRatioTapped(nullptr);
    QPointer<Window> ratio = s().attachedPopUpWindow;
    ASSERT_TRUE(ratio);
    screen().selectFontTapped(nullptr);
    ASSERT_NE(callout(), nullptr);
    EXPECT_NE(s().attachedPopUpWindow, ratio);
    EXPECT_EQ(s().flagCurrentAttachPopupType, 0);
    EXPECT_EQ(o().vwPopupWithTableOptions->frame().width(), 193);
    EXPECT_EQ(callout()->hostedView(), o().vwPopupWithTableOptions);
    QApplication::processEvents();
    EXPECT_FALSE(ratio && ratio->isVisible());
    EXPECT_EQ(window->childWindows().size(), 1u);
}

TEST_F(Tips, TheLoaderShowsFramesOneToFiftyFiveThenStartsAgainUnderTheSameCover) {
    screen().showLoading(true, "Saving");
    ASSERT_FALSE(o().vwLoading->isHidden());
    ASSERT_EQ(s().loaderCounter, 1);
    ASSERT_NE(s().loadertimer, nullptr);
    expectCovered(true);
    // Ticks by hand; the timer's own wait for the event loop.
    auto frame = [](int n) { return resources::imageNamed("loader" + std::to_string(n) + ".png"); };
    ASSERT_NE(frame(1), nullptr);
    for (int n = 1; n <= 55; ++n) {
        screen().performLaoderAnimationWithCounter();
        ASSERT_NE(o().imgLoader->image(), nullptr);
        ASSERT_EQ(o().imgLoader->image()->bitmap(), frame(n)->bitmap()) << n;
    }
    EXPECT_EQ(s().loaderCounter, 56);
    screen().performLaoderAnimationWithCounter();
    EXPECT_EQ(s().loaderCounter, 1);
    EXPECT_FALSE(o().vwLoading->isHidden());
    EXPECT_EQ(o().txtLoading->stringValue(), "Saving");
    EXPECT_NE(s().loadertimer, nullptr);
    expectCovered(true);
    screen().performLaoderAnimationWithCounter();
    EXPECT_EQ(o().imgLoader->image()->bitmap(), frame(1)->bitmap());

    // A show while the frames run takes the overlay down.
    screen().showLoading(true, "Saving");
    EXPECT_TRUE(o().vwLoading->isHidden());
    EXPECT_EQ(s().loadertimer, nullptr);
    expectCovered(false);
}

TEST_F(Tips, TheLoaderTimerReachesTheLastFrameNoSoonerThanFiftyFiveTicks) {
    QElapsedTimer clock;
    screen().showLoading(true, "Loading");
    clock.start();
    ASSERT_TRUE(waitFor([&] { return s().loaderCounter > 55; }));
    EXPECT_GE(clock.elapsed(), 550 - 20);
    // The loop goes round again with the overlay up.
    ASSERT_TRUE(waitFor([&] { return s().loaderCounter > 1 && s().loaderCounter < 10; }));
    EXPECT_FALSE(o().vwLoading->isHidden());
    expectCovered(true);
    screen().showLoading(false, "");
    EXPECT_TRUE(o().vwLoading->isHidden());
    expectCovered(false);
}

// The read waits behind a busy pool, so each open outlasts a frame loop.
TEST_F(Tips, ALongOpenStaysCoveredThroughTheFrameLoopsUntilItIsIn) {
    const std::string first = writePhoto("long-one.jpg", 5000, 4000);
    const std::string second = writePhoto("long-two.jpg", 4000, 5000);
    bool uncoveredEarly = false;
    auto watch = [&](const std::string& wanted) {
        return waitFor([&] {
            if (s().imageUrl != wanted && (o().vwLoading->isHidden() || o().btnAddPhoto->isEnabled() ||
                                           !app().isUiDisabled()))
                uncoveredEarly = true;
            return s().imageUrl == wanted;
        });
    };
    {
        testing_support::PoolBlocker busy;
        screen().updateSelectedImageToBeFilteredWithPath(first);
        EXPECT_TRUE(loaderWentRound(uncoveredEarly));
    }
    ASSERT_TRUE(watch(first));
    EXPECT_FALSE(uncoveredEarly);
    EXPECT_TRUE(o().vwLoading->isHidden());
    expectCovered(false);

    // Two overlapping long opens: covered until the later one is in.
    {
        testing_support::PoolBlocker busy;
        screen().updateSelectedImageToBeFilteredWithPath(first);
        QTest::qWait(100);
        screen().updateSelectedImageToBeFilteredWithPath(second);
        EXPECT_TRUE(loaderWentRound(uncoveredEarly));
    }
    ASSERT_TRUE(watch(second));
    EXPECT_FALSE(uncoveredEarly);
    EXPECT_EQ(s().inputImage->size(), Size(4000, 5000));
    EXPECT_TRUE(o().vwLoading->isHidden());
    expectCovered(false);
    EXPECT_FALSE(app().isSubWindowOpened());
}

// Help > Tips during a long open leaves the cover alone: no tip shows whose
// closing would give the Open button back while the file is read.
TEST_F(Tips, HelpTipsIsIgnoredWhileTheScreenIsCovered) {
    ASSERT_NO_FATAL_FAILURE(openSmallPhoto());
    chooseMode(2);
    ASSERT_TRUE(tipShownFor(o().vwTips));
    screen().btnCloseOnTipsTapped(nullptr);
    expectCovered(false);
    // Uncovered, the menu item shows the mode's tip again.
    NotificationCenter::defaultCenter().postNotificationName("notificationShowTips");
    ASSERT_TRUE(tipShownFor(o().vwTips));
    screen().btnCloseOnTipsTapped(nullptr);

    const std::string large = writePhoto("long.jpg", 5000, 4000);
    {
        testing_support::PoolBlocker busy;
        screen().updateSelectedImageToBeFilteredWithPath(large);
        ASSERT_FALSE(o().vwLoading->isHidden());
        expectCovered(true);
        NotificationCenter::defaultCenter().postNotificationName("notificationShowTips");
        QApplication::processEvents();
        EXPECT_FALSE(tipShownFor(o().vwTips)) << "a tip over the cover";
        // Had one shown, its close button is what the user would press next.
        if (tipShownFor(o().vwTips)) screen().btnCloseOnTipsTapped(nullptr);
        expectCovered(true);
    }
    ASSERT_TRUE(waitFor([&] { return s().imageUrl == large; }));
    expectCovered(false);
}

// Where each callout hangs: its anchor in the screen's view, on the screen
// through the window, and the side it lies on.
class CalloutPlacement : public Tips {
protected:
    // The callout's anchor as the screen's view has it.
    Point anchorInView() {
        const Point onScreen = callout()->anchorOnScreen();
        const Rect w = window->frame();
        return screen().view()->convertPointFromView(Point(onScreen.x - w.x(), onScreen.y - w.y()), nullptr);
    }
    // The control's bounds in the screen's view.
    Rect inView(View* control) { return screen().view()->convertRectFromView(control->bounds(), control); }
    void expectAnchor(Point expected) {
        const Point a = anchorInView();
        EXPECT_NEAR(a.x, expected.x, 1e-6);
        EXPECT_NEAR(a.y, expected.y, 1e-6);
    }
};

TEST_F(CalloutPlacement, ThePopupListsHangBelowTheirFields) {
    ASSERT_NO_FATAL_FAILURE(showPanel(o().vwWatermarkSetting));
    screen().selectFontTapped(nullptr);
    ASSERT_NE(callout(), nullptr);
    EXPECT_EQ(callout()->side(), AttachedWindowPosition::Below);
    const Rect font = inView(o().lblSelectedFontName);
    expectAnchor(Point(font.x() - 23 + o().lblSelectedFontName->frame().width() / 2, font.y() + 23));
    EXPECT_EQ(callout()->cornerRadius(), 0);
    EXPECT_FALSE(callout()->calloutShadow());

    ASSERT_NO_FATAL_FAILURE(showPanel(o().vwCrop));
    screen().selectCropRatioTapped(nullptr);
    ASSERT_NE(callout(), nullptr);
    EXPECT_EQ(callout()->side(), AttachedWindowPosition::Below);
    const Rect ratio = inView(o().txtCropRatio);
    expectAnchor(Point(ratio.x() - 16 + o().txtCropRatio->frame().width() / 2, ratio.y() + 23));
}

// Each mode row's tip points at the middle of its 50-point row, reaching
// down from the first three rows and up from the last two.
TEST_F(CalloutPlacement, EachTipPointsAtItsRowOfTheModeMenu) {
    const double menuTop = o().vwBottom->frame().height() + o().scrTblview->frame().y() +
                           o().scrTblview->frame().height();
    const double x = screen().view()->frame().width() - 80;
    for (int32_t row = 0; row < 5; ++row) {
        SCOPED_TRACE(row);
        s().menuSelectedIndex = row;
        screen().showTipsScreen();
        ASSERT_NE(callout(), nullptr);
        EXPECT_EQ(callout()->hostedView(), o().vwTips);
        expectAnchor(Point(x, menuTop - 50.0 * row - 25));
        EXPECT_EQ(callout()->side(), row <= 2 ? AttachedWindowPosition::LeftBottom : AttachedWindowPosition::LeftTop);
        EXPECT_TRUE(callout()->hasArrow());
        EXPECT_TRUE(callout()->calloutShadow());
        EXPECT_EQ(callout()->cornerRadius(), 10);
        screen().btnCloseOnTipsTapped(nullptr);
    }
}

TEST_F(CalloutPlacement, TheAutoFocusNotePointsAtItsButtonFromTheLeft) {
    defaults().removeObjectForKey("helpAutoFindDiaplayed");
    ASSERT_NO_FATAL_FAILURE(showPanel(o().vwAutoFind));
    screen().showHelpTipForAutoFindOption();
    ASSERT_NE(callout(), nullptr);
    EXPECT_EQ(callout()->side(), AttachedWindowPosition::LeftBottom);
    const Rect button = inView(o().btnAutoFocus);
    expectAnchor(Point(button.x() - 16 + o().btnAutoFocus->frame().width() / 2, button.y() + 13));
    EXPECT_FALSE(callout()->calloutShadow());
    EXPECT_EQ(callout()->cornerRadius(), 2);
    screen().btnOkGotItOnTapped(nullptr);
}

// A tag that names no list opens nothing and leaves no monitor to close
// the next callout.
TEST_F(CalloutPlacement, AnUnknownPopupTagOpensNothingAndWatchesNoClicks) {
    ASSERT_NO_FATAL_FAILURE(showPanel(o().vwCrop));
    screen().addAttachedPopupWindowWithTag(3);
    EXPECT_EQ(callout(), nullptr);
    EXPECT_EQ(s().mouseEventMonitor, nullptr);
    screen().addAttachedPopupWindowWithTag(5);
    EXPECT_NE(callout(), nullptr);
    EXPECT_NE(s().mouseEventMonitor, nullptr);
}

}  // namespace screen_tests
