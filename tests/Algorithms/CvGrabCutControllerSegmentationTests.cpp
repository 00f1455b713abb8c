/*
 * Draws small synthetic pictures, hands them to a CvGrabCutController and checks single pixels of
 * what comes back. The cutting tests follow one order: setImage makes a working image of half the
 * size, maskLabel puts marks on it, nextIteration runs a step, and getImage and getSaveImage give
 * the preview and the cut-out. Marks are given in points of the full picture while results are
 * read in working pixels, so the coordinates in the checks are half those of the marks. The
 * remaining tests call methods and helpers that take their input as arguments and need no image
 * set first.
 */
#include <gtest/gtest.h>

#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include <functional>

#include "Algorithms/GrabCut/CvGrabCutController.h"
#include "platform/TemporaryDirectory.h"
#include "tests/support/Fixtures.h"

using algorithms::CvGrabCutController;
using testing_support::pixelAt;
using testing_support::Rgba;
using namespace platform;

namespace {

// An image of size w × h (one pixel per point) drawn from RGBA rows.
ImageRef pictureOf(int w, int h, const std::function<Rgba(int x, int y)>& colour) {
    // A QImage of this kind starts with undefined pixels, so the loops have to write every one of
    // them.
    QImage q(w, h, QImage::Format_RGBA8888);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const Rgba c = colour(x, y);
            q.setPixelColor(x, y, QColor(c.r, c.g, c.b, c.a));
        }
    return Image::fromQImage(q);
}

// Dark grey with a bright orange square in the middle: 80 × 60 points, a
// 40 × 30 working image.
ImageRef squareScene() {
    // The square's edges are even, so they fall on pixel borders of the working image: columns 12
    // to 27 and rows 8 to 21. Checks inside and outside it can therefore expect the exact colours.
    return pictureOf(80, 60, [](int x, int y) {
        return (x >= 24 && x < 56 && y >= 16 && y < 44) ? Rgba{250, 160, 40, 255} : Rgba{40, 40, 50, 255};
    });
}

// In the preview, blue shows foreground marks, red shows background marks and green the rectangle.
// The contour clean-up also paints its shapes in red.
const Rgba kBlue{0, 0, 255, 255}, kRed{255, 0, 0, 255}, kGreen{0, 255, 0, 255};

}  // namespace

TEST(CvGrabCutSegmentation, BinMaskKeepsForegroundLabels) {
    CvGrabCutController c;
    const cv::Mat labels = (cv::Mat_<uchar>(1, 4) << cv::GC_BGD, cv::GC_FGD, cv::GC_PR_BGD, cv::GC_PR_FGD);
    const cv::Mat expected = (cv::Mat_<uchar>(1, 4) << 0, 1, 0, 1);
    // The infinity norm is the largest difference of any element, so 0 means equal throughout. The
    // OpenCV labels are 0, 1, 2, 3 for GC_BGD, GC_FGD, GC_PR_BGD, GC_PR_FGD: the two odd ones
    // become 1.
    EXPECT_EQ(cv::norm(c.getBinMask(labels), expected, cv::NORM_INF), 0.0);
}

TEST(CvGrabCutSegmentation, PreviewShowsMarksAndRectangleBeforeAnyStep) {
    CvGrabCutController c;
    c.setImage(squareScene());
    // The expected centre is half the point with the fraction dropped: (5.45, 3.6) becomes (5, 3).
    // Rounding would move it to row 4.
    c.maskLabel(Point(10.9, 7.2), true);   // disc of radius 3 around (5, 3)
    c.maskLabel(Point(60, 50), false);     // around (30, 25)
    const ImageRef preview = c.getImage();
    ASSERT_TRUE(preview);
    EXPECT_EQ(preview->size(), Size(40, 30));
    EXPECT_EQ(pixelAt(*preview, 5, 4), kBlue);
    EXPECT_EQ(pixelAt(*preview, 8, 3), kBlue);
    EXPECT_NE(pixelAt(*preview, 9, 3), kBlue);
    // This pixel tells truncation from rounding: it is about 3.16 from (5, 3), just outside the
    // disc, but would be exactly 3 from (5, 4).
    EXPECT_NE(pixelAt(*preview, 8, 4), kBlue);
    EXPECT_EQ(pixelAt(*preview, 30, 25), kRed);
    EXPECT_EQ(pixelAt(*preview, 1, 20), kGreen);  // the outline, one pixel in
    EXPECT_EQ(pixelAt(*preview, 20, 15), (Rgba{250, 160, 40, 255}));
    // The background still has its own colour here because no step has run; after a step the same
    // pixel is black.
    EXPECT_EQ(pixelAt(*preview, 5, 20), (Rgba{40, 40, 50, 255}));
}

