#include "tests/screen/ScreenFixture.h"

#include <QImage>
#include <QPixmap>
#include <QTest>

#include <future>

#include "platform/dispatch/Dispatch.h"
#include "tests/support/Fixtures.h"

namespace screen_tests {

using namespace platform;
using testing_support::pixelAt;
using testing_support::Rgba;

// The screen's own canvas, made by its interface file, shows a stroke over
// the opened photo in yellow at 0.6, and a pool thread reads the stroke back.
TEST_F(EditingScreen, AStrokeOnTheCanvasShowsYellowAtSixTenthsAndReadsBackOffTheMainThread) {
    tools::AKPaintView* canvas = o().paintView;
    ASSERT_NE(canvas, nullptr);
    ASSERT_NE(o().paintControl, nullptr);
    EXPECT_EQ(o().paintControl->paintView(), canvas);
    EXPECT_DOUBLE_EQ(canvas->alphaValue(), 0.6);
    EXPECT_EQ(o().paintControl->color(), Color(1, 1, 0, 1));

    screen().updateSelectedImageToBeFilteredWithPath(testing_support::examplePhotoPath("messi5.jpg"));
    ASSERT_TRUE(waitFor([&] { return s().resizedInputImage != nullptr; }));
    QTest::qWait(150);
    o().paintControl->setHardness(1);
    o().paintControl->setLineWidth(20);
    canvas->setHidden(false);
    canvas->raise();

    const int w = canvas->width(), h = canvas->height();
    ASSERT_GT(w, 100);
    const int y = h / 2;
    const QImage before = window->grab().toImage();  // the empty canvas shows the photo
    QTest::mousePress(canvas, Qt::LeftButton, {}, QPoint(w / 4, y));
    for (int x = w / 4 + 5; x <= w / 2; x += 5) QTest::mouseMove(canvas, QPoint(x, y));
    QTest::mouseRelease(canvas, Qt::LeftButton, {}, QPoint(w / 2, y));
    canvas->repaint();

    // On screen: 0.6 yellow over the photo.
    const QImage shown = window->grab().toImage();
    shown.save(QString::fromStdString(testing_support::artifactPath("screen-paint-stroke.png")));
    const QPoint at = canvas->mapTo(window.get(), QPoint(w * 3 / 8, y));
    const double k = shown.devicePixelRatio();
    const Rgba c = pixelAt(shown, int(at.x() * k), int(at.y() * k));
    const Rgba p = pixelAt(before, int(at.x() * k), int(at.y() * k));
    EXPECT_NEAR(c.r, 0.6 * 255 + 0.4 * p.r, 6);
    EXPECT_NEAR(c.g, 0.6 * 255 + 0.4 * p.g, 6);
    EXPECT_NEAR(c.b, 0.4 * p.b, 6);

    // Read back on a pool thread: opaque yellow along the stroke, clear off it.
    std::promise<ImageRef> promise;
    dispatch::globalQueue().async([&] { promise.set_value(canvas->snapshot()); });
    ImageRef back = promise.get_future().get();
    ASSERT_TRUE(back);
    const double sx = back->pixelsWide() / double(w), sy = back->pixelsHigh() / double(h);
    EXPECT_EQ(pixelAt(*back, int(w * 3 / 8 * sx), int(y * sy)), (Rgba{255, 255, 0, 255}));
    EXPECT_EQ(pixelAt(*back, int(w * 3 / 4 * sx), int(y * sy)).a, 0);
}

}  // namespace screen_tests

namespace screen_tests {

// Custom paint: the end of a stroke makes the mask from the canvas's
// read-back, painted areas black (in focus) and the rest white, and keeps
// the stroke list.
TEST_F(EditingScreen, AStrokeEndInCustomPaintMakesTheMaskFromTheCanvas) {
    screen().updateSelectedImageToBeFilteredWithPath(testing_support::examplePhotoPath("messi5.jpg"));
    ASSERT_TRUE(waitFor([&] { return s().resizedInputImage != nullptr; }));
    tools::AKPaintView* canvas = o().paintView;
    ASSERT_NE(canvas, nullptr);
    s().toolType = screen::ToolTypeCustom;
    o().paintControl->setHardness(1);
    o().paintControl->setLineWidth(20);
    canvas->setHidden(false);
    canvas->raise();
    const int w = canvas->width(), h = canvas->height(), y = h / 2;
    QTest::mousePress(canvas, Qt::LeftButton, {}, QPoint(w / 4, y));
    for (int x = w / 4 + 5; x <= w / 2; x += 5) QTest::mouseMove(canvas, QPoint(x, y));
    QTest::mouseRelease(canvas, Qt::LeftButton, {}, QPoint(w / 2, y));

    ASSERT_TRUE(waitFor([&] { return s().maskImage && s().maskImageWithCustomPaint; }));
    EXPECT_FALSE(s().arrDrawedPointsForCustomBrushOption.empty());
    const ImageRef mask = s().maskImage;
    const double sx = mask->pixelsWide() / double(w), sy = mask->pixelsHigh() / double(h);
    EXPECT_LT(pixelAt(*mask, int(w * 3 / 8 * sx), int(y * sy)).r, 10);   // painted: in focus
    EXPECT_GT(pixelAt(*mask, int(w * 3 / 4 * sx), int(y * sy)).r, 245);  // elsewhere: background
    EXPECT_EQ(s().maskGreenImageWithCustomPaint, s().maskImageGreen);
}

}  // namespace screen_tests

namespace screen_tests {

// The brush sliders drive the painting brush (and only in the paint modes
// for diameter and hardness); the masking reset gives the mask brush view
// its defaults.
TEST_F(EditingScreen, BrushSlidersDriveThePaintingBrush) {
    tools::AKPaintControl* brush = o().paintControl;
    ASSERT_NE(brush, nullptr);
    s().toolType = screen::ToolTypeCircular;
    o().sliderBrushDiameter->setDoubleValue(30);
    screen().hadleSliderBrushDiameter(nullptr);
    EXPECT_NE(brush->lineWidth(), 30.f) << "outside the paint modes nothing happens";

    s().toolType = screen::ToolTypeCustom;
    screen().hadleSliderBrushDiameter(nullptr);
    EXPECT_EQ(brush->lineWidth(), 30.f);
    o().sliderBrushHardness->setDoubleValue(64.6);
    screen().hadleSliderBrushHardness(nullptr);
    EXPECT_FLOAT_EQ(brush->hardness(), 0.65f);
    EXPECT_FLOAT_EQ(o().paintView->hardness(), 0.65f);

    s().toolType = screen::ToolTypeEdge;
    o().sliderBrushSizeAuto->setDoubleValue(24.6);
    screen().handleSliderBrushSizeAutoMode(nullptr);
    EXPECT_EQ(brush->lineWidth(), 25.f);

    o().brushImageView->setBrushRadius(12);
    screen().resetMaskingSliders();
    EXPECT_EQ(o().brushImageView->brushRadius(), 40.f);
}

}  // namespace screen_tests
