// The screen's geometry held to its numbers: the settings column, the
// default shapes and what hands them back, a band through a resize, the
// overlay record's defaults and resets, the font popup's height, and the
// snapshot's date.

#include <QTest>

#include "engine/Utils.h"
#include "tests/screen/ScreenFixture.h"
#include "tools/ImageWatermarkView.h"
#include "tools/LineRectView.h"
#include "tools/TouchDrawView.h"

namespace screen_tests {
namespace {

using namespace platform;
using namespace platform::ui;

engine::Utils& utils() { return engine::Utils::sharedUtils(); }

void expectNear(const Rect& a, const Rect& b, double tolerance = 1e-6) {
    EXPECT_NEAR(a.x(), b.x(), tolerance);
    EXPECT_NEAR(a.y(), b.y(), tolerance);
    EXPECT_NEAR(a.width(), b.width(), tolerance);
    EXPECT_NEAR(a.height(), b.height(), tolerance);
}

class Reframing : public EditingScreen {
protected:
    void SetUp() override {
        EditingScreen::SetUp();
        open("photo.jpg", 600, 400);
    }
    void open(const std::string& name, int w, int h) {
        screen().updateSelectedImageToBeFilteredWithPath(writePhoto(name, w, h));
        ASSERT_TRUE(waitFor([&] { return s().imageUrl == path(name) && s().resizedInputImage; }));
    }
    Size preview() const { return o().imgvwAfterBokesh->frame().size; }
    bool settled() {
        return !screen().renderRequests().isBusy() && !screen().maskRequests().isBusy() &&
               !screen().modeStepsPending() && !s().isRunningAlgorithm;
    }
    bool waitUntilSettled() {
        QTest::qWait(60);
        return waitFor([&] { return settled(); });
    }
};

TEST_F(Reframing, TheSettingsColumnStopsFiftyPointsShortOfItsContainersTop) {
    screen().setupRightSettingOptionWithSelectionIndex(screen::ToolTypeCircular);
    EXPECT_DOUBLE_EQ(o().vwSettingOptions->frame().height(), o().vwRightContainer->frame().height() - 50);
    EXPECT_DOUBLE_EQ(o().vwSettingOptions->frame().y(), 0);
    resizeWindow(1000, 620);
    ASSERT_TRUE(waitUntilSettled());
    EXPECT_DOUBLE_EQ(o().vwSettingOptions->frame().height(), o().vwRightContainer->frame().height() - 50);
    screen().setupRightSettingOptionWithSelectionIndex(screen::ToolTypeHorizontal);
    EXPECT_DOUBLE_EQ(o().vwSettingOptions->frame().height(), o().vwRightContainer->frame().height() - 50);
}

// The oval's default is only worked out; each band's is stored, both rects,
// and its outer rect handed back.
TEST_F(Reframing, TheDefaultShapesAreHandedBack) {
    o().imgvwAfterBokesh->setFrameSize(Size(1000, 600));
    const Size view(1000, 600);
    s().ovalRect = Rect(0.1, 0.2, 0.3, 0.4);
    const Rect oval = screen().initialBoundedRectForOval();
    EXPECT_EQ(s().ovalRect, Rect(0.1, 0.2, 0.3, 0.4)) << "nothing stored";
    expectNear(utils().convertedRectToFrameBase(oval, view), Rect(15, 15, 970, 570));

    s().hLineRectOuter = s().hLineRectInner = Rect();
    const Rect hOuter = screen().initialBoundedRectForHline();
    EXPECT_EQ(hOuter, s().hLineRectOuter);
    expectNear(utils().convertedRectToFrameBase(hOuter, view), Rect(-10, 50, 1020, 500));
    expectNear(utils().convertedRectToFrameBase(s().hLineRectInner, view), Rect(-10, 175, 1020, 250));

    s().vLineRectOuter = s().vLineRectInner = Rect();
    const Rect vOuter = screen().initialBoundedRectForVline();
    EXPECT_EQ(vOuter, s().vLineRectOuter);
    expectNear(utils().convertedRectToFrameBase(vOuter, view), Rect(50, -10, 900, 620));
    expectNear(utils().convertedRectToFrameBase(s().vLineRectInner, view), Rect(275, -10, 450, 620));
}

// The reset of the circular mode stores the default oval it is handed.
TEST_F(Reframing, TheCircularResetStoresTheDefaultOval) {
    screen().setupRightSettingOptionWithSelectionIndex(screen::ToolTypeCircular);
    ASSERT_TRUE(waitUntilSettled());
    const Size view = preview();
    s().ovalRect = Rect(0.1, 0.2, 0.3, 0.4);
    screen().btnResetCurrentEffectTapped(nullptr);
    expectNear(utils().convertedRectToFrameBase(s().ovalRect, view),
               Rect(15, 15, view.width - 30, view.height - 30), 1e-6);
}

// Through a resize the vertical band keeps its fractions across and spans
// the new height: each rect's height becomes H - y + 10.
TEST_F(Reframing, TheVerticalBandSpansTheViewAgainAfterAResize) {
    screen().setupRightSettingOptionWithSelectionIndex(screen::ToolTypeVertical);
    ASSERT_TRUE(waitUntilSettled());
    const Rect outer = s().vLineRectOuter, inner = s().vLineRectInner;
    const Size before = preview();
    resizeWindow(1000, 600);
    ASSERT_TRUE(waitUntilSettled());
    const Size now = preview();
    ASSERT_NE(now, before);
    tools::LineRectView* band = o().touchDrawView->lineRectvw();
    ASSERT_NE(band, nullptr);
    const Rect shownOuter = band->outerRectFrame(), shownInner = band->innerRectFrame();
    EXPECT_NEAR(shownOuter.x(), outer.x() * now.width, 1e-6);
    EXPECT_NEAR(shownOuter.width(), outer.width() * now.width, 1e-6);
    EXPECT_NEAR(shownOuter.y(), outer.y() * now.height, 1e-6);
    EXPECT_NEAR(shownOuter.height(), now.height - outer.y() * now.height + 10, 1e-6);
    EXPECT_NEAR(shownInner.x(), inner.x() * now.width, 1e-6);
    EXPECT_NEAR(shownInner.height(), now.height - inner.y() * now.height + 10, 1e-6);
}

// A horizontal band on a short preview with one outer bar far above it and
// the other dragged down to the last place a move of the band still shows
// it; the window then grows taller. Every bar must still take a real drag,
// after moving the band by its body where the bar lies off the preview.
class BandAtItsLimit : public Reframing {
protected:
    void SetUp() override {
        EditingScreen::SetUp();
        resizeWindow(1220, 298);  // a preview 188 points high for a 4:1 photo
        open("wide.jpg", 1600, 400);
        screen().setupRightSettingOptionWithSelectionIndex(screen::ToolTypeHorizontal);
        ASSERT_TRUE(waitUntilSettled());
        ASSERT_NEAR(preview().height, 188, 0.5);
    }
    tools::TouchDrawView* host() const { return o().touchDrawView; }
    Rect bar(int tag) const { return host()->lineRectvw()->viewWithTag(tag)->frame(); }
    QPoint at(Point p) const {
        return host()->mapTo(window.get(), QPoint(int(std::lround(p.x)), int(std::lround(host()->height() - p.y))));
    }
    void press(Point p) { QTest::mousePress(window->windowHandle(), Qt::LeftButton, {}, at(p)); }
    void moveTo(Point p) { QTest::mouseMove(window->windowHandle(), at(p)); }
    void release(Point p) { QTest::mouseRelease(window->windowHandle(), Qt::LeftButton, {}, at(p)); }
    // Up or down by whole points, a point at a time, as far as the band lets the bar go.
    void dragBar(int tag, double by) {
        const Point from(std::round(bar(tag).midX()), std::round(bar(tag).y() + 1));
        press(from);
        for (int k = 1; k <= int(std::abs(by)); ++k) moveTo(from + Point(0, by > 0 ? k : -k));
        release(from + Point(0, by));
    }
    // A press on the bar, after a move of the band by its body; what failed, or nothing.
    std::string takes(int tag) {
        const double height = preview().height, x = std::round(preview().width / 3);
        const Rect b = bar(tag), inner = host()->getLineRectInnerRect();
        const double on = std::round(b.y() + 1.5);
        // An inner bar from the middle, where it has room both ways; an
        // outer one brought just onto the preview.
        const double move = tag >= 1002 ? std::round(height / 2 - inner.midY())
                            : on < 1     ? 1 - on + 1
                            : on > height - 2 ? height - 2 - on
                                              : 0;
        if (move != 0) {
            if (!(inner.y() + move > 0 && inner.maxY() + move < height))
                return "bar " + std::to_string(tag) + " at " + std::to_string(b.y()) + " lies past every move of the band";
            // The body between the inner bars, away from the arrow marker.
            const Point grip(x, std::round(inner.y() + inner.height() / 4));
            const Rect before = host()->getLineRectOuterRect();
            press(grip);
            moveTo(grip + Point(0, move));
            release(grip + Point(0, move));
            if (std::abs(host()->getLineRectOuterRect().y() - before.y() - move) > 1e-6) return "the band did not move";
        }
        const Point p(x, std::round(bar(tag).y() + 1.5));
        const Rect outer = host()->getLineRectOuterRect(), sharp = host()->getLineRectInnerRect();
        auto changed = [&] { return host()->getLineRectOuterRect() != outer || host()->getLineRectInnerRect() != sharp; };
        press(p);
        moveTo(p + Point(0, 3));
        bool taken = changed();
        moveTo(p + Point(0, -3));
        taken = taken || changed();
        moveTo(p);
        release(p);
        return taken ? std::string()
                     : "bar " + std::to_string(tag) + " at " + std::to_string(p.y) + " did not take the drag, sharp " +
                           std::to_string(sharp.y()) + " + " + std::to_string(sharp.height());
    }
};

TEST_F(BandAtItsLimit, KeepsAnOuterBarWithinReachWhenTheWindowGrows) {
    dragBar(1001, 300);
    dragBar(1000, -300);
    ASSERT_GT(bar(1001).y(), preview().height + 40) << "the upper bar is far above the preview";
    ASSERT_LT(bar(1000).y(), -60) << "the lower bar is below it, at its limit";
    ASSERT_TRUE(waitUntilSettled());
    resizeWindow(1220, 336);
    ASSERT_TRUE(waitUntilSettled());
    ASSERT_NEAR(preview().height, 226, 0.5);
    // The lower bar first: once taken, it narrows the feather band so the other comes back.
    const std::string lower = takes(1000);
    EXPECT_EQ(lower, "") << "feather " << host()->getLineRectOuterRect().y() << " + " << host()->getLineRectOuterRect().height();
    for (int tag : {1002, 1003}) EXPECT_EQ(takes(tag), "");
}

// A new photo's overlay record: alpha 100, opaque white, no turn, no
// design, size 100 percent, the centred box.
TEST_F(Reframing, ANewPhotosOverlayRecordStartsFromItsDefaults) {
    ASSERT_TRUE(s().overlayObj);
    const engine::AddOverlayObject& r = *s().overlayObj;
    EXPECT_EQ(r.alpha, 100);
    EXPECT_EQ(r.bgcolor, std::optional(Color(1, 1, 1, 1)));
    EXPECT_EQ(r.angle, 0);
    EXPECT_EQ(r.imgName.value_or("(none)"), "");
    EXPECT_EQ(r.percentSize, 100);
    const Size view = preview();
    const double side = std::min(view.width, view.height) - 160;
    expectNear(utils().convertedRectToFrameBase(r.boundedRect, view),
               Rect((view.width - side) / 2, (view.height - side) / 2, side, side), 1e-6);
}

class OverlayMode : public Reframing {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(Reframing::SetUp());
        screen().btnOverlayToolTapped(nullptr);
        ASSERT_EQ(s().toolType, screen::ToolTypeOverlay);
        ASSERT_TRUE(s().overlayObj);
        ASSERT_TRUE(waitUntilSettled());
        design = s().overlayObj->imgName.value_or("");
        ASSERT_FALSE(design.empty());
    }
    // The record changed every way the tool changes it.
    void changeRecord() {
        engine::AddOverlayObject& r = *s().overlayObj;
        r.alpha = 40;
        r.angle = 30;
        r.percentSize = 60;
        r.bgcolor = Color(1, 0, 0, 1);
        r.boundedRect = Rect(0.05, 0.05, 0.2, 0.2);
    }
    // The record as the screen lays it: the centred box 80 points in. Once
    // the tool has reported, its own record: the shape at its full size, a
    // square of 99 percent of the smaller side on the same centre.
    void expectReset(bool reportedByTheTool = false) {
        const engine::AddOverlayObject& r = *s().overlayObj;
        EXPECT_EQ(r.imgName.value_or(""), design);
        EXPECT_EQ(r.alpha, 100);
        EXPECT_EQ(r.angle, 0);
        EXPECT_EQ(r.percentSize, 100);
        EXPECT_EQ(r.bgcolor, std::optional(Color(1, 1, 1, 1)));
        const Size view = preview();
        const double smaller = std::min(view.width, view.height);
        const double side = reportedByTheTool ? double(99 * float(smaller) / 100.0f) : smaller - 160;
        expectNear(utils().convertedRectToFrameBase(r.boundedRect, view),
                   Rect((view.width - side) / 2, (view.height - side) / 2, side, side), reportedByTheTool ? 0.01 : 1e-6);
    }
    std::string design;
};

TEST_F(OverlayMode, ItsResetKeepsTheDesignAndBringsBackTheRest) {
    changeRecord();
    screen().btnResetCurrentEffectTapped(nullptr);
    expectReset();
    EXPECT_FALSE(o().imageWatermarkView->isHidden());
    EXPECT_EQ(o().imageWatermarkView->frame(), o().imgvwAfterBokesh->frame());
}

TEST_F(OverlayMode, ANewPhotoEntersItAgainWithTheDefaultShape) {
    changeRecord();
    s().lastExportedImage = s().resizedInputImage;
    screen().updateSelectedImageToBeFilteredWithPath(writePhoto("next.jpg", 400, 500));
    ASSERT_TRUE(waitFor([&] { return s().imageUrl == path("next.jpg"); }));
    EXPECT_EQ(s().toolType, screen::ToolTypeOverlay);
    expectReset();
    EXPECT_FALSE(o().imageWatermarkView->isHidden());
    EXPECT_EQ(o().imageWatermarkView->frame(), o().imgvwAfterBokesh->frame());
    // The tool's report: the shape's mask and picture reach the render, with
    // the tool's own record of the new photo's shape, none of the old one.
    ASSERT_TRUE(waitFor([&] { return s().maskImage && s().overlayImage; }));
    ASSERT_TRUE(waitUntilSettled());
    expectReset(true);
}

// The font popup: 210 points for more than four families, 36 a row and
// 30 more for fewer.
TEST_F(Reframing, TheFontPopupIsAsHighAsItsList) {
    screen().loadFonts();
    ASSERT_GT(s().arrFontList.size(), 4u);
    screen().selectFontTapped(nullptr);
    EXPECT_EQ(o().vwPopupWithTableOptions->frame(), Rect(0, 0, 193, 210));
    screen().removeAttachedPopupWindow();
    s().arrFontList = {"System Default", "Liberation Sans"};
    screen().selectFontTapped(nullptr);
    EXPECT_EQ(o().vwPopupWithTableOptions->frame(), Rect(0, 0, 193, 102));
    screen().removeAttachedPopupWindow();
}

// Hours on the twelve-hour clock with two digits, minutes with two, the
// seconds without a leading zero.
TEST(SnapshotDate, IsOnTheTwelveHourClock) {
    struct Case {
        QTime time;
        const char* text;
    };
    const QDate day(2026, 3, 9);
    for (const Case& c : {Case{QTime(21, 5, 7), "Mar-09-2026 09:05:7 PM"}, Case{QTime(0, 30, 45), "Mar-09-2026 12:30:45 AM"},
                          Case{QTime(12, 0, 0), "Mar-09-2026 12:00:0 PM"}, Case{QTime(9, 59, 59), "Mar-09-2026 09:59:59 AM"}})
        EXPECT_EQ(screen::MainScreenViewController::presetDateString(QDateTime(day, c.time)), c.text);
}

}  // namespace
}  // namespace screen_tests
