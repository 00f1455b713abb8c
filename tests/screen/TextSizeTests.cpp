// A size typed for a text watermark after it was applied reaches the saved
// picture at that size, through a resize of the window in between.

#include <QApplication>
#include <QImage>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTest>

#include <algorithm>

#include "engine/Utils.h"
#include "tests/screen/ScreenFixture.h"
#include "tests/support/ImageFiles.h"
#include "tools/TextWatermarkView.h"

namespace screen_tests {
namespace {

using namespace platform;
using namespace platform::ui;

class TextSize : public EditingScreen {
protected:
    void SetUp() override {
        EditingScreen::SetUp();
        screen().setOutputOpener([](const std::string&) {});
    }
};

// Rows of the picture that hold red ink, top to bottom: the text's height.
int redRows(const QImage& picture) {
    const QImage bits = picture.convertToFormat(QImage::Format_RGB32);
    int first = -1, last = -1;
    for (int y = 0; y < bits.height(); ++y)
        for (int x = 0; x < bits.width(); ++x) {
            const QColor c = bits.pixelColor(x, y);
            if (c.red() > 150 && c.green() < 100 && c.blue() < 100) {
                if (first < 0) first = y;
                last = y;
                break;
            }
        }
    return first < 0 ? 0 : last - first + 1;
}

TEST_F(TextSize, ASizeTypedAfterApplyIsSavedAtThatSizeThroughAResize) {
    QImage white(600, 400, QImage::Format_RGB32);
    white.fill(Qt::white);
    drop(writeBytes("white.jpg", testing_support::imageFileBytes(white, "JPEG", {}, false)));
    ASSERT_TRUE(waitFor([&] { return s().resizedInputImage != nullptr; }));
    clickButtonIn(o().vwTopContainer, "Text");
    ASSERT_EQ(s().toolType, screen::ToolTypeTextEditor);
    tools::TextWatermarkView* tool = o().textWatermarkView;
    ASSERT_TRUE(tool && tool->waterMarkObj());
    tool->enableTextEvents();
    ASSERT_TRUE(waitFor([&] { return tool->textField()->hasKeyboardFocus(); }));
    QTest::keyClicks(tool->textField()->findChild<QPlainTextEdit*>(), "HELLO");
    clickButtonIn(o().vwWatermarkSetting, "Apply");
    ASSERT_EQ(s().arrWatermarkObjects.size(), 1u);

    // The size field of the panel, typed into after Apply.
    QLineEdit* size = tool->txtFontSize()->findChild<QLineEdit*>();
    ASSERT_NE(size, nullptr);
    size->selectAll();
    QTest::keyClicks(size, "60");
    ASSERT_TRUE(waitFor([&] { return !tool->isTypedValuePending(); }));
    const double previewHeight = tool->frame().height();
    ASSERT_GT(previewHeight, 0);
    // The record keeps the size as its share of the preview's height.
    EXPECT_NEAR(s().arrWatermarkObjects[0]->fontSize * previewHeight, 60, 0.01);

    const Rect f = window->frame();
    resizeWindow(f.width() * 0.8, f.height() * 0.8);
    ASSERT_TRUE(waitFor([&] { return tool->frame().height() != previewHeight; }));
    EXPECT_NEAR(s().arrWatermarkObjects[0]->fontSize * previewHeight, 60, 0.01);

    clickSave();
    confirmSavePanel(path("sized"));
    const ImageRef saved = engine::Utils::sharedUtils().getImageWithFixedOrientionFromUrl(path("sized.jpg"));
    ASSERT_TRUE(saved);
    // 60 points on the preview are this many on the 400-pixel photo; capitals
    // stand about three quarters of the size high.
    const double points = std::trunc(60 / previewHeight * 400);
    const int ink = redRows(saved->bitmap());
    EXPECT_GT(ink, points * 0.5) << points << " points";
    EXPECT_LT(ink, points * 1.0) << points << " points";
}

}  // namespace
}  // namespace screen_tests
