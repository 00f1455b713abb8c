// A translucent photo on the editing screen: what the display shows is the
// photo laid once over what lies behind the preview, and the saved file
// keeps its alpha.

#include <QPainter>

#include <cmath>

#include "tests/screen/SavingFixture.h"
#include "tests/support/Fixtures.h"

namespace screen_tests {
namespace {

using testing_support::pixelAt;
using testing_support::Rgba;

constexpr int kWidth = 240, kHeight = 160, kAlpha = 153;  // 60 %

// Clear, with a red disc at 60 % in its middle when asked; straight alpha.
QImage picture(bool withDisc) {
    QImage image(kWidth, kHeight, QImage::Format_RGBA8888);
    image.fill(Qt::transparent);
    if (withDisc) {
        QPainter painter(&image);
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(255, 0, 0, kAlpha));
        painter.drawEllipse(QPoint(kWidth / 2, kHeight / 2), 60, 60);
    }
    return image;
}

// Source over: the colour over the backdrop at the disc's alpha.
int over(int colour, int backdrop) { return int(std::lround((colour * kAlpha + backdrop * (255 - kAlpha)) / 255.0)); }

bool near(Rgba a, Rgba b) {
    return std::abs(a.r - b.r) <= 3 && std::abs(a.g - b.g) <= 3 && std::abs(a.b - b.b) <= 3;
}

// The backdrop under the disc is read from the display with a clear photo
// of the same size open, so the same spot of the same frame.
TEST_F(Saving, ATranslucentPhotoShowsOnceOverTheBackdropAndSavesItsAlpha) {
    open(writeBytes("clear.png", testing_support::imageFileBytes(picture(false), "png")));
    ASSERT_TRUE(s().resizedInputImage);
    const QImage clearShot = testing_support::screenShotOf(*o().imgvwAfterBokesh);
    ASSERT_FALSE(clearShot.isNull());
    const QPoint centre(clearShot.width() / 2, clearShot.height() / 2), corner(4, 4);
    const Rgba backdrop = pixelAt(clearShot, centre.x(), centre.y());

    const QImage disc = picture(true);
    const std::string discFile = writeBytes("disc.png", testing_support::imageFileBytes(disc, "png"));
    drop(discFile);
    answerSaveChanges("Don't Save");  // the clear photo goes
    ASSERT_TRUE(waitFor([&] { return s().imageUrl == discFile && s().resizedInputImage; }));
    const QImage shot = testing_support::screenShotOf(*o().imgvwAfterBokesh);
    ASSERT_EQ(shot.size(), clearShot.size());
    shot.save(QString::fromStdString(testing_support::artifactPath("translucent-disc.png")));
    const Rgba shown = pixelAt(shot, centre.x(), centre.y());
    const Rgba expected{over(255, backdrop.r), over(0, backdrop.g), over(0, backdrop.b), 255};
    EXPECT_TRUE(near(shown, expected)) << "shown " << shown.r << "," << shown.g << "," << shown.b << " expected "
                                       << expected.r << "," << expected.g << "," << expected.b << " over "
                                       << backdrop.r << "," << backdrop.g << "," << backdrop.b;
    // Outside the disc the backdrop shows as it is.
    EXPECT_EQ(pixelAt(shot, corner.x(), corner.y()), pixelAt(clearShot, corner.x(), corner.y()));

    // The saved file, read back from disk by Qt, holds the photo's pixels
    // and alphas exactly.
    clickSave();
    pickFormat("PNG (*.png)");
    confirmSavePanel(path("saved"));
    const QImage saved = QImage(QString::fromStdString(path("saved.png"))).convertToFormat(QImage::Format_RGBA8888);
    ASSERT_FALSE(saved.isNull()) << alertText();
    EXPECT_EQ(saved, disc);
}

}  // namespace
}  // namespace screen_tests
