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
    // Tiny images leave the state empty instead of failing.
    c.setImage(Image::make(Size(3, 3), Color::white()));
    c.setRectInMask();
    c.setImage(nullptr);
    c.reset();
}
