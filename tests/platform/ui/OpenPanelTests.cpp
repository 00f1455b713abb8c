/*
 * Drives the file panel, shown as a sheet on a real window, through the Qt dialog behind it. The
 * fixture writes a small image into a temporary directory and opens the panel there; its
 * completion stores the answer in the fixture. Tests then accept or reject the dialog and run the
 * event loop, which delivers that answer. A separate test checks the list of image extensions.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QFileDialog>
#include <QImage>
#include <QTemporaryDir>
#include <QTest>

#include "platform/ui/OpenPanel.h"
#include "platform/ui/Window.h"
#include "platform/ui/Workspace.h"

using namespace platform;
using namespace platform::ui;

namespace {

class OpenPanelTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        ASSERT_TRUE(QImage(4, 4, QImage::Format_RGB32).save(dir.filePath("photo.jpg")));
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        panel.setAllowedFileTypes({"public.image"});
        panel.setDirectory(dir.path().toStdString());
        panel.beginSheetModalForWindow(&window, [this](int r) { result = r; });
    }
    QTemporaryDir dir;
    Window window{Rect(0, 0, 300, 200), BorderlessWindowMask};
    OpenPanel panel;
    // Stays -1 until the completion runs, so a test can tell "not answered yet" from an answer.
    int result = -1;
};

TEST_F(OpenPanelTest, ConfirmingAChoiceGivesOKAndThePath) {
    ASSERT_EQ(OpenPanel::shownPanel(), &panel);
    ASSERT_NE(panel.dialog(), nullptr);
    EXPECT_TRUE(panel.dialog()->nameFilters().front().contains("*.jpg"));
    // Name filters may match by case, so PHOTO.JPG needs a pattern of its own.
    EXPECT_TRUE(panel.dialog()->nameFilters().front().contains("*.JPG"));
    panel.dialog()->selectFile(dir.filePath("photo.jpg"));
    // QFileDialog makes accept() protected, so it is invoked by name; reject() is public and can
    // be called directly.
    QMetaObject::invokeMethod(panel.dialog(), "accept");
    QApplication::processEvents();
    EXPECT_EQ(result, OpenPanel::OKButton);
    // Asserted, not just expected, because the next line indexes the list.
    ASSERT_EQ(panel.URLs().size(), 1u);
    EXPECT_EQ(panel.URLs()[0], dir.filePath("photo.jpg").toStdString());
    EXPECT_EQ(OpenPanel::shownPanel(), nullptr);
}

TEST_F(OpenPanelTest, CancellingGivesCancelAndNoPaths) {
    panel.dialog()->reject();
    EXPECT_EQ(result, -1);  // told by the event loop, once the panel has closed
    QApplication::processEvents();
    EXPECT_EQ(result, OpenPanel::CancelButton);
    EXPECT_TRUE(panel.URLs().empty());
}

TEST(Workspace, ImageFileTypesAreLowerCaseExtensions) {
    const auto& types = Workspace::imageFileTypes();
    for (const char* ext : {"jpg", "jpeg", "png", "tif", "tiff", "bmp", "gif", "webp", "jp2", "eps", "pict", "pct"})
        EXPECT_NE(std::find(types.begin(), types.end(), ext), types.end()) << ext;
    EXPECT_EQ(std::find(types.begin(), types.end(), "txt"), types.end());
}

}  // namespace