TEST(CvGrabCutSegmentation, StepsCutOutTheObjectWithItsAlpha) {
    CvGrabCutController c;
    c.setImage(squareScene());
    const ImageRef before = c.getSaveImage();
    ASSERT_TRUE(before);
    EXPECT_EQ(pixelAt(*before, 2, 2).a, 255);  // no step yet: the whole image
    // The mark lands on (20, 15) of the working image, the middle of the orange square, and is the
    // only one given.
    c.maskLabel(Point(40, 30), true);
    c.nextIteration();
    EXPECT_EQ(c.iterCount(), 1);
    c.nextIteration();
    EXPECT_EQ(c.iterCount(), 2);
    const ImageRef cut = c.getSaveImage();
    ASSERT_TRUE(cut);
    EXPECT_EQ(cut->size(), Size(40, 30));
    // Opaque, black outside the foreground.
    EXPECT_EQ(pixelAt(*cut, 20, 15), (Rgba{250, 160, 40, 255}));
    EXPECT_EQ(pixelAt(*cut, 4, 4), (Rgba{0, 0, 0, 255}));
    EXPECT_EQ(pixelAt(*cut, 35, 26), (Rgba{0, 0, 0, 255}));
    // The marks acted once: the preview shows the image, black outside.
    const ImageRef preview = c.getImage();
    ASSERT_TRUE(preview);
    EXPECT_EQ(pixelAt(*preview, 20, 15), (Rgba{250, 160, 40, 255}));
    EXPECT_EQ(pixelAt(*preview, 5, 20), (Rgba{0, 0, 0, 255}));
    c.resetImage();
    EXPECT_EQ(c.iterCount(), 0);
    const ImageRef whole = c.getSaveImage();
    ASSERT_TRUE(whole);
    // This pixel was black in the cut-out. After resetImage the saved picture is the whole image
    // again, as before the first step.
    EXPECT_EQ(pixelAt(*whole, 4, 4), (Rgba{40, 40, 50, 255}));
}

// Labels without any foreground cannot seed the colour models: the step is
// skipped instead of throwing; without a working image nothing happens.
TEST(CvGrabCutSegmentation, StepsTheLabelsCannotSupportAreSkipped) {
    CvGrabCutController c;
    c.nextIteration();
    EXPECT_EQ(c.iterCount(), 0);
    EXPECT_FALSE(c.getImage());
    EXPECT_FALSE(c.getSaveImage());
    // With no image set yet the mark has no picture to land on, and it must not count as
    // foreground for the step below.
    c.maskLabel(Point(3, 3), true);
    c.setImage(pictureOf(16, 12, [](int, int) { return Rgba{90, 90, 90, 255}; }));
    // A stride of 2 points is one pixel of the 8 × 6 working image, so the background marks cover
    // all of it and leave no foreground label inside the rectangle either.
    for (int y = 0; y < 12; y += 2)
        for (int x = 0; x < 16; x += 2) c.maskLabel(Point(x, y), false);
    EXPECT_NO_THROW(c.nextIteration());
    EXPECT_EQ(c.iterCount(), 0);
    // A skipped step must also leave the busy state, or the controller would look as if it were
    // still working.
    EXPECT_FALSE(c.processing());
}

