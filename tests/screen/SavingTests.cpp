// Saving, export and share on the editing screen with real widgets: the
// save panel and its format popup, the written file and its metadata, the
// failures, the save-changes question on the way out, and the clipboard.

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QColorSpace>
#include <QDir>
#include <QFileDialog>
#include <QDir>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QScreen>
#include <QTest>
#include <QTimer>

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <functional>
#include <cmath>
#include <set>

#include "engine/ApplicationState.h"
#include "engine/PhotoFile.h"
#include "engine/Utils.h"
#include "platform/TemporaryDirectory.h"
#include "platform/imageio/PropertyDictionary.h"
#include "platform/ui/SavePanel.h"
#include "platform/ui/SharingServicePicker.h"
#include "tests/screen/SavingFixture.h"
#include "tests/screen/ScreenFixture.h"
#include "tests/support/CaseNames.h"
#include "tests/support/Fixtures.h"
#include "tests/support/PoolBlocker.h"
#include "tools/TextWatermarkView.h"

namespace screen_tests {
namespace {

using namespace platform;
using namespace platform::ui;
using testing_support::PrintTo;

const testing_support::Tags kCameraTags = {{"Exif.Image.Orientation", "6"}, {"Exif.Image.Make", "Acme"},
                                           {"Exif.Image.Model", "Cam 1"},   {"Exif.Photo.PixelXDimension", "80"},
                                           {"Exif.Photo.PixelYDimension", "60"}};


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

struct SourceCase {
    const char* name;
    const char* sourceFormat;  // Qt's writer for the opened file
    const char* title;         // the format it is saved in
};

class SavingFromEachSource : public Saving, public ::testing::WithParamInterface<SourceCase> {};

// A PNG or TIFF photo carrying GPS, IPTC, XMP and a colour profile keeps
// them all through the screen's save, as read back from the written file.
TEST_P(SavingFromEachSource, KeepsGpsIptcXmpAndTheColourProfile) {
    const SourceCase& c = GetParam();
    QImage picture = testing_support::markedImage(40, 30);
    picture.setColorSpace(QColorSpace::DisplayP3);
    const testing_support::Tags tags = {{"Exif.GPSInfo.GPSLatitudeRef", "N"},
                                        {"Exif.GPSInfo.GPSLatitude", "45/1 45/1 30/1"},
                                        {"Iptc.Application2.Keywords", "harbour"},
                                        {"Xmp.photoshop.City", "Lyon"}};
    const QByteArray source = testing_support::imageFileBytes(picture, c.sourceFormat, tags);
    ASSERT_EQ(QImage::fromData(source).colorSpace(), QColorSpace(QColorSpace::DisplayP3)) << "the fixture's profile";
    open(writeBytes(std::string("source.") + c.sourceFormat, source));
    clickSave();
    pickFormat(c.title);
    confirmSavePanel(path("saved"));

    // The name takes the format's extension as the popup gives it.
    const std::string saved = s().pathToExportImage;
    EXPECT_EQ(QFileInfo(QString::fromStdString(saved)).completeBaseName(), "saved");
    const QByteArray bytes = testing_support::readFile(saved);
    ASSERT_FALSE(bytes.isEmpty()) << alertText();
    EXPECT_EQ(testing_support::exivValue(bytes, "Exif.GPSInfo.GPSLatitudeRef"), "N");
    EXPECT_EQ(testing_support::exivValue(bytes, "Exif.GPSInfo.GPSLatitude"), "45/1 45/1 30/1");
    EXPECT_EQ(testing_support::exivValue(bytes, "Iptc.Application2.Keywords"), "harbour");
    EXPECT_EQ(testing_support::exivValue(bytes, "Xmp.photoshop.City"), "Lyon");
    EXPECT_EQ(QImage::fromData(bytes).colorSpace(), QColorSpace(QColorSpace::DisplayP3));
}

INSTANTIATE_TEST_SUITE_P(Sources, SavingFromEachSource,
                         ::testing::Values(SourceCase{"png_as_png", "png", "PNG (*.png)"},
                                           SourceCase{"png_as_jpeg", "png", "JPEG (*.jpg)"},
                                           SourceCase{"png_as_tiff", "png", "Tiff (*.tiff)"},
                                           SourceCase{"tiff_as_tiff", "tiff", "Tiff (*.tiff)"},
                                           SourceCase{"tiff_as_jpeg", "tiff", "JPEG (*.jpg)"},
                                           SourceCase{"tiff_as_png", "tiff", "PNG (*.png)"}),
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
    // The chosen type first: it names a file typed without a known
    // extension; the others stay allowed, so a typed one names its format.
    const std::vector<std::string>& allowed = SavePanel::shownPanel()->allowedFileTypes();
    ASSERT_FALSE(allowed.empty());
    EXPECT_EQ(allowed.front(), "tiff");
    EXPECT_EQ(std::set<std::string>(allowed.begin(), allowed.end()),
              std::set<std::string>(s().arrformatsSupportedByIM.begin(), s().arrformatsSupportedByIM.end()));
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
    makeAnEdit();
    drop(writePhoto("two.jpg", 30, 40));
    answerSaveChanges("Save");
    ASSERT_NE(SavePanel::shownPanel(), nullptr);
    cancelSavePanel();
    EXPECT_EQ(s().imageUrl, one);
    EXPECT_FALSE(s().isExportingWithAddingNewImage);
    EXPECT_TRUE(screen().isChangesMade());
    EXPECT_FALSE(s().lastExportedImage);
    EXPECT_FALSE(QFileInfo::exists(QString::fromStdString(path("one.jpg.jpg"))));

    clickSave();
    confirmSavePanel(path("saved"));
    EXPECT_EQ(s().imageUrl, one);
}

TEST_F(Saving, TheSheetsSaveOpensTheWaitingFileOnceSaved) {
    open(writePhoto("one.jpg", 40, 30));
    makeAnEdit();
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
    makeAnEdit();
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
    makeAnEdit();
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

// ---- The file is what the preview showed

// A crop of the top half's left part, a quarter turn and both flips: the
// file brought down to the preview's size is the preview.
TEST_F(Saving, TheFileIsThePreviewOfACropAQuarterTurnAndBothFlips) {
    open(writePhoto("photo.jpg", 300, 200));
    s().isCroppApplied = true;
    s().croppedRect = Rect(0, 0.5, 0.6, 0.5);  // fractions, y up
    s().rotateObject.angle = 90;
    s().rotateObject.isFlipH = true;
    s().rotateObject.isFlipV = true;
    screen().resizeImageToApsectFit();
    const ImageRef preview = o().imgvwAfterBokesh->image();
    ASSERT_TRUE(preview);
    clickSave();
    confirmSavePanel(path("edited"));
    const ImageRef saved = engine::Utils::sharedUtils().getImageWithFixedOrientionFromUrl(path("edited.jpg"));
    ASSERT_TRUE(saved) << alertText();
    EXPECT_EQ(saved->size(), Size(100, 180));
    const QImage small =
        saved->bitmap().scaled(preview->bitmap().size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    EXPECT_LT(meanDifference(small, preview->bitmap()), 6);
}

TEST_F(Saving, TheQualitySliderChangesTheFile) {
    QImage texture(300, 200, QImage::Format_RGB32);
    for (int y = 0; y < texture.height(); ++y)
        for (int x = 0; x < texture.width(); ++x)
            texture.setPixel(x, y, ((x / 2 + y / 3) % 2) ? qRgb(230, 200, 60) : qRgb(30, 60, 140));
    open(writeBytes("texture.jpg", testing_support::imageFileBytes(texture, "jpeg")));
    qint64 sizes[2] = {0, 0};
    const double qualities[2] = {0.1, 1.0};
    for (int i = 0; i < 2; ++i) {
        o().sliderExportQuality->setDoubleValue(qualities[i]);
        clickSave();
        confirmSavePanel(path("quality" + std::to_string(i)));
        sizes[i] = QFileInfo(QString::fromStdString(path("quality" + std::to_string(i) + ".jpg"))).size();
    }
    ASSERT_GT(sizes[0], 0);
    EXPECT_GT(sizes[1], 2 * sizes[0]);
}

// The typed extension names the format; a popup choice gives the name in
// the field the chosen type, and so does a name typed without an extension
// after it (a typed known extension still wins: see TypedNames).
TEST_F(Saving, TheTypedExtensionNamesTheFormat) {
    open(writePhoto("photo.jpg", 40, 30));
    clickSave();
    confirmSavePanel(path("typed.png"));
    EXPECT_TRUE(testing_support::readFile(path("typed.png")).startsWith("\x89PNG")) << alertText();
    clickSave();
    pickFormat("Tiff (*.tiff)");
    auto* field = SavePanel::shownPanel()->dialog()->findChild<QLineEdit*>("fileNameEdit");
    ASSERT_NE(field, nullptr);
    EXPECT_EQ(field->text().toStdString(), "photo.tiff");
    confirmSavePanel(path("chosen"));
    EXPECT_FALSE(QFileInfo::exists(QString::fromStdString(path("chosen.jpg"))));
    const QByteArray tiff = testing_support::readFile(path("chosen.tiff"));
    EXPECT_TRUE(tiff.startsWith("II*") || tiff.startsWith("MM\0*")) << alertText();
}

TEST(SaveFormats, TheExtensionNamesTheFormatAndAnUnlistedOneIsJpeg) {
    using C = screen::MainScreenViewController;
    const std::vector<std::string> listed = {"jpeg", "tiff", "bmp", "gif", "png"};
    EXPECT_EQ(C::formatForExtension("png", listed), "png");
    EXPECT_EQ(C::formatForExtension("PNG", listed), "png");
    EXPECT_EQ(C::formatForExtension("jpg", listed), "jpg");
    EXPECT_EQ(C::formatForExtension("tif", listed), "tif");  // TIFF's other spelling
    EXPECT_EQ(C::formatForExtension("webp", listed), "jpeg");
    EXPECT_EQ(C::formatForExtension("", listed), "jpeg");
    EXPECT_EQ(C::formatForExtension("jpeg", {"jpg", "tiff"}), "jpeg");
}

TEST(SavePanelNames, ANameWithAnAllowedTypeIsKept) {
    const std::vector<std::string> all = {"jpeg", "tiff", "png"};
    EXPECT_EQ(SavePanel::nameWithAllowedType("shot.png", all), "shot.png");
    EXPECT_EQ(SavePanel::nameWithAllowedType("shot.JPG", all), "shot.JPG");
    EXPECT_EQ(SavePanel::nameWithAllowedType("shot.bmp", all), "shot.jpeg");
    EXPECT_EQ(SavePanel::nameWithAllowedType("shot", all), "shot.jpeg");
    EXPECT_EQ(SavePanel::nameWithAllowedType("shot.png", {"tiff"}), "shot.tiff");
}

// A crop that cannot be made is no reason to write the whole picture.
TEST_F(Saving, ACropThatCannotBeMadeWritesNothingAndSaysSo) {
    open(writePhoto("photo.jpg", 40, 30));
    s().isCroppApplied = true;
    s().croppedRect = Rect(0.2, 0.2, 0, 0.5);
    clickSave();
    confirmSavePanel(path("cropped"));
    ASSERT_TRUE(waitFor([&] { return shownAlert() != nullptr; }));
    EXPECT_EQ(alertText(), "Can't save image file|\n The image could not be rendered");
    EXPECT_FALSE(QFileInfo::exists(QString::fromStdString(path("cropped.jpg"))));
    EXPECT_FALSE(s().lastExportedImage);
}

// A crop under a pixel of the photo, a point's frame on the preview of a far
// larger one, writes a picture of a pixel rather than failing.
TEST_F(Saving, ACropUnderAPixelWritesOnePixel) {
    open(writePhoto("photo.png", 400, 300));
    screen().setupRightSettingOptionWithSelectionIndex(screen::ToolTypeCircular);  // a mask to blend through
    ASSERT_TRUE(waitUntilSettled());
    s().isCroppApplied = true;
    s().croppedRect = Rect(0.5, 0.5, 0.1, 0.001);  // 40 x 0.3 pixels
    clickSave();
    confirmSavePanel(path("thin"));
    ASSERT_TRUE(waitFor([&] { return QFileInfo::exists(QString::fromStdString(path("thin.png"))); }));
    EXPECT_TRUE(waitFor([&] { return !screen().isExporting(); }));
    EXPECT_EQ(shownAlert(), nullptr);
    EXPECT_EQ(QImage(QString::fromStdString(path("thin.png"))).size(), QSize(40, 1));
}

// ---- Saving over the source

// The original's bytes are kept in the program's own folder before the
// file is saved over, so the next save of the same edits gives the same
// file, even when the crop changed its size.
TEST_F(Saving, SavingOverTheSourceKeepsTheOriginalForTheNextSave) {
    const std::string photo = writePhoto("photo.jpg", 60, 40);
    const QByteArray original = testing_support::readFile(photo);
    open(photo);
    s().isCroppApplied = true;
    s().croppedRect = Rect(0, 0.5, 1, 0.5);
    s().rotateObject.isFlipH = true;
    screen().resizeImageToApsectFit();
    clickSave();
    confirmSavePanel(photo);
    ASSERT_EQ(shownAlert(), nullptr) << alertText();
    ASSERT_NE(testing_support::readFile(photo), original);
    bool kept = false;
    for (const QFileInfo& f : QDir(QString::fromStdString(platform::temporaryDirectory())).entryInfoList(QDir::Files))
        kept |= testing_support::readFile(f.filePath().toStdString()) == original;
    EXPECT_TRUE(kept) << "the original's bytes are in the private folder";

    clickSave();
    confirmSavePanel(path("again"));
    ASSERT_EQ(shownAlert(), nullptr) << alertText();
    EXPECT_EQ(testing_support::readFile(path("again.jpg")), testing_support::readFile(photo));
}

// ---- Nothing the user did is lost without a question

class LostEdits;
struct LostEditCase {
    const char* name;
    std::function<void(LostEdits&)> edit;
};

class LostEdits : public Saving, public ::testing::WithParamInterface<LostEditCase> {
public:
    using Saving::clickButtonIn;
    using Saving::clickOwnButton;
    using Saving::clickSave;
    using Saving::commitText;
    using Saving::drop;
    using Saving::answerSaveChanges;
    using Saving::moveSlider;
    using Saving::typeText;
    using Saving::waitUntilSettled;
    using Saving::writePhoto;
    using Saving::confirmSavePanel;
    using Saving::path;
    using Saving::s;
    using Saving::screen;
    using Saving::o;
    using Saving::waitFor;

    // The mode chosen as the menu does it, its tool laid and rendered.
    void enterAndSettle(int32_t mode) {
        screen().setupRightSettingOptionWithSelectionIndex(mode);
        ASSERT_TRUE(waitUntilSettled());
    }
    using Saving::paintCircleOnCanvas;
    std::unique_ptr<testing_support::PoolBlocker> heldPool;
    // The overlay shape laid, its picture drawn and rendered.
    void enterOverlay() {
        screen().btnOverlayToolTapped(nullptr);
        ASSERT_TRUE(waitFor([&] { return s().overlayImage && s().maskImage; }));
        ASSERT_TRUE(waitUntilSettled());
    }
    // The overlay shape's size slider moved.
    void sizeOverlay() {
        tools::ImageWatermarkView* tool = o().imageWatermarkView;
        tool->sliderSizeImage()->setDoubleValue(50);
        tool->tryToPerform("handleSliderSize:", tool->sliderSizeImage());
    }
    // The overlay shape sized while its picture cannot be drawn yet: the
    // screen has the tool's new record but no render of it.
    void sizeOverlayWhileThePoolIsHeld() {
        heldPool = std::make_unique<testing_support::PoolBlocker>();
        sizeOverlay();
    }

protected:
    void TearDown() override {
        heldPool.reset();
        Saving::TearDown();
    }
};

// Each edit makes the close button ask, and the answer Cancel keeps the window.
TEST_P(LostEdits, CloseAsksAfterTheEdit) {
    open(writePhoto("photo.jpg", 300, 200));
    ASSERT_FALSE(screen().isChangesMade());
    ASSERT_NO_FATAL_FAILURE(GetParam().edit(*this));
    ASSERT_FALSE(o().windowSaveChanges->isVisible());
    ASSERT_NO_FATAL_FAILURE(clickClose());
    ASSERT_TRUE(o().windowSaveChanges->isVisible()) << "closed without a question";
    answerSaveChanges("Cancel");
    EXPECT_TRUE(window->isVisible());
}

INSTANTIATE_TEST_SUITE_P(
    Roads, LostEdits,
    ::testing::Values(
        LostEditCase{"blend_moved",
                     [](LostEdits& self) {
                         self.screen().btnBlendToolTapped(nullptr);
                         tools::TopBottomBlendView* panel = self.o().vwTopBottomBlend;
                         panel->slider(0)->setDoubleValue(60);  // top exposure
                         panel->tryToPerform("handleSliderSettongRegion:", panel->slider(0));
                         ASSERT_TRUE(self.waitFor([&] { return !self.screen().blendRequests().isBusy(); }));
                     }},
        LostEditCase{"circular_slider",
                     [](LostEdits& self) {
                         self.screen().setupRightSettingOptionWithSelectionIndex(screen::ToolTypeCircular);
                         ASSERT_TRUE(self.waitUntilSettled());
                         self.moveSlider(self.o().sliderBlurAmount, 70);
                         ASSERT_TRUE(self.waitUntilSettled());
                     }},
        LostEditCase{"overlay_sized",
                     [](LostEdits& self) {
                         self.screen().btnOverlayToolTapped(nullptr);
                         ASSERT_TRUE(self.waitUntilSettled());
                         self.sizeOverlay();
                         ASSERT_TRUE(self.waitUntilSettled());
                     }},
        LostEditCase{"overlay_sized_before_its_render",
                     [](LostEdits& self) {
                         ASSERT_NO_FATAL_FAILURE(self.enterOverlay());
                         self.sizeOverlayWhileThePoolIsHeld();
                     }},
        LostEditCase{"overlay_sized_after_a_save_before_its_render",
                     [](LostEdits& self) {
                         ASSERT_NO_FATAL_FAILURE(self.enterOverlay());
                         self.clickSave();
                         self.confirmSavePanel(self.path("shape"));
                         ASSERT_TRUE(self.waitUntilSettled());
                         self.sizeOverlayWhileThePoolIsHeld();
                     }},
        LostEditCase{"text_typed_not_applied",
                     [](LostEdits& self) {
                         self.screen().btnTextToolTapped(nullptr);
                         self.typeText("HELLO");
                         ASSERT_TRUE(self.s().arrWatermarkObjects.empty());
                     }},
        LostEditCase{"flip_then_reset_all",
                     [](LostEdits& self) {
                         self.screen().btnRotateToolTapped(nullptr);
                         Button* flip = self.o().btnFlipH;
                         QTest::mouseClick(flip, Qt::LeftButton, {}, QPoint(flip->width() / 2, flip->height() / 2));
                         self.clickOwnButton(self.o().vwSettingOptions, "Reset all");
                         ASSERT_EQ(self.s().toolType, screen::ToolTypeNone);
                         ASSERT_TRUE(self.s().rotateObject.isFlipH || self.s().rotateObject.isFlipV);
                     }},
        LostEditCase{"text_then_reset_all",
                     [](LostEdits& self) {
                         self.screen().btnTextToolTapped(nullptr);
                         self.commitText("HELLO");
                         self.clickOwnButton(self.o().vwSettingOptions, "Reset all");
                         ASSERT_EQ(self.s().toolType, screen::ToolTypeNone);
                         ASSERT_EQ(self.s().arrWatermarkObjects.size(), 1u);
                     }},
        LostEditCase{"quarter_turn_then_reset_all",
                     [](LostEdits& self) {
                         self.screen().btnRotateToolTapped(nullptr);
                         self.screen().btnRotateLeftTapped(nullptr);
                         self.clickOwnButton(self.o().vwSettingOptions, "Reset all");
                         ASSERT_EQ(self.s().toolType, screen::ToolTypeNone);
                         ASSERT_EQ(self.s().rotateObject.angle, 90);
                     }},
        LostEditCase{"crop_then_border_reset",
                     [](LostEdits& self) {
                         self.screen().btnCropToolTapped(nullptr);
                         self.screen().btnApplyCropImageTapped(nullptr);
                         ASSERT_TRUE(self.s().isCroppApplied);
                         self.screen().setupRightSettingOptionWithSelectionIndex(screen::ToolTypeEdge);
                         ASSERT_TRUE(self.waitUntilSettled());
                         QTest::qWait(1100);  // past the reset's lock
                         self.clickOwnButton(self.o().vwSettingOptions, "Reset");
                         ASSERT_TRUE(self.s().isCroppApplied);
                     }},
        LostEditCase{"text_committed",
                     [](LostEdits& self) {
                         self.screen().btnTextToolTapped(nullptr);
                         self.commitText("HELLO");
                         ASSERT_EQ(self.s().arrWatermarkObjects.size(), 1u);
                     }},
        LostEditCase{"text_deleted_after_a_save",
                     [](LostEdits& self) {
                         self.screen().btnTextToolTapped(nullptr);
                         self.commitText("HELLO");
                         self.clickSave();
                         self.confirmSavePanel(self.path("with-text"));
                         // Saved: the text is in the file, so nothing is asked now.
                         ASSERT_FALSE(self.screen().isChangesMade());
                         self.o().textWatermarkView->btnDeleteKeyTapped();
                         ASSERT_TRUE(self.s().arrWatermarkObjects.empty());
                     }},
        // The kept record comes back when the mode is entered again.
        LostEditCase{"kept_record_after_reset_all",
                     [](LostEdits& self) {
                         self.enterAndSettle(screen::ToolTypeCircular);
                         self.moveSlider(self.o().sliderBlurAmount, 90);
                         self.moveSlider(self.o().sliderSaturation, 0);
                         ASSERT_TRUE(self.waitUntilSettled());
                         self.clickOwnButton(self.o().vwSettingOptions, "Reset all");
                         self.enterAndSettle(screen::ToolTypeCircular);
                         ASSERT_DOUBLE_EQ(self.o().sliderBlurAmount->doubleValue(), 90);
                     }},
        LostEditCase{"kept_record_after_another_modes_reset",
                     [](LostEdits& self) {
                         self.enterAndSettle(screen::ToolTypeCircular);
                         self.moveSlider(self.o().sliderBlurAmount, 90);
                         ASSERT_TRUE(self.waitUntilSettled());
                         self.enterAndSettle(screen::ToolTypeHorizontal);
                         self.screen().btnResetCurrentEffectTapped(nullptr);
                         ASSERT_TRUE(self.waitUntilSettled());
                     }},
        LostEditCase{"custom_strokes_after_another_modes_reset",
                     [](LostEdits& self) {
                         self.enterAndSettle(screen::ToolTypeCustom);
                         self.paintCircleOnCanvas(0.2);
                         ASSERT_TRUE(self.waitUntilSettled());
                         self.enterAndSettle(screen::ToolTypeCircular);
                         self.screen().btnResetCurrentEffectTapped(nullptr);
                         ASSERT_TRUE(self.waitUntilSettled());
                         ASSERT_FALSE(self.s().arrDrawedPointsForCustomBrushOption.empty());
                     }},
        LostEditCase{"blend_after_reset_all",
                     [](LostEdits& self) {
                         self.screen().btnBlendToolTapped(nullptr);
                         tools::TopBottomBlendView* panel = self.o().vwTopBottomBlend;
                         panel->slider(4)->setDoubleValue(-60);  // bottom exposure
                         panel->tryToPerform("handleSliderSettongRegion:", panel->slider(4));
                         self.enterAndSettle(screen::ToolTypeCircular);
                         self.clickOwnButton(self.o().vwSettingOptions, "Reset all");
                     }},
        // The box being typed is applied first, in whatever mode.
        LostEditCase{"text_typed_then_reset_all",
                     [](LostEdits& self) {
                         self.screen().btnTextToolTapped(nullptr);
                         self.typeText("HELLO");
                         self.clickOwnButton(self.o().vwSettingOptions, "Reset all");
                         ASSERT_EQ(self.s().toolType, screen::ToolTypeNone);
                         ASSERT_TRUE(self.s().arrWatermarkObjects.empty());
                     }},
        // Work under way: its inputs are in the state already.
        LostEditCase{"auto_focus_under_way",
                     [](LostEdits& self) {
                         self.enterAndSettle(screen::ToolTypeEdge);
                         self.paintCircleOnCanvas(0.2);
                         self.heldPool = std::make_unique<testing_support::PoolBlocker>();
                         QTest::mouseClick(self.o().btnAutoFocus, Qt::LeftButton);
                         ASSERT_TRUE(self.screen().autoFocusRequests().isBusy());
                     }},
        LostEditCase{"custom_stroke_before_its_mask",
                     [](LostEdits& self) {
                         self.enterAndSettle(screen::ToolTypeCustom);
                         self.heldPool = std::make_unique<testing_support::PoolBlocker>();
                         self.paintCircleOnCanvas(0.2);
                         ASSERT_TRUE(self.screen().maskRequests().isBusy());
                     }},
        LostEditCase{"crop_applied",
                     [](LostEdits& self) {
                         self.screen().btnCropToolTapped(nullptr);
                         ASSERT_EQ(self.s().toolType, screen::ToolTypeCrop);
                         self.screen().btnApplyCropImageTapped(nullptr);
                         ASSERT_TRUE(self.s().isCroppApplied);
                     }}),
    [](const auto& info) { return std::string(info.param.name); });

// What the screen lays by itself (a mode's own look, a new photo in the
// mode that was active) and what a reset has undone leave nothing to lose:
// the close button closes at once.
class NothingToLose : public LostEdits {};

using C = screen::MainScreenViewController;

// The mode chosen in the menu, and nothing done in it.
LostEditCase modeEntered(const char* name, int32_t mode) {
    return {name, [mode](LostEdits& self) {
                self.screen().setupRightSettingOptionWithSelectionIndex(mode);
                ASSERT_EQ(self.s().toolType, mode);
            }};
}
// The title bar's tool button, and nothing done with the tool.
LostEditCase toolEntered(const char* name, void (C::*tapped)(platform::ui::Object*), int32_t mode) {
    return {name, [tapped, mode](LostEdits& self) {
                (self.screen().*tapped)(nullptr);
                ASSERT_EQ(self.s().toolType, mode);
            }};
}
// Another photo opened, unchanged, in the mode the entered case left.
LostEditCase openedIn(const char* name, const LostEditCase& entered) {
    return {name, [entered](LostEdits& self) {
                ASSERT_NO_FATAL_FAILURE(entered.edit(self));
                const int32_t mode = self.s().toolType;
                ASSERT_TRUE(self.waitUntilSettled());
                self.drop(self.writePhoto("two.jpg", 200, 300));
                self.answerSaveChanges("Don't Save");
                ASSERT_EQ(self.s().imageUrl, self.path("two.jpg"));
                ASSERT_EQ(self.s().toolType, mode);
            }};
}

TEST_P(NothingToLose, CloseAsksNothing) {
    open(writePhoto("photo.jpg", 300, 200));
    ASSERT_NO_FATAL_FAILURE(GetParam().edit(*this));
    ASSERT_TRUE(waitUntilSettled());
    EXPECT_FALSE(screen().isChangesMade());
    ASSERT_NO_FATAL_FAILURE(clickClose());
    EXPECT_FALSE(o().windowSaveChanges->isVisible()) << "asked with nothing to lose";
    EXPECT_FALSE(window->isVisible());
}

INSTANTIATE_TEST_SUITE_P(
    Roads, NothingToLose,
    ::testing::Values(
        LostEditCase{"blend_entered",
                     [](LostEdits& self) {
                         self.screen().btnBlendToolTapped(nullptr);
                         ASSERT_EQ(self.s().toolType, screen::ToolTypeBlend);
                     }},
        LostEditCase{"circular_entered",
                     [](LostEdits& self) {
                         self.screen().setupRightSettingOptionWithSelectionIndex(screen::ToolTypeCircular);
                     }},
        LostEditCase{"opened_in_circular",
                     [](LostEdits& self) {
                         self.screen().setupRightSettingOptionWithSelectionIndex(screen::ToolTypeCircular);
                         ASSERT_TRUE(self.waitUntilSettled());
                         self.moveSlider(self.o().sliderBlurAmount, 70);
                         ASSERT_TRUE(self.waitUntilSettled());
                         self.drop(self.writePhoto("two.jpg", 200, 300));
                         self.answerSaveChanges("Don't Save");
                         ASSERT_EQ(self.s().imageUrl, self.path("two.jpg"));
                         ASSERT_EQ(self.s().toolType, screen::ToolTypeCircular);
                     }},
        openedIn("opened_in_custom", modeEntered("", screen::ToolTypeCustom)),
        modeEntered("border_entered", screen::ToolTypeEdge),
        modeEntered("custom_entered", screen::ToolTypeCustom),
        modeEntered("horizontal_entered", screen::ToolTypeHorizontal),
        modeEntered("vertical_entered", screen::ToolTypeVertical),
        modeEntered("face_entered", screen::ToolTypeFace),
        modeEntered("auto_rect_entered", screen::ToolTypeAutoRect),
        toolEntered("crop_entered", &C::btnCropToolTapped, screen::ToolTypeCrop),
        toolEntered("rotate_entered", &C::btnRotateToolTapped, screen::ToolTypeRotate),
        toolEntered("text_entered", &C::btnTextToolTapped, screen::ToolTypeTextEditor),
        toolEntered("overlay_entered", &C::btnOverlayToolTapped, screen::ToolTypeOverlay),
        openedIn("opened_in_overlay", toolEntered("", &C::btnOverlayToolTapped, screen::ToolTypeOverlay)),
        LostEditCase{"circular_reset",
                     [](LostEdits& self) {
                         self.screen().setupRightSettingOptionWithSelectionIndex(screen::ToolTypeCircular);
                         ASSERT_TRUE(self.waitUntilSettled());
                         self.moveSlider(self.o().sliderBlurAmount, 70);
                         ASSERT_TRUE(self.waitUntilSettled());
                         QTest::qWait(1100);  // past the reset's lock
                         self.clickOwnButton(self.o().vwSettingOptions, "Reset");
                     }},
        // "Reset all" clears the strokes; the records it leaves are as laid.
        LostEditCase{"reset_all_after_strokes",
                     [](LostEdits& self) {
                         self.screen().setupRightSettingOptionWithSelectionIndex(screen::ToolTypeCustom);
                         ASSERT_TRUE(self.waitUntilSettled());
                         self.paintCircleOnCanvas(0.2);
                         ASSERT_TRUE(self.waitUntilSettled());
                         ASSERT_FALSE(self.s().arrDrawedPointsForCustomBrushOption.empty());
                         self.clickOwnButton(self.o().vwSettingOptions, "Reset all");
                     }}),
    [](const auto& info) { return std::string(info.param.name); });

// A share renders the edits but keeps them in no file: closing, quitting
// and opening another photo still ask.
TEST_F(Saving, AShareIsNoSave) {
    open(writePhoto("photo.jpg", 40, 30));
    makeAnEdit();
    ASSERT_NO_FATAL_FAILURE(shareAndDismiss());
    ASSERT_TRUE(s().lastExportedImage);
    ASSERT_NO_FATAL_FAILURE(clickClose());
    ASSERT_TRUE(o().windowSaveChanges->isVisible()) << "close";
    answerSaveChanges("Cancel");
    EXPECT_FALSE(screen().applicationShouldQuit([] {}));
    ASSERT_TRUE(o().windowSaveChanges->isVisible()) << "quit";
    answerSaveChanges("Cancel");
    const std::string two = writePhoto("two.jpg", 30, 40);
    drop(two);
    ASSERT_TRUE(o().windowSaveChanges->isVisible()) << "open";
    answerSaveChanges("Cancel");
    // Share again reuses the render, which a save then writes: nothing asks after it.
    ASSERT_NO_FATAL_FAILURE(shareAndDismiss());
    clickSave();
    confirmSavePanel(path("saved"));
    ASSERT_NO_FATAL_FAILURE(clickClose());
    EXPECT_FALSE(o().windowSaveChanges->isVisible());
    EXPECT_FALSE(window->isVisible());
}

// Text typed into a box and not yet applied is committed before quitting or
// opening another photo asks, so the question knows of it and it is kept.
TEST_F(Saving, QuittingAndOpeningAnotherPhotoKeepTheTextBeingTyped) {
    open(writePhoto("photo.jpg", 300, 200));
    screen().btnTextToolTapped(nullptr);
    ASSERT_NO_FATAL_FAILURE(typeText("HELLO"));
    EXPECT_FALSE(screen().applicationShouldQuit([] {}));
    ASSERT_TRUE(o().windowSaveChanges->isVisible()) << "quit";
    answerSaveChanges("Cancel");
    ASSERT_EQ(s().arrWatermarkObjects.size(), 1u);
    EXPECT_EQ(s().arrWatermarkObjects.front()->txtStr, "HELLO");

    // Saved, a second text typed and not applied is not in the file: the next photo waits.
    clickSave();
    confirmSavePanel(path("saved"));
    ASSERT_TRUE(QFileInfo::exists(QString::fromStdString(path("saved.jpg")))) << alertText();
    o().textWatermarkView->btnAddTextWatermarkTapped(nullptr);
    ASSERT_NO_FATAL_FAILURE(typeText("WORLD"));
    drop(writePhoto("two.jpg", 200, 300));
    ASSERT_TRUE(o().windowSaveChanges->isVisible()) << "open";
    answerSaveChanges("Cancel");
    EXPECT_EQ(s().imageUrl, path("photo.jpg"));
    EXPECT_EQ(s().arrWatermarkObjects.size(), 2u);
}

// A photo opened while a save runs waits for it; once the edits are in the
// file it opens without a question.
TEST_F(Saving, OpeningAnotherPhotoWhileASaveRunsWaitsForTheSave) {
    ASSERT_NO_FATAL_FAILURE(startHeldExport());
    const std::string two = writePhoto("two.jpg", 30, 40);
    drop(two);
    QTest::qWait(50);
    EXPECT_FALSE(o().windowSaveChanges->isVisible()) << "asked while the save runs";
    EXPECT_EQ(s().imageUrl, path("photo.jpg"));
    release = true;
    ASSERT_TRUE(waitFor([&] { return !screen().isExporting(); }));
    ASSERT_TRUE(waitFor([&] { return s().imageUrl == two; })) << "the photo that waited was dropped";
    EXPECT_FALSE(o().windowSaveChanges->isVisible());
    EXPECT_TRUE(QFileInfo::exists(QString::fromStdString(path("saved.jpg"))));
}

// A save that fails leaves the edits unsaved: the photo that waited for it
// asks first, and Don't Save opens it.
TEST_F(Saving, APhotoWaitingForASaveThatFailsAsksFirst) {
    ASSERT_NO_FATAL_FAILURE(startHeldExport());
    writePhoto("photo.jpg", 30, 40);  // the save finds another picture at the source
    const std::string two = writePhoto("two.jpg", 30, 40);
    drop(two);
    release = true;
    ASSERT_TRUE(waitFor([&] { return !screen().isExporting(); }));
    ASSERT_TRUE(waitFor([&] { return shownAlert() != nullptr; }));
    EXPECT_EQ(alertText(), "Can't save image file|\n This photo is not available at source location");
    dismissAlerts();
    ASSERT_TRUE(waitFor([&] { return o().windowSaveChanges->isVisible(); }));
    answerSaveChanges("Don't Save");
    EXPECT_TRUE(waitFor([&] { return s().imageUrl == two; }));
}

// On the closing road the sheet's Save saves and leaves the window open.
TEST_F(Saving, TheClosingSheetsSaveLeavesTheWindowOpen) {
    open(writePhoto("photo.jpg", 40, 30));
    makeAnEdit();
    ASSERT_NO_FATAL_FAILURE(clickClose());
    answerSaveChanges("Save");
    confirmSavePanel(path("saved"));
    EXPECT_TRUE(QFileInfo::exists(QString::fromStdString(path("saved.jpg")))) << alertText();
    QTest::qWait(50);
    EXPECT_TRUE(window->isVisible());
    // Saved: the next close asks nothing.
    ASSERT_NO_FATAL_FAILURE(clickClose());
    EXPECT_FALSE(window->isVisible());
}

// A share that fails lets go of the close that waited on it: a later save
// leaves the window open.
TEST_F(Saving, AFailedShareLetsGoOfTheCloseThatWaited) {
    const std::string photo = writePhoto("photo.jpg", 40, 30);
    open(photo);
    makeAnEdit();
    holdExports();
    screen().tryToPerform("btnSocialShareImageTapped:", nullptr);
    ASSERT_TRUE(screen().isExporting());
    screen().tryToPerform("btnCloseWindowTapped:", nullptr);
    writePhoto("photo.jpg", 30, 40);  // the share finds another picture there
    release = true;
    ASSERT_TRUE(waitFor([&] { return !screen().isExporting(); }));
    ASSERT_TRUE(waitFor([&] { return shownAlert() != nullptr; }));
    EXPECT_EQ(alertText(), "Can't share image file|\n This photo is not available at source location");
    dismissAlerts();
    EXPECT_TRUE(window->isVisible());

    screen().setExportHook(nullptr);
    writeBytes("photo.jpg", testing_support::imageFileBytes(testing_support::markedImage(40, 30), "jpeg"));
    clickSave();
    confirmSavePanel(path("saved"));
    ASSERT_TRUE(QFileInfo::exists(QString::fromStdString(path("saved.jpg")))) << alertText();
    QTest::qWait(50);
    EXPECT_TRUE(window->isVisible()) << "the failed share's close came back";
}

// A preview render that ends while a save runs leaves the running flag and
// the bar to the save: zoom stays refused until the save has ended.
TEST_F(Saving, ARenderEndingDuringASaveLeavesTheFlagAndTheBarToTheSave) {
    ASSERT_NO_FATAL_FAILURE(startHeldExport());
    // The save's estimate, once its rate is timed: three seconds at least.
    ASSERT_TRUE(waitFor([&] { return s().estimatedProgressCompletionTime >= 3; }));
    const double estimate = s().estimatedProgressCompletionTime;
    const uint64_t before = screen().renderRequests().lastRequested();
    screen().setupRightSettingOptionWithSelectionIndex(screen::ToolTypeCircular);
    ASSERT_TRUE(waitFor([&] {
        return screen().renderRequests().lastPublished() > before && !screen().renderRequests().isBusy() &&
               !screen().maskRequests().isBusy() && !screen().shapeSettlePending();
    }));
    QTest::qWait(400);  // past the bar's completion step
    EXPECT_TRUE(screen().isExporting());
    EXPECT_TRUE(s().isRunningAlgorithm);
    EXPECT_EQ(s().estimatedProgressCompletionTime, estimate) << "the bar is still the save's";
    EXPECT_LT(s().progressTimeCounter, estimate) << "the save's bar was completed by the render";
    EXPECT_TRUE(s().progressTimer) << "the save's bar goes on";
    const bool fullscreen = s().isFullscreenEnable;
    screen().btnZoomWindowTapped(nullptr);
    EXPECT_EQ(s().isFullscreenEnable, fullscreen) << "zoom during a save";
    release = true;
    ASSERT_TRUE(waitFor([&] { return !screen().isExporting(); }));
    EXPECT_FALSE(s().isRunningAlgorithm);
    EXPECT_TRUE(QFileInfo::exists(QString::fromStdString(path("saved.jpg"))));
}

// The export's rate is timed on the pool: the call that starts a save
// comes back before it is known.
TEST_F(Saving, TheExportsRateIsTimedOffTheMainThread) {
    open(writePhoto("photo.jpg", 40, 30));
    engine::ApplicationState& app = engine::ApplicationState::shared();
    app.setPixelsProcessRate(7);
    s().isExportingPhoto = true;
    screen().saveOutPutImage(path("timed.jpg"));
    s().isExportingPhoto = false;
    EXPECT_EQ(app.pixelsProcessRate(), 7);
    ASSERT_TRUE(waitFor([&] { return !screen().isExporting(); }));
    EXPECT_GT(app.pixelsProcessRate(), 7);
    app.setPixelsProcessRate(0);
}

// The screen is the delegate of every service of its share menu, and a
// service that could not share says so.
TEST_F(Saving, TheShareMenusServicesTellTheScreenOfAFailure) {
    SharingServicePicker picker;
    EXPECT_EQ(screen().sharingServicePicker_delegateForSharingService(picker, SharingServicePicker::Service::CopyImage),
              &screen());
    screen().sharingService(SharingServicePicker::Service::SendByEmail, QImage(), "no mail program");
    ASSERT_TRUE(waitFor([&] { return shownAlert() != nullptr; }));
    EXPECT_EQ(alertText(), "Can't share image file|\n The image could not be handed to the service");
}

// ---- The screen's own checks that nothing else calls

TEST_F(Saving, ReadOnlyFolderChecksAndThePhotoChosenForProcessing) {
    using C = screen::MainScreenViewController;
    EXPECT_FALSE(C::checkForReadOnlyParentFolder({{"FolderPath", dir.path().toStdString()}}));
    EXPECT_TRUE(C::checkForReadOnlyParentFolder({{"FolderPath", path("missing")}}));
    EXPECT_TRUE(C::checkForReadOnlyParentFolder({}));
    EXPECT_FALSE(C::checkForReadOnlyParentFolderPath(dir.path().toStdString()));
    EXPECT_TRUE(C::checkForReadOnlyParentFolderPath(path("missing")));

    auto& app = engine::ApplicationState::shared();
    o().vwPreviewContainer->setHidden(true);
    app.setSelectedImageFileToProccessing(
        std::make_shared<engine::PhotoFile>(engine::PhotoFile::initWithFileUrl(writeBytes("text.jpg", "not an image"))));
    screen().seletedPhotoToBeFilteredIsChanged();
    EXPECT_TRUE(o().vwPreviewContainer->isHidden());
    app.setSelectedImageFileToProccessing(
        std::make_shared<engine::PhotoFile>(engine::PhotoFile::initWithFileUrl(writePhoto("chosen.jpg", 40, 30))));
    screen().seletedPhotoToBeFilteredIsChanged();
    EXPECT_FALSE(o().vwPreviewContainer->isHidden());
    app.setSelectedImageFileToProccessing(nullptr);
}

// ---- Roads no other test holds

// Red ink of a text watermark in a picture.
int redInk(const QImage& picture) {
    const QImage bits = picture.convertToFormat(QImage::Format_RGB32);
    int red = 0;
    for (int y = 0; y < bits.height(); ++y)
        for (int x = 0; x < bits.width(); ++x) {
            const QColor c = bits.pixelColor(x, y);
            if (c.red() > 150 && c.green() < 100 && c.blue() < 100) ++red;
        }
    return red;
}

// A new photo starts with no text: what was committed on the last one is
// neither listed nor burnt into the new one's file.
TEST_F(Saving, ANewPhotoEmptiesTheTextTool) {
    QImage white(300, 200, QImage::Format_RGB32);
    white.fill(Qt::white);
    open(writeBytes("one.jpg", testing_support::imageFileBytes(white, "JPEG")));
    screen().btnTextToolTapped(nullptr);
    ASSERT_NO_FATAL_FAILURE(commitText("HELLO"));
    ASSERT_EQ(s().arrWatermarkObjects.size(), 1u);
    clickSave();
    confirmSavePanel(path("with-text"));
    ASSERT_GT(redInk(QImage(QString::fromStdString(path("with-text.jpg")))), 5) << "the text is in the first photo's file";

    const std::string two = writeBytes("two.jpg", testing_support::imageFileBytes(white, "JPEG"));
    drop(two);
    ASSERT_EQ(s().imageUrl, two);
    EXPECT_TRUE(s().arrWatermarkObjects.empty());
    EXPECT_TRUE(o().textWatermarkView->arrWatermarkObjects().empty());
    clickSave();
    confirmSavePanel(path("next"));
    const QImage next(QString::fromStdString(path("next.jpg")));
    ASSERT_FALSE(next.isNull()) << alertText();
    EXPECT_EQ(redInk(next), 0) << "the new photo's file has no text";
}

// A source over 10000 pixels a side is saved under the loading overlay,
// "Processing...", which covers the screen until the file is written.
TEST_F(Saving, ALargeSourceSavesUnderTheProcessingOverlay) {
    QImage strip(12000, 1, QImage::Format_RGB32);
    strip.fill(QColor(90, 120, 150));
    open(writeBytes("strip.png", testing_support::imageFileBytes(strip, "PNG")));
    holdExports();
    clickSave();
    typeInSavePanel(path("strip-saved.png"));
    QMetaObject::invokeMethod(SavePanel::shownPanel()->dialog(), "accept");
    ASSERT_TRUE(waitFor([&] { return screen().isExporting(); }));
    EXPECT_FALSE(o().vwLoading->isHidden());
    EXPECT_EQ(o().txtLoading->stringValue(), "Processing...");
    EXPECT_TRUE(engine::ApplicationState::shared().isUiDisabled());
    EXPECT_FALSE(o().btnAddPhoto->isEnabled());
    EXPECT_FALSE(o().btnExport->isEnabled());
    release = true;
    ASSERT_TRUE(waitFor([&] { return !screen().isExporting(); }));
    EXPECT_TRUE(o().vwLoading->isHidden());
    EXPECT_FALSE(engine::ApplicationState::shared().isUiDisabled());
    EXPECT_TRUE(o().btnAddPhoto->isEnabled());
    EXPECT_EQ(QImage(QString::fromStdString(path("strip-saved.png"))).size(), QSize(12000, 1)) << alertText();
}

// A source whose file cannot be changed is refused before anything is
// rendered, and says why.
TEST_F(Saving, ALockedSourceIsNotSavedAndSaysSo) {
    const std::string photo = writePhoto("photo.jpg", 40, 30);
    open(photo);
    if (!setImmutable(photo, true)) GTEST_SKIP() << "no way to lock a file here";
    immutableFolder = photo;
    clickSave();
    confirmSavePanel(path("saved"));
    EXPECT_EQ(alertText(), "Can't save image file|\n Access denied to source file");
    EXPECT_FALSE(QFileInfo::exists(QString::fromStdString(path("saved.jpg"))));
}

// The destination folder went away before the file could be written.
TEST_F(Saving, AMissingDestinationFolderIsSaid) {
    open(writePhoto("photo.jpg", 40, 30));
    const std::string folder = path("out");
    ASSERT_TRUE(QDir().mkpath(QString::fromStdString(folder)));
    screen().setExportHook([folder] { QDir(QString::fromStdString(folder)).removeRecursively(); });
    clickSave();
    confirmSavePanel(folder + "/saved");
    ASSERT_TRUE(waitFor([&] { return shownAlert() != nullptr; }));
    EXPECT_EQ(alertText(), "Can't save image file|\n Destination folder doen't exist");
}

// Metadata that does not fit the chosen format (an XMP packet beyond the
// 64 KB of a JPEG's segment) is left out of a file that is written all the
// same, and the user is told.
TEST_F(Saving, MetadataThatDoesNotFitIsLeftOutAndSaid) {
    open(writePhoto("photo.jpg", 40, 30, kCameraTags));
    auto& app = engine::ApplicationState::shared();
    auto file = std::make_shared<engine::PhotoFile>(*app.selectedImageFile());
    ASSERT_TRUE(file->metaInfoDict);
    auto metadata = std::make_shared<imageio::PropertyDictionary>(*file->metaInfoDict);
    metadata->set("XMPPacket", "<x:xmpmeta xmlns:x=\"adobe:ns:meta/\"><rdf:RDF "
                               "xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\"><rdf:Description "
                               "rdf:about=\"\" xmlns:dc=\"http://purl.org/dc/elements/1.1/\"><dc:source>" +
                                   std::string(70000, 'd') + "</dc:source></rdf:Description></rdf:RDF></x:xmpmeta>");
    file->metaInfoDict = metadata;
    app.setSelectedImageFile(file);
    clickSave();
    confirmSavePanel(path("described"));
    ASSERT_TRUE(waitFor([&] { return shownAlert() != nullptr; }));
    EXPECT_EQ(alertText(),
              "Image saved without its metadata|\n The source file's metadata could not be written in this format");
    EXPECT_FALSE(QImage(QString::fromStdString(path("described.jpg"))).isNull());
}

// The TIFF option of the screen's writer: a TIFF is written LZW-compressed.
TEST_F(Saving, ATiffIsWrittenWithLzwCompression) {
    open(writePhoto("photo.jpg", 40, 30));
    clickSave();
    pickFormat("Tiff (*.tiff)");
    confirmSavePanel(path("saved"));
    const QByteArray tiff = testing_support::readFile(path("saved.tiff"));
    ASSERT_FALSE(tiff.isEmpty()) << alertText();
    EXPECT_EQ(testing_support::exivValue(tiff, "Exif.Image.Compression"), "5");
}

// A crop with no width has no pixels to write: nothing is saved and the
// failure is shown, rather than an empty picture passing for the file.
TEST_F(Saving, AnEmptyCropWritesNoFile) {
    open(writePhoto("photo.jpg", 80, 60));
    s().isCroppApplied = true;
    s().croppedRect = Rect(0.2, 0.5, 0, 0.5);
    clickSave();
    confirmSavePanel(path("empty"));
    EXPECT_FALSE(QFileInfo::exists(QString::fromStdString(path("empty.jpg"))));
    EXPECT_NE(shownAlert(), nullptr);
}

}  // namespace

// ---- A name typed in the save panel

namespace {

struct TypedNameCase {
    const char* name;
    const char* source;  // the photo's file name
    const char* popup;   // the title picked before typing; none leaves the popup alone
    const char* typed;   // what the user types into the name field
    const char* written;  // the file then found, relative to the photo's folder
    const char* magic;    // how that file starts
};

}  // namespace

class TypedNames : public Saving, public ::testing::WithParamInterface<TypedNameCase> {};

// The file goes to the folder typed, under the name typed; a typed extension
// the writer knows names the format, whatever the popup shows; another one
// gets the popup's format and its extension.
TEST_P(TypedNames, GoWhereTypedInTheFormatTheirExtensionNames) {
    const TypedNameCase& k = GetParam();
    const std::string source = path(k.source);
    const bool png = QString(k.source).endsWith(".png");
    writeBytes(k.source, testing_support::imageFileBytes(testing_support::markedImage(40, 30), png ? "png" : "jpeg"));
    ASSERT_TRUE(QDir(dir.path()).mkpath("out"));
    open(source);
    clickSave();
    if (*k.popup) {
        ASSERT_NO_FATAL_FAILURE(pickFormat(k.popup));
    }
    SavePanel* panel = SavePanel::shownPanel();
    ASSERT_NE(panel, nullptr);
    auto* field = panel->dialog()->findChild<QLineEdit*>("fileNameEdit");
    ASSERT_NE(field, nullptr);
    // The user types in the field, which has the keyboard.
    panel->dialog()->activateWindow();
    field->setFocus();
    ASSERT_TRUE(waitFor([&] { return field->hasFocus(); }));
    field->selectAll();
    QTest::keyClicks(field, k.typed);
    // The folder's listing, when its read ends after the typing, selects the
    // photo's own name in the list again and leaves the field as typed.
    auto* list = panel->dialog()->findChild<QAbstractItemView*>("listView");
    auto* files = list ? qobject_cast<QFileSystemModel*>(list->model()) : nullptr;
    ASSERT_NE(files, nullptr);
    const QModelIndex own = files->index(QString::fromStdString(source));
    ASSERT_TRUE(own.isValid());
    list->selectionModel()->select(own, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    ASSERT_EQ(field->text().toStdString(), k.typed);
    // The panel asks before it replaces a file: nothing should be there to replace.
    std::string asked;
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            asked = box->text().toStdString();
            box->reject();
        }
    });
    watch.start(20);
    QTest::keyClick(field, Qt::Key_Return);
    EXPECT_EQ(asked, "") << field->text().toStdString();
    ASSERT_TRUE(waitFor([] { return !SavePanel::shownPanel(); })) << field->text().toStdString();
    QTest::qWait(50);  // the panel's answer arrives from the event loop
    ASSERT_TRUE(waitFor([&] { return !screen().isExporting(); }));
    ASSERT_EQ(shownAlert(), nullptr) << alertText();
    EXPECT_TRUE(testing_support::readFile(path(k.written)).startsWith(k.magic)) << k.written;
    // Nothing else was written, in the typed folder or beside the photo.
    EXPECT_EQ(QDir(dir.filePath("out")).entryList(QDir::Files).size(), 1);
    const QStringList images = {"*.jpg", "*.jpeg", "*.png", "*.tif", "*.tiff", "*.bmp", "*.gif", "*.webp"};
    EXPECT_EQ(QDir(dir.path()).entryList(images, QDir::Files).join(' ').toStdString(), k.source);
}

INSTANTIATE_TEST_SUITE_P(
    SavePanel, TypedNames,
    ::testing::Values(
        TypedNameCase{"tif_popup_untouched", "photo.jpg", "", "out/S_tif.tif", "out/S_tif.tif", "II*"},
        TypedNameCase{"png_popup_untouched", "photo.jpg", "", "out/x.png", "out/x.png", "\x89PNG"},
        TypedNameCase{"png_after_jpeg_picked", "photo.jpg", "JPEG (*.jpg)", "out/x.png", "out/x.png", "\x89PNG"},
        TypedNameCase{"bmp_after_png_picked", "photo.jpg", "PNG (*.png)", "out/x.bmp", "out/x.bmp", "BM"},
        TypedNameCase{"upper_case_tiff", "photo.jpg", "", "out/x.TIFF", "out/x.TIFF", "II*"},
        TypedNameCase{"jpeg_from_a_png_photo", "photo.png", "", "out/x.jpeg", "out/x.jpeg", "\xFF\xD8"},
        TypedNameCase{"gif_from_a_png_photo", "photo.png", "", "out/x.gif", "out/x.gif", "GIF8"},
        TypedNameCase{"unknown_popup_untouched", "photo.jpg", "", "out/x.webp", "out/x.jpg", "\xFF\xD8"},
        TypedNameCase{"unknown_from_a_png_photo", "photo.png", "", "out/x.webp", "out/x.png", "\x89PNG"},
        TypedNameCase{"none_after_tiff_picked", "photo.jpg", "Tiff (*.tiff)", "out/x", "out/x.tiff", "II*"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace screen_tests

// ---- The current effect's reset

namespace screen_tests {

using testing_support::PrintTo;

class EffectReset;
struct EffectResetCase {
    const char* name;
    std::function<void(EffectReset&)> edit;   // enters the mode and edits in it
    std::function<void(EffectReset&)> check;  // what the reset leaves of the mode
};

class EffectReset : public Saving, public ::testing::WithParamInterface<EffectResetCase> {
public:
    using Saving::commitText;
    using Saving::moveSlider;
    using Saving::o;
    using Saving::s;
    using Saving::screen;
    using Saving::waitFor;
    using Saving::waitUntilSettled;
    static constexpr int kW = 480, kH = 320, kRadius = 80;

    std::string discPhoto() {
        return writeBytes("disc.png", testing_support::imageFileBytes(testing_support::discImage(kW, kH, kRadius), "png"));
    }
    // A closed stroke along the disc's edge.
    void paintRing() { paintCircleOnCanvas(double(kRadius) / kW); }
    // The share of pixels that differ plainly (by more than a fifth of the
    // range in a channel): a few words of text show in it, scaling does not.
    static double changedShare(const QImage& a, const QImage& b) {
        if (a.size() != b.size() || a.isNull()) return 1;
        const QImage x = a.convertToFormat(QImage::Format_RGB888), y = b.convertToFormat(QImage::Format_RGB888);
        long changed = 0;
        for (int r = 0; r < x.height(); ++r)
            for (int c = 0; c < x.width(); ++c) {
                const uchar *p = x.constScanLine(r) + 3 * c, *q = y.constScanLine(r) + 3 * c;
                if (std::abs(p[0] - q[0]) > 51 || std::abs(p[1] - q[1]) > 51 || std::abs(p[2] - q[2]) > 51) ++changed;
            }
        return double(changed) / (double(x.width()) * x.height());
    }
    // The preview as the screen shows it, with whatever lies over it.
    QImage previewOnScreen() {
        QTest::qWait(50);  // painted
        const ImageView* v = o().imgvwAfterBokesh;
        const QPoint at = v->mapToGlobal(QPoint(0, 0));
        return QGuiApplication::primaryScreen()->grabWindow(0, at.x(), at.y(), v->width(), v->height()).toImage();
    }
};

// The reset undoes what was done in the mode, sets the mode up again and
// leaves the sliders at their defaults; with nothing done elsewhere, the
// preview on screen is the plain photo and the close button closes at once.
TEST_P(EffectReset, UndoesTheModesEditsAndLeavesNothingToAsk) {
    const std::string photo = discPhoto();
    open(photo);
    // The photo itself, at the size the preview has now.
    auto plain = [&] {
        const QSize size(o().imgvwAfterBokesh->width(), o().imgvwAfterBokesh->height());
        return QImage(QString::fromStdString(photo)).scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    };
    ASSERT_NO_FATAL_FAILURE(GetParam().edit(*this));
    ASSERT_TRUE(waitUntilSettled());
    ASSERT_TRUE(screen().isChangesMade());
    ASSERT_GT(changedShare(previewOnScreen(), plain()), 0.001) << "the edit shows";
    const int32_t mode = s().toolType;

    clickOwnButton(o().vwSettingOptions, "Reset");
    ASSERT_TRUE(waitUntilSettled());
    EXPECT_EQ(s().toolType, mode);
    ASSERT_NO_FATAL_FAILURE(GetParam().check(*this));
    EXPECT_DOUBLE_EQ(o().sliderBlurAmount->doubleValue(), 15);
    EXPECT_DOUBLE_EQ(o().sliderSaturation->doubleValue(), 50);
    EXPECT_DOUBLE_EQ(o().sliderHighlights->doubleValue(), 100);
    EXPECT_LT(changedShare(previewOnScreen(), plain()), 0.0005) << "the plain photo shows";
    EXPECT_FALSE(screen().isChangesMade());
    ASSERT_NO_FATAL_FAILURE(clickClose());
    EXPECT_FALSE(o().windowSaveChanges->isVisible());
}

INSTANTIATE_TEST_SUITE_P(
    Modes, EffectReset,
    ::testing::Values(
        EffectResetCase{
            "border",
            [](EffectReset& t) {
                t.screen().setupRightSettingOptionWithSelectionIndex(screen::ToolTypeEdge);
                ASSERT_TRUE(t.waitUntilSettled());
                t.moveSlider(t.o().sliderBrushSizeAuto, 14);
                ASSERT_FLOAT_EQ(t.o().paintControl->lineWidth(), 14);
                t.paintRing();
                QTest::mouseClick(t.o().btnAutoFocus, Qt::LeftButton);
                ASSERT_TRUE(t.s().isAutofindFilterApplied);
                ASSERT_TRUE(t.waitFor([&] {
                    return t.s().maskImage && !t.screen().autoFocusRequests().isBusy() &&
                           !t.screen().renderRequests().isBusy();
                }));
                t.moveSlider(t.o().sliderSaturation, 0);  // a grey background
            },
            [](EffectReset& t) {
                const screen::MainScreenState& s = t.s();
                EXPECT_FALSE(s.isAutofindFilterApplied);
                EXPECT_FALSE(s.maskImage);
                EXPECT_TRUE(s.arrDrawedPointsForAutoEdgeOption.empty());
                EXPECT_TRUE(t.o().paintView->arrDrawedPoints().empty()) << "the canvas is cleared";
                EXPECT_EQ(t.o().lblSettingTitle->stringValue(), "EDGE ADJUSTMENT");
                // The edge mode's masks at the preview's size: everything in focus, nothing shown.
                const Size size = t.o().imgvwAfterBokesh->frame().size;
                ASSERT_TRUE(s.maskImageWithEdgeOption && s.maskGreenImageWithEdgeOption);
                EXPECT_EQ(s.maskImageWithEdgeOption->size(), size);
                EXPECT_EQ(s.maskGreenImageWithEdgeOption->size(), size);
                const Image& black = *s.maskImageWithEdgeOption;
                const testing_support::Rgba centre = testing_support::pixelAt(black, black.pixelsWide() / 2, black.pixelsHigh() / 2);
                EXPECT_EQ(centre.r, 0);
                EXPECT_EQ(centre.a, 255);
                const Image& shown = *s.maskGreenImageWithEdgeOption;
                EXPECT_EQ(testing_support::pixelAt(shown, shown.pixelsWide() / 2, shown.pixelsHigh() / 2).a, 0);
                // The brush takes the reset size again, at full hardness.
                EXPECT_DOUBLE_EQ(t.o().sliderBrushSizeAuto->doubleValue(), 20);
                EXPECT_FLOAT_EQ(t.o().paintControl->lineWidth(), 20);
                EXPECT_FLOAT_EQ(t.o().paintControl->hardness(), 1);
            }},
        EffectResetCase{
            "rotate",
            [](EffectReset& t) {
                t.screen().btnRotateToolTapped(nullptr);
                ASSERT_EQ(t.s().toolType, screen::ToolTypeRotate);
                Button* flip = t.o().btnFlipH;
                QTest::mouseClick(flip, Qt::LeftButton, {}, QPoint(flip->width() / 2, flip->height() / 2));
                t.screen().btnRotateLeftTapped(nullptr);
                t.moveSlider(t.o().sliderRoateAngle, 12);
                ASSERT_EQ(t.s().rotateObject.variationAngle, 12);
            },
            [](EffectReset& t) {
                EXPECT_EQ(t.s().rotateObject, engine::RotateObject{});
                EXPECT_EQ(t.o().btnFlipH->state(), ControlStateValueOff);
                EXPECT_EQ(t.o().btnFlipV->state(), ControlStateValueOff);
                EXPECT_DOUBLE_EQ(t.o().sliderRoateAngle->doubleValue(), 0);
                EXPECT_EQ(t.o().txtRoateAngle->stringValue(), "0");
            }},
        EffectResetCase{
            "text",
            [](EffectReset& t) {
                t.screen().btnTextToolTapped(nullptr);
                ASSERT_NO_FATAL_FAILURE(t.commitText("ONE"));
                t.o().textWatermarkView->btnAddTextWatermarkTapped(nullptr);
                ASSERT_NO_FATAL_FAILURE(t.commitText("TWO"));
                ASSERT_EQ(t.s().arrWatermarkObjects.size(), 2u);
            },
            [](EffectReset& t) {
                tools::TextWatermarkView* tool = t.o().textWatermarkView;
                EXPECT_TRUE(t.s().arrWatermarkObjects.empty());
                EXPECT_TRUE(tool->arrWatermarkObjects().empty());
                EXPECT_EQ(tool->renderedTextAt(0), nullptr) << "the rendered texts are gone";
                EXPECT_EQ(tool->waterMarkObj(), nullptr);
            }}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace screen_tests
