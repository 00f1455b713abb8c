// Entering the top/bottom blend: from any mode, with no photo, while a
// render runs; the old tool goes, the column's title and panels stay.

#include <QTest>

#include "tests/screen/ScreenFixture.h"

namespace screen_tests {
namespace {

using namespace platform;
using namespace platform::ui;

class BlendEntry : public EditingScreen {
protected:
    bool inContent(const View* panel) const { return panel && panel->superview() == o().scrollContentView; }
};

TEST_F(BlendEntry, WithNoPhotoItSetsTheModeAndTheMaskAndShowsNoPicture) {
    ASSERT_EQ(s().resizedInputImage, nullptr);
    const uint64_t renders = screen().blendRequests().lastRequested();
    screen().btnBlendToolTapped(nullptr);
    EXPECT_EQ(s().toolType, screen::ToolTypeBlend);
    ASSERT_NE(o().touchDrawView->blendRectvw(), nullptr);
    ASSERT_NE(s().maskImage, nullptr);
    EXPECT_EQ(s().maskImage->size(), o().touchDrawView->frame().size);
    EXPECT_EQ(o().vwTopBottomBlend->superview(), o().vwSettingOptions);
    EXPECT_FALSE(o().vwTopBottomBlend->isHidden());
    EXPECT_EQ(screen().blendRequests().lastRequested(), renders) << "nothing to render";
    EXPECT_EQ(o().imgvwAfterBokesh->image(), nullptr);
}

// From the circular mode: its oval goes, the title and the panels stay as
// they were, and the blend takes over the column's middle.
TEST_F(BlendEntry, FromAnotherModeTheOldToolGoesAndTheTitleAndPanelsStay) {
    drop(writePhoto("photo.jpg", 600, 400));
    screen().setupRightSettingOptionWithSelectionIndex(screen::ToolTypeCircular);
    ASSERT_NE(o().touchDrawView->oval(), nullptr);
    const std::string title = o().lblSettingTitle->stringValue();
    ASSERT_EQ(title, "CIRCULAR ADJUSTMENT");
    ASSERT_TRUE(inContent(o().vwBlur));
    ASSERT_TRUE(inContent(o().vwInfocus));

    screen().btnBlendToolTapped(nullptr);
    EXPECT_EQ(s().toolType, screen::ToolTypeBlend);
    EXPECT_EQ(o().touchDrawView->oval(), nullptr);
    EXPECT_NE(o().touchDrawView->blendRectvw(), nullptr);
    EXPECT_EQ(o().lblSettingTitle->stringValue(), title);
    EXPECT_TRUE(inContent(o().vwBlur));
    EXPECT_TRUE(inContent(o().vwInfocus));
    EXPECT_TRUE(o().scrollvwSettings->isHidden());
    EXPECT_FALSE(o().vwTopBottomBlend->isHidden());
    EXPECT_DOUBLE_EQ(o().vwRightContainer->frame().width(), 358);
}

// The painting canvas and the overlay shape are tools too: they go.
TEST_F(BlendEntry, ThePaintingCanvasAndTheOverlayShapeGoToo) {
    drop(writePhoto("photo.jpg", 600, 400));
    screen().setupRightSettingOptionWithSelectionIndex(screen::ToolTypeCustom);
    ASSERT_FALSE(o().paintView->isHidden());
    screen().btnBlendToolTapped(nullptr);
    EXPECT_TRUE(o().paintView->isHidden());
    EXPECT_FALSE(o().touchDrawView->isHidden());

    screen().btnOverlayToolTapped(nullptr);
    ASSERT_EQ(s().toolType, screen::ToolTypeOverlay);
    ASSERT_FALSE(o().imageWatermarkView->isHidden());
    screen().btnBlendToolTapped(nullptr);
    EXPECT_EQ(s().toolType, screen::ToolTypeBlend);
    EXPECT_TRUE(o().imageWatermarkView->isHidden());
}

// A render of the old mode still under way neither stops the entry nor
// lands over the blend.
TEST_F(BlendEntry, WhileARenderRunsItIsEnteredAndTheOldRenderIsDropped) {
    drop(writePhoto("photo.jpg", 600, 400));
    HeldRenders held(screen(), [](const screen::PreviewRenderInputs& in) {
        return Image::make(in.preview->size(), Color(1, 0, 0, 1));
    });
    screen().setupRightSettingOptionWithSelectionIndex(screen::ToolTypeCircular);
    ASSERT_TRUE(waitFor([&] { return screen().renderRequests().isBusy(); }));
    ASSERT_TRUE(s().isRunningAlgorithm);
    const uint64_t renders = screen().blendRequests().lastRequested();
    screen().btnBlendToolTapped(nullptr);
    EXPECT_EQ(s().toolType, screen::ToolTypeBlend);
    EXPECT_GT(screen().blendRequests().lastRequested(), renders);
    held.release();
    ASSERT_TRUE(waitFor([&] { return !screen().renderRequests().isBusy() && !screen().blendRequests().isBusy(); }));
    const ImageRef shown = o().imgvwAfterBokesh->image();
    ASSERT_NE(shown, nullptr);
    const QImage pixels = shown->bitmap().convertToFormat(QImage::Format_RGBA8888);
    const QColor middle = pixels.pixelColor(pixels.width() / 2, pixels.height() / 2);
    EXPECT_FALSE(middle.red() > 200 && middle.green() < 60) << "the old mode's render lies over the blend";
}

}  // namespace
}  // namespace screen_tests