TEST(CvGrabCutSegmentation, BlackAndWhiteCleanUps) {
    CvGrabCutController c;
    // Exact white, a white off by one in blue, mid grey, black, and a fully transparent pixel.
    // Only the exact white survives the first clean-up; the others become opaque black.
    const Rgba row[] = {{255, 255, 255, 255}, {255, 255, 254, 255}, {128, 128, 128, 255}, {0, 0, 0, 255},
                        {0, 0, 0, 0}};
    const ImageRef input = pictureOf(5, 1, [&](int x, int) { return row[x]; });
    const ImageRef kept = c.removeOtherPixelsFromBlacknWhiteImage(input);
    ASSERT_TRUE(kept);
    EXPECT_EQ(kept->size(), Size(5, 1));
    const Rgba white{255, 255, 255, 255}, black{0, 0, 0, 255};
    const Rgba expectedKept[] = {white, black, black, black, black};
    for (int x = 0; x < 5; ++x) EXPECT_EQ(pixelAt(*kept, x, 0), expectedKept[x]) << x;

    // Each colour fills a band 20 pixels wide. The result is twice as large in both directions, so
    // the bands are 40 wide and 40 * i + 20 reads the middle of each. The levels are inverted:
    // only the opaque black band comes out white.
    const ImageRef bw = c.getBWMaskImage(pictureOf(100, 80, [&](int x, int) { return row[std::min(x / 20, 4)]; }));
    ASSERT_TRUE(bw);
    EXPECT_EQ(bw->size(), Size(200, 160));
    const Rgba expectedBW[] = {black, black, black, white, black};  // transparent shows the white canvas
    for (int i = 0; i < 5; ++i) EXPECT_EQ(pixelAt(*bw, 40 * i + 20, 80), expectedBW[i]) << i;
}

TEST(CvGrabCutSegmentation, ContourCleanUpFillsHolesAndKeepsSpecks) {
    CvGrabCutController c;
    // A bright ring with a hole, and a one-pixel speck.
    const ImageRef input = pictureOf(30, 20, [](int x, int y) {
        // The ring is a 12 × 12 square with a 4 × 4 hole, so (10, 10) lies in the hole and (5, 5)
        // on the ring itself.
        const bool ring = x >= 4 && x < 16 && y >= 4 && y < 16 && !(x >= 8 && x < 12 && y >= 8 && y < 12);
        return (ring || (x == 25 && y == 10)) ? Rgba{255, 255, 255, 255} : Rgba{0, 0, 0, 255};
    });
    const ImageRef out = c.removeSmallContoursFromImage(input);
    ASSERT_TRUE(out);
    EXPECT_EQ(pixelAt(*out, 10, 10), kRed);  // the hole
    EXPECT_EQ(pixelAt(*out, 5, 5), kRed);
    // Even a contour of a single pixel is painted, so size does not decide what stays.
    EXPECT_EQ(pixelAt(*out, 25, 10), kRed);
    EXPECT_EQ(pixelAt(*out, 20, 3), (Rgba{0, 0, 0, 255}));
}

TEST(CvGrabCutSegmentation, WatershedGivesEachObjectItsOwnLevel) {
    CvGrabCutController c;
    const ImageRef input = pictureOf(80, 40, [](int x, int y) {
        // The discs have a radius of 9 and centres 40 apart, which leaves a wide dark gap for the
        // watershed to separate them.
        const bool left = std::hypot(x - 20, y - 20) < 9, right = std::hypot(x - 60, y - 20) < 9;
        return (left || right) ? Rgba{230, 230, 230, 255} : Rgba{10, 10, 10, 255};
    });
    const ImageRef levels = c.autoSegmentFindObjectsInImage(input);
    ASSERT_TRUE(levels);
    EXPECT_EQ(levels->size(), Size(80, 40));
    // Only differences between the levels are checked, so the test does not depend on which number
    // each region gets.
    const int left = pixelAt(*levels, 20, 20).r, right = pixelAt(*levels, 60, 20).r, far = pixelAt(*levels, 2, 2).r;
    EXPECT_NE(left, right);
    EXPECT_NE(left, far);
    EXPECT_NE(right, far);
}

TEST(CvGrabCutSegmentation, MergeBlendsThroughTheMaskAndRefusesOtherSizes) {
    CvGrabCutController c;
    const ImageRef sharp = pictureOf(4, 3, [](int, int) { return Rgba{200, 100, 0, 255}; });
    const ImageRef blurred = pictureOf(4, 3, [](int, int) { return Rgba{0, 100, 255, 255}; });
    const ImageRef mask = pictureOf(4, 3, [](int x, int) { return x == 0 ? Rgba{128, 128, 128, 255} : Rgba{255, 255, 255, 255}; });
    // White in the mask selects the blurred picture. In column 0 red is 200 × 127/255 = 99.6, so
    // 100; green is 100 in both pictures and stays; blue is 255 × 128/255 = 128.
    const ImageRef merged = c.mergeImageWithMask(sharp, blurred, mask);
    ASSERT_TRUE(merged);
    // blurred × 128/255 + sharp × 127/255, rounded.
    EXPECT_EQ(pixelAt(*merged, 0, 1), (Rgba{100, 100, 128, 255}));
    EXPECT_EQ(pixelAt(*merged, 3, 1), (Rgba{0, 100, 255, 255}));
    // The mask is one column wider than the pictures, and a mismatch gives no image rather than a
    // scaled mask.
    EXPECT_FALSE(c.mergeImageWithMask(sharp, blurred, pictureOf(5, 3, [](int, int) { return Rgba{}; })));
    EXPECT_FALSE(c.mergeImageWithMask(nullptr, blurred, mask));
}

