// The editing screen as a person sees it, with a photograph open: saved as
// editing-screen.png among the test artefacts, and the artwork checked
// where the window buttons and the preview's shadow are.

#include <QPainter>
#include <QTest>

#include <algorithm>
#include <cmath>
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

// Contrast of two colours as the web's guidelines reckon it (1 to 21).
double contrast(const Rgba& a, const Rgba& b) {
    auto luminance = [](const Rgba& c) {
        auto linear = [](int v) {
            const double x = v / 255.0;
            return x <= 0.04045 ? x / 12.92 : std::pow((x + 0.055) / 1.055, 2.4);
        };
        return 0.2126 * linear(c.r) + 0.7152 * linear(c.g) + 0.0722 * linear(c.b);
    };
    const double la = luminance(a), lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// The strongest contrast between a text's pixels and the colour at its
// corner: the ink against what it is written on.
double inkContrast(const QImage& picture, const QRect& box) {
    const Rgba ground = pixelAt(picture, box.left() + 1, box.top() + 1);
    double best = 1;
    for (int y = box.top(); y <= box.bottom(); ++y)
        for (int x = box.left(); x <= box.right(); ++x) best = std::max(best, contrast(pixelAt(picture, x, y), ground));
    return best;
}

// The save-changes question and its buttons read well: every text at least
// 4.5 : 1 against what it is written on. save-changes-sheet.png.
TEST_F(EditingScreen, TheSaveChangesQuestionCanBeRead) {
    drop(writePhoto("photo.jpg", 80, 60));
    makeAnEdit();
    ASSERT_NO_FATAL_FAILURE(clickClose());
    Window* sheet = o().windowSaveChanges;
    ASSERT_TRUE(sheet->isVisible());
    testing_support::runEventsFor(100);
    const QImage shot = sheet->grab().toImage().convertToFormat(QImage::Format_RGBA8888);
    EXPECT_TRUE(shot.save(QString::fromStdString(testing_support::artifactPath("save-changes-sheet.png"))));
    const TextField* question = o().lblSaveChangeHeader;
    const QRect questionBox(question->mapTo(sheet, QPoint(0, 0)), question->size());
    EXPECT_GE(inkContrast(shot, questionBox), 4.5) << "the question";
    int buttons = 0;
    for (QWidget* child : sheet->findChildren<QWidget*>()) {
        auto* button = dynamic_cast<Button*>(child);
        if (!button || !button->isVisible()) continue;
        ++buttons;
        const QRect box(button->mapTo(sheet, QPoint(0, 0)), button->size());
        EXPECT_GE(inkContrast(shot, box.adjusted(4, 4, -4, -4)), 4.5) << button->title();
    }
    EXPECT_EQ(buttons, 3);
    answerSaveChanges("Cancel");
}

}  // namespace
}  // namespace screen_tests
