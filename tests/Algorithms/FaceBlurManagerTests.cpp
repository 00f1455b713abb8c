#include <gtest/gtest.h>

#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>
#include <opencv2/objdetect.hpp>

#include <filesystem>
#include <fstream>
#include <thread>

#include "Algorithms/FaceBlurManager.h"
#include "platform/TemporaryDirectory.h"
#include "resources/BundleResources.h"
#include "tests/support/Fixtures.h"

using algorithms::FaceBlurManager;
using testing_support::pixelAt;
using namespace platform;

namespace {

cv::Mat photo(const std::string& name) {
    cv::Mat m = cv::imread(testing_support::examplePhotoPath(name), cv::IMREAD_COLOR);
    EXPECT_FALSE(m.empty()) << name << " missing: install opencv-doc";
    return m;
}

// Grey level of the mask at a y-up point.
int greyAt(const Image& mask, double x, double yUp) {
    return pixelAt(mask, int(x), int(mask.size().height - yUp)).r;
}

// The photo with its face (about (224, 92, 41, 41) from the top left) and
// the area around it copied lower right: two faces, the copy centred about
// (424.5, 262.5).
cv::Mat twoFacePhoto() {
    cv::Mat m = photo("messi5.jpg");
    if (m.empty()) return m;
    m(cv::Rect(200, 70, 90, 90)).copyTo(m(cv::Rect(380, 218, 90, 90)));
    return m;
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

// Two overlapping faces, each laid over what is drawn: both discs black,
// the first disc dark under the second face's rim and the second disc black
// over the first face's rim.
TEST(FaceBlurManager, OverlappingFacesKeepBothDiscs) {
    const Rect first(100, 100, 100, 100), second(200, 100, 100, 100);  // centres (150, 150), (250, 150)
    ImageRef mask = FaceBlurManager::faceMask(Size(400, 300), {first, second});
    ASSERT_TRUE(mask);
    const Image& m = *mask;
    EXPECT_EQ(greyAt(m, 150, 150), 0);
    EXPECT_EQ(greyAt(m, 250, 150), 0);
    EXPECT_EQ(greyAt(m, 225, 150), 0) << "the second disc over the first face's rim";
    // 25 from the first centre, 75 from the second: a transparent rim does not erase a disc.
    EXPECT_LT(greyAt(m, 175, 150), 40) << "the second face's rim over the first disc";
    for (double x : {175.0, 225.0}) EXPECT_EQ(pixelAt(m, int(x), 150).a, 255) << x;  // opaque everywhere
    EXPECT_GE(greyAt(m, 335, 150), 250);
    EXPECT_GE(greyAt(m, 150, 240), 250);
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
    ASSERT_TRUE(approx);
    EXPECT_EQ(pixelAt(*approx, 244, 112).r, 255);
    EXPECT_EQ(pixelAt(*approx, 10, 330), (testing_support::Rgba{0, 0, 0, 255}));

    // Without its cascade the detector says so, and the list stays.
    const std::string cascade = resources::pathForResource("haarcascade_frontalface_alt", "xml");
    resources::setPathForResource("haarcascade_frontalface_alt", "xml", "/nonexistent/cascade.xml");
    testing::internal::CaptureStdout();
    EXPECT_FALSE(manager.detectAndDisplay(messi));
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "--(!)Error loading\n");
    resources::setPathForResource("haarcascade_frontalface_alt", "xml", cascade);
    green = manager.greenMaskImage(size);
    ASSERT_TRUE(green);
    EXPECT_EQ(pixelAt(*green, 244, 112).g, 255);
}

// A face the cascade finds just three times (each hit with two neighbours):
// the photo's face cut out 100 × 100 and made 85 %. The cascade keeps it,
// as it keeps any face found with at least two neighbours.
TEST(FaceBlurManager, CascadeKeepsAFaceWithTwoNeighbours) {
    const cv::Mat messi = photo("messi5.jpg");
    ASSERT_FALSE(messi.empty());
    cv::Mat small;
    cv::resize(messi(cv::Rect(194, 62, 100, 100)), small, cv::Size(), 0.85, 0.85, cv::INTER_AREA);
    ASSERT_EQ(small.size(), cv::Size(85, 85));
    // The fixture's own check: the cascade's raw hits on it, ungrouped.
    cv::Mat grey;
    cv::cvtColor(small, grey, cv::COLOR_BGR2GRAY);
    cv::equalizeHist(grey, grey);
    cv::CascadeClassifier cascade(resources::pathForResource("haarcascade_frontalface_alt", "xml"));
    ASSERT_FALSE(cascade.empty());
    std::vector<cv::Rect> hits;
    cascade.detectMultiScale(grey, hits, 1.1, 0, cv::CASCADE_SCALE_IMAGE, cv::Size(30, 30));
    ASSERT_EQ(hits.size(), 3u) << "the fixture no longer has a face of exactly two neighbours";

    FaceBlurManager manager;
    ImageRef mask = manager.detectAndDisplay(small);
    ASSERT_TRUE(mask);
    // The face lies about (27, 27, 33, 33) from the top left.
    EXPECT_LT(pixelAt(*mask, 43, 43).r, 10);
    EXPECT_EQ(pixelAt(*mask, 2, 82).r, 255);
}

// Every face of the list is drawn, by the cascade's mask, the highlight and
// the approximate mask alike.
TEST(FaceBlurManager, EveryFaceOfTheListIsDrawn) {
    const cv::Mat both = twoFacePhoto();
    ASSERT_FALSE(both.empty());
    FaceBlurManager manager;
    ImageRef mask = manager.detectAndDisplay(both);
    ASSERT_TRUE(mask);
    const Size size(both.cols, both.rows);
    ImageRef green = manager.greenMaskImage(size);
    ImageRef approx = manager.approxMaskImage(mask);
    ASSERT_TRUE(green && approx);
    for (auto [x, y] : {std::pair{244, 112}, {424, 262}}) {
        EXPECT_LT(pixelAt(*mask, x, y).r, 10) << x << "," << y;
        EXPECT_EQ(pixelAt(*green, x, y), (testing_support::Rgba{0, 255, 0, 255})) << x << "," << y;
        EXPECT_EQ(pixelAt(*approx, x, y).r, 255) << x << "," << y;
    }
    EXPECT_EQ(pixelAt(*mask, 10, 330).r, 255);
    EXPECT_EQ(pixelAt(*green, 10, 330).a, 0);
    EXPECT_EQ(pixelAt(*approx, 10, 330).r, 0);
}

// The cascade is read again for every detection: once its file cannot be
// read, detection says so, though it worked a moment before.
TEST(FaceBlurManager, ACascadeThatBecomesUnreadableIsNoticed) {
    const std::string original = resources::pathForResource("haarcascade_frontalface_alt", "xml");
    ASSERT_FALSE(original.empty());
    const std::string copy = platform::temporaryFilePath("face-cascade-copy.xml");
    ASSERT_FALSE(copy.empty());
    std::filesystem::copy_file(original, copy, std::filesystem::copy_options::overwrite_existing);
    resources::setPathForResource("haarcascade_frontalface_alt", "xml", copy);
    const cv::Mat messi = photo("messi5.jpg");
    FaceBlurManager manager;
    EXPECT_TRUE(manager.detectAndDisplay(messi));
    std::ofstream(copy, std::ios::trunc) << "no cascade";
    testing::internal::CaptureStdout();
    const ImageRef after = manager.detectAndDisplay(messi);
    const std::string printed = testing::internal::GetCapturedStdout();
    resources::setPathForResource("haarcascade_frontalface_alt", "xml", original);
    std::filesystem::remove(copy);
    EXPECT_FALSE(after);
    EXPECT_EQ(printed, "--(!)Error loading\n");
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

// The face mode's mask from the platform detector, also for a preview whose
// bitmap has twice as many pixels as points.
TEST(FaceBlurManager, PlatformDetectorMasksThePhotosFace) {
    QImage pixels(QString::fromStdString(testing_support::examplePhotoPath("messi5.jpg")));
    ASSERT_FALSE(pixels.isNull()) << "install opencv-doc";
    FaceBlurManager manager;
    // The cascade's face list is the process's, whatever ran before: a
    // picture without faces empties it.
    const cv::Mat fruits = photo("fruits.jpg");
    ASSERT_FALSE(fruits.empty());
    ASSERT_TRUE(FaceBlurManager().detectAndDisplay(fruits));
    for (double scale : {1.0, 2.0}) {
        ImageRef image = Image::fromQImage(pixels.scaled(pixels.size() * scale), Size(548, 342));
        ImageRef mask = manager.faceDetectedImage(image);
        ASSERT_TRUE(mask);
        EXPECT_EQ(mask->size(), Size(548, 342));
        EXPECT_LT(greyAt(*mask, 245, 342 - 112), 10) << "scale " << scale;
        EXPECT_EQ(greyAt(*mask, 10, 10), 255);
        EXPECT_EQ(greyAt(*mask, 500, 330), 255);
    }
    EXPECT_FALSE(manager.faceDetectedImage(nullptr));
    // The face mode's highlight draws the cascade's list, which this road leaves alone.
    const ImageRef green = manager.greenMaskImage(Size(548, 342));
    ASSERT_TRUE(green);
    EXPECT_EQ(pixelAt(*green, 245, 112).a, 0);
}

// Renders on pool threads and the main thread ask for face masks at once.
TEST(FaceBlurManager, BothDetectorsFromSeveralThreads) {
    const cv::Mat messi = photo("messi5.jpg");
    ASSERT_FALSE(messi.empty());
    cv::Mat rgb;
    cv::cvtColor(messi, rgb, cv::COLOR_BGR2RGB);
    ImageRef image = FaceBlurManager().UIImageFromCVMat(rgb);
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&, t] {
            FaceBlurManager manager;
            ImageRef mask = t % 2 ? manager.detectAndDisplay(messi) : manager.faceDetectedImage(image);
            ASSERT_TRUE(mask);
            EXPECT_LT(greyAt(*mask, 245, 342 - 112), 10);
            manager.greenMaskImage(Size(548, 342));
        });
    for (std::thread& t : threads) t.join();
}
