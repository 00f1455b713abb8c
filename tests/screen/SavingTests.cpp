// Saving, export and share on the editing screen with real widgets: the
// save panel and its format popup, the written file and its metadata, the
// failures, the save-changes question on the way out, and the clipboard.

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QTest>
#include <QTimer>

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cmath>

#include "engine/Utils.h"
#include "platform/ui/SavePanel.h"
#include "platform/ui/SharingServicePicker.h"
#include "tests/screen/ScreenFixture.h"
#include "tests/support/CaseNames.h"

namespace screen_tests {
namespace {

using namespace platform;
using namespace platform::ui;
using testing_support::PrintTo;

const testing_support::Tags kCameraTags = {{"Exif.Image.Orientation", "6"}, {"Exif.Image.Make", "Acme"},
                                           {"Exif.Image.Model", "Cam 1"},   {"Exif.Photo.PixelXDimension", "80"},
                                           {"Exif.Photo.PixelYDimension", "60"}};

// Sets or clears a folder's immutable attribute: the one refusal that holds
// for every user, the superuser too.
bool setImmutable(const std::string& path, bool on) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY);
    if (fd < 0) return false;
    int flags = 0;
    bool ok = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
    flags = on ? (flags | FS_IMMUTABLE_FL) : (flags & ~FS_IMMUTABLE_FL);
    ok = ok && ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
    ::close(fd);
    return ok;
}

class Saving : public EditingScreen {
protected:
    void SetUp() override {
        EditingScreen::SetUp();
        screen().setOutputOpener([this](const std::string& path) { opened.push_back(path); });
    }
    void TearDown() override {
        release = true;  // a held export that a failed test left behind finishes
        if (!immutableFolder.empty()) setImmutable(immutableFolder, false);
        EditingScreen::TearDown();
    }

    // Opens the photo and lets its first rebuild settle.
    void open(const std::string& photo) {
        drop(photo);
        ASSERT_EQ(s().imageUrl, photo);
    }
    // Picks the popup's entry of the title, as the user does.
    void pickFormat(const std::string& title) {
        PopUpButton* popup = o().btnPopupFileFormat;
        const auto& titles = popup->itemTitles();
        const auto it = std::find(titles.begin(), titles.end(), title);
        ASSERT_NE(it, titles.end()) << title;
        popup->selectItemAtIndex(int(it - titles.begin()));
        screen().tryToPerform("selectFormat:", popup);
    }
    void cancelSavePanel() {
        SavePanel* panel = SavePanel::shownPanel();
        ASSERT_NE(panel, nullptr);
        QMetaObject::invokeMethod(panel->dialog(), "reject");
        ASSERT_TRUE(waitFor([] { return !SavePanel::shownPanel(); }));
        QTest::qWait(20);
    }
    std::string alertText() const {
        QMessageBox* box = shownAlert();
        return box ? box->text().toStdString() + "|" + box->informativeText().toStdString() : std::string();
    }

    // An edited photo whose save to "saved" is under way and held until
    // `release` is set.
    void startHeldExport() {
        open(writePhoto("photo.jpg", 40, 30));
        s().isChangesMade = true;
        screen().setExportHook([this] {
            while (!release) QThread::msleep(5);
        });
        clickSave();
        typeInSavePanel(path("saved"));
        QMetaObject::invokeMethod(SavePanel::shownPanel()->dialog(), "accept");
        ASSERT_TRUE(waitFor([&] { return screen().isExporting(); }));
    }

    std::vector<std::string> opened;
    std::string immutableFolder;
    std::atomic<bool> release{false};
};

struct FormatCase {
    const char* name;
    const char* title;
    const char* extension;
    bool holdsMetadata;
};

class SavingEachFormat : public Saving, public ::testing::WithParamInterface<FormatCase> {};

