#include <gtest/gtest.h>

#include "Algorithms/GrabCut/CvGrabCutController.h"
#include "platform/Image.h"
#include "tests/support/Fixtures.h"

using algorithms::CvGrabCutController;
using namespace platform;

TEST(CvGrabCutController, BridgeSizesFollowPoints) {
    CvGrabCutController c;
    cv::Mat m = c.cvMatFromUIImage(Image::make(Size(100.7, 50.2), Color::white()));
    EXPECT_EQ(m.rows, 50);
    EXPECT_EQ(m.cols, 100);
    EXPECT_EQ(m.type(), CV_8UC4);
    ImageRef grey = c.UIImageFromCVMat(cv::Mat(10, 20, CV_8U, cv::Scalar(3)));
    ASSERT_TRUE(grey);
    EXPECT_EQ(grey->size(), Size(20, 10));
    EXPECT_TRUE(c.cvMatFromUIImage(nullptr).empty());
}

TEST(CvGrabCutController, SetImageKeepsTheCallersSizeAndResets) {
    CvGrabCutController c;
    ImageRef img = Image::make(Size(401, 300), Color::white());
    c.setIterCount(7);
    c.setImage(img);
    EXPECT_EQ(img->size(), Size(401, 300));
    EXPECT_EQ(c.iterCount(), 0);
    // The working image is half the size, truncated, with the rectangle
    // outlined one pixel in from the border.
    const ImageRef preview = c.getImage();
    ASSERT_TRUE(preview);
    EXPECT_EQ(preview->size(), Size(200, 150));
    const testing_support::Rgba white{255, 255, 255, 255}, green{0, 255, 0, 255};
    EXPECT_EQ(testing_support::pixelAt(*preview, 1, 75), green);
    EXPECT_EQ(testing_support::pixelAt(*preview, 198, 75), green);
    EXPECT_EQ(testing_support::pixelAt(*preview, 100, 1), green);
    EXPECT_EQ(testing_support::pixelAt(*preview, 100, 75), white);

    // Images whose half size is under 2 pixels, and no image, leave no
    // working image: no picture, and a step does nothing.
    for (const ImageRef& unusable : {Image::make(Size(3, 3), Color::white()), ImageRef()}) {
        c.setImage(unusable);
        c.setRectInMask();
        c.reset();
        c.nextIteration();
        EXPECT_EQ(c.iterCount(), 0);
        EXPECT_FALSE(c.getImage());
        EXPECT_FALSE(c.getSaveImage());
    }
}
