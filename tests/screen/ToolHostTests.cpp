#include "tests/screen/ScreenFixture.h"

#include <QApplication>
#include <QTest>
#include <QImage>
#include <QPixmap>

#include "engine/Utils.h"
#include "tests/support/Fixtures.h"

namespace screen_tests {

using namespace platform;

TEST_F(EditingScreen, TheToolHostIsATouchDrawViewThatReportsToTheScreen) {
    tools::TouchDrawView* host = o().touchDrawView;
    ASSERT_NE(host, nullptr);
    EXPECT_EQ(host->delegate(), &screen());
    ASSERT_NE(o().imgvwAfterBokesh, nullptr);
    const Size preview = o().imgvwAfterBokesh->frame().size;
    ASSERT_FALSE(preview.isEmpty());
    host->setFrame(o().imgvwAfterBokesh->frame());
    const Rect oval(preview.width / 4, preview.height / 4, preview.width / 2, preview.height / 2);

    // Outside the circular mode the oval's report changes nothing.
    const Rect ovalBefore = s().ovalRect, hOuterBefore = s().hLineRectOuter;
    host->drawOval(oval);
    host->ovalPositionChanged();
    EXPECT_EQ(s().ovalRect, ovalBefore);

    s().toolType = screen::ToolTypeCircular;
    host->ovalPositionChanged();
    EXPECT_EQ(s().ovalRect, engine::Utils::sharedUtils().convertedRectToPercentBase(oval, preview));
    EXPECT_EQ(s().motionBlurCenter, Point(0.5, 0.5));

    // A vertical band is kept as the vertical pair.
    s().toolType = screen::ToolTypeVertical;
    const Rect outer(preview.width / 4, -10, preview.width / 2, preview.height + 20);
    const Rect inner(preview.width * 3 / 8, -10, preview.width / 4, preview.height + 20);
    host->updateLineRectOuterFrame(outer, inner, screen::ToolTypeVertical);
    host->lineRectPositionChanged();
    engine::Utils& utils = engine::Utils::sharedUtils();
    EXPECT_EQ(s().vLineRectOuter, utils.convertedRectToPercentBase(outer, preview));
    EXPECT_EQ(s().vLineRectInner, utils.convertedRectToPercentBase(inner, preview));
    EXPECT_EQ(s().hLineRectOuter, hOuterBefore);
}

// The three tools shown over an opened photo in the editing screen: the
// oval's top handle and the bands' bars sit where their geometry says.
TEST_F(EditingScreen, TheToolsShowOverTheOpenedPhoto) {
    screen().updateSelectedImageToBeFilteredWithPath(testing_support::examplePhotoPath("messi5.jpg"));
    ASSERT_TRUE(waitFor([&] { return s().resizedInputImage != nullptr; }));
    tools::TouchDrawView* host = o().touchDrawView;
    ASSERT_NE(host, nullptr);
    const Size size = host->frame().size;
    ASSERT_FALSE(size.isEmpty());

    struct Shot {
        const char* file;
        std::function<void()> put;
        int handle;  // a handle or bar that must show amber at its centre
    };
    const Rect oval(size.width / 4, size.height / 4, size.width / 2, size.height / 2);
    const Rect hOuter(-10, size.height * 0.3, size.width + 20, size.height * 0.4);
    const Rect vOuter(size.width * 0.3, -10, size.width * 0.4, size.height + 20);
    const Shot shots[] = {
        {"screen-oval.png", [&] { host->drawOval(oval); }, 1003},
        {"screen-band-h.png", [&] { host->updateLineRectOuterFrame(hOuter, hOuter.insetBy(0, 30), 3); }, 1000},
        {"screen-band-v.png", [&] { host->updateLineRectOuterFrame(vOuter, vOuter.insetBy(30, 0), 4); }, 1000},
    };
    for (const Shot& shot : shots) {
        SCOPED_TRACE(shot.file);
        host->clear();
        shot.put();
        QTest::qWait(150);  // the first layout and report
        // The screen hides the tools while the pointer is off the preview,
        // and the shared test display's pointer is anywhere.
        host->setHidden(false);
        QImage picture = window->grab().toImage();
        picture.save(QString::fromStdString(testing_support::artifactPath(shot.file)));
        // Where the handle is now: opening may still re-frame the preview.
        ui::View* overlay = host->oval() ? static_cast<ui::View*>(host->oval()) : host->lineRectvw();
        ui::View* handle = overlay ? overlay->viewWithTag(shot.handle) : nullptr;
        ASSERT_NE(handle, nullptr);
        const QPoint p = handle->mapTo(window.get(), handle->rect().center());
        const double scale = picture.devicePixelRatio();
        testing_support::Rgba c = testing_support::pixelAt(picture, int(p.x() * scale), int(p.y() * scale));
        EXPECT_GT(c.r, 200);
        EXPECT_GT(c.g, 150);
        EXPECT_LT(c.b, 80);
    }
}

}  // namespace screen_tests
