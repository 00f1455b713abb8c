// A size typed or a font family chosen for a text watermark after it was
// applied reaches the saved picture, through a resize of the window in
// between.

#include <QApplication>
#include <QImage>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTest>

#include <algorithm>
#include <cmath>

#include "engine/Utils.h"
#include "platform/text/TextDrawing.h"
#include "tests/screen/ScreenFixture.h"
#include "tests/support/ImageFiles.h"
#include "tools/TextWatermarkView.h"

namespace screen_tests {
namespace {

using namespace platform;
using namespace platform::ui;

class TextAfterApply : public EditingScreen {
protected:
    void SetUp() override {
        EditingScreen::SetUp();
        screen().setOutputOpener([](const std::string&) {});
    }
    // A white photo with the text typed and applied in the text mode.
    tools::TextWatermarkView* applyText(const char* text) {
        QImage white(600, 400, QImage::Format_RGB32);
        white.fill(Qt::white);
        drop(writeBytes("white.jpg", testing_support::imageFileBytes(white, "JPEG", {}, false)));
        if (!waitFor([&] { return s().resizedInputImage != nullptr; })) return nullptr;
        clickButtonIn(o().vwTopContainer, "Text");
        tools::TextWatermarkView* tool = o().textWatermarkView;
        if (s().toolType != screen::ToolTypeTextEditor || !tool || !tool->waterMarkObj()) return nullptr;
        tool->enableTextEvents();
        if (!waitFor([&] { return tool->textField()->hasKeyboardFocus(); })) return nullptr;
        QTest::keyClicks(tool->textField()->findChild<QPlainTextEdit*>(), text);
        clickButtonIn(o().vwWatermarkSetting, "Apply");
        return s().arrWatermarkObjects.size() == 1 ? tool : nullptr;
    }
    // Resizes the window and waits for the preview to take its new size.
    bool resizeThePreview(tools::TextWatermarkView* tool) {
        const double previewHeight = tool->frame().height();
        const Rect f = window->frame();
        resizeWindow(f.width() * 0.8, f.height() * 0.8);
        return waitFor([&] { return tool->frame().height() != previewHeight; });
    }
    ImageRef saveAs(const std::string& name) {
        clickSave();
        confirmSavePanel(path(name));
        return engine::Utils::sharedUtils().getImageWithFixedOrientionFromUrl(path(name + ".jpg"));
    }
};

// How many rows (or columns) of the picture hold red ink, first to last:
// the text's height (or width).
int redExtent(const QImage& picture, Qt::Orientation across) {
    const QImage bits = picture.convertToFormat(QImage::Format_RGB32);
    const bool rows = across == Qt::Vertical;
    const int lines = rows ? bits.height() : bits.width(), along = rows ? bits.width() : bits.height();
    int first = -1, last = -1;
    for (int i = 0; i < lines; ++i)
        for (int j = 0; j < along; ++j) {
            const QColor c = rows ? bits.pixelColor(j, i) : bits.pixelColor(i, j);
            if (c.red() > 150 && c.green() < 100 && c.blue() < 100) {
                if (first < 0) first = i;
                last = i;
                break;
            }
        }
    return first < 0 ? 0 : last - first + 1;
}

TEST_F(TextAfterApply, ASizeTypedAfterApplyIsSavedAtThatSizeThroughAResize) {
    tools::TextWatermarkView* tool = applyText("HELLO");
    ASSERT_TRUE(tool);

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

    ASSERT_TRUE(resizeThePreview(tool));
    EXPECT_NEAR(s().arrWatermarkObjects[0]->fontSize * previewHeight, 60, 0.01);

    const ImageRef saved = saveAs("sized");
    ASSERT_TRUE(saved);
    // 60 points on the preview are this many on the 400-pixel photo; capitals
    // stand about three quarters of the size high.
    const double points = std::trunc(60 / previewHeight * 400);
    const int ink = redExtent(saved->bitmap(), Qt::Vertical);
    EXPECT_GT(ink, points * 0.5) << points << " points";
    EXPECT_LT(ink, points * 1.0) << points << " points";
}

TEST_F(TextAfterApply, AFamilyChosenAfterApplyIsSavedWholeThroughAResize) {
    const char* kText = "Hello wide world";
    const char* kWide = "DejaVu Sans Mono";
    tools::TextWatermarkView* tool = applyText(kText);
    ASSERT_TRUE(tool);

    // The family, as the screen's font list gives it, with the box applied.
    ASSERT_FALSE(tool->isEditorBoxShown());
    tool->setFontFamilyName(kWide);
    ASSERT_TRUE(resizeThePreview(tool));

    const ImageRef saved = saveAs("family");
    ASSERT_TRUE(saved);
    ASSERT_EQ(s().arrWatermarkObjects.size(), 1u);
    const auto& record = *s().arrWatermarkObjects[0];
    EXPECT_EQ(record.fontName, kWide);
    // The whole text in the wide family at its size on the 400-pixel photo.
    const double width = sizeOfText(kText, Font::named(kWide, std::trunc(record.fontSize * 400))).width;
    const int ink = redExtent(saved->bitmap(), Qt::Horizontal);
    EXPECT_GT(ink, width * 0.9) << "the text is cut short: " << ink << " of " << width << " pixels";
    EXPECT_LT(ink, width * 1.1) << width << " pixels";
}

}  // namespace
}  // namespace screen_tests
