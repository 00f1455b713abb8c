/*
 * Runs one shared high-accuracy face detector over example photographs and checks where faces are
 * found and when the result is empty. Pictures are loaded from disk and wrapped as filter images
 * before they reach the detector. Positions are compared with tolerances, since a detector's box
 * is approximate.
 */
#include <gtest/gtest.h>

#include <QImage>

#include "platform/filters/FaceDetector.h"
#include "tests/support/Fixtures.h"

using namespace platform;
using platform::filters::FaceDetector;
using platform::filters::FilterImage;

namespace {

filters::FilterImageRef photo(const char* name) {
    QImage pixels(QString::fromStdString(testing_support::examplePhotoPath(name)));
    EXPECT_FALSE(pixels.isNull()) << name << " missing: install opencv-doc";
    ImageRef image = Image::fromQImage(pixels);
    return image ? FilterImage::imageWithImage(*image) : nullptr;
}

const FaceDetector kHigh({.accuracy = FaceDetector::Accuracy::High});

}  // namespace

// messi5.jpg (548 × 342) has one face about (226, 93, 39, 39) from the top
// left: its bounds come out y up, and follow the image when it moves.
TEST(FaceDetector, BoundsAreInTheImagesYUpSpace) {
    filters::FilterImageRef messi = photo("messi5.jpg");
    ASSERT_TRUE(messi);
    auto faces = kHigh.featuresInImage(messi);
    ASSERT_EQ(faces.size(), 1u);
    const Rect b = faces[0].bounds;
    EXPECT_NEAR(b.midX(), 245, 6);
    // The face's centre is about 93 + 39/2 ≈ 112 rows below the top, which is 230 when measured
    // upwards from the bottom.
    EXPECT_NEAR(b.midY(), 342 - 112, 6);
    EXPECT_NEAR(b.width(), 40, 8);

    auto moved = kHigh.featuresInImage(messi->imageByApplyingTransform(AffineTransform::makeTranslation(100, 50)));
    ASSERT_EQ(moved.size(), 1u);
    EXPECT_NEAR(moved[0].bounds.midX(), b.midX() + 100, 1.5);
    EXPECT_NEAR(moved[0].bounds.midY(), b.midY() + 50, 1.5);
}

TEST(FaceDetector, NoFaceOrNothingToSearch) {
    EXPECT_TRUE(kHigh.featuresInImage(photo("fruits.jpg")).empty());
    EXPECT_TRUE(kHigh.featuresInImage(nullptr).empty());
    // The same photo has a face, but clamping makes its extent endless.
    EXPECT_TRUE(kHigh.featuresInImage(photo("messi5.jpg")->imageByClampingToExtent()).empty());
}