// Stored 80 × 60 with orientation 6, so 60 × 80 upright; the top half kept
// (60 × 40) and turned a quarter: 40 × 60.
TEST_P(SavingEachFormat, WritesTheEditsUprightWithTheSourceMetadata) {
    const FormatCase& c = GetParam();
    open(writePhoto("photo.jpg", 80, 60, kCameraTags));
    ASSERT_EQ(s().inputImage->size(), Size(60, 80));
    s().isCroppApplied = true;
    s().croppedRect = Rect(0, 0.5, 1, 0.5);
    s().rotateObject.angle = 90;
    clickSave();
    pickFormat(c.title);
    confirmSavePanel(path("saved"));

    const std::string saved = path(std::string("saved.") + c.extension);
    EXPECT_EQ(s().pathToExportImage, saved);
    ASSERT_TRUE(QFileInfo::exists(QString::fromStdString(saved))) << alertText();
    EXPECT_EQ(shownAlert(), nullptr) << alertText();
    ImageRef back = engine::Utils::sharedUtils().getImageWithFixedOrientionFromUrl(saved);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->size(), Size(40, 60));
    ASSERT_TRUE(s().lastExportedImage);
    EXPECT_LT(meanDifference(back->bitmap(), s().lastExportedImage->bitmap()), 12);

    const QByteArray bytes = testing_support::readFile(saved);
    if (c.holdsMetadata) {
        EXPECT_EQ(testing_support::exivValue(bytes, "Exif.Image.Make"), "Acme");
        EXPECT_EQ(testing_support::exivValue(bytes, "Exif.Image.Model"), "Cam 1");
        // The stored pixels and their dimensions agree with the tag they carry.
        const std::string orientation = testing_support::exivValue(bytes, "Exif.Image.Orientation");
        const bool turned = orientation == "6" || orientation == "8" || orientation == "5" || orientation == "7";
        EXPECT_EQ(testing_support::exivValue(bytes, "Exif.Photo.PixelXDimension"), turned ? "60" : "40");
        EXPECT_EQ(testing_support::exivValue(bytes, "Exif.Photo.PixelYDimension"), turned ? "40" : "60");
    }
    // The saved file opens in its application half a second later.
    ASSERT_TRUE(waitFor([&] { return !opened.empty(); }));
    EXPECT_EQ(opened, std::vector<std::string>{saved});
}

INSTANTIATE_TEST_SUITE_P(Formats, SavingEachFormat,
                         ::testing::Values(FormatCase{"jpeg", "JPEG (*.jpg)", "jpg", true},
                                           FormatCase{"tiff", "Tiff (*.tiff)", "tiff", true},
                                           FormatCase{"bmp", "BMP (*.bmp)", "bmp", false},
                                           FormatCase{"gif", "GIF (*.gif)", "gif", false},
                                           FormatCase{"png", "PNG (*.png)", "png", true}),
                         [](const auto& info) { return std::string(info.param.name); });

struct PopupCase {
    const char* name;
    const char* source;  // file name of the opened photo
    const char* format;  // Qt's writer for it
    std::vector<std::string> titles;
    bool qualityShown;
};

class SourceFirstPopup : public Saving, public ::testing::WithParamInterface<PopupCase> {};

TEST_P(SourceFirstPopup, OffersTheSourceFormatFirst) {
    const PopupCase& c = GetParam();
    open(writeBytes(c.source, testing_support::imageFileBytes(testing_support::markedImage(40, 30), c.format)));
    clickSave();
    ASSERT_NE(SavePanel::shownPanel(), nullptr);
    EXPECT_EQ(o().btnPopupFileFormat->itemTitles(), c.titles);
    EXPECT_EQ(!o().viewExportQuality->isHidden(), c.qualityShown);
    // The name field starts with the source's stem and the first format's type.
    const QString stem = QFileInfo(QString::fromUtf8(c.source)).completeBaseName();
    EXPECT_TRUE(SavePanel::shownPanel()->dialog()->selectedFiles().value(0).endsWith(
        stem + "." + QString::fromStdString(s().arrformatsSupportedByIM.front())));
    // The quality follows the chosen format.
    pickFormat("JPEG (*.jpg)");
    EXPECT_FALSE(o().viewExportQuality->isHidden());
    pickFormat("Tiff (*.tiff)");
    EXPECT_TRUE(o().viewExportQuality->isHidden());
    EXPECT_EQ(SavePanel::shownPanel()->allowedFileTypes(), std::vector<std::string>{"tiff"});
    cancelSavePanel();
}

