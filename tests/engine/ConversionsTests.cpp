// Images to matrices, matrices to images, bitmaps and pixel bytes.

#include <gtest/gtest.h>

#include "engine/ImageProcessing.h"
#include "engine/NSImageBitmapRep.h"
#include "engine/Utils.h"
#include "platform/graphics/GraphicsContext.h"
#include "tests/support/Fixtures.h"

using namespace engine;
using namespace platform;
using testing_support::pixelAt;
using testing_support::Rgba;

namespace {
ImageProcessing& IP() { return ImageProcessing::sharedInstance(); }
}

TEST(Conversions, MatrixHasTruncatedPointSizeAndRgbBytes) {
    // The fractions are cut off and not rounded: 100.7 points give 100 columns, where rounding
    // would give 101.
    ImageRef img = Image::make(Size(100.7, 50.2), Color(1, 0.5, 0));
    cv::Mat m = IP().cvMatFromNSImage(img);
    ASSERT_EQ(m.type(), CV_8UC4);
    EXPECT_EQ(m.rows, 50);
    EXPECT_EQ(m.cols, 100);
    EXPECT_TRUE(m.isContinuous());
    // The matrix is indexed by row and then column, so this is the middle pixel. The bytes run
    // red, green, blue, alpha, not in OpenCV's usual blue-first order; the green of 0.5 is 127.5
    // of 255, hence the tolerance of 1.
    cv::Vec4b p = m.at<cv::Vec4b>(25, 50);
    EXPECT_EQ(p[0], 255);
    EXPECT_NEAR(p[1], 128, 1);
    EXPECT_EQ(p[2], 0);
    EXPECT_EQ(p[3], 255);
}

TEST(Conversions, MatrixRowsStartAtTheTopAndTransparentIsBlack) {
    ImageRef img = Image::make(Size(3, 2));  // clear
    {
        // The inner block ends the context's life before the image is converted.
        GraphicsContext ctx(*img);
        ctx.setFillColor(Color(1, 0, 0));
        ctx.fillRect(Rect(0, 1, 1, 1));  // y-up top-left point
    }
    cv::Mat m = IP().cvMatFromNSImage(img);
    EXPECT_EQ(m.at<cv::Vec4b>(0, 0), cv::Vec4b(255, 0, 0, 255));
    // A pixel nothing was drawn on comes out as opaque black: the conversion does not carry
    // transparency into the matrix.
    EXPECT_EQ(m.at<cv::Vec4b>(1, 2), cv::Vec4b(0, 0, 0, 255));
}

TEST(Conversions, HighResolutionBitmapScalesToPoints) {
    QImage px(200, 100, Image::kFormat);
    px.fill(Qt::white);
    ImageRef img = Image::fromQImage(px, Size(100, 50));
    cv::Mat m = IP().cvMatFromNSImage(img);
    EXPECT_EQ(m.cols, 100);
    EXPECT_EQ(m.rows, 50);
    // The last row and column are fully white, so the scaled picture reaches the far corner
    // without an edge mixed with the background.
    EXPECT_EQ(m.at<cv::Vec4b>(49, 99), cv::Vec4b(255, 255, 255, 255));
}

TEST(Conversions, EmptyImagesGiveEmptyMatrices) {
    EXPECT_TRUE(IP().cvMatFromNSImage(nullptr).empty());
    EXPECT_TRUE(IP().cvMatFromNSImage(std::make_shared<Image>()).empty());
    // The image itself is valid, but its width of 0.5 is cut to 0 columns, so there is no matrix
    // to fill.
    ImageRef thin = Image::make(Size(0.5, 10));
    ASSERT_TRUE(thin);
    EXPECT_TRUE(IP().cvMatFromNSImage(thin).empty());
}

