// A font family chosen for a text watermark after it was applied reaches
// the saved picture whole, through a resize of the window in between.

#include <QImage>
#include <QPlainTextEdit>
#include <QTest>

#include "engine/Utils.h"
#include "platform/text/TextDrawing.h"
#include "tests/screen/ScreenFixture.h"
#include "tests/support/ImageFiles.h"
#include "tools/TextWatermarkView.h"

namespace screen_tests {
namespace {

using namespace platform;
using namespace platform::ui;

class TextFamily : public EditingScreen {
protected:
    void SetUp() override {
        EditingScreen::SetUp();
        screen().setOutputOpener([](const std::string&) {});
    }
};

// The columns of the picture that hold red ink, first to last: the text's width.
int redColumns(const QImage& picture) {
    const QImage bits = picture.convertToFormat(QImage::Format_RGB32);
    int first = -1, last = -1;
    for (int x = 0; x < bits.width(); ++x)
        for (int y = 0; y < bits.height(); ++y) {
            const QColor c = bits.pixelColor(x, y);
            if (c.red() > 150 && c.green() < 100 && c.blue() < 100) {
                if (first < 0) first = x;
                last = x;
                break;
            }
        }
    return first < 0 ? 0 : last - first + 1;
}

TEST_F(TextFamily, AFamilyChosenAfterApplyIsSavedWholeThroughAResize) {
    const char* kText = "Hello wide world";
    const char* kWide = "DejaVu Sans Mono";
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
    QTest::keyClicks(tool->textField()->findChild<QPlainTextEdit*>(), kText);
    clickButtonIn(o().vwWatermarkSetting, "Apply");
    ASSERT_EQ(s().arrWatermarkObjects.size(), 1u);

    // The family, as the screen's font list gives it, with the box applied.
    ASSERT_FALSE(tool->isEditorBoxShown());
    tool->setFontFamilyName(kWide);
    const double previewHeight = tool->frame().height();
    const Rect f = window->frame();
    resizeWindow(f.width() * 0.8, f.height() * 0.8);
    ASSERT_TRUE(waitFor([&] { return tool->frame().height() != previewHeight; }));

    clickSave();
    confirmSavePanel(path("family"));
    const ImageRef saved = engine::Utils::sharedUtils().getImageWithFixedOrientionFromUrl(path("family.jpg"));
    ASSERT_TRUE(saved);
    ASSERT_EQ(s().arrWatermarkObjects.size(), 1u);
    const auto& record = *s().arrWatermarkObjects[0];
    EXPECT_EQ(record.fontName, kWide);
    // The whole text in the wide family at its size on the 400-pixel photo.
    const double width = sizeOfText(kText, Font::named(kWide, std::trunc(record.fontSize * 400))).width;
    const int ink = redColumns(saved->bitmap());
    EXPECT_GT(ink, width * 0.9) << "the text is cut short: " << ink << " of " << width << " pixels";
    EXPECT_LT(ink, width * 1.1) << width << " pixels";
}

}  // namespace
}  // namespace screen_tests
