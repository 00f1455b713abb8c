#include <gtest/gtest.h>

#include <opencv2/imgcodecs.hpp>

#include <cmath>

#include "Algorithms/FaceBlurManager.h"
#include "resources/BundleResources.h"
#include "tests/support/Fixtures.h"

using algorithms::FaceBlurManager;
using testing_support::pixelAt;
using namespace platform;

namespace {

// Photographs from Debian's opencv-doc (installed by scripts/setup.sh).
const std::string kPhotos = "/usr/share/doc/opencv-doc/examples/data/";

cv::Mat photo(const std::string& name) {
    cv::Mat m = cv::imread(kPhotos + name, cv::IMREAD_COLOR);
    EXPECT_FALSE(m.empty()) << kPhotos + name << " missing: install opencv-doc";
    return m;
}

// Grey level of the mask at a y-up point.
int greyAt(const Image& mask, double x, double yUp) {
    return pixelAt(mask, int(x), int(mask.size().height - yUp)).r;
}

}  // namespace

// A face 100 points wide: solid disc to radius 53.3, fading to white at 80.
TEST(FaceBlurManager, FaceGradientGeometry) {
    const Rect face(150, 100, 100, 60);  // centre (200, 130)
    ImageRef mask = FaceBlurManager::faceMask(Size(400, 300), {face});
    ASSERT_TRUE(mask);
    const Image& m = *mask;
    EXPECT_EQ(m.size(), Size(400, 300));
    EXPECT_EQ(greyAt(m, 200, 130), 0);
    EXPECT_EQ(greyAt(m, 200 + 50, 130), 0);
    EXPECT_LT(greyAt(m, 200, 130 - 50), 10) << "radius follows the width, not the height";
    const int rim = greyAt(m, 200 + 66, 130);
    EXPECT_GT(rim, 40);
    EXPECT_LT(rim, 230);
    EXPECT_GE(greyAt(m, 200 + 82, 130), 250);
    EXPECT_EQ(pixelAt(m, 5, 5), (testing_support::Rgba{255, 255, 255, 255}));
    // Near the border the disc is cut off, not moved.
    ImageRef edge = FaceBlurManager::faceMask(Size(400, 300), {Rect(-40, 200, 100, 100)});
    EXPECT_EQ(greyAt(*edge, 2, 250), 0);
    EXPECT_GE(greyAt(*edge, 95, 250), 250);
}

// A real photograph: the face is found, the mask is black over it and white
// far from it; the face list then draws the highlight and the approximate mask.
TEST(FaceBlurManager, CascadeFindsTheFaceInAPhoto) {
    const cv::Mat messi = photo("messi5.jpg");
    ASSERT_FALSE(messi.empty());
    FaceBlurManager manager;
    ImageRef mask = manager.detectAndDisplay(messi);
    ASSERT_TRUE(mask);
    EXPECT_EQ(mask->size(), Size(messi.cols, messi.rows));
    mask->bitmap().save(QString::fromStdString(testing_support::artifactPath("face-mask-messi5.png")));
    // The face sits about (224, 92, 41, 41) from the top left.
    EXPECT_LT(pixelAt(*mask, 244, 112).r, 10);
    EXPECT_EQ(pixelAt(*mask, 10, 330).r, 255);
    EXPECT_EQ(pixelAt(*mask, 500, 20).r, 255);

    const Size size(messi.cols, messi.rows);
    ImageRef green = FaceBlurManager().greenMaskImage(size);  // any instance
    ASSERT_TRUE(green);
    EXPECT_EQ(pixelAt(*green, 244, 112), (testing_support::Rgba{0, 255, 0, 255}));
    EXPECT_EQ(pixelAt(*green, 10, 330).a, 0);
    ImageRef approx = manager.approxMaskImage(mask);
    EXPECT_EQ(pixelAt(*approx, 244, 112).r, 255);
    EXPECT_EQ(pixelAt(*approx, 10, 330), (testing_support::Rgba{0, 0, 0, 255}));

    // Without its cascade the detector says so, and the list stays.
    const std::string cascade = resources::pathForResource("haarcascade_frontalface_alt", "xml");
    resources::setPathForResource("haarcascade_frontalface_alt", "xml", "/nonexistent/cascade.xml");
    testing::internal::CaptureStdout();
    EXPECT_FALSE(manager.detectAndDisplay(messi));
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "--(!)Error loading\n");
    resources::setPathForResource("haarcascade_frontalface_alt", "xml", cascade);
    EXPECT_EQ(pixelAt(*manager.greenMaskImage(size), 244, 112).g, 255);
}

TEST(FaceBlurManager, NoFaceGivesPlainMasks) {
    const cv::Mat fruits = photo("fruits.jpg");
    ASSERT_FALSE(fruits.empty());
    FaceBlurManager manager;
    ImageRef mask = manager.detectAndDisplay(fruits);
    ASSERT_TRUE(mask);
    const cv::Mat grey = manager.cvMatFromUIImage(mask);
    EXPECT_EQ(cv::countNonZero(grey.reshape(1) != 255), 0);
    ImageRef green = manager.greenMaskImage(Size(50, 40));
    ASSERT_TRUE(green);
    EXPECT_EQ(green->size(), Size(50, 40));
    EXPECT_EQ(pixelAt(*green, 25, 20).a, 0);
}

TEST(FaceBlurManager, MatricesItCannotReadGiveNone) {
    FaceBlurManager manager;
    EXPECT_FALSE(manager.detectAndDisplay(cv::Mat()));
    EXPECT_FALSE(manager.detectAndDisplay(cv::Mat(40, 40, CV_8U, cv::Scalar(9))));
    EXPECT_FALSE(manager.detectAndDisplay(cv::Mat(40, 40, CV_32FC3, cv::Scalar::all(0))));
    ImageRef tiny = manager.detectAndDisplay(cv::Mat(3, 2, CV_8UC4, cv::Scalar::all(0)));
    ASSERT_TRUE(tiny);
    EXPECT_EQ(tiny->size(), Size(2, 3));
}
