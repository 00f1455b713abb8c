// The blend and overlay-shape tools on the editing screen: entered from the
// title bar, rendered in the background, and saved as the preview shows them.

#include <QApplication>
#include <QImage>
#include <QPlainTextEdit>
#include <QTest>

#include "engine/Utils.h"
#include "platform/ui/ColorWell.h"
#include "platform/ui/Slider.h"
#include "tests/screen/ScreenFixture.h"
#include "tests/support/Fixtures.h"

namespace screen_tests {
namespace {

using namespace platform;
using namespace platform::ui;

// Mean of the three channels at a point given y up in a picture's own frame.
double levelAt(const Image& picture, double x, double yUp) {
    const QImage bits = picture.bitmap().convertToFormat(QImage::Format_RGBA8888);
    const int px = std::clamp(int(x * bits.width() / picture.size().width), 0, bits.width() - 1);
    const int py = std::clamp(int((picture.size().height - yUp) * bits.height() / picture.size().height), 0,
                              bits.height() - 1);
    const QColor c = bits.pixelColor(px, py);
    return (c.red() + c.green() + c.blue()) / 3.0;
}

QColor colourAt(const Image& picture, double x, double yUp) {
    const QImage bits = picture.bitmap().convertToFormat(QImage::Format_RGBA8888);
    const int px = std::clamp(int(x * bits.width() / picture.size().width), 0, bits.width() - 1);
    const int py = std::clamp(int((picture.size().height - yUp) * bits.height() / picture.size().height), 0,
                              bits.height() - 1);
    return bits.pixelColor(px, py);
}

class ToolGlue : public EditingScreen {
protected:
    void SetUp() override {
        EditingScreen::SetUp();
        screen().setOutputOpener([](const std::string&) {});
    }
    void open(const std::string& photo) {
        drop(photo);
        ASSERT_TRUE(waitFor([&] { return s().resizedInputImage != nullptr; }));
    }
    // A mid-grey photo, where a brighter and a darker part both show.
    std::string greyPhoto() {
        QImage grey(600, 400, QImage::Format_RGB32);
        grey.fill(QColor(120, 120, 120));
        return writeBytes("grey.jpg", testing_support::imageFileBytes(grey, "JPEG", {}, false));
    }
    void clickTitleBarButton(const std::string& title) { clickButtonIn(o().vwTopContainer, title); }
    // The preview picture on screen now.
    ImageRef shown() const { return o().imgvwAfterBokesh->image(); }
    // Saves through the save panel and reads the file back upright.
    ImageRef saveAndReload(const std::string& name) {
        clickSave();
        confirmSavePanel(path(name));
        return engine::Utils::sharedUtils().getImageWithFixedOrientionFromUrl(path(name + ".jpg"));
    }
    // The saved picture brought to the preview's size, against the preview.
    double savedAgainstShown(const ImageRef& saved) {
        const QImage small = saved->bitmap().scaled(shown()->bitmap().size(), Qt::IgnoreAspectRatio,
                                                    Qt::SmoothTransformation);
        return meanDifference(small, shown()->bitmap());
    }
    // A point of a y-up view, in the window, for the mouse.
    QPoint inWindow(const View* view, Point p) const {
        return view->mapTo(window.get(), QPoint(int(std::lround(p.x)), int(std::lround(view->height() - p.y))));
    }
};

TEST_F(ToolGlue, TheBlendBandsMaskAndItsRenderReachTheSavedFile) {
    open(greyPhoto());
    clickTitleBarButton("Blend");
    ASSERT_EQ(s().toolType, screen::ToolTypeBlend);
    tools::TouchDrawView* host = o().touchDrawView;
    tools::TopBottomBlendView* panel = o().vwTopBottomBlend;
    ASSERT_TRUE(host && panel);
    EXPECT_FALSE(panel->isHidden());
    EXPECT_TRUE(o().scrollvwSettings->isHidden());
    const Size canvas = host->frame().size;
    const double W = canvas.width, H = canvas.height;
    ASSERT_NE(host->blendRectvw(), nullptr);
    EXPECT_EQ(host->blendRectvw()->outerRectFrame(), Rect(-10, H / 3, W + 20, H / 3));

    // Black below the band, a ramp over its lower two thirds, white above.
    ASSERT_TRUE(s().maskImage);
    const Image& mask = *s().maskImage;
    EXPECT_LT(levelAt(mask, W / 2, H / 6), 10);
    EXPECT_LT(levelAt(mask, W / 2, H / 3 + 2), 30);
    const double middle = levelAt(mask, W / 2, H / 3 + H / 9);
    EXPECT_GT(middle, 90);
    EXPECT_LT(middle, 165);
    EXPECT_GT(levelAt(mask, W / 2, 5 * H / 9 + 4), 245);
    EXPECT_GT(levelAt(mask, W / 2, 0.9 * H), 245);

    // Brighter top, darker bottom: the render in the background shows it.
    const ImageRef plain = s().resizedInputImage;
    panel->slider(0)->setDoubleValue(100);  // top exposure
    panel->slider(4)->setDoubleValue(-100);  // bottom exposure
    panel->tryToPerform("handleSliderSettongRegion:", panel->slider(4));
    ASSERT_TRUE(waitFor([&] { return shown() && shown() != plain && !screen().blendRequests().isBusy(); }));
    EXPECT_GT(levelAt(*shown(), W / 2, 0.85 * H), levelAt(*plain, W / 2, 0.85 * H) + 20);
    EXPECT_LT(levelAt(*shown(), W / 2, 0.1 * H), levelAt(*plain, W / 2, 0.1 * H) - 20);

    window->grab().toImage().save(QString::fromStdString(testing_support::artifactPath("blend-mode.png")));
    const ImageRef saved = saveAndReload("blended");
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved->size(), Size(600, 400));
    EXPECT_LT(savedAgainstShown(saved), 6) << "the file shows the blend the preview shows";
}

// A band dragged up stays where the user left it; another tap on Blend
// lays a fresh one, as the first tap did.
TEST_F(ToolGlue, EachTapOnBlendLaysAFreshBand) {
    open(greyPhoto());
    clickTitleBarButton("Blend");
    tools::TouchDrawView* host = o().touchDrawView;
    ASSERT_TRUE(host && host->blendRectvw());
    const Size canvas = host->frame().size;
    const Rect fresh(-10, canvas.height / 3, canvas.width + 20, canvas.height / 3);
    ASSERT_EQ(host->blendRectvw()->outerRectFrame(), fresh);
    QTest::qWait(QApplication::doubleClickInterval() + 50);
    const Point from(canvas.width / 2, canvas.height / 2);
    QTest::mousePress(window->windowHandle(), Qt::LeftButton, {}, inWindow(host, from));
    for (int i = 1; i <= 3; ++i)
        QTest::mouseMove(window->windowHandle(), inWindow(host, Point(from.x, from.y + 10 * i)));
    QTest::mouseRelease(window->windowHandle(), Qt::LeftButton, {}, inWindow(host, Point(from.x, from.y + 30)));
    ASSERT_EQ(host->blendRectvw()->outerRectFrame(), fresh.offsetBy(0, 30));
    const uint64_t renders = screen().blendRequests().lastRequested();

    clickTitleBarButton("Blend");
    EXPECT_EQ(s().toolType, screen::ToolTypeBlend);
    ASSERT_NE(host->blendRectvw(), nullptr);
    EXPECT_EQ(host->blendRectvw()->outerRectFrame(), fresh);
    EXPECT_GT(screen().blendRequests().lastRequested(), renders) << "and the blend renders for it";
}

TEST_F(ToolGlue, BandMovesOutsideTheBlendModeRenderNothing) {
    open(writePhoto("photo.jpg", 600, 400));
    screen().setupRightSettingOptionWithSelectionIndex(screen::ToolTypeCircular);
    const uint64_t before = screen().blendRequests().lastRequested();
    screen().blendRectPositionUpdated();
    EXPECT_EQ(screen().blendRequests().lastRequested(), before);
    // A panel reset renders like any other change.
    clickTitleBarButton("Blend");
    const uint64_t entered = screen().blendRequests().lastRequested();
    EXPECT_GT(entered, before);
    o().vwTopBottomBlend->btnResetTopTapped(nullptr);
    EXPECT_EQ(screen().blendRequests().lastRequested(), entered + 1);
}

// A new photo starts from no blend: the panel's sliders moved for the last
// one are back at 0, the band is laid for it and the preview is the photo.
TEST_F(ToolGlue, ANewPhotoStartsFromNoBlend) {
    open(greyPhoto());
    clickTitleBarButton("Blend");
    tools::TopBottomBlendView* panel = o().vwTopBottomBlend;
    ASSERT_TRUE(panel && panel->slider(0) && panel->field(0));
    Slider* top = panel->slider(0);
    QTest::mouseClick(top, Qt::LeftButton, {}, QPoint(top->width() - 4, top->height() / 2));
    ASSERT_GT(top->doubleValue(), 80) << "the top exposure moved far";
    ASSERT_EQ(panel->field(0)->stringValue(), std::to_string(long(std::lround(top->doubleValue()))));
    ASSERT_TRUE(waitFor([&] { return shown() != s().resizedInputImage && !screen().blendRequests().isBusy(); }));

    QImage darker(500, 400, QImage::Format_RGB32);
    darker.fill(QColor(90, 100, 110));
    const uint64_t before = screen().blendRequests().lastRequested();
    drop(writeBytes("darker.jpg", testing_support::imageFileBytes(darker, "JPEG", {}, false)));
    answerSaveChanges("Don't Save");
    ASSERT_TRUE(waitFor([&] { return s().imageUrl == path("darker.jpg"); }));
    // The blend renders for the new photo (and again for its band's first
    // report, 0.05 s later, whenever that comes) and its render is published.
    ASSERT_TRUE(waitFor([&] {
        return screen().blendRequests().lastPublished() > before && !screen().blendRequests().isBusy();
    }));
    EXPECT_EQ(s().toolType, screen::ToolTypeBlend);
    for (int i = 0; i < tools::TopBottomBlendView::kSettingCount; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(panel->slider(i)->doubleValue(), 0);
        EXPECT_EQ(panel->field(i)->stringValue(), "0");
    }
    const engine::BlendObject record = screen().currentBlendSettings();
    EXPECT_EQ(record.topExposureAmount, 0);
    tools::TouchDrawView* host = o().touchDrawView;
    ASSERT_NE(host->blendRectvw(), nullptr) << "the band is laid for the new photo";
    const Size canvas = host->frame().size;
    EXPECT_EQ(host->blendRectvw()->outerRectFrame(), Rect(-10, canvas.height / 3, canvas.width + 20, canvas.height / 3));
    EXPECT_FALSE(host->isHidden());
    ASSERT_TRUE(shown());
    EXPECT_LT(meanDifference(shown()->bitmap(), s().resizedInputImage->bitmap()), 1) << "no blend on the new photo";
    window->grab().toImage().save(QString::fromStdString(testing_support::artifactPath("blend-next-photo.png")));
}

TEST_F(ToolGlue, TheOverlayShapeDraggedTurnedSizedAndTintedIsWhatTheFileShows) {
    open(writePhoto("photo.jpg", 600, 400));
    clickTitleBarButton("Shape");
    ASSERT_EQ(s().toolType, screen::ToolTypeOverlay);
    tools::ImageWatermarkView* tool = o().imageWatermarkView;
    ASSERT_NE(tool, nullptr);
    EXPECT_FALSE(tool->isHidden());
    ASSERT_TRUE(waitFor([&] { return s().maskImage && s().overlayImage; }));
    const Size size = tool->frame().size;

    // The back button lays the picked design again rather than an empty column.
    screen().btnBackOnSettingTapped(nullptr);
    EXPECT_FALSE(tool->isHidden());
    EXPECT_EQ(o().vwOverlaySetting->superview(), o().scrollContentView);
    ASSERT_TRUE(waitFor([&] { return s().maskImage && s().overlayImage; }));

    // Dragged 60 points left and 40 down by its body.
    const Point start = tool->containerRect().center();
    const Point end(start.x - 60, start.y - 40);
    QTest::mousePress(window->windowHandle(), Qt::LeftButton, {}, inWindow(tool, start));
    for (int i = 1; i <= 6; ++i)
        QTest::mouseMove(window->windowHandle(),
                         inWindow(tool, Point(start.x - 10 * i, start.y - 40.0 * i / 6)));
    EXPECT_EQ(shown(), s().resizedInputImage) << "the plain preview shows while the shape is dragged";
    QTest::mouseRelease(window->windowHandle(), Qt::LeftButton, {}, inWindow(tool, end));
    const Point centre = tool->containerRect().center();
    EXPECT_NEAR(centre.x, end.x, 1.5);
    EXPECT_NEAR(centre.y, end.y, 1.5);

    // Turned 30°, sized to half the smaller side, tinted red at 200 of 255.
    tool->sliderRotateAngle()->setDoubleValue(30);
    tool->tryToPerform("handleSliderRotationAngle:", tool->sliderRotateAngle());
    tool->sliderSizeImage()->setDoubleValue(50);
    tool->tryToPerform("handleSliderSize:", tool->sliderSizeImage());
    tool->sliderAlpha()->setDoubleValue(200);
    tool->tryToPerform("handleSliderAlpha:", tool->sliderAlpha());
    tool->bgColorWell()->setColor(Color(1, 0, 0, 1));
    tool->tryToPerform("colorPickerColorWellChanged:", tool->bgColorWell());
    ASSERT_TRUE(waitFor([&] {
        return s().overlayObj && s().overlayObj->angle == 30 && s().overlayObj->percentSize == 50 &&
               s().overlayObj->alpha == 200 && !screen().maskRequests().isBusy() &&
               !screen().renderRequests().isBusy();
    }));
    // The render of the last of them is on screen in place of the live picture.
    ASSERT_TRUE(waitFor([&] {
        return !screen().renderRequests().isBusy() && shown() != s().resizedInputImage &&
               tool->bgimageView()->isHidden();
    }));
    const Point c = tool->containerRect().center();
    const double side = tool->containerRect().width();
    EXPECT_NEAR(side, 0.5 * std::min(size.width, size.height), 1.5);

    // The mask: black at the shape's centre, white far from it; the overlay
    // clear there and the tint far from it.
    const Image& mask = *s().maskImage;
    EXPECT_LT(levelAt(mask, c.x, c.y), 20);
    const Point far(c.x < size.width / 2 ? size.width - 10 : 10, c.y < size.height / 2 ? size.height - 10 : 10);
    EXPECT_GT(levelAt(mask, far.x, far.y), 240);
    EXPECT_LT(colourAt(*s().overlayImage, c.x, c.y).alpha(), 10);
    const QColor tint = colourAt(*s().overlayImage, far.x, far.y);
    EXPECT_NEAR(tint.alpha(), 200, 6);
    EXPECT_GT(tint.red(), 200);
    EXPECT_LT(tint.green(), 40);

    // On screen and in the file: red veil outside, the photo inside.
    const QColor outside = colourAt(*shown(), far.x, far.y), inside = colourAt(*shown(), c.x, c.y);
    EXPECT_GT(outside.red() - outside.green(), 80);
    EXPECT_LT(std::abs(inside.red() - inside.green()), 40);
    window->grab().toImage().save(QString::fromStdString(testing_support::artifactPath("overlay-mode.png")));
    const ImageRef saved = saveAndReload("shaped");
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved->size(), Size(600, 400));
    EXPECT_LT(savedAgainstShown(saved), 8) << "the file shows the shape where the preview does";
}

