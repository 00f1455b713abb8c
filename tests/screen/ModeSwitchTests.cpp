// The mode menu and the mode switch under real clicks, and the tools'
// shapes on mode entry and after the window has changed size.

#include "tests/screen/ScreenFixture.h"

#include <QApplication>
#include <QCoreApplication>
#include <QEnterEvent>
#include <QElapsedTimer>
#include <QImage>
#include <QTest>

#include <algorithm>
#include <cmath>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "engine/ApplicationState.h"
#include "engine/CropObject.h"
#include "engine/FocusComposition.h"
#include "engine/Utils.h"
#include "platform/text/Font.h"
#include "platform/ui/NotificationCenter.h"
#include "screen/MenuTableCell.h"
#include "screen/ShellNotifications.h"
#include "tests/support/EventLoop.h"
#include "tests/support/Fixtures.h"
#include "tests/support/ToolShapes.h"

namespace screen_tests {

using namespace platform;
using namespace platform::ui;
using screen::MainScreenOutlets;

namespace {

using Box = testing_support::FocusBox;
using testing_support::focusBox;

void expectSameBox(const Box& a, const Box& b, double tolerance) {
    EXPECT_NEAR(a.left, b.left, tolerance);
    EXPECT_NEAR(a.top, b.top, tolerance);
    EXPECT_NEAR(a.right, b.right, tolerance);
    EXPECT_NEAR(a.bottom, b.bottom, tolerance);
}

bool inContent(const View* panel, const View* content) { return panel && panel->superview() == content; }

}  // namespace

class ModeSwitch : public EditingScreen {
protected:
    void SetUp() override {
        EditingScreen::SetUp();
        screen().updateSelectedImageToBeFilteredWithPath(writePhoto("photo.jpg", 600, 400));
        ASSERT_TRUE(waitFor([&] { return s().resizedInputImage != nullptr; }));
        ASSERT_NE(o().tblMenuItems, nullptr);
    }