TEST(Conversions, MatrixToImageByChannelCount) {
    // The matrix constructor takes rows before columns, so 10 by 20 here is a Size of (20, 10).
    cv::Mat grey(10, 20, CV_8UC1, cv::Scalar(77));
    ImageRef g = IP().NSImageFromCVMat(grey);
    ASSERT_TRUE(g);
    EXPECT_EQ(g->size(), Size(20, 10));
    EXPECT_EQ(pixelAt(*g, 3, 3), (Rgba{77, 77, 77, 255}));

    cv::Mat rgb(2, 2, CV_8UC3, cv::Scalar(10, 20, 30));
    EXPECT_EQ(pixelAt(*IP().NSImageFromCVMat(rgb), 1, 1), (Rgba{10, 20, 30, 255}));

    // The fourth byte is not alpha.
    cv::Mat rgbx(2, 2, CV_8UC4, cv::Scalar(10, 20, 30, 0));
    EXPECT_EQ(pixelAt(*IP().NSImageFromCVMat(rgbx), 0, 0), (Rgba{10, 20, 30, 255}));

    EXPECT_FALSE(IP().NSImageFromCVMat(cv::Mat()));
    // Only 8-bit matrices of one, three or four channels are converted in this test;
    // floating-point and two-channel ones give none, as an empty one does.
    EXPECT_FALSE(IP().NSImageFromCVMat(cv::Mat(2, 2, CV_32FC1)));
    EXPECT_FALSE(IP().NSImageFromCVMat(cv::Mat(2, 2, CV_8UC2)));
}

TEST(Conversions, NonContinuousMatrixIsCopiedFirst) {
    cv::Mat big(10, 10, CV_8UC3, cv::Scalar(0, 0, 0));
    big(cv::Rect(2, 3, 4, 5)).setTo(cv::Scalar(200, 100, 50));
    // The region shares the big matrix's memory: its rows hold 12 bytes but start 30 bytes apart.
    // Read as one block, the second row would come from the black pixels to the right of the
    // region, which is why every pixel is checked below.
    cv::Mat roi = big(cv::Rect(2, 3, 4, 5));
    ASSERT_FALSE(roi.isContinuous());
    ImageRef img = IP().NSImageFromCVMat(roi);
    ASSERT_EQ(img->size(), Size(4, 5));
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 4; ++x) EXPECT_EQ(pixelAt(*img, x, y), (Rgba{200, 100, 50, 255}));
}

TEST(Conversions, MatrixRoundTripIsExact) {
    cv::Mat m(7, 5, CV_8UC4);
    cv::randu(m, 0, 256);
    // The upper bound of randu is exclusive, so the bytes cover 0 to 255. The fourth one is set to
    // 255 because the image ignores it and the way back writes 255; a random value there would
    // break the comparison.
    for (int y = 0; y < m.rows; ++y)
        for (int x = 0; x < m.cols; ++x) m.at<cv::Vec4b>(y, x)[3] = 255;
    cv::Mat back = IP().cvMatFromNSImage(IP().NSImageFromCVMat(m));
    // The infinity norm is the largest difference of any byte, so 0 means that all are equal.
    EXPECT_EQ(cv::norm(m, back, cv::NORM_INF), 0);
}

TEST(Conversions, PixelBytesOwnTheirCopy) {
    ImageRef img = Image::make(Size(3, 2), Color(0, 0, 1));
    PixelBytes bytes = Utils::sharedUtils().NSImageToCharByteArray(img);
    ASSERT_FALSE(bytes.empty());
    EXPECT_EQ(bytes.width, 3);
    EXPECT_EQ(bytes.height, 2);
    // Three pixels of four bytes need 12, but a row may be padded. Code stepping through the rows
    // has to use bytesPerRow and not width × 4.
    EXPECT_GE(bytes.bytesPerRow, 12);
    const unsigned char* p = bytes.pixel(2, 1);
    EXPECT_EQ(p[0], 0);
    EXPECT_EQ(p[2], 255);
    EXPECT_EQ(p[3], 255);
    // This drops the test's own reference to the image, so the read that follows must not depend
    // on it.
    img.reset();  // the bytes stay valid
    EXPECT_EQ(bytes.pixel(0, 0)[2], 255);
    EXPECT_TRUE(Utils::sharedUtils().NSImageToCharByteArray(nullptr).empty());
    EXPECT_FALSE(Utils::sharedUtils().getCgiImageRef(std::make_shared<Image>()));
}

