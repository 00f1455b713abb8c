// EPS and PICT files on the open road: dropped, they open as any photo;
// damaged, they raise the usual alert and the open image stays.

#include <QMessageBox>

#include "tests/screen/ScreenFixture.h"
#include "tests/support/Fixtures.h"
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

TEST_F(EditingScreen, EpsAndPictFilesOpen) {
    bool first = true;
    for (const auto& [name, bytes, size] : {std::tuple<const char*, QByteArray, Size>{"drawing.eps", kEps, Size(48, 36)},
                                            {"picture.PCT", pict(), Size(50, 40)}}) {
        const std::string file = writeBytes(name, bytes);
        drop(file);
        if (!first) answerSaveChanges("Don't Save");  // the image before goes
        first = false;
        EXPECT_EQ(s().imageUrl, file) << name;
        ASSERT_TRUE(s().inputImage) << name;
        EXPECT_EQ(s().inputImage->size(), size) << name;
        EXPECT_EQ(shownAlert(), nullptr) << name;
    }
}

TEST_F(EditingScreen, DamagedEpsAndPictFilesRaiseTheAlertAndKeepTheImage) {
    const std::string kept = writePhoto("kept.jpg", 90, 60);
    drop(kept);
    const ImageRef before = s().inputImage;
    ASSERT_TRUE(before);
    for (const auto& [name, bytes] : {std::pair<const char*, QByteArray>{"broken.eps", kEps.left(70) + " lineto"},
                                     {"broken.pict", pict().left(540)}}) {
        screen().updateSelectedImageToBeFilteredWithPath(writeBytes(name, bytes));
        QMessageBox* alert = shownAlert();
        ASSERT_NE(alert, nullptr) << name;
        EXPECT_EQ(alert->text().toStdString(), "Can't open image file") << name;
        EXPECT_EQ(alert->informativeText().toStdString(),
                  " Selected file is either damaged or not supported by application.")
            << name;
        alert->accept();
        EXPECT_EQ(s().imageUrl, kept) << name;
        EXPECT_EQ(s().inputImage, before) << name;
    }
}

}  // namespace
}  // namespace screen_tests