// What the window shows over the preview, at the preview's size.
QImage previewOnScreen(const QWidget* window, const View* preview) {
    const QImage shot = const_cast<QWidget*>(window)
                            ->grab(QRect(preview->mapTo(window, QPoint(0, 0)), preview->size()))
                            .toImage()
                            .convertToFormat(QImage::Format_RGB888);
    return shot.scaled(preview->size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

// Mean level (0..1) of the picture over the pixels where the mask is black
// (inside the shape) or white (outside it), both of one size, row 0 at the top.
double meanOverShape(const QImage& picture, const QImage& mask, bool inside) {
    const QImage p = picture.convertToFormat(QImage::Format_RGB888), m = mask.convertToFormat(QImage::Format_Grayscale8);
    double sum = 0;
    long count = 0;
    for (int y = 0; y < p.height(); ++y)
        for (int x = 0; x < p.width(); ++x) {
            const int level = m.pixelColor(x, y).red();
            if (inside ? level > 5 : level < 250) continue;
            const QColor c = p.pixelColor(x, y);
            sum += (c.red() + c.green() + c.blue()) / 3.0 / 255.0;
            ++count;
        }
    return count ? sum / count : -1;
}

// The shape dragged by the mouse over a blurred background: inside it the
// window shows the photo as the file has it, not a shadow of the design.
TEST_F(ToolGlue, InsideTheShapeTheWindowShowsWhatTheFileHas) {
    open(greyPhoto());
    clickTitleBarButton("Shape");
    ASSERT_EQ(s().toolType, screen::ToolTypeOverlay);
    ASSERT_EQ(s().overlayObj->imgName, "overlay_heart");
    tools::ImageWatermarkView* tool = o().imageWatermarkView;
    Slider* blur = o().sliderBlurAmount;
    QTest::mouseClick(blur, Qt::LeftButton, {}, QPoint(blur->width() * 3 / 4, blur->height() / 2));
    ASSERT_GT(blur->doubleValue(), 30);
    const Point start = tool->containerRect().center();
    QTest::mousePress(window->windowHandle(), Qt::LeftButton, {}, inWindow(tool, start));
    for (int i = 1; i <= 5; ++i)
        QTest::mouseMove(window->windowHandle(), inWindow(tool, Point(start.x + 8 * i, start.y - 6 * i)));
    QTest::mouseRelease(window->windowHandle(), Qt::LeftButton, {}, inWindow(tool, Point(start.x + 40, start.y - 30)));
    // The screen has the shape where the drag left it, and its render is shown.
    ASSERT_TRUE(waitFor([&] {
        return s().overlayObj && tool->overlayObj() && s().overlayObj->boundedRect == tool->overlayObj()->boundedRect &&
               !screen().maskRequests().isBusy() && !screen().renderRequests().isBusy() &&
               tool->bgimageView()->isHidden();
    }));
    QApplication::processEvents();
    const QImage onScreen = previewOnScreen(window.get(), o().imgvwAfterBokesh);
    onScreen.save(QString::fromStdString(testing_support::artifactPath("overlay-preview-on-screen.png")));
    const ImageRef saved = saveAndReload("heart");
    ASSERT_TRUE(saved);
    saved->bitmap().save(QString::fromStdString(testing_support::artifactPath("overlay-saved-file.png")));
    const QImage file = saved->bitmap().scaled(onScreen.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    const QImage mask = s().maskImage->bitmap().scaled(onScreen.size());
    const double inFile = meanOverShape(file, mask, true), inWindow = meanOverShape(onScreen, mask, true);
    ASSERT_GT(inFile, 0.4) << "the photo's grey, untinted";
    EXPECT_NEAR(inWindow, inFile, 0.02);
    // Outside it the veil of the tint, on screen as in the file (the box's
    // outline and marks are the tool's, and few).
    const double outFile = meanOverShape(file, mask, false), outWindow = meanOverShape(onScreen, mask, false);
    ASSERT_GT(outFile, inFile + 0.1) << "the white veil";
    EXPECT_NEAR(outWindow, outFile, 0.02);
}

// Two watermarks typed in the text tool reach the file in order, where the
// preview showed them, and stay there once the tool is left.
TEST_F(ToolGlue, TextWatermarksAreSavedWhereThePreviewShowedThem) {
    QImage white(600, 400, QImage::Format_RGB32);
    white.fill(Qt::white);
    open(writeBytes("white.jpg", testing_support::imageFileBytes(white, "JPEG", {}, false)));
    clickTitleBarButton("Text");
    ASSERT_EQ(s().toolType, screen::ToolTypeTextEditor);
    tools::TextWatermarkView* tool = o().textWatermarkView;
    ASSERT_NE(tool, nullptr);
    EXPECT_FALSE(tool->isHidden());
    const Size size = tool->frame().size;
    auto typeInto = [&](const char* text) {
        ASSERT_TRUE(tool->waterMarkObj());
        tool->enableTextEvents();
        auto* editor = tool->textField()->findChild<QPlainTextEdit*>();
        ASSERT_NE(editor, nullptr);
        ASSERT_TRUE(waitFor([&] { return tool->textField()->hasKeyboardFocus(); }));
        QTest::keyClicks(editor, text);
    };
    typeInto("FIRST");
    clickButtonIn(o().vwWatermarkSetting, "Add text");
    typeInto("SECOND");
    clickButtonIn(o().vwWatermarkSetting, "Apply");
    ASSERT_EQ(s().arrWatermarkObjects.size(), 2u);
    EXPECT_EQ(s().arrWatermarkObjects[0]->txtStr, "FIRST");
    EXPECT_EQ(s().arrWatermarkObjects[1]->txtStr, "SECOND");
    EXPECT_EQ(s().arrWatermarkObjects, tool->arrWatermarkObjects()) << "the very records the tool edits";

    // The second sits where its rendered box shows it on the preview.
    View* shownText = tool->renderedTextAt(1);
    ASSERT_NE(shownText, nullptr);
    const Rect onPreview = shownText->frame();
    const Rect fraction = s().arrWatermarkObjects[1]->boundedRect;
    EXPECT_NEAR(fraction.x() * size.width, onPreview.x(), 1);
    EXPECT_NEAR(fraction.y() * size.height, onPreview.y(), 1);

    window->grab().toImage().save(QString::fromStdString(testing_support::artifactPath("text-mode.png")));
    // An edit of a committed record counts at once: the screen holds the very record.
    const Rect first = s().arrWatermarkObjects[0]->boundedRect;
    tool->arrWatermarkObjects()[0]->boundedRect = Rect(first.x(), first.y() + 0.3, first.width(), first.height());
    // Leaving the tool keeps the records for the file.
    screen().setupRightSettingOptionWithSelectionIndex(screen::ToolTypeCircular);
    ASSERT_TRUE(waitFor([&] { return !screen().modeStepsPending() && !screen().renderRequests().isBusy(); }));
    s().maskImage = nullptr;  // the file then shows the photo and the text alone
    const ImageRef saved = saveAndReload("texts");
    ASSERT_TRUE(saved);
    const QImage bits = saved->bitmap().convertToFormat(QImage::Format_RGB32);
    // Red ink inside each box, none well away from both.
    auto redInside = [&](const Rect& f) {
        int red = 0;
        const int x0 = int(f.x() * 600), x1 = int(f.maxX() * 600);
        const int y0 = int((1 - f.maxY()) * 400), y1 = int((1 - f.y()) * 400);
        for (int y = std::max(0, y0); y < std::min(400, y1); ++y)
            for (int x = std::max(0, x0); x < std::min(600, x1); ++x) {
                const QColor c = bits.pixelColor(x, y);
                if (c.red() > 150 && c.green() < 100 && c.blue() < 100) ++red;
            }
        return red;
    };
    EXPECT_GT(redInside(s().arrWatermarkObjects[0]->boundedRect), 40);
    EXPECT_GT(redInside(fraction), 40);
    EXPECT_EQ(redInside(Rect(0, 0, 0.08, 0.08)), 0);
}

// The preview shows what will be saved: a watermark typed in the text tool
// stays on the photo once another mode is chosen, where the file has it.
TEST_F(ToolGlue, TextWatermarksStayOnThePreviewInEveryMode) {
    QImage white(600, 400, QImage::Format_RGB32);
    white.fill(Qt::white);
    open(writeBytes("white.jpg", testing_support::imageFileBytes(white, "JPEG", {}, false)));
    clickTitleBarButton("Text");
    tools::TextWatermarkView* tool = o().textWatermarkView;
    ASSERT_TRUE(tool && tool->waterMarkObj());
    tool->enableTextEvents();
    ASSERT_TRUE(waitFor([&] { return tool->textField()->hasKeyboardFocus(); }));
    QTest::keyClicks(tool->textField()->findChild<QPlainTextEdit*>(), "MARK");
    tool->setFontFamilyName("DejaVu Serif");
    clickButtonIn(o().vwWatermarkSetting, "Apply");
    ASSERT_EQ(s().arrWatermarkObjects.size(), 1u);
    const Rect fraction = s().arrWatermarkObjects[0]->boundedRect;

    // Red ink of the text inside its box, as the window shows it.
    auto redOnScreen = [&] {
        const QImage shot = window->grab().toImage().convertToFormat(QImage::Format_RGB32);
        const double scale = shot.width() / double(window->width());
        const View* preview = o().imgvwAfterBokesh;
        const Size size = preview->frame().size;
        const QPoint topLeft = inWindow(preview, Point(fraction.x() * size.width, fraction.maxY() * size.height));
        const QPoint bottomRight = inWindow(preview, Point(fraction.maxX() * size.width, fraction.y() * size.height));
        int red = 0;
        for (int y = int(topLeft.y() * scale); y < int(bottomRight.y() * scale); ++y)
            for (int x = int(topLeft.x() * scale); x < int(bottomRight.x() * scale); ++x) {
                const QColor c = shot.pixelColor(x, y);
                if (c.red() > 150 && c.green() < 100 && c.blue() < 100) ++red;
            }
        return red;
    };
    const int inTextMode = redOnScreen();
    EXPECT_GT(inTextMode, 40);
    // Opened again by a click, the record shows its family in the font row.
    ASSERT_EQ(o().lblSelectedFontName->stringValue(), "System Default");
    const Size size = tool->frame().size;
    QTest::mouseClick(window->windowHandle(), Qt::LeftButton, {},
                      inWindow(tool, Point(fraction.center().x * size.width, fraction.center().y * size.height)));
    ASSERT_EQ(tool->waterMarkObj(), s().arrWatermarkObjects[0]);
    EXPECT_EQ(o().lblSelectedFontName->stringValue(), "DejaVu Serif");

    // The Circular row of the mode menu, clicked as the user does.
    View* row = o().tblMenuItems->viewAtRow(screen::ToolTypeCircular);
    ASSERT_NE(row, nullptr);
    QTest::mouseClick(window->windowHandle(), Qt::LeftButton, {}, row->mapTo(window.get(), QPoint(20, row->height() / 2)));
    ASSERT_EQ(s().toolType, screen::ToolTypeCircular);
    ASSERT_TRUE(waitFor([&] { return !screen().modeStepsPending() && !screen().renderRequests().isBusy(); }));
    EXPECT_TRUE(tool->isHidden());
    EXPECT_GT(redOnScreen(), inTextMode / 2) << "the watermark shows over the preview outside the text tool";
    window->grab().toImage().save(QString::fromStdString(testing_support::artifactPath("text-in-circular-mode.png")));

    // The file carries it at the same place.
    const ImageRef saved = saveAndReload("marked");
    ASSERT_TRUE(saved);
    const QImage bits = saved->bitmap().convertToFormat(QImage::Format_RGB32);
    int red = 0;
    for (int y = int((1 - fraction.maxY()) * 400); y < int((1 - fraction.y()) * 400); ++y)
        for (int x = int(fraction.x() * 600); x < int(fraction.maxX() * 600); ++x) {
            const QColor c = bits.pixelColor(x, y);
            if (c.red() > 150 && c.green() < 100 && c.blue() < 100) ++red;
        }
    EXPECT_GT(red, 40);
}

}  // namespace
}  // namespace screen_tests
