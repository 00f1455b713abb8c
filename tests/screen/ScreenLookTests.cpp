// The editing screen as a person sees it, with a photograph open: saved as
// editing-screen.png among the test artefacts, and the artwork checked
// where the window buttons and the preview's shadow are.

#include <QPainter>
#include <QTest>

#include <vector>

#include "tests/screen/ScreenFixture.h"
#include "tests/support/EventLoop.h"
#include "tests/support/Fixtures.h"

namespace screen_tests {
namespace {

using namespace platform;
using namespace platform::ui;
using testing_support::pixelAt;
using testing_support::Rgba;

TEST_F(EditingScreen, WithAPhotoOpenTheScreenShowsItsArtworkAndThePreviewCastsAShadow) {
    const std::string photo = testing_support::examplePhotoPath("messi5.jpg");
    drop(photo);
    ASSERT_EQ(s().imageUrl, photo);
    if (o().tblMenuItems) o().tblMenuItems->selectRow(2);
    // The pointer rests on the open button, which shows its hover rim.
    View* open = o().btnAddPhoto;
    QTest::mouseMove(window->windowHandle(), open->mapTo(window.get(), QPoint(30, 13)));
    testing_support::runEventsFor(300);
    QImage shot = window->grab().toImage().convertToFormat(QImage::Format_RGBA8888);
    ASSERT_FALSE(shot.isNull());
    EXPECT_TRUE(shot.save(QString::fromStdString(testing_support::artifactPath("editing-screen.png"))));

    // The close button's disc, dark grey at rest, beside its glyph.
    View* close = o().btnCloseWindow;
    const Point disc = close->convertPointToView(Point(4, 10), nullptr);
    const int top = int(window->contentView()->frame().height() - disc.y);
    QImage closeShot = close->grab().toImage().convertToFormat(QImage::Format_RGBA8888);
    EXPECT_EQ(pixelAt(closeShot, 4, 10), (Rgba{0x2E, 0x2E, 0x31, 255})) << "at " << disc.x << ", " << top;

    // Just outside the preview container the shadow darkens what is behind.
    View* preview = o().vwPreviewContainer;
    View* behind = preview->superview();
    ASSERT_TRUE(preview->shadow().has_value());
    QImage area = behind->grab().toImage().convertToFormat(QImage::Format_RGBA8888);
    const QRect frame = preview->geometry();
    const Rgba beside = pixelAt(area, frame.left() - 1, frame.center().y());
    const Rgba far = pixelAt(area, frame.left() - 12, frame.center().y());
    EXPECT_GT(beside.a, far.a);
}

// The settings panels laid side by side, for a look at the sliders and the
// segment buttons: settings-panels.png.
TEST_F(EditingScreen, TheSettingsPanelsDrawTheirSlidersAndSegmentIcons) {
    std::vector<View*> panels;
    for (View* p : {o().vwAutoFind, o().vwMasking, o().vwBlur, o().vwInfocus})
        if (p) panels.push_back(p);
    ASSERT_FALSE(panels.empty());
    int width = 0, height = 0;
    for (View* p : panels) width += p->width(), height = std::max(height, p->height());
    QImage sheet(width, height, QImage::Format_RGBA8888);
    sheet.fill(QColor(30, 30, 30));
    QPainter painter(&sheet);
    int x = 0;
    for (View* p : panels) {
        painter.drawImage(x, 0, p->grab().toImage());
        x += p->width();
    }
    painter.end();
    EXPECT_TRUE(sheet.save(QString::fromStdString(testing_support::artifactPath("settings-panels.png"))));
    // The paint segment, selected, shows its white icon before its title.
    ASSERT_NE(o().btnPaint, nullptr);
    QImage paint = o().btnPaint->grab().toImage().convertToFormat(QImage::Format_RGBA8888);
    int white = 0;
    for (int y = 0; y < paint.height(); ++y)
        for (int px = 0; px < paint.height(); ++px) white += pixelAt(paint, px, y).r > 240 && pixelAt(paint, px, y).b > 240;
    EXPECT_GT(white, 10);
}

}  // namespace
}  // namespace screen_tests
