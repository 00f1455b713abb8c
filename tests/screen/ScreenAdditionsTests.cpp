// What the screen keeps beside its roads: the mask and picture operations,
// the mask brush view shown over the preview, the blurred preview kept for
// the blur slider, the title bar's cursor and backdrops, and the right-hand
// column sliding in, out and to its other widths.

#include <QTest>

#include "engine/ImageProcessing.h"
#include "engine/Utils.h"
#include "platform/graphics/GraphicsContext.h"
#include "platform/ui/Cursor.h"
#include "platform/ui/Slider.h"
#include "platform/ui/VisualEffectView.h"
#include "tests/screen/ScreenFixture.h"
#include "tests/support/CaseNames.h"
#include "tests/support/EventLoop.h"
#include "tests/support/Fixtures.h"
#include "tools/VMBrushImageView.h"

namespace screen_tests {
namespace {

using namespace platform;
using namespace platform::ui;
using screen::MainScreenViewController;
using testing_support::pixelAt;
using testing_support::PrintTo;
using testing_support::Rgba;

// Left half black, right half white.
ImageRef halves(Size size) {
    // Each half is size.width / 2 wide, so Size(20, 10) gives black in columns 0 to 9 and white in
    // 10 to 19. An even width keeps the seam on a pixel edge.
    return Image::makeByDrawing(size, [&](GraphicsContext& c) {
        c.setFillColor(Color::black());
        c.fillRect(Rect(0, 0, size.width / 2, size.height));
        c.setFillColor(Color::white());
        c.fillRect(Rect(size.width / 2, 0, size.width / 2, size.height));
    });
}

// The probes lie well inside the halves, at x 2 and x 17 with the seam at 10, so smoothing at the
// seam can't touch them. On the black side only the alpha is compared, since the colour of a fully
// transparent pixel can't be seen; on the white side all four channels are.
TEST(ScreenImageOperations, ABlackAndWhiteMaskBecomesWhiteWithItsBrightnessAsAlpha) {
    ImageRef alpha = MainScreenViewController::getBWMaskToAlphaImage(halves(Size(20, 10)));
    ASSERT_NE(alpha, nullptr);
    EXPECT_EQ(alpha->size(), Size(20, 10));
    EXPECT_EQ(pixelAt(*alpha, 2, 5).a, 0);
    EXPECT_EQ(pixelAt(*alpha, 17, 5), (Rgba{255, 255, 255, 255}));
    EXPECT_EQ(MainScreenViewController::getBWMaskToAlphaImage(nullptr), nullptr);
}

// One row of the cut-out table. The name ends up in the test's own name, so it must be unique in
// the table and hold only letters, digits and underscores.
struct CutOutCase {
    const char* name;
    // May differ from the 20 by 10 picture. A 4 by 2 mask has halves 2 columns wide, which must
    // cover 10 picture columns each once it is stretched.
    Size maskSize;
    Color maskLeft, maskRight;  // the mask's halves
    Rgba left, right;          // what the cut-out shows there
};

// Kept red has alpha 255 although the source picture is half transparent, so a cut-out that merely
// passed the picture's pixels through would fail.
const Rgba kKeptRed{255, 0, 0, 255}, kGone{0, 0, 0, 0};
// Black and white masks both cut and clear keeps, so alpha decides and brightness does not. An
// alpha of 0.02 is about 5 of 255, which shows that the cut starts far below half coverage.
const CutOutCase kCutOuts[] = {
    {"KeptWhereTheMaskIsClear", {20, 10}, Color::clear(), Color::black(), kKeptRed, kGone},
    {"FaintMaskStillCuts", {20, 10}, Color::black(0.02), Color::clear(), kGone, kKeptRed},
    {"AMaskOfAnotherSizeIsLaidOverTheWholePicture", {4, 2}, Color::clear(), Color::white(), kKeptRed, kGone},
};

class ChangeTransparent : public ::testing::TestWithParam<CutOutCase> {};

// Runs once for each row: paints the row's two mask halves, cuts the picture with them and probes
// one pixel in each half of the result.
TEST_P(ChangeTransparent, KeepsThePictureOpaqueOnlyWhereTheMaskHasNoAlpha) {
    const CutOutCase& c = GetParam();
    // A half-transparent red picture: kept pixels come back opaque.
    ImageRef picture = Image::make(Size(20, 10), Color(1, 0, 0, 0.5));
    ImageRef mask = Image::makeByDrawing(c.maskSize, [&](GraphicsContext& g) {
        // Copy replaces the pixels together with their alpha, so clear and faint colours reach the
        // mask exactly as the row gives them instead of being blended with what is there.
        g.setCompositeOperation(CompositeOperation::Copy);
        g.setFillColor(c.maskLeft);
        g.fillRect(Rect(0, 0, c.maskSize.width / 2, c.maskSize.height));
        g.setFillColor(c.maskRight);
        g.fillRect(Rect(c.maskSize.width / 2, 0, c.maskSize.width / 2, c.maskSize.height));
    });
    ImageRef out = MainScreenViewController::changeTransparentWithImage(picture, mask);
    ASSERT_NE(out, nullptr);
    // The result takes the picture's size even when the mask has another one, so the probes at x 3
    // and x 16 fall left and right of the seam at 10 in each row.
    EXPECT_EQ(out->size(), picture->size());
    EXPECT_EQ(pixelAt(*out, 3, 5), c.left);
    EXPECT_EQ(pixelAt(*out, 16, 5), c.right);
}

INSTANTIATE_TEST_SUITE_P(Table, ChangeTransparent, ::testing::ValuesIn(kCutOuts),
                         [](const auto& info) { return std::string(info.param.name); });

// Either missing argument alone is enough to give null. The two bitmaps are compared as QImages,
// which compares their contents, so they need not be the same object.
TEST(ScreenImageOperations, NoPictureOrNoMaskGivesNothingAndTheDrawingsImageIsTheUtilsOne) {
    ImageRef picture = Image::make(Size(6, 4), Color::white());
    EXPECT_EQ(MainScreenViewController::changeTransparentWithImage(picture, nullptr), nullptr);
    EXPECT_EQ(MainScreenViewController::changeTransparentWithImage(nullptr, picture), nullptr);
    BitmapImageRef mine = MainScreenViewController::getCgiImageRef(picture);
    BitmapImageRef utils = engine::Utils::sharedUtils().getCgiImageRef(picture);
    ASSERT_TRUE(mine && utils);
    EXPECT_EQ(mine->qImage(), utils->qImage());
    EXPECT_EQ(MainScreenViewController::getCgiImageRef(nullptr), nullptr);
}

TEST_F(EditingScreen, TheMaskBrushViewShowsOverThePreviewWithTheSoftIncludeBrush) {
    drop(testing_support::examplePhotoPath("messi5.jpg"));
    ASSERT_NE(s().resizedInputImage, nullptr);
    tools::VMBrushImageView* brush = o().brushImageView;
    ASSERT_NE(brush, nullptr);
    // A brush and a tool are set beforehand so that the call has something to change: the soft
    // include brush found below can't be left over from the setup.
    brush->setBrushType(tools::BrushTypeHardErase);
    s().toolType = screen::ToolTypeCircular;
    o().sliderBlurAmount->setDoubleValue(33);
    screen().showOverlayMaskedImage();
    EXPECT_FALSE(brush->isHidden());
    EXPECT_EQ(brush->image(), s().resizedInputImage);
    EXPECT_EQ(brush->brushType(), unsigned(tools::BrushTypeSoftInclude));
    // The slider's 33 must land in the record of the current tool, which is why toolType was set
    // to circular before the call.
    EXPECT_FLOAT_EQ(s().arrSavedSlidersSettingsObjects[screen::ToolTypeCircular].blurAmount.floatValue(), 33);
}

// The slider stands at 7.8 and the expected picture is blurred by 7, so the fraction is dropped;
// rounding would give 8. The blurred copy may arrive later, hence the wait before the bitmaps are
// compared.
TEST_F(EditingScreen, TheBlurSliderKeepsAPreviewBlurredByItsWholeValue) {
    drop(testing_support::examplePhotoPath("messi5.jpg"));
    ASSERT_NE(s().resizedInputImage, nullptr);
    o().sliderBlurAmount->setDoubleValue(7.8);
    screen().sliderBlurAmountValueChange(o().sliderBlurAmount);
    ASSERT_TRUE(waitFor([&] { return s().bluredResizedInputImage != nullptr; }));
    ImageRef expected = engine::ImageProcessing::sharedInstance().blurImageGaussian(s().resizedInputImage, 7);
    EXPECT_EQ(s().bluredResizedInputImage->bitmap(), expected->bitmap());
}

// A drag asks for many blurs; the kept copy ends on the last value.
TEST_F(EditingScreen, TheBlurredPreviewEndsOnTheLastOfManyBlurSliderValues) {
    drop(testing_support::examplePhotoPath("messi5.jpg"));
    ASSERT_NE(s().resizedInputImage, nullptr);
    // No events are run between the values, so the requests pile up as they do in a fast drag.
    for (double value : {2.0, 30.0, 12.0, 5.0}) {
        o().sliderBlurAmount->setDoubleValue(value);
        screen().sliderBlurAmountValueChange(o().sliderBlurAmount);
    }
    const ImageRef expected = engine::ImageProcessing::sharedInstance().blurImageGaussian(s().resizedInputImage, 5);
    // Waiting for a non-null picture would not do here, because the blur of an earlier value, such
    // as 30, may be stored first. The wait therefore goes on until the bitmap equals the one for
    // 5, with the null check ahead of the access.
    EXPECT_TRUE(waitFor([&] {
        return s().bluredResizedInputImage && s().bluredResizedInputImage->bitmap() == expected->bitmap();
    }));
}

TEST_F(EditingScreen, TheTopBarShowsTheArrowAndTheBodyAndHeaderLieOnDarkBackdrops) {
    View* bar = o().vwTopContainer;
    bool arrow = false;
    // One matching rectangle is enough: it must carry the arrow, cover the whole bar and be
    // exactly 40 high.
    for (const CursorRect& r : bar->cursorRects())
        arrow |= r.cursor == Cursor::arrowCursor() && r.rect.contains(bar->bounds()) && r.rect.height() == 40;
    EXPECT_TRUE(arrow);
    // Wider, the bar still has it all along.
    window->setFrame(Rect(window->frame().origin, Size(window->frame().width() + 100, window->frame().height())), true);
    // Exactly one rectangle may remain after the resize; one left behind from the old width would
    // make it two.
    ASSERT_EQ(bar->cursorRects().size(), 1u);
    EXPECT_TRUE(bar->cursorRects()[0].rect.contains(bar->bounds()));

    View* body = screen().bodyBackgroundEffect();
    View* header = screen().headerBackgroundEffect();
    ASSERT_TRUE(body && header);
    EXPECT_EQ(body->superview(), screen().view());
    EXPECT_EQ(header->superview(), bar);
    EXPECT_EQ(body->cornerRadius(), 5);
    EXPECT_EQ(body->backgroundColor(), VisualEffectView::darkMaterialColor());
    EXPECT_EQ(body->autoresizingMask(), unsigned(ViewWidthSizable | ViewHeightSizable));
    // Directly below the background picture, and below the header strip.
    auto indexIn = [](View* parent, View* v) {
        // Kept in a local so that begin and end belong to the same vector. A view that isn't found
        // gets the index all.size(), which can't pass as lying directly below another view.
        const std::vector<View*> all = parent->subviews();
        return std::find(all.begin(), all.end(), v) - all.begin();
    };
    EXPECT_EQ(indexIn(screen().view(), body) + 1, indexIn(screen().view(), o().imageVwBG));
    EXPECT_LT(indexIn(bar, header), indexIn(bar, o().headerBG));
    EXPECT_EQ(header->frame().y(), -30);
    EXPECT_EQ(header->frame().width(), o().headerBG->bounds().width());

    // Announced again, the screen keeps one of each.
    const size_t rootViews = screen().view()->subviews().size(), barViews = bar->subviews().size();
    // SetUp has already posted this notice once, so this is the repeat. The view counts taken just
    // before must not grow, and the body backdrop must still be the same object.
    NotificationCenter::defaultCenter().postNotificationName("notificationSetupHeader", {},
                                                             {{"WINDOW_OBJECT", static_cast<Window*>(window.get())}});
    EXPECT_EQ(screen().view()->subviews().size(), rootViews);
    EXPECT_EQ(bar->subviews().size(), barViews);
    EXPECT_EQ(screen().bodyBackgroundEffect(), body);

    testing_support::runEventsFor(50);
    QImage shot = window->grab().toImage();
    EXPECT_TRUE(shot.save(QString::fromStdString(testing_support::artifactPath("title-bar.png"))));
}

// Four slides follow one another, each awaited before the next starts, since each begins from
// where the last one left the column and the area.
TEST_F(EditingScreen, TheColumnSlidesOutHiddenAndInShownAndToItsOtherWidths) {
    drop(testing_support::examplePhotoPath("messi5.jpg"));
    View* column = o().vwRightContainer;
    View* area = o().vwMainContainer;
    const double V = screen().view()->frame().width();
    const Rect areaWide(0, area->frame().y(), V, area->frame().height());
    ASSERT_FALSE(column->isHidden());

    // The flag hides the column, the rectangle is the frame the main area ends on, and the number
    // is the column's width. The position is read before any events run, so x must already be V,
    // just past the right edge.
    screen().hideShowRightMenuWithAnimation(true, areaWide, 200);
    EXPECT_EQ(column->frame().x(), V);  // hiding: the column is off at once
    EXPECT_FALSE(column->isHidden());   // and hidden when the slide ends
    ASSERT_TRUE(waitFor([&] { return column->isHidden(); }));
    EXPECT_EQ(area->frame(), areaWide);
    EXPECT_EQ(column->frame().width(), 200);

    // Area and column share the width without a gap: with V at 1220 the area is 862 wide and the
    // column starts at 862.
    const Rect areaNarrow(0, areaWide.y(), V - 358, areaWide.height());
    screen().hideShowRightMenuWithAnimation(false, areaNarrow, 358);
    // The frames are compared as soon as the column is visible, so they must have their final
    // values by then.
    ASSERT_TRUE(waitFor([&] { return !column->isHidden(); }));
    EXPECT_EQ(column->frame().x(), V - 358);
    EXPECT_EQ(area->frame(), areaNarrow);

    // True gives the narrow column of 162 and false the wide one of 388, with the right edge
    // staying at V. With V at 1220 that puts x at 1058 and then at 832.
    screen().resizeRightMenuWithAnimation(true);
    ASSERT_TRUE(waitFor([&] { return column->frame().width() == 162; }));
    EXPECT_EQ(column->frame().x(), V - 162);
    screen().resizeRightMenuWithAnimation(false);
    ASSERT_TRUE(waitFor([&] { return column->frame().width() == 388; }));
    EXPECT_EQ(column->frame().x(), V - 388);
    testing_support::runEventsFor(50);
    QImage shot = window->grab().toImage();
    EXPECT_TRUE(shot.save(QString::fromStdString(testing_support::artifactPath("right-menu-wide.png"))));
}

}  // namespace
}  // namespace screen_tests
