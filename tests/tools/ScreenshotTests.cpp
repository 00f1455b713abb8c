// Pictures of the tools over a photograph, for a person to look at:
// tools-oval.png, tools-band-h.png, tools-band-v.png, tools-crop.png and
// tools-autorect.png among the test artefacts.

#include "tests/tools/ToolFixture.h"

#include "platform/ui/ImageView.h"
#include "tests/support/Fixtures.h"

using namespace platform;
using tools_tests::ToolHost;

namespace {

class ToolPictures : public ToolHost {
protected:
    void SetUp() override {
        ToolHost::SetUp();
        auto* photo = new ui::ImageView(Rect(0, 0, kW, kH));
        photo->setImageScaling(ui::ImageScaling::AxesIndependently);
        QImage picture(QString::fromStdString(testing_support::examplePhotoPath("messi5.jpg")));
        if (!picture.isNull()) photo->setImage(Image::fromQImage(picture));
        window.contentView()->addSubview(photo, ui::View::Ordering::Below, host);
    }
    void save(const char* name) {
        spin(100);
        QImage shot = window.grab().toImage();
        ASSERT_FALSE(shot.isNull());
        EXPECT_TRUE(shot.save(QString::fromStdString(testing_support::artifactPath(name))));
    }
};

}  // namespace

TEST_F(ToolPictures, OvalAndBandsOverAPhoto) {
    host->drawOval(Rect(110, 60, 180, 180));
    save("tools-oval.png");
    // The top handle's amber disc, on the oval's top edge (tests/tools/ToolOutlinesTests.cpp probes the outlines).
    QImage shot = window.grab().toImage().convertToFormat(QImage::Format_RGBA8888);
    testing_support::Rgba edge = testing_support::pixelAt(shot, 200, int(kH - 240));
    EXPECT_GT(edge.r, 180);
    EXPECT_GT(edge.g, 100);
    EXPECT_LT(edge.b, 100);

    host->clear();
    host->updateLineRectOuterFrame(Rect(-10, 60, 420, 180), Rect(-10, 105, 420, 90), 3);
    save("tools-band-h.png");
    host->clear();
    host->updateLineRectOuterFrame(Rect(80, -10, 240, 320), Rect(140, -10, 120, 320), 4);
    save("tools-band-v.png");
}

TEST_F(ToolPictures, CropFrameAndAutoRectangleOverAPhoto) {
    host->drawCropRect(Rect(100, 60, 200, 160));
    save("tools-crop.png");
    QImage shot = window.grab().toImage().convertToFormat(QImage::Format_RGBA8888);
    // Outside the frame the photo is dimmed; the frame's corner marks are white.
    QImage photo = shot;
    host->clear();
    spin(100);
    photo = window.grab().toImage().convertToFormat(QImage::Format_RGBA8888);
    auto luma = [](testing_support::Rgba p) { return p.r + p.g + p.b; };
    const int outX = 40, outY = int(kH - 150);
    EXPECT_LT(luma(testing_support::pixelAt(shot, outX, outY)), luma(testing_support::pixelAt(photo, outX, outY)) / 2 + 4);
    testing_support::Rgba mark = testing_support::pixelAt(shot, 108, int(kH - 219));  // top-left L
    EXPECT_GT(mark.r, 240);
    EXPECT_GT(mark.g, 240);
    EXPECT_GT(mark.b, 240);

    host->drawAutoRect(Rect(120, 70, 160, 150));
    save("tools-autorect.png");
    shot = window.grab().toImage().convertToFormat(QImage::Format_RGBA8888);
    testing_support::Rgba handle = testing_support::pixelAt(shot, 120, int(kH - 70));  // bottom-left disc
    EXPECT_GT(handle.r, 180);
    EXPECT_LT(handle.b, 100);
}
