// Operations the tools carry though nothing in the program calls them: what
// each does, and that those which do nothing leave everything as it was.

#include "tests/tools/ToolFixture.h"

#include "engine/Utils.h"
#include "platform/filters/Filter.h"
#include "platform/filters/FilterImage.h"
#include "tests/support/Fixtures.h"
#include "tools/TopBottomBlendView.h"

using namespace platform;
using namespace tools;
using tools_tests::ToolHost;

TEST_F(ToolHost, TheBlendBandsTurningAndHandleRecentringChangeNothing) {
    const Rect band(-10, 100, 420, 100);
    host->drawBlendRect(band, 9);
    BlendRectView* blend = host->blendRectvw();
    ASSERT_NE(blend, nullptr);
    std::vector<Rect> bars;
    for (ui::View* bar : blend->handles()) bars.push_back(bar->frame());
    ASSERT_EQ(bars.size(), 3u);
    // The band has no second view to turn, so the band keeps its rect.
    for (double angle : {0.0, 90.0, 33.0}) blend->rotateViewWithAnglea(angle);
    blend->updateButtonsFrame(blend->viewWithTag(BlendRectView::kTopBarTag), Rect(0, 0, 50, 50));
    EXPECT_EQ(blend->outerRectFrame(), band);
    for (size_t i = 0; i < bars.size(); ++i) {
        EXPECT_EQ(blend->handles()[i]->frame(), bars[i]) << i;
        EXPECT_EQ(blend->handles()[i]->frameCenterRotation(), 0) << i;
    }
}

TEST(BlendPanelCarried, TheFilterImageIsOfThePointSizeAndTheRestGiveOrDoNothing) {
    TopBottomBlendView panel(Rect(0, 0, 280, 340));
    // A picture of 40 × 20 points drawn from 80 × 40 pixels.
    ImageRef picture = testing_support::solidImage(80, 40, Color(0.2, 0.4, 0.6));
    picture->setSize(Size(40, 20));
    const filters::FilterImageRef image = TopBottomBlendView::getCIImageFromNSImage(picture);
    ASSERT_TRUE(image);
    EXPECT_EQ(image->extent(), Rect(0, 0, 40, 20));
    EXPECT_EQ(image->extent(), engine::Utils::getCIImageFromNSImage(picture)->extent());
    EXPECT_FALSE(TopBottomBlendView::getCIImageFromNSImage(nullptr));

    EXPECT_FALSE(panel.getDrawedImage(image, Size(40, 20), PointZero, Rect(0, 0, 40, 20)));
    const filters::FilterRef filter = filters::Filter::filterWithName("CIColorInvert");
    filter->setValue(image, filters::kCIInputImageKey);
    panel.clearAllInPutParametersFromcurrentFilter(filter);
    EXPECT_TRUE(filter->outputImage()) << "the filter keeps its input";
    panel.clearAllInPutParametersFromcurrentFilter(nullptr);
    panel.initwithMask();
    EXPECT_EQ(panel.createBlendObjectFromSetting(), engine::BlendObject());
}
