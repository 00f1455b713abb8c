// EPS and PICT files on the open road: dropped, they open as any photo
// (PostScript always in the background); damaged, they raise the usual
// alert and the open image stays; saved, a PICT photo is the picture the
// preview showed.

#include <QMessageBox>

#include "tests/screen/ScreenFixture.h"
#include "tests/support/CaseNames.h"
#include "tests/support/Fixtures.h"
#include "tests/support/PoolBlocker.h"
#include "tests/support/ImageFiles.h"

namespace screen_tests {
namespace {

using namespace platform;

const QByteArray kEps = "%!PS-Adobe-3.0 EPSF-3.0\n%%BoundingBox: 0 0 48 36\n"
                        "0.2 0.6 0.9 setrgbcolor 0 0 48 36 rectfill\nshowpage\n";

QByteArray pict() {
    QImage image(50, 40, QImage::Format_RGB32);
    image.fill(QColor(200, 120, 40));
    return testing_support::pictFileBytes(image);
}

// Every letter case of the extensions opens.
TEST_F(EditingScreen, EpsAndPictFilesOpen) {
    bool first = true;
    for (const auto& [name, bytes, size] : {std::tuple<const char*, QByteArray, Size>{"drawing.eps", kEps, Size(48, 36)},
                                            {"drawing.Eps", kEps, Size(48, 36)},
                                            {"picture.PCT", pict(), Size(50, 40)},
                                            {"picture.Pct", pict(), Size(50, 40)},
                                            {"picture.Pict", pict(), Size(50, 40)}}) {
        const std::string file = writeBytes(name, bytes);
        drop(file);
        if (!first) answerSaveChanges("Don't Save");  // the image before goes
        first = false;
        // PostScript is read in the background.
        ASSERT_TRUE(waitFor([&] { return s().imageUrl == file || shownAlert(); })) << name;
        EXPECT_EQ(s().imageUrl, file) << name;
        ASSERT_TRUE(s().inputImage) << name;
        EXPECT_EQ(s().inputImage->size(), size) << name;
        EXPECT_EQ(shownAlert(), nullptr) << name;
    }
}

// A PostScript program's cost does not follow its size: even a small
// drawing is read in the background, under the loading cover, and the
// window goes on answering meanwhile.
TEST_F(EditingScreen, EpsFilesAreReadInTheBackgroundUnderTheCover) {
    const std::string file = writeBytes("small.eps", kEps);
    {
        testing_support::PoolBlocker busy;
        screen().updateSelectedImageToBeFilteredWithPath(file);
        EXPECT_FALSE(o().vwLoading->isHidden());
        EXPECT_FALSE(o().btnAddPhoto->isEnabled());
        EXPECT_EQ(s().inputImage, nullptr);
    }
    ASSERT_TRUE(waitFor([&] { return s().inputImage != nullptr; }));
    EXPECT_EQ(s().imageUrl, file);
    EXPECT_EQ(s().inputImage->size(), Size(48, 36));
    EXPECT_TRUE(o().vwLoading->isHidden());
    EXPECT_TRUE(o().btnAddPhoto->isEnabled());
}

TEST_F(EditingScreen, DamagedEpsAndPictFilesRaiseTheAlertAndKeepTheImage) {
    const std::string kept = writePhoto("kept.jpg", 90, 60);
    drop(kept);
    const ImageRef before = s().inputImage;
    ASSERT_TRUE(before);
    for (const auto& [name, bytes] : {std::pair<const char*, QByteArray>{"broken.eps", kEps.left(70) + " lineto"},
                                     {"broken.pict", pict().left(540)}}) {
        screen().updateSelectedImageToBeFilteredWithPath(writeBytes(name, bytes));
        ASSERT_TRUE(waitFor([&] { return shownAlert() != nullptr; })) << name;
        QMessageBox* alert = shownAlert();
        EXPECT_EQ(alert->text().toStdString(), "Can't open image file") << name;
        EXPECT_EQ(alert->informativeText().toStdString(),
                  " Selected file is either damaged or not supported by application.")
            << name;
        alert->accept();
        EXPECT_EQ(s().imageUrl, kept) << name;
        EXPECT_EQ(s().inputImage, before) << name;
    }
}

// White with a red rectangle: a drawing.
QImage drawing(int w, int h) {
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(Qt::white);
    for (int y = h / 4; y < h / 2; ++y)
        for (int x = w / 4; x < w / 2; ++x) image.setPixelColor(x, y, QColor(255, 0, 0));
    return image;
}

struct SavedFormat {
    const char* name;      // the typed extension, which names the format
    double meanTolerance;  // of the colours; alpha is always exact
};
using testing_support::PrintTo;

class PictSaved : public EditingScreen, public ::testing::WithParamInterface<SavedFormat> {};

// The saved file is the picture the preview showed, its alpha too.
TEST_P(PictSaved, AsThePreviewShowedIt) {
    const QImage picture = drawing(240, 160);
    const std::string photo = writeBytes("drawing.pict", testing_support::pictFileBytes(picture));
    drop(photo);
    ASSERT_EQ(s().imageUrl, photo);
    clickSave();
    const std::string saved = path(std::string("saved.") + GetParam().name);
    confirmSavePanel(saved);
    QImage file(QString::fromStdString(saved));
    ASSERT_FALSE(file.isNull()) << saved;
    ASSERT_EQ(file.size(), picture.size());
    file = file.convertToFormat(QImage::Format_ARGB32);
    int clear = 0;
    for (int y = 0; y < file.height(); ++y)
        for (int x = 0; x < file.width(); ++x) clear += qAlpha(file.pixel(x, y)) != 255;
    EXPECT_EQ(clear, 0) << "pixels not opaque in " << saved;
    EXPECT_LE(meanDifference(file, picture), GetParam().meanTolerance) << saved;
}

INSTANTIATE_TEST_SUITE_P(EveryFormat, PictSaved,
                         ::testing::Values(SavedFormat{"jpg", 3}, SavedFormat{"tiff", 0}, SavedFormat{"bmp", 0},
                                           SavedFormat{"gif", 0}, SavedFormat{"png", 0}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace screen_tests