const std::vector<std::string> kDefaultOrder = {"JPEG (*.jpg)", "Tiff (*.tiff)", "BMP (*.bmp)", "GIF (*.gif)",
                                                "PNG (*.png)"};

INSTANTIATE_TEST_SUITE_P(
    Sources, SourceFirstPopup,
    ::testing::Values(
        PopupCase{"png", "shot.png", "png", {"PNG (*.png)", "JPEG (*.jpg)", "Tiff (*.tiff)", "BMP (*.bmp)", "GIF (*.gif)"}, false},
        PopupCase{"jpg", "shot.jpg", "jpeg", kDefaultOrder, true},
        PopupCase{"tif", "shot.tif", "tiff", kDefaultOrder, true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(SaveFormats, TheSourceNameLeadsTheList) {
    using C = screen::MainScreenViewController;
    EXPECT_EQ(C::formatsForSourceExtension("jpg").names,
              (std::vector<std::string>{"jpg", "tiff", "bmp", "gif", "png"}));
    EXPECT_EQ(C::formatsForSourceExtension("GIF").names,
              (std::vector<std::string>{"gif", "jpeg", "tiff", "bmp", "png"}));
    EXPECT_EQ(C::formatsForSourceExtension("Png").names,
              (std::vector<std::string>{"jpeg", "tiff", "bmp", "gif", "png"}));
}

TEST(SavePanelNames, TheNameTakesTheChosenType) {
    const std::vector<std::string> all = {"jpeg", "tiff", "png"};
    EXPECT_EQ(SavePanel::nameWithType("shot", "tiff", all), "shot.tiff");
    EXPECT_EQ(SavePanel::nameWithType("shot.png", "tiff", all), "shot.tiff");
    EXPECT_EQ(SavePanel::nameWithType("shot.TIFF", "tiff", all), "shot.TIFF");
    EXPECT_EQ(SavePanel::nameWithType("my.holiday", "png", all), "my.holiday.png");
}

TEST_F(Saving, TheQualitySliderHoldsALossyQuality) {
    EXPECT_EQ(o().sliderExportQuality->minValue(), 0);
    EXPECT_EQ(o().sliderExportQuality->maxValue(), 1);
    EXPECT_DOUBLE_EQ(o().sliderExportQuality->doubleValue(), 0.7);
}

TEST_F(Saving, AFailedSaveSaysSoAndLeavesTheOldFileAlone) {
    open(writePhoto("photo.jpg", 40, 30));
    const std::string folder = path("locked");
    ASSERT_TRUE(QDir().mkpath(QString::fromStdString(folder)));
    const std::string old = folder + "/out.jpg";
    testing_support::writeFile(old, "old bytes");
    ::chmod(folder.c_str(), 0555);
    if (::access(folder.c_str(), W_OK) == 0) {
        if (!setImmutable(folder, true)) GTEST_SKIP() << "no way to make a folder unwritable here";
        immutableFolder = folder;
    }
    clickSave();
    confirmSavePanel(old);
    ASSERT_TRUE(waitFor([&] { return shownAlert() != nullptr; }));
    EXPECT_EQ(alertText(), "Can't save image file|\n Access denied to destination folder");
    EXPECT_EQ(testing_support::readFile(old), QByteArray("old bytes"));
    EXPECT_FALSE(s().lastExportedImage);
    QTest::qWait(600);
    EXPECT_TRUE(opened.empty());
    if (!immutableFolder.empty()) setImmutable(folder, false);
    immutableFolder.clear();
    ::chmod(folder.c_str(), 0755);
}

TEST_F(Saving, ASourceChangedSinceOpeningIsNotSavedOver) {
    const std::string photo = writePhoto("photo.jpg", 40, 30);
    open(photo);
    writePhoto("photo.jpg", 30, 40);  // another picture under the same name
    clickSave();
    confirmSavePanel(path("out"));
    ASSERT_TRUE(waitFor([&] { return shownAlert() != nullptr; }));
    EXPECT_EQ(alertText(), "Can't save image file|\n This photo is not available at source location");
    EXPECT_FALSE(QFileInfo::exists(QString::fromStdString(path("out.jpg"))));
}

// The sheet's Save shows the panel; cancelling it keeps the image and its
// edits, and no file waits any more: the next save opens nothing else.
TEST_F(Saving, CancellingTheSheetsSaveLeavesEverythingAsItWas) {
    const std::string one = writePhoto("one.jpg", 40, 30);
    open(one);
    s().isChangesMade = true;
    drop(writePhoto("two.jpg", 30, 40));
    answerSaveChanges("Save");
    ASSERT_NE(SavePanel::shownPanel(), nullptr);
    cancelSavePanel();
    EXPECT_EQ(s().imageUrl, one);
    EXPECT_FALSE(s().isExportingWithAddingNewImage);
    EXPECT_TRUE(s().isChangesMade);
    EXPECT_FALSE(s().lastExportedImage);
    EXPECT_FALSE(QFileInfo::exists(QString::fromStdString(path("one.jpg.jpg"))));

    clickSave();
    confirmSavePanel(path("saved"));
    EXPECT_EQ(s().imageUrl, one);
}

TEST_F(Saving, TheSheetsSaveOpensTheWaitingFileOnceSaved) {
    open(writePhoto("one.jpg", 40, 30));
    s().isChangesMade = true;
    const std::string two = writePhoto("two.jpg", 30, 40);
    drop(two);
    answerSaveChanges("Save");
    confirmSavePanel(path("saved"));
    EXPECT_TRUE(QFileInfo::exists(QString::fromStdString(path("saved.jpg")))) << alertText() << s().pathToExportImage;
    EXPECT_EQ(s().imageUrl, two);
    EXPECT_FALSE(s().isExportingWithAddingNewImage);
}

TEST_F(Saving, QuitAsksAboutUnsavedChanges) {
    open(writePhoto("photo.jpg", 40, 30));
    s().isChangesMade = true;
    int proceeded = 0;
    auto proceed = [&] { ++proceeded; };
    EXPECT_FALSE(screen().applicationShouldQuit(proceed));
    ASSERT_TRUE(o().windowSaveChanges->isVisible());
    answerSaveChanges("Cancel");
    EXPECT_TRUE(window->isVisible());
    // Saving lets the quit go ahead once the file is written.
    EXPECT_FALSE(screen().applicationShouldQuit(proceed));
    answerSaveChanges("Save");
    confirmSavePanel(path("saved"));
    EXPECT_EQ(proceeded, 1);
    EXPECT_TRUE(screen().applicationShouldQuit(proceed));
}

TEST_F(Saving, QuitAfterDontSaveAsksNoMore) {
    open(writePhoto("photo.jpg", 40, 30));
    s().isChangesMade = true;
    EXPECT_FALSE(screen().applicationShouldQuit([] {}));
    answerSaveChanges("Don't Save");
    EXPECT_FALSE(window->isVisible());
    EXPECT_TRUE(screen().applicationShouldQuit([] {}));
}

// While an export runs a second save or share is refused, and closing and
// quitting wait for it.
TEST_F(Saving, ARunningExportHoldsOffSavesAndTheWayOut) {
    ASSERT_NO_FATAL_FAILURE(startHeldExport());
    EXPECT_FALSE(o().btnExport->isEnabled());
    EXPECT_FALSE(o().btnShareService->isEnabled());
    screen().tryToPerform("btnExportDenoisedImageTapped:", nullptr);
    screen().tryToPerform("btnSocialShareImageTapped:", nullptr);
    EXPECT_EQ(SavePanel::shownPanel(), nullptr);
    EXPECT_EQ(SharingServicePicker::shownPicker(), nullptr);
    int proceeded = 0;
    EXPECT_FALSE(screen().applicationShouldQuit([&] { ++proceeded; }));
    screen().tryToPerform("btnCloseWindowTapped:", nullptr);
    QTest::qWait(50);
    EXPECT_TRUE(window->isVisible());
    release = true;
    ASSERT_TRUE(waitFor([&] { return !screen().isExporting(); }));
    QTest::qWait(20);
    EXPECT_TRUE(QFileInfo::exists(QString::fromStdString(path("saved.jpg"))));
    EXPECT_EQ(proceeded, 1);
    EXPECT_TRUE(o().btnExport->isEnabled());
}

TEST_F(Saving, ClosingDuringAnExportClosesOnceSaved) {
    ASSERT_NO_FATAL_FAILURE(startHeldExport());
    screen().tryToPerform("btnCloseWindowTapped:", nullptr);
    EXPECT_TRUE(window->isVisible());
    release = true;
    ASSERT_TRUE(waitFor([&] { return !window->isVisible(); }));
    EXPECT_TRUE(QFileInfo::exists(QString::fromStdString(path("saved.jpg"))));
}

// The export works from what was set when it was queued: a share flag or
// an edit that comes meanwhile neither stops the write nor counts as saved.
TEST_F(Saving, TheExportWorksFromItsSnapshot) {
    ASSERT_NO_FATAL_FAILURE(startHeldExport());
    s().isSocialShareTapped = true;
    s().rotateObject.angle = 90;
    release = true;
    ASSERT_TRUE(waitFor([&] { return !screen().isExporting(); }));
    QTest::qWait(20);
    ImageRef saved = engine::Utils::sharedUtils().getImageWithFixedOrientionFromUrl(path("saved.jpg"));
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved->size(), Size(40, 30));
    // The turn came after the snapshot: the edits are not all in the file.
    EXPECT_FALSE(s().lastExportedImage);
    EXPECT_EQ(SharingServicePicker::shownPicker(), nullptr);
}

TEST_F(Saving, ShareCopiesTheRenderToTheClipboard) {
    open(writePhoto("photo.jpg", 40, 30, kCameraTags));
    QGuiApplication::clipboard()->clear();
    screen().tryToPerform("btnSocialShareImageTapped:", nullptr);
    ASSERT_TRUE(waitFor([] { return SharingServicePicker::shownPicker() != nullptr; }));
    EXPECT_FALSE(QFileInfo::exists(QString::fromStdString(path("photo.jpeg"))));
    QMenu* menu = SharingServicePicker::shownPicker()->menu();
    ASSERT_NE(menu, nullptr);
    QAction* copy = nullptr;
    for (QAction* a : menu->actions())
        if (a->text() == "Copy Image") copy = a;
    ASSERT_NE(copy, nullptr);
    copy->trigger();
    menu->hide();
    ASSERT_TRUE(waitFor([] { return !QGuiApplication::clipboard()->image().isNull(); }));
    const QImage copied = QGuiApplication::clipboard()->image();
    ASSERT_TRUE(s().lastExportedImage);
    EXPECT_EQ(copied.size(), QSize(30, 40));
    EXPECT_LT(meanDifference(copied, s().lastExportedImage->bitmap()), 1);
    EXPECT_EQ(shownAlert(), nullptr) << alertText();
}

}  // namespace
}  // namespace screen_tests