TEST(Conversions, BitmapRepresentation) {
    auto rep = NSImageBitmapRep::bitmapImageRepresentation(Image::make(Size(4.9, 3.2), Color(1, 0, 0)));
    ASSERT_TRUE(rep);
    EXPECT_EQ(rep->width(), 4);
    EXPECT_EQ(rep->height(), 3);
    EXPECT_EQ(rep->alphaInfo(), AlphaInfo::PremultipliedLast);
    // This is the last pixel of the 4 × 3 bitmap. It is pure red, so the cut-off fractions of 4.9
    // × 3.2 leave no half-covered edge.
    EXPECT_EQ(rep->qImage().pixelColor(3, 2), QColor(255, 0, 0));
    EXPECT_FALSE(NSImageBitmapRep::bitmapImageRepresentation(Image::make(Size(0.5, 10))));
}

TEST(Conversions, ColorTestIsStrict) {
    Color black = Color::black();
    EXPECT_TRUE(NSImageBitmapRep::testColor(0.09f, 0, 0, black, 0.1f));
    // The distance equals the threshold, and only a smaller one is accepted.
    EXPECT_FALSE(NSImageBitmapRep::testColor(0.1f, 0, 0, black, 0.1f));
    EXPECT_FALSE(NSImageBitmapRep::testColor(0, 0, 0, black, 0));  // threshold 0 accepts nothing
    EXPECT_TRUE(NSImageBitmapRep::testColor(0, 0, 0, Color(0, 0, 0, 0.2), 0.1f));  // alpha ignored
}

TEST(BitmapImage, MakeFromCallerDataChecksLayout) {
    std::vector<unsigned char> rgbx = {1, 2, 3, 0, 4, 5, 6, 9};
    // Two pixels of 32 bits make a row of 8 bytes, and one such row uses the buffer exactly.
    auto b = BitmapImage::make(rgbx.data(), rgbx.size(), 2, 1, 8, 32, 8, ColorModel::RGB, AlphaInfo::NoneSkipLast);
    ASSERT_TRUE(b);
    EXPECT_EQ(b->alphaInfo(), AlphaInfo::NoneSkipLast);
    EXPECT_EQ(b->copyData()[3], 255);  // the skipped byte is never read as alpha
    EXPECT_FALSE(BitmapImage::make(rgbx.data(), 4, 2, 1, 8, 32, 8, ColorModel::RGB, AlphaInfo::Last));  // short
    // Four components of 16 bits need 64 bits a pixel, so they contradict the 32 given.
    EXPECT_FALSE(BitmapImage::make(rgbx.data(), rgbx.size(), 2, 1, 16, 32, 8, ColorModel::RGB, AlphaInfo::Last));
    // The same 8 bytes also fit as grey: 4 × 2 pixels of one byte each, 4 bytes a row.
    auto grey = BitmapImage::make(rgbx.data(), rgbx.size(), 4, 2, 8, 8, 4, ColorModel::Gray, AlphaInfo::None);
    ASSERT_TRUE(grey);
    EXPECT_EQ(grey->colorModel(), ColorModel::Gray);
}

// The shared object's filter reference is there and stays none: nothing
// sets it, not even the conversions that make filter images.
TEST(Conversions, SharedUtilsCarriesAnUnsetFilter) {
    // Checked at compile time: giving the member another type stops the build.
    static_assert(std::is_same_v<decltype(Utils::filter), platform::filters::FilterRef>);
    Utils& utils = Utils::sharedUtils();
    // The object is shared by the whole process, so this also relies on no earlier test having set
    // the filter.
    EXPECT_FALSE(utils.filter);
    const ImageRef image = Image::make(Size(4, 3), Color::fromRGBA8(10, 20, 30));
    ASSERT_TRUE(utils.getCIImageFromNSImage(image));
    EXPECT_FALSE(utils.filter);
}