    // A real click in the middle of the menu row.
    void clickRow(long row) {
        View* cell = o().tblMenuItems->viewAtRow(row);
        ASSERT_NE(cell, nullptr);
        // Through the window, as the window system delivers it.
        QTest::mouseClick(window->windowHandle(), Qt::LeftButton, {},
                          cell->mapTo(window.get(), QPoint(20, cell->height() / 2)));
    }
    void chooseMode(long row) {
        clickRow(row);
        // Past the menu's click lock, which lets go half a second later.
        EXPECT_TRUE(waitFor([&] { return !s().isEffectApplying; }));
    }
    bool settled() {
        return !screen().renderRequests().isBusy() && !screen().maskRequests().isBusy() &&
               !screen().modeStepsPending();
    }
    bool waitUntilSettled() {
        QTest::qWait(120);
        return waitFor([&] { return settled(); });
    }
    // A button of that title right inside the view, clicked as the user does.
    void clickButton(View* parent, const std::string& title) {
        for (View* v : parent->subviews())
            if (auto* b = dynamic_cast<Button*>(v); b && b->title() == title) {
                QTest::mouseClick(b, Qt::LeftButton, {}, QPoint(b->width() / 2, b->height() / 2));
                return;
            }
        ADD_FAILURE() << "no button " << title;
    }
    void paintStroke(double fromX, double toX, double atY) {
        tools::AKPaintView* canvas = o().paintView;
        const int w = canvas->width(), h = canvas->height(), y = int(atY * h);
        QTest::mousePress(canvas, Qt::LeftButton, {}, QPoint(int(fromX * w), y));
        for (int x = int(fromX * w) + 5; x <= int(toX * w); x += 5) QTest::mouseMove(canvas, QPoint(x, y));
        QTest::mouseRelease(canvas, Qt::LeftButton, {}, QPoint(int(toX * w), y));
    }
};

// Each row enters its mode: its title, its panels stacked in the settings
// column and no others, and its tool over the preview.
TEST_F(ModeSwitch, EachMenuRowShowsItsPanelsAndTool) {
    const MainScreenOutlets& c = o();
    EXPECT_DOUBLE_EQ(c.vwMenuSetting->frame().width(), 160);
    ASSERT_NE(dynamic_cast<screen::MenuTableCell*>(c.tblMenuItems->viewAtRow(0)), nullptr);
    EXPECT_FALSE(static_cast<TableCellView*>(c.tblMenuItems->viewAtRow(0))->textField()->isHidden());

    struct Mode {
        long row;
        const char* title;
        View* MainScreenOutlets::*topPanel;
        bool shapeTool, paintCanvas;
    };
    const Mode modes[] = {
        {2, "CIRCULAR ADJUSTMENT", nullptr, true, false},
        {0, "EDGE ADJUSTMENT", &MainScreenOutlets::vwAutoFind, false, true},
        {3, "HORIZONTAL ADJUSTMENT", nullptr, true, false},
        {1, "CUSTOM ADJUSTMENT", &MainScreenOutlets::vwMasking, false, true},
        {4, "VERTICAL ADJUSTMENT", nullptr, true, false},
    };
    View* const topPanels[] = {c.vwAutoFind, c.vwMasking, c.vwOverlaySetting, c.vwCrop, c.vwRotate,
                               c.vwWatermarkSetting, c.vwMotion};
    for (const Mode& m : modes) {
        SCOPED_TRACE(m.title);
        chooseMode(m.row);
        EXPECT_EQ(s().toolType, m.row);
        EXPECT_EQ(s().menuSelectedIndex, m.row);
        EXPECT_EQ(c.lblSettingTitle->stringValue(), m.title);
        EXPECT_DOUBLE_EQ(c.vwMenuSetting->frame().width(), 70);
        EXPECT_EQ(c.tblMenuItems->selectedRow(), -1) << "the table keeps no selection of its own";
        for (long row = 0; row < 5; ++row) {
            auto* cell = dynamic_cast<screen::MenuTableCell*>(c.tblMenuItems->viewAtRow(row));
            ASSERT_NE(cell, nullptr);
            EXPECT_EQ(cell->isSelected, row == m.row);
            EXPECT_TRUE(cell->textField()->isHidden()) << "once a mode is chosen the menu shows images only";
        }
        View* top = m.topPanel ? c.*m.topPanel : nullptr;
        for (View* panel : topPanels) EXPECT_EQ(inContent(panel, c.scrollContentView), panel == top);
        ASSERT_TRUE(inContent(c.vwBlur, c.scrollContentView));
        ASSERT_TRUE(inContent(c.vwInfocus, c.scrollContentView));
        // Stacked from the top: the top panel, the background panel, the in-focus panel.
        const double contentHeight = c.scrollContentView->frame().height();
        const double topHeight = top ? top->frame().height() : 0;
        if (top) {
            EXPECT_DOUBLE_EQ(top->frame().maxY(), contentHeight);
        }
        EXPECT_DOUBLE_EQ(c.vwBlur->frame().maxY(), contentHeight - topHeight);
        EXPECT_DOUBLE_EQ(c.vwInfocus->frame().maxY(), c.vwBlur->frame().y());
        EXPECT_GE(c.vwInfocus->frame().y(), 0);
        // As tall as the stack, or as the column when the stack is shorter.
        EXPECT_DOUBLE_EQ(contentHeight, std::max(c.vwInfocus->frame().maxY() - c.vwInfocus->frame().y() +
                                                     c.vwBlur->frame().height() + topHeight,
                                                 c.scrollvwSettings->contentSize().height));
        EXPECT_EQ(c.btnLinear->isHidden(), m.row != 1);
        ASSERT_TRUE(waitUntilSettled());
        EXPECT_EQ(c.touchDrawView->isHidden(), !m.shapeTool);
        if (m.shapeTool) {
            EXPECT_TRUE(s().maskImage) << "the shape's mask is drawn on entry";
        }
        EXPECT_EQ(c.paintView->isHidden(), !m.paintCanvas);
        window->grab().toImage().save(QString::fromStdString(
            testing_support::artifactPath("mode-" + std::to_string(m.row) + ".png")));
    }
}

// The pointer over an unselected row lights its title (and picture); the
// selected row keeps its look.
TEST_F(ModeSwitch, HoveringAMenuRowLightsItUnlessSelected) {
    auto cell = [&](long row) { return dynamic_cast<screen::MenuTableCell*>(o().tblMenuItems->viewAtRow(row)); };
    auto title = [&](long row) { return cell(row)->txtCategoryName->textColor(); };
    // The crossings as Qt delivers them to the row; the display's own
    // pointer is shared with other test windows and cannot be relied on.
    auto hover = [&](long row) {
        for (long r = 0; r < 5; ++r) {
            if (r == row) continue;
            QEvent leave(QEvent::Leave);
            QCoreApplication::sendEvent(cell(r), &leave);
        }
        const QPointF at(30, cell(row)->height() / 2.0);
        QEnterEvent enter(at, cell(row)->mapTo(window.get(), at), cell(row)->mapToGlobal(at));
        QCoreApplication::sendEvent(cell(row), &enter);
    };
    ASSERT_NE(cell(1), nullptr);
    const Color dim(141 / 255.0, 141 / 255.0, 141 / 255.0, 1);
    hover(1);
    EXPECT_EQ(title(1), Color::white());
    hover(3);
    EXPECT_EQ(title(1), dim);
    EXPECT_EQ(title(3), Color::white());

    chooseMode(3);
    ASSERT_TRUE(cell(3)->isSelected);
    const Color selectedLook = title(3);
    hover(3);
    hover(4);
    EXPECT_EQ(title(4), Color::white());
    EXPECT_EQ(title(3), selectedLook);
}

// A mode's settings come back when the user returns to it; the eraser's
// mode keeps none of its own.
TEST_F(ModeSwitch, EachModeRestoresItsOwnSettingsAfterARoundTrip) {
    Slider* blur = o().sliderBlurAmount;
    chooseMode(2);
    blur->setDoubleValue(70);
    screen().sliderBlurAmountValueChange(blur);
    ASSERT_TRUE(waitUntilSettled());
    chooseMode(3);
    EXPECT_DOUBLE_EQ(blur->doubleValue(), 15) << "a fresh mode starts from its defaults";
    blur->setDoubleValue(30);
    screen().sliderBlurAmountValueChange(blur);
    ASSERT_TRUE(waitUntilSettled());
    chooseMode(2);
    EXPECT_DOUBLE_EQ(blur->doubleValue(), 70);
    EXPECT_EQ(o().txtBlurAmount->stringValue(), "70");
    chooseMode(3);
    EXPECT_DOUBLE_EQ(blur->doubleValue(), 30);

    // Custom restores its record (edge softness 0); with the eraser on it
    // starts erasing and keeps the reset values (edge softness 50).
    chooseMode(1);
    EXPECT_EQ(s().toolType, screen::ToolTypeCustom);
    EXPECT_DOUBLE_EQ(o().sliderEdgeBlurAmount->doubleValue(), 0);
    QTest::mouseClick(o().btnEraser, Qt::LeftButton);
    EXPECT_EQ(s().toolType, screen::ToolTypeCustomErase);
    EXPECT_TRUE(o().paintControl->eraser());
    EXPECT_EQ(o().btnEraser->state(), ControlStateValueOn);
    EXPECT_EQ(o().btnPaint->state(), ControlStateValueOff);
    chooseMode(2);
    chooseMode(1);
    EXPECT_EQ(s().toolType, screen::ToolTypeCustomErase);
    EXPECT_DOUBLE_EQ(o().sliderEdgeBlurAmount->doubleValue(), 50);
    QTest::mouseClick(o().btnPaint, Qt::LeftButton);
    EXPECT_EQ(s().toolType, screen::ToolTypeCustom);
    EXPECT_FALSE(o().paintControl->eraser());
}

// Back in a painting mode, the brush is the one its restored sliders show,
// from the moment the mode is entered.
TEST_F(ModeSwitch, ThePaintingBrushFollowsTheRestoredSlidersOnReEntry) {
    tools::AKPaintControl* brush = o().paintControl;
    ASSERT_TRUE(brush && o().paintView);
    chooseMode(1);
    o().sliderBrushHardness->setDoubleValue(80);
    o().sliderBrushHardness->sendAction();
    o().sliderBrushDiameter->setDoubleValue(60);
    o().sliderBrushDiameter->sendAction();
    ASSERT_FLOAT_EQ(o().paintView->pointSize(), float((0.2 * 0.6 + 1.02) * 60));
    ASSERT_TRUE(waitUntilSettled());
    chooseMode(2);
    clickRow(1);
    ASSERT_EQ(s().toolType, screen::ToolTypeCustom);
    EXPECT_DOUBLE_EQ(o().sliderBrushHardness->doubleValue(), 80);
    EXPECT_DOUBLE_EQ(o().sliderBrushDiameter->doubleValue(), 60);
    auto expectBrushOfTheSliders = [&] {
        EXPECT_FLOAT_EQ(brush->hardness(), 0.8f);
        EXPECT_FLOAT_EQ(o().paintView->hardness(), 0.8f);
        EXPECT_FLOAT_EQ(brush->lineWidth(), 60);
        EXPECT_FLOAT_EQ(o().paintView->pointSize(), float((0.2 * 0.6 + 1.02) * 60));  // 68.4
        EXPECT_FALSE(brush->eraser());
    };
    expectBrushOfTheSliders();
    ASSERT_TRUE(waitUntilSettled());  // past the stroke replay and the brush's second setting
    expectBrushOfTheSliders();

    // Border mode's brush takes its own size at full hardness.
    chooseMode(0);
    o().sliderBrushSizeAuto->setDoubleValue(33);
    o().sliderBrushSizeAuto->sendAction();
    ASSERT_TRUE(waitUntilSettled());
    chooseMode(2);
    clickRow(0);
    EXPECT_DOUBLE_EQ(o().sliderBrushSizeAuto->doubleValue(), 33);
    EXPECT_FLOAT_EQ(brush->lineWidth(), 33);
    EXPECT_FLOAT_EQ(brush->hardness(), 1);
}

// "Reset all": no mode, no tool on the canvas, no strokes, the plain
// preview; the sliders stay as the user left them.
TEST_F(ModeSwitch, TheFullResetClearsEveryToolAndStrokeAndKeepsTheSliders) {
    tools::TouchDrawView* host = o().touchDrawView;
    for (long row : {2L, 0L}) {
        SCOPED_TRACE(row);
        chooseMode(row);
        ASSERT_TRUE(waitUntilSettled());
        if (row == 0) {
            paintStroke(0.2, 0.6, 0.4);
            ASSERT_FALSE(o().paintView->arrDrawedPoints().empty());
        } else {
            ASSERT_NE(host->oval(), nullptr);
        }
        o().sliderBlurAmount->setDoubleValue(70);
        screen().sliderBlurAmountValueChange(o().sliderBlurAmount);
        ASSERT_TRUE(waitUntilSettled());
        clickButton(o().vwSettingOptions, "Reset all");
        EXPECT_EQ(s().toolType, screen::ToolTypeNone);
        EXPECT_EQ(host->oval(), nullptr) << "the tool host is cleared";
        EXPECT_EQ(host->currentState(), screen::ToolTypeNone);
        EXPECT_TRUE(host->isHidden());
        EXPECT_TRUE(o().brushImageView->isHidden());
        EXPECT_TRUE(o().paintView->isHidden());
        EXPECT_TRUE(o().paintView->arrDrawedPoints().empty()) << "the canvas is cleared";
        EXPECT_TRUE(s().arrDrawedPointsForAutoEdgeOption.empty());
        EXPECT_FALSE(s().maskImage);
        // The mode's record keeps the blur, which entering it brings back.
        EXPECT_TRUE(screen().isChangesMade());
        EXPECT_EQ(o().imgvwAfterBokesh->image(), s().resizedInputImage);
        EXPECT_DOUBLE_EQ(o().sliderBlurAmount->doubleValue(), 70);
    }
}

// The current effect's reset in Custom: the strokes go and the sliders take
// their reset values, edge softness 50 among them, not the mode's record.
TEST_F(ModeSwitch, TheCustomResetLeavesEdgeSoftnessAtItsResetValue) {
    chooseMode(1);
    ASSERT_DOUBLE_EQ(o().sliderEdgeBlurAmount->doubleValue(), 0);
    o().paintControl->setLineWidth(20);
    paintStroke(0.2, 0.6, 0.5);
    ASSERT_TRUE(waitUntilSettled());
    ASSERT_FALSE(s().arrDrawedPointsForCustomBrushOption.empty());
    o().sliderBlurAmount->setDoubleValue(70);
    screen().sliderBlurAmountValueChange(o().sliderBlurAmount);
    ASSERT_TRUE(waitUntilSettled());
    clickButton(o().vwSettingOptions, "Reset");
    ASSERT_TRUE(waitUntilSettled());
    EXPECT_DOUBLE_EQ(o().sliderEdgeBlurAmount->doubleValue(), 50);
    EXPECT_EQ(o().txtEdgeBlurAmount->stringValue(), "50");
    EXPECT_DOUBLE_EQ(o().sliderBlurAmount->doubleValue(), 15);
    EXPECT_TRUE(s().arrDrawedPointsForCustomBrushOption.empty());
    EXPECT_TRUE(o().paintView->arrDrawedPoints().empty());
    EXPECT_EQ(s().toolType, screen::ToolTypeCustom);
}

// After an accepted choice the menu refuses clicks for half a second: a
// click while the lock holds changes nothing, the lock lets go no sooner
// than half a second after the choice, and then a click is taken.
TEST_F(ModeSwitch, TheMenuRefusesClicksForHalfASecondAfterAChoice) {
    QElapsedTimer clock;
    clock.start();
    clickRow(2);
    ASSERT_EQ(s().toolType, screen::ToolTypeCircular);
    EXPECT_TRUE(s().isEffectApplying);
    QTest::qWait(300);
    // The lock lets go on a later turn of the event loop, never during a click.
    const bool locked = s().isEffectApplying;
    clickRow(3);
    if (locked) {
        EXPECT_EQ(s().toolType, screen::ToolTypeCircular);
    }
    EXPECT_EQ(o().tblMenuItems->selectedRow(), -1);
    ASSERT_TRUE(waitFor([&] { return !s().isEffectApplying; }));
    EXPECT_GE(clock.elapsed(), 500);
    clickRow(3);
    EXPECT_EQ(s().toolType, screen::ToolTypeHorizontal);
    // The current mode's own row changes nothing.
    ASSERT_TRUE(waitFor([&] { return !s().isEffectApplying; }));
    s().arrSavedSlidersSettingsObjects[3].blurAmount = 90.0f;
    clickRow(3);
    EXPECT_FALSE(s().isEffectApplying);
    EXPECT_NE(o().sliderBlurAmount->doubleValue(), 90);
}

// A resized window lays the oval, the band and the painted strokes over
// the same part of the photograph: their masks cover the same fractions.
TEST_F(ModeSwitch, AResizeKeepsShapesAndStrokesOnTheSamePartOfThePhoto) {
    struct Case {
        long row;
        const char* name;
    };
    for (const Case& k : {Case{2, "oval"}, Case{3, "band"}, Case{1, "strokes"}}) {
        SCOPED_TRACE(k.name);
        resizeWindow(1220, 700);
        ASSERT_TRUE(waitUntilSettled());
        chooseMode(k.row);
        ASSERT_TRUE(waitUntilSettled());
        tools::TouchDrawView* host = o().touchDrawView;
        const Size size = o().imgvwAfterBokesh->frame().size;
        if (k.row != 1) {
            testing_support::layMovedShape(*host, int(k.row));
        } else {
            o().paintControl->setLineWidth(20);
            o().paintControl->setHardness(1);
            paintStroke(0.2, 0.6, 0.3);
        }
        ASSERT_TRUE(waitUntilSettled());
        ASSERT_TRUE(s().maskImage);
        const Box before = focusBox(*s().maskImage);
        ASSERT_LT(before.left, before.right);
        const ImageRef oldMask = s().maskImage;

        resizeWindow(900, 560);
        ASSERT_TRUE(waitFor([&] { return s().maskImage && s().maskImage != oldMask && settled(); }));
        const Size resized = o().imgvwAfterBokesh->frame().size;
        ASSERT_LT(resized.width, size.width);
        EXPECT_NEAR(s().maskImage->size().width, resized.width, 1);
        // A brush keeps its width in points, so strokes grow a little in fractions.
        expectSameBox(before, focusBox(*s().maskImage), k.row == 1 ? 0.03 : 0.01);
        if (k.row == 1) {
            EXPECT_FALSE(o().paintView->arrDrawedPoints().empty());
        }
    }
}

// The blend band, moved by the mouse, stays on the same part of the photo
// through a resize, spans the new canvas and its mask follows it.
TEST_F(ModeSwitch, AResizeKeepsTheBlendBandOnTheSamePartOfThePhoto) {
    resizeWindow(1220, 700);
    ASSERT_TRUE(waitUntilSettled());
    clickButtonIn(o().vwTopContainer, "Blend");
    ASSERT_EQ(s().toolType, screen::ToolTypeBlend);
    tools::TouchDrawView* host = o().touchDrawView;
    ASSERT_TRUE(host->blendRectvw());
    const Size canvas = host->frame().size;
    auto at = [&](Point p) {
        return host->mapTo(window.get(), QPoint(int(std::lround(p.x)), int(std::lround(host->height() - p.y))));
    };
    QTest::qWait(QApplication::doubleClickInterval() + 50);
    const Point from(canvas.width / 2, canvas.height / 2);
    QTest::mousePress(window->windowHandle(), Qt::LeftButton, {}, at(from));
    for (int i = 1; i <= 4; ++i) QTest::mouseMove(window->windowHandle(), at(Point(from.x, from.y + 10 * i)));
    QTest::mouseRelease(window->windowHandle(), Qt::LeftButton, {}, at(Point(from.x, from.y + 40)));
    const Rect moved = host->blendRectvw()->outerRectFrame();
    ASSERT_EQ(moved, Rect(-10, canvas.height / 3 + 40, canvas.width + 20, canvas.height / 3));
    ASSERT_TRUE(waitFor([&] { return !screen().blendRequests().isBusy(); }));

    resizeWindow(900, 560);
    // The band laid afresh for the new size reports itself 0.05 s later,
    // and the blend renders again for it.
    const uint64_t laid = screen().blendRequests().lastRequested();
    ASSERT_TRUE(waitFor([&] {
        return screen().blendRequests().lastRequested() > laid && !screen().blendRequests().isBusy();
    }));
    const Size resized = host->frame().size;
    ASSERT_LT(resized.height, canvas.height);
    tools::BlendRectView* band = host->blendRectvw();
    ASSERT_TRUE(band);
    const Rect now = band->outerRectFrame();
    EXPECT_NEAR(now.y() / resized.height, moved.y() / canvas.height, 0.005);
    EXPECT_NEAR(now.height() / resized.height, moved.height() / canvas.height, 0.005);
    EXPECT_EQ(now.x(), -10);
    EXPECT_EQ(now.width(), resized.width + 20) << "the band spans the canvas";
    EXPECT_EQ(band->frame().width(), resized.width) << "and takes the pointer over all of it";
    EXPECT_EQ(band->frame().height(), resized.height);
    // The mask at the new size: black below the band, white over its upper part.
    ASSERT_TRUE(s().maskImage);
    const Image& mask = *s().maskImage;
    EXPECT_NEAR(mask.size().width, resized.width, 1);
    const int column = mask.pixelsWide() / 2;
    auto levelAt = [&](double yUp) {
        const int row = std::clamp(int((1 - yUp / resized.height) * mask.pixelsHigh()), 0, mask.pixelsHigh() - 1);
        return testing_support::pixelAt(mask, column, row).r;
    };
    EXPECT_LT(levelAt(now.y() - 4), 30);
    EXPECT_GT(levelAt(now.maxY() - 4), 225);
    // The panel hangs below the column's title again, all of it inside the column.
    const Rect panel = o().vwTopBottomBlend->frame();
    EXPECT_DOUBLE_EQ(panel.maxY(), o().vwSettingOptions->frame().height() - 50);
    EXPECT_GE(panel.y(), 0);
    window->grab().toImage().save(QString::fromStdString(testing_support::artifactPath("blend-after-resize.png")));
}

// The crop frame and the auto rectangle, left as laid or shaped by the
// user's drags, stay on the same part of the photo through the resizes.
TEST_F(ModeSwitch, AResizeKeepsTheCropFrameAndTheAutoRectangleOnTheSamePartOfThePhoto) {
    struct Case {
        const char* name;
        int32_t mode;
        bool moved;
        Size window;                // the window's size when the shape is laid
        std::vector<Size> resizes;  // and its sizes after
    };
    // The auto rectangle is segmented after each report: a small photo keeps
    // that quick, and one resize shows what a second would.
    const Case cases[] = {
        {"untouched crop frame", screen::ToolTypeCrop, false, {1220, 700}, {{900, 560}, {1100, 650}}},
        {"moved crop frame", screen::ToolTypeCrop, true, {1220, 700}, {{900, 560}, {1100, 650}}},
        {"moved auto rectangle", screen::ToolTypeAutoRect, true, {760, 480}, {{880, 540}}},
    };
    tools::TouchDrawView* host = o().touchDrawView;
    engine::Utils& u = engine::Utils::sharedUtils();
    auto rect = [&](int32_t mode) { return mode == screen::ToolTypeCrop ? host->getCropRect() : host->getAutoRect(); };
    // A point of the host (y up) in the window, for the mouse.
    auto at = [&](Point p) {
        return host->mapTo(window.get(), QPoint(int(std::lround(p.x)), int(std::lround(host->height() - p.y))));
    };
    auto drag = [&](Point from, Point to) {
        QTest::qWait(QApplication::doubleClickInterval() + 50);  // a fresh press
        // The pointer over the image shows the mode's tool; the pointer of a
        // test display need not cross into it, so its notice is posted.
        NotificationCenter::defaultCenter().postNotificationName(screen::kNotificationMouseIn);
        ASSERT_FALSE(host->isHidden());
        QTest::mousePress(window->windowHandle(), Qt::LeftButton, {}, at(from));
        for (int i = 1; i <= 4; ++i)
            QTest::mouseMove(window->windowHandle(),
                             at(Point(from.x + (to.x - from.x) * i / 4, from.y + (to.y - from.y) * i / 4)));
        QTest::mouseRelease(window->windowHandle(), Qt::LeftButton, {}, at(to));
    };
    // The auto rectangle segments the photo after each report: the report
    // of the last drag (0.2 s after it) and its answer (GrabCut takes its
    // time) are awaited before the resize. An earlier drag's answer alone
    // can come before the last drag is reported.
    auto reported = [&] {
        const Rect shown = u.convertedRectToPercentBase(host->getAutoRect(), host->frame().size);
        const Rect kept = s().autoFindRect;
        return std::abs(shown.x() - kept.x()) < 1e-6 && std::abs(shown.y() - kept.y()) < 1e-6 &&
               std::abs(shown.width() - kept.width()) < 1e-6 && std::abs(shown.height() - kept.height()) < 1e-6;
    };
    auto segmented = [&](uint64_t before) {
        return testing_support::runEventsUntil(
            [&] { return reported() && screen().maskRequests().lastRequested() > before && settled(); }, 120000);
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        resizeWindow(k.window.width, k.window.height);
        ASSERT_TRUE(waitUntilSettled());
        engine::ApplicationState::shared().setCropObject(nullptr);
        screen().setupRightSettingOptionWithSelectionIndex(k.mode);
        ASSERT_TRUE(waitUntilSettled());
        const uint64_t beforeDrags = screen().maskRequests().lastRequested();
        if (k.moved) {
            // The top right corner in, then the body up and to the right.
            const Size canvas = host->frame().size;
            const Rect r = rect(k.mode);
            drag(Point(r.maxX(), r.maxY()), Point(r.maxX() - 0.2 * canvas.width, r.maxY() - 0.16 * canvas.height));
            const Rect shrunk = rect(k.mode);
            ASSERT_LT(shrunk.width(), r.width() - 0.15 * canvas.width);
            drag(shrunk.center(),
                 Point(shrunk.center().x + 0.07 * canvas.width, shrunk.center().y + 0.07 * canvas.height));
            ASSERT_GT(rect(k.mode).x(), shrunk.x() + 0.05 * canvas.width);
        }
        if (k.mode == screen::ToolTypeAutoRect) {
            ASSERT_TRUE(segmented(beforeDrags));
        }
        const Size size = host->frame().size;
        const Rect before = u.convertedRectToPercentBase(rect(k.mode), size);
        for (Size next : k.resizes) {
            SCOPED_TRACE(next.width);
            resizeWindow(next.width, next.height);
            ASSERT_TRUE(waitUntilSettled());
            const Size now = host->frame().size;
            ASSERT_NE(now, size);
            const Rect r = rect(k.mode);
            const Rect after = u.convertedRectToPercentBase(r, now);
            EXPECT_NEAR(after.x(), before.x(), 0.005);
            EXPECT_NEAR(after.y(), before.y(), 0.005);
            EXPECT_NEAR(after.width(), before.width(), 0.005);
            EXPECT_NEAR(after.height(), before.height(), 0.005);
            EXPECT_TRUE(Rect(PointZero, now).contains(r)) << "on the photo";
            if (k.mode == screen::ToolTypeCrop) {
                EXPECT_EQ(engine::ApplicationState::shared().cropObject()->cropRect, r);
                EXPECT_EQ(engine::ApplicationState::shared().cropObject()->cropContanerSize, now);
            }
        }
        window->grab().toImage().save(QString::fromStdString(
            testing_support::artifactPath(std::string("resized-") + (k.mode == screen::ToolTypeCrop ? "crop" : "auto") +
                                          (k.moved ? "-moved" : "") + ".png")));
    }
}

// A stroke replay armed by one mode never runs in the next: switching
// modes within the replay's second leaves the new mode's canvas empty.
TEST_F(ModeSwitch, AModeSwitchCancelsTheReplayTheOldModeArmed) {
    chooseMode(1);
    ASSERT_TRUE(waitUntilSettled());
    o().paintControl->setLineWidth(20);
    paintStroke(0.2, 0.6, 0.5);
    ASSERT_TRUE(waitUntilSettled());
    ASSERT_FALSE(s().arrDrawedPointsForCustomBrushOption.empty());

    resizeWindow(1000, 620);  // arms the replay a second from now
    ASSERT_TRUE(screen().modeStepsPending());
    clickRow(2);
    ASSERT_EQ(s().toolType, screen::ToolTypeCircular);
    QTest::qWait(1300);
    EXPECT_TRUE(o().paintView->arrDrawedPoints().empty());
    EXPECT_TRUE(o().paintView->isHidden());
    EXPECT_FALSE(o().touchDrawView->isHidden());
    // The strokes are kept for the mode that made them.
    EXPECT_FALSE(s().arrDrawedPointsForCustomBrushOption.empty());
    chooseMode(1);
    ASSERT_TRUE(waitFor([&] { return !o().paintView->arrDrawedPoints().empty(); }));
}

// A new image always sets its mode's tool up again, even while the reset
// of the current effect is locked.
TEST_F(ModeSwitch, ANewImageInBorderModeShowsTheCanvasEvenWithinTheResetLock) {
    chooseMode(0);
    screen().btnResetCurrentEffectTapped(nullptr);
    ASSERT_TRUE(s().disableResetCurrentFilter);
    screen().updateSelectedImageToBeFilteredWithPath(writePhoto("second.jpg", 500, 500));
    ASSERT_TRUE(waitFor([&] { return s().resizedInputImage && s().resizedInputImage->size().width ==
                                                                    s().resizedInputImage->size().height; }));
    EXPECT_EQ(s().toolType, screen::ToolTypeEdge);
    EXPECT_FALSE(o().paintView->isHidden());
    EXPECT_EQ(o().lblSettingTitle->stringValue(), "EDGE ADJUSTMENT");

    // In another mode the new image enters it again with its default shape.
    chooseMode(2);
    s().ovalRect = Rect(0.1, 0.1, 0.2, 0.2);
    screen().updateSelectedImageToBeFilteredWithPath(writePhoto("third.jpg", 640, 360));
    ASSERT_TRUE(waitFor([&] { return s().resizedInputImage && s().resizedInputImage->size().width >
                                                                    s().resizedInputImage->size().height; }));
    EXPECT_EQ(s().toolType, screen::ToolTypeCircular);
    EXPECT_FALSE(o().touchDrawView->isHidden());
    EXPECT_NE(s().ovalRect, Rect(0.1, 0.1, 0.2, 0.2));
}

// A render asked for in one mode that answers after the switch does not
// cover the new mode's preview.
TEST_F(ModeSwitch, ARenderOfTheLeftModeDoesNotCoverTheNewOne) {
    HeldRenders held(screen(), [](const screen::PreviewRenderInputs& in) {
        return engine::Utils::sharedUtils().getTransparentImageWithSize(in.preview->size(), Color(1, 0, 0, 1));
    });
    clickRow(2);
    ASSERT_TRUE(waitFor([&] { return screen().renderRequests().isBusy(); }));
    ASSERT_TRUE(waitFor([&] { return !s().isEffectApplying; }));  // the menu's click lock
    clickRow(0);
    held.release();
    ASSERT_TRUE(waitUntilSettled());
    EXPECT_EQ(o().imgvwAfterBokesh->image(), s().resizedInputImage);
}

// Default shapes in points of the preview view, and their shrinking
// margins in a preview too small for them.
TEST_F(ModeSwitch, DefaultShapesFitThePreview) {
    engine::Utils& u = engine::Utils::sharedUtils();
    struct Case {
        Size view;
        Rect oval, hOuter, hInner, vOuter, vInner, overlay;
    };
    const Case cases[] = {
        {{1000, 600},
         {15, 15, 970, 570},
         {-10, 50, 1020, 500},
         {-10, 175, 1020, 250},
         {50, -10, 900, 620},
         {275, -10, 450, 620},
         {280, 80, 440, 440}},
        // A margin holds while the shape keeps some size; only where it
        // would leave none does it shrink, to a quarter of the side. A
        // band's feather band is no narrower than 130 points, or the whole
        // side where that is shorter, its gaps keeping the outer bars clear
        // of the inner ones (on a side of 20 points nothing is clear).
        {{900, 150},
         {15, 15, 870, 120},
         {-10, 10, 920, 130},
         {-10, 42.5, 920, 65},
         {50, -10, 800, 170},
         {250, -10, 400, 170},
         {412.5, 37.5, 75, 75}},
        {{120, 80}, {15, 15, 90, 50}, {-10, 0, 140, 80}, {-10, 20, 140, 40}, {0, -10, 120, 100}, {30, -10, 60, 100},
         {40, 20, 40, 40}},
        {{40, 20}, {15, 5, 10, 10}, {-10, 0, 60, 20}, {-10, 6, 60, 8}, {0, -10, 40, 40}, {16, -10, 8, 40},
         {15, 5, 10, 10}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(testing::Message() << k.view.width << " x " << k.view.height);
        o().imgvwAfterBokesh->setFrameSize(k.view);
        screen().loadInitialSettingForTools();
        // The shapes are laid as their modes first show.
        s().ovalRect = screen().initialBoundedRectForOval();
        screen().initialBoundedRectForHline();
        screen().initialBoundedRectForVline();
        auto points = [&](const Rect& r) { return u.convertedRectToFrameBase(r, k.view); };
        auto near = [](const Rect& a, const Rect& b) {
            return std::abs(a.x() - b.x()) < 1e-6 && std::abs(a.y() - b.y()) < 1e-6 &&
                   std::abs(a.width() - b.width()) < 1e-6 && std::abs(a.height() - b.height()) < 1e-6;
        };
        EXPECT_TRUE(near(points(s().ovalRect), k.oval));
        EXPECT_TRUE(near(points(s().hLineRectOuter), k.hOuter));
        EXPECT_TRUE(near(points(s().hLineRectInner), k.hInner));
        EXPECT_TRUE(near(points(s().vLineRectOuter), k.vOuter));
        EXPECT_TRUE(near(points(s().vLineRectInner), k.vInner));
        ASSERT_TRUE(s().overlayObj);
        EXPECT_TRUE(near(points(s().overlayObj->boundedRect), k.overlay));
    }
}

// The text editor mode: its panel alone, the font list with the default
// face first, and leaving it tells the text tool to keep the pending text.
TEST_F(ModeSwitch, TheTextEditorModeListsFontsAndLeavingItKeepsPendingText) {
    int posted = 0;
    Observation watch = NotificationCenter::defaultCenter().addObserver(
        screen::kNotificationSaveChnagesUnsaved, [&](const Notification&) { ++posted; });
    chooseMode(2);
    EXPECT_EQ(posted, 0);
    screen().setupRightSettingOptionWithSelectionIndex(screen::ToolTypeTextEditor);
    EXPECT_EQ(o().lblSettingTitle->stringValue(), "TEXT EDITOR");
    EXPECT_TRUE(inContent(o().vwWatermarkSetting, o().scrollContentView));
    EXPECT_FALSE(inContent(o().vwBlur, o().scrollContentView));
    const std::vector<std::string> fonts = s().arrFontList;
    ASSERT_FALSE(fonts.empty());
    EXPECT_EQ(fonts.front(), "System Default");
    EXPECT_EQ(o().lblSelectedFontName->stringValue(), "System Default");
    for (const std::string& shipped : screen::MainScreenViewController::shippedFontFamilies()) {
        if (shipped != "System Default" && !Font::isFamilyInstalled(shipped)) {
            EXPECT_EQ(std::count(fonts.begin(), fonts.end(), shipped), 0) << shipped;
        }
    }
    EXPECT_NE(std::find(fonts.begin(), fonts.end(), "Liberation Sans"), fonts.end());
    s().flagCurrentAttachPopupType = 0;
    EXPECT_EQ(screen().numberOfRowsInTableView(*o().tblPopupOptions), long(fonts.size()));

    chooseMode(2);
    EXPECT_EQ(posted, 1);
    EXPECT_FALSE(inContent(o().vwWatermarkSetting, o().scrollContentView));
    screen().setupRightSettingOptionWithSelectionIndex(screen::ToolTypeTextEditor);
    EXPECT_EQ(s().arrFontList, fonts) << "built once";
}

// A resize lays the painted mode's masks at the new size as new pictures:
// the current mask is one of them, and a render still reading it finds it
// at the size it had when the render was asked for.
TEST_F(ModeSwitch, AResizeLeavesTheMaskARenderReadsAsItWas) {
    resizeWindow(1220, 700);
    ASSERT_TRUE(waitUntilSettled());
    chooseMode(1);
    ASSERT_TRUE(waitUntilSettled());
    o().paintControl->setLineWidth(20);
    paintStroke(0.2, 0.6, 0.3);
    ASSERT_TRUE(waitFor([&] { return s().maskImage && s().maskImage == s().maskImageWithCustomPaint && settled(); }));
    const ImageRef mask = s().maskImage;
    const Size asked = mask->size();
    std::mutex m;
    std::optional<Size> read;
    HeldRenders held(screen(), [&](const screen::PreviewRenderInputs& in) {
        std::lock_guard lock(m);
        if (!read && in.mask) read = in.mask->size();
        return engine::composePreviewImage(in.preview, in.mask, in.snapshot, in.overlay);
    });
    const uint64_t before = screen().renderRequests().lastRequested();
    screen().handleSliderBlurRegion(nullptr);
    ASSERT_GT(screen().renderRequests().lastRequested(), before);

    resizeWindow(900, 560);
    ASSERT_LT(o().imgvwAfterBokesh->frame().size.width, asked.width);
    EXPECT_EQ(mask->size(), asked) << "the mask the render holds keeps its size";
    ASSERT_TRUE(s().maskImageWithCustomPaint);
    EXPECT_EQ(s().maskImageWithCustomPaint->size(), o().imgvwAfterBokesh->frame().size);
    EXPECT_EQ(s().maskImage, s().maskImageWithCustomPaint) << "the current mask follows the new size";
    held.release();
    ASSERT_TRUE(waitUntilSettled());
    std::lock_guard lock(m);
    ASSERT_TRUE(read);
    EXPECT_EQ(*read, asked);
}

// After the Custom effect's reset the painting brush is the one its reset
// sliders show, not the one the user had set before.
TEST_F(ModeSwitch, TheCustomEffectsResetGivesThePaintingBrushItsResetSliders) {
    tools::AKPaintControl* brush = o().paintControl;
    ASSERT_TRUE(brush && o().paintView);
    chooseMode(1);
    ASSERT_TRUE(waitUntilSettled());
    o().sliderBrushHardness->setDoubleValue(80);
    o().sliderBrushHardness->sendAction();
    o().sliderBrushDiameter->setDoubleValue(60);
    o().sliderBrushDiameter->sendAction();
    ASSERT_FLOAT_EQ(brush->lineWidth(), 60);
    ASSERT_FLOAT_EQ(brush->hardness(), 0.8f);
    QTest::qWait(1100);  // past the reset's lock, in case another reset ran
    clickButton(o().vwSettingOptions, "Reset");
    ASSERT_DOUBLE_EQ(o().sliderBrushDiameter->doubleValue(), 40);
    ASSERT_DOUBLE_EQ(o().sliderBrushHardness->doubleValue(), 0);
    auto expectBrushOfTheSliders = [&] {
        EXPECT_FLOAT_EQ(brush->lineWidth(), 40);
        EXPECT_FLOAT_EQ(brush->hardness(), 0);
        EXPECT_FLOAT_EQ(o().paintView->hardness(), 0);
        EXPECT_FALSE(brush->eraser());
    };
    expectBrushOfTheSliders();
    ASSERT_TRUE(waitUntilSettled());
    expectBrushOfTheSliders();
}

// A resize that ends before the auto rectangle's last drag has been
// reported (0.2 s after it) keeps the dragged rectangle, on the canvas and
// in the screen's own record of it.
TEST_F(ModeSwitch, AResizeRightAfterAnAutoRectangleDragKeepsTheDrag) {
    tools::TouchDrawView* host = o().touchDrawView;
    engine::Utils& u = engine::Utils::sharedUtils();
    resizeWindow(760, 480);
    ASSERT_TRUE(waitUntilSettled());
    screen().setupRightSettingOptionWithSelectionIndex(screen::ToolTypeAutoRect);
    auto reported = [&] {
        const Rect shown = u.convertedRectToPercentBase(host->getAutoRect(), host->frame().size);
        const Rect kept = s().autoFindRect;
        return std::abs(shown.x() - kept.x()) < 1e-6 && std::abs(shown.y() - kept.y()) < 1e-6 &&
               std::abs(shown.width() - kept.width()) < 1e-6 && std::abs(shown.height() - kept.height()) < 1e-6;
    };
    auto segmented = [&] {
        return testing_support::runEventsUntil([&] { return reported() && settled(); }, 120000);
    };
    QTest::qWait(300);  // the laid rectangle's own report
    ASSERT_TRUE(segmented());
    auto at = [&](Point p) {
        return host->mapTo(window.get(), QPoint(int(std::lround(p.x)), int(std::lround(host->height() - p.y))));
    };
    QTest::qWait(QApplication::doubleClickInterval() + 50);
    NotificationCenter::defaultCenter().postNotificationName(screen::kNotificationMouseIn);
    ASSERT_FALSE(host->isHidden());
    const Size canvas = host->frame().size;
    const Rect laid = host->getAutoRect();
    // The top right corner in, a quarter of the canvas each way.
    const Point from(laid.maxX(), laid.maxY()), to(laid.maxX() - canvas.width / 4, laid.maxY() - canvas.height / 4);
    QTest::mousePress(window->windowHandle(), Qt::LeftButton, {}, at(from));
    for (int i = 1; i <= 4; ++i)
        QTest::mouseMove(window->windowHandle(),
                         at(Point(from.x + (to.x - from.x) * i / 4, from.y + (to.y - from.y) * i / 4)));
    QTest::mouseRelease(window->windowHandle(), Qt::LeftButton, {}, at(to));
    const Rect dragged = u.convertedRectToPercentBase(host->getAutoRect(), canvas);
    ASSERT_LT(dragged.width(), u.convertedRectToPercentBase(laid, canvas).width() - 0.2);

    resizeWindow(900, 560);
    ASSERT_TRUE(segmented());
    const Size now = host->frame().size;
    ASSERT_NE(now, canvas);
    const Rect shown = u.convertedRectToPercentBase(host->getAutoRect(), now);
    for (const Rect& r : {shown, s().autoFindRect}) {
        EXPECT_NEAR(r.x(), dragged.x(), 0.005);
        EXPECT_NEAR(r.y(), dragged.y(), 0.005);
        EXPECT_NEAR(r.width(), dragged.width(), 0.005);
        EXPECT_NEAR(r.height(), dragged.height(), 0.005);
    }
}

}  // namespace screen_tests