TEST(CvGrabCutSegmentation, SeamlessCloneIsNotAResult) {
    CvGrabCutController c;
    // Both pictures are valid and equal in size, so the missing result does not come from the
    // input.
    EXPECT_FALSE(c.seamlessCloneImage(squareScene(), squareScene()));
}

TEST(CvGrabCutSegmentation, HsvToBgr) {
    struct Case {
        int h, s, v;
        cv::Scalar bgr;
    };
    // Hue runs over 0 to 255 for the full circle: 85 is green, 170 is blue and 255 is red again.
    // Hue 43 is 43 × 6/255 = 1.012 sixths, just past yellow, so red falls to 255 × (1 - 0.012) =
    // 252. With saturation 0 the hue has no effect and all channels equal the value.
    for (const Case& k : {Case{0, 255, 255, {0, 0, 255, 0}}, Case{85, 255, 255, {0, 255, 0, 0}},
                          Case{170, 255, 255, {255, 0, 0, 0}}, Case{43, 255, 255, {0, 255, 252, 0}},
                          Case{200, 0, 77, {77, 77, 77, 0}}, Case{255, 255, 255, {0, 0, 255, 0}}})
        EXPECT_EQ(algorithms::hsvToBgrScalar(k.h, k.s, k.v), k.bgr) << k.h << "," << k.s << "," << k.v;
}

TEST(CvGrabCutSegmentation, GrayCanvasTakesTheMatrixSize) {
    // cv::Mat takes rows first and cv::Size takes width first, hence 7, 9 here and 9, 7 below.
    // Only the size is taken from the argument: the canvas has three channels although the matrix
    // has one.
    algorithms::fillGrayCanvas(cv::Mat(7, 9, CV_8U));
    ASSERT_EQ(algorithms::gGrayCanvas.size(), cv::Size(9, 7));
    ASSERT_EQ(algorithms::gGrayCanvas.type(), CV_8UC3);
    EXPECT_EQ(algorithms::gGrayCanvas.at<cv::Vec3b>(6, 8), cv::Vec3b(128, 128, 128));
}

TEST(CvGrabCutSegmentation, MattingOfTwoFiles) {
    CvGrabCutController c;
    cv::Mat image(30, 40, CV_8UC3, cv::Scalar(20, 30, 40)), trimap(30, 40, CV_8UC3, cv::Scalar::all(0));
    image.colRange(0, 20).setTo(cv::Scalar(200, 180, 160));
    trimap.colRange(0, 15).setTo(cv::Scalar::all(255));
    // The unknown band covers columns 15 to 24, so the colour edge at column 20 lies in its
    // middle.
    trimap.colRange(15, 25).setTo(cv::Scalar::all(128));
    const std::string imagePath = temporaryFilePath("segmentationImage.png");
    const std::string trimapPath = temporaryFilePath("segmentationTrimap.png");
    // The method reads its pictures from paths. PNG is lossless, so the trimap's 255, 128 and 0
    // reach it unchanged.
    ASSERT_TRUE(cv::imwrite(imagePath, image) && cv::imwrite(trimapPath, trimap));
    const ImageRef matte = c.applyMattingInImage(imagePath.c_str(), trimapPath.c_str(), "", "");
    ASSERT_TRUE(matte);
    EXPECT_EQ(matte->size(), Size(40, 30));
    // Both samples lie where the trimap is already decided, so the matte must repeat it there; the
    // unknown band is left unchecked.
    EXPECT_EQ(pixelAt(*matte, 5, 5).r, 255);
    EXPECT_EQ(pixelAt(*matte, 35, 5).r, 0);
    EXPECT_FALSE(c.applyMattingInImage(temporaryFilePath("missing.png").c_str(), trimapPath.c_str(), "", ""));
}
