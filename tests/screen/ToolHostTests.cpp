#include "tests/screen/ScreenFixture.h"

#include "engine/Utils.h"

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

}  // namespace screen_tests
