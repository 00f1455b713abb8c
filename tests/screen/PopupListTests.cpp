// The popup list under the settings' "Choose" buttons, its rows picked with
// real clicks: the font list sets the text tool's family, the crop-ratio
// list the crop's ratio (an applied crop undone first).

#include <QApplication>
#include <QTest>

#include "engine/ApplicationState.h"
#include "engine/CropObject.h"
#include "platform/ui/AttachedWindow.h"
#include "tests/screen/ScreenFixture.h"

namespace screen_tests {
namespace {

using namespace platform;
using namespace platform::ui;

class PopupList : public EditingScreen {
protected:
    void SetUp() override {
        EditingScreen::SetUp();
        drop(writePhoto("photo.jpg", 300, 200));
        ASSERT_NE(s().resizedInputImage, nullptr);
    }
    AttachedWindow* callout() { return dynamic_cast<AttachedWindow*>(s().attachedPopUpWindow.data()); }
    // The panel's "Choose" button, clicked; the list shows in its callout.
    void openList(const View* panel) {
        ASSERT_NO_FATAL_FAILURE(clickButtonIn(panel, "Choose"));
        ASSERT_TRUE(callout() && callout()->isVisible());
        ASSERT_EQ(callout()->hostedView(), o().vwPopupWithTableOptions);
    }
    // A click on the row, through the callout's window as the window system delivers it.
    void clickRow(long row) {
        View* cell = o().tblPopupOptions->viewAtRow(row);
        ASSERT_NE(cell, nullptr);
        QWidget* top = cell->QWidget::window();
        QTest::mouseClick(top->windowHandle(), Qt::LeftButton, {}, cell->mapTo(top, QPoint(20, cell->height() / 2)));
        QApplication::processEvents();
    }
};

// Row 0 reads "System Default" and sets the family "Helvetica"; another row
// sets its own family. Each choice closes the list.
TEST_F(PopupList, TheFontRowsSetTheTextToolsFamily) {
    screen().btnTextToolTapped(nullptr);
    ASSERT_EQ(s().toolType, screen::ToolTypeTextEditor);
    tools::TextWatermarkView* tool = o().textWatermarkView;
    ASSERT_TRUE(tool && tool->waterMarkObj());
    ASSERT_GE(s().arrFontList.size(), 2u);
    ASSERT_EQ(s().arrFontList.front(), "System Default");
    const std::string second = s().arrFontList[1];

    ASSERT_NO_FATAL_FAILURE(openList(o().vwWatermarkSetting));
    ASSERT_NO_FATAL_FAILURE(clickRow(1));
    EXPECT_EQ(callout(), nullptr);
    EXPECT_EQ(tool->waterMarkObj()->fontName, second);
    EXPECT_EQ(o().lblSelectedFontName->stringValue(), second);

    ASSERT_NO_FATAL_FAILURE(openList(o().vwWatermarkSetting));
    ASSERT_NO_FATAL_FAILURE(clickRow(0));
    EXPECT_EQ(callout(), nullptr);
    EXPECT_EQ(tool->waterMarkObj()->fontName, "Helvetica");
    EXPECT_EQ(o().lblSelectedFontName->stringValue(), "System Default");
}

// A ratio row is stored in the crop settings and named in the field; while
// a crop is applied the choice first undoes it.
TEST_F(PopupList, ARatioRowIsStoredAndUndoesAnAppliedCropFirst) {
    screen().btnCropToolTapped(nullptr);
    ASSERT_EQ(s().toolType, screen::ToolTypeCrop);
    ASSERT_NO_FATAL_FAILURE(openList(o().vwCrop));
    ASSERT_NO_FATAL_FAILURE(clickRow(2));
    EXPECT_EQ(callout(), nullptr);
    auto crop = engine::ApplicationState::shared().cropObject();
    ASSERT_TRUE(crop);
    EXPECT_EQ(crop->cropRatioIndex, 2);
    EXPECT_EQ(o().txtCropRatio->stringValue(), screen::MainScreenViewController::cropRatioName(2));

    screen().btnApplyCropImageTapped(nullptr);
    ASSERT_TRUE(s().isCroppApplied);
    const Size cropped = s().resizedInputImage->size();
    ASSERT_NO_FATAL_FAILURE(openList(o().vwCrop));
    ASSERT_NO_FATAL_FAILURE(clickRow(3));
    EXPECT_FALSE(s().isCroppApplied) << "the applied crop is undone";
    EXPECT_NE(s().resizedInputImage->size(), cropped) << "the preview shows the whole photo again";
    crop = engine::ApplicationState::shared().cropObject();
    ASSERT_TRUE(crop);
    EXPECT_EQ(crop->cropRatioIndex, 3);
    EXPECT_EQ(o().txtCropRatio->stringValue(), screen::MainScreenViewController::cropRatioName(3));
}

// The list opens on the row its field shows: after another photo the field
// says FreeForm, and the row chosen for the photo before is a choice again.
TEST_F(PopupList, TheListOpensOnTheRowItsFieldShows) {
    screen().btnCropToolTapped(nullptr);
    ASSERT_NO_FATAL_FAILURE(openList(o().vwCrop));
    ASSERT_NO_FATAL_FAILURE(clickRow(2));
    screen().btnApplyCropImageTapped(nullptr);
    ASSERT_TRUE(s().isCroppApplied);
    drop(writePhoto("next.jpg", 200, 300));
    answerSaveChanges("Don't Save");
    ASSERT_EQ(s().imageUrl, path("next.jpg"));
    if (s().toolType != screen::ToolTypeCrop) screen().btnCropToolTapped(nullptr);
    ASSERT_EQ(o().txtCropRatio->stringValue(), screen::MainScreenViewController::cropRatioName(0));
    ASSERT_NO_FATAL_FAILURE(openList(o().vwCrop));
    EXPECT_EQ(o().tblPopupOptions->selectedRow(), 0);
    ASSERT_NO_FATAL_FAILURE(clickRow(2));
    EXPECT_EQ(callout(), nullptr) << "the list stayed open";
    auto crop = engine::ApplicationState::shared().cropObject();
    ASSERT_TRUE(crop);
    EXPECT_EQ(crop->cropRatioIndex, 2);
    EXPECT_EQ(o().txtCropRatio->stringValue(), screen::MainScreenViewController::cropRatioName(2));
}

}  // namespace
}  // namespace screen_tests
