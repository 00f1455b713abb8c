// Opening a photograph by every road: the open panel, File > Open, a drop;
// the preview's geometry, the bottom bar, the refusals and the
// save-changes question.

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QPainter>
#include <QFileDialog>
#include <QTest>
#include <QTimer>

#include "engine/ApplicationState.h"
#include "engine/CropObject.h"
#include "platform/ui/Application.h"
#include "platform/ui/NotificationCenter.h"
#include "platform/ui/OpenPanel.h"
#include "platform/ui/SavePanel.h"
#include "tests/screen/ScreenFixture.h"
#include "tests/support/CaseNames.h"
#include "tests/support/Fixtures.h"
#include "tests/support/PoolBlocker.h"

namespace screen_tests {
namespace {

using namespace platform;
using namespace platform::ui;
using testing_support::pixelAt;
using testing_support::PrintTo;
using testing_support::Rgba;

engine::ApplicationState& app() { return engine::ApplicationState::shared(); }

// The preview image views share one frame, centred in the preview area.
void expectPreviewFrame(const screen::MainScreenOutlets& o, const Rect& frame) {
    for (View* v : std::initializer_list<View*>{o.imgvwBeforeBokesh.data(), o.imgvwAfterBokesh.data(),
                                                o.touchDrawView.data(), o.paintView, o.brushImageView.data()})
        EXPECT_EQ(v->frame(), frame);
    EXPECT_EQ(o.imgBG->frame(), frame);
    EXPECT_EQ(o.textWatermarkView->frame(), frame);
}

TEST_F(EditingScreen, TheOpenPanelOpensAPhotoAndSumsItUp) {
    const std::string photo = writePhoto("beach.jpg", 300, 200);
    chooseInOpenPanel(photo);
    ASSERT_EQ(s().imageUrl, photo);
    EXPECT_EQ(o().btnAddPhoto->state(), ControlStateValueOff);
    ASSERT_NE(s().inputImage, nullptr);
    EXPECT_EQ(s().inputImage->size(), Size(300, 200));
    ASSERT_NE(app().selectedImageFile(), nullptr);
    EXPECT_EQ(app().selectedImageFile()->filePath, photo);
    // The preview is the photo fitted into the preview area.
    ASSERT_NE(s().resizedInputImage, nullptr);
    EXPECT_EQ(o().imgvwAfterBokesh->image(), s().resizedInputImage);
    // The views take the fitted size, the image its whole points.
    Size fit = o().imgvwAfterBokesh->frame().size;
    EXPECT_EQ(s().resizedInputImage->size(), Size(int(fit.width), int(fit.height)));
    EXPECT_NEAR(s().motionBlurCenter.x, 0.5, 1e-3);
    EXPECT_NEAR(s().motionBlurCenter.y, 0.5, 1e-3);
    // The screen is in its editing state, with the right column at its narrow width.
    EXPECT_TRUE(o().leftBox->isHidden());
    EXPECT_TRUE(o().txtAddPhoto->isHidden());
    EXPECT_FALSE(o().vwPreviewContainer->isHidden());
    EXPECT_FALSE(o().vwRightContainer->isHidden());
    EXPECT_EQ(o().vwRightContainer->frame().width(), 200);
    EXPECT_EQ(o().vwMainContainer->frame().width(), screen().view()->frame().width() - 200);
    EXPECT_TRUE(o().btnExport->isEnabled());
    EXPECT_TRUE(o().btnShareService->isEnabled());
    EXPECT_EQ(s().toolType, screen::ToolTypeNone);
    // Bottom bar.
    EXPECT_EQ(o().txtFilePath->stringValue(), "beach.jpg");
    EXPECT_EQ(o().txtFilePath->toolTip(), "beach.jpg");
    EXPECT_EQ(o().txtPhotoDimensions->stringValue(), "300 X 200");
    EXPECT_NE(o().txtPhotoSize->stringValue().find(" KB"), std::string::npos);
    Size preview = o().imgvwAfterBokesh->frame().size;
    ASSERT_NE(s().maskImageWithEdgeOption, nullptr);
    EXPECT_EQ(s().maskImageWithEdgeOption->size(), preview);
    // A shape is laid for the preview its mode first shows on.
    screen().setupRightSettingOptionWithSelectionIndex(screen::ToolTypeCircular);
    preview = o().imgvwAfterBokesh->frame().size;
    EXPECT_NEAR(s().ovalRect.x() * preview.width, 15, 1e-9);
}

TEST_F(EditingScreen, FileOpenFromTheMenuUsesTheSamePanel) {
    const std::string photo = writePhoto("menu.jpg", 120, 80);
    NotificationCenter::defaultCenter().postNotificationName("notificationOpenPhotoFromMenuTapped");
    chooseInShownOpenPanel(photo);
    EXPECT_EQ(s().imageUrl, photo);
}

TEST_F(EditingScreen, CancellingThePanelChangesNothing) {
    QTest::mouseClick(o().btnAddPhoto, Qt::LeftButton, {}, QPoint(10, 10));
    ASSERT_NE(OpenPanel::shownPanel(), nullptr);
    QMetaObject::invokeMethod(OpenPanel::shownPanel()->dialog(), "reject");
    QApplication::processEvents();
    EXPECT_EQ(s().inputImage, nullptr);
    EXPECT_FALSE(o().leftBox->isHidden());
}

TEST_F(EditingScreen, APhotoDroppedOnTheEmptyScreenOrOnTheImageOpens) {
    const std::string first = writePhoto("first.jpg", 80, 60);
    const std::string second = writePhoto("second.jpg", 60, 80);
    drop(first);
    EXPECT_EQ(s().imageUrl, first);
    // With the first open, the image area takes drops.
    ASSERT_TRUE(o().leftBox->isHidden());
    drop(second, o().vwMainContainer);
    answerSaveChanges("Don't Save");
    EXPECT_EQ(s().imageUrl, second);
}

// The preview area is W × H; the photo is fitted and centred in it.
struct FitCase {
    const char* name;
    int w, h;
    Rect frame;
};

class PreviewGeometry : public EditingScreen, public ::testing::WithParamInterface<FitCase> {};

TEST_P(PreviewGeometry, TheSourceIsAspectFittedAndCentred) {
    const FitCase& c = GetParam();
    drop(writePhoto("fit.jpg", c.w, c.h));
    ASSERT_NE(s().inputImage, nullptr);
    o().vwPreviewContainer->setFrame(Rect(40, 20, 1000, 600));
    screen().resizeImageToApsectFit();
    expectPreviewFrame(o(), c.frame);
    EXPECT_EQ(o().imgvwBeforeBokesh->frame().size, c.frame.size);
    ASSERT_NE(s().resizedInputImage, nullptr);
    EXPECT_EQ(s().resizedInputImage->size(), c.frame.size);
}

INSTANTIATE_TEST_SUITE_P(Table, PreviewGeometry,
                         ::testing::Values(FitCase{"Landscape4x3", 400, 300, Rect(100, 0, 800, 600)},
                                           FitCase{"Portrait", 300, 400, Rect(275, 0, 450, 600)},
                                           FitCase{"Panorama", 2000, 200, Rect(0, 250, 1000, 100)},
                                           FitCase{"SameShape", 500, 300, Rect(0, 0, 1000, 600)}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(EditingScreen, ALargePhotoFromThePaperSizeIsFittedTheSameWay) {
    // 4000 × 3000 in a 1000 × 600 area: 800 × 600 at x 100. Read in the
    // background behind the loading cover.
    const std::string photo = writePhoto("large.jpg", 4000, 3000);
    screen().updateSelectedImageToBeFilteredWithPath(photo);
    EXPECT_FALSE(o().vwLoading->isHidden());
    EXPECT_FALSE(o().btnAddPhoto->isEnabled());
    EXPECT_EQ(o().disableMainContainerVw->superview(), screen().view());
    ASSERT_TRUE(waitFor([&] { return s().inputImage != nullptr; }));
    EXPECT_TRUE(o().vwLoading->isHidden());
    EXPECT_TRUE(o().btnAddPhoto->isEnabled());
    EXPECT_EQ(o().disableMainContainerVw->superview(), nullptr);
    EXPECT_FALSE(app().isUiDisabled());
    o().vwPreviewContainer->setFrame(Rect(40, 20, 1000, 600));
    screen().resizeImageToApsectFit();
    expectPreviewFrame(o(), Rect(100, 0, 800, 600));
}

// File > Open is not under the cover, so a second large file can be chosen
// while the first is still being read. Both reads wait behind a busy pool,
// so they overlap however fast the machine reads.
TEST_F(EditingScreen, TheCoverStaysUntilTheLastOfOverlappingOpensHasFinished) {
    // Just above the size that is read in the background.
    const std::string first = writePhoto("large-one.jpg", 2600, 1700);
    const std::string second = writePhoto("large-two.jpg", 1700, 2600);
    {
        testing_support::PoolBlocker busy;
        screen().updateSelectedImageToBeFilteredWithPath(first);
        ASSERT_FALSE(o().vwLoading->isHidden());
        NotificationCenter::defaultCenter().postNotificationName("notificationOpenPhotoFromMenuTapped");
        chooseInShownOpenPanel(second);
        EXPECT_FALSE(o().vwLoading->isHidden());
        EXPECT_FALSE(o().btnAddPhoto->isEnabled());
    }

    // Both are being read: the screen stays covered until the second is in.
    bool uncoveredEarly = false;
    ASSERT_TRUE(waitFor([&] {
        if (s().imageUrl != second && (o().vwLoading->isHidden() || o().btnAddPhoto->isEnabled()))
            uncoveredEarly = true;
        return s().imageUrl == second;
    }));
    EXPECT_FALSE(uncoveredEarly);
    ASSERT_NE(s().inputImage, nullptr);
    EXPECT_EQ(s().inputImage->size(), Size(1700, 2600));
    EXPECT_TRUE(o().vwLoading->isHidden());
    EXPECT_TRUE(o().btnAddPhoto->isEnabled());
    EXPECT_FALSE(app().isUiDisabled());
    EXPECT_FALSE(app().isSubWindowOpened());
    // The first file's read, once it has come back too, is not taken in
    // after the second, nor does it bring the cover back.
    const auto drained = testing_support::poolDrained();
    ASSERT_TRUE(waitFor([&] { return bool(*drained); }));
    EXPECT_EQ(s().imageUrl, second);
    EXPECT_TRUE(o().vwLoading->isHidden());
    EXPECT_FALSE(app().isUiDisabled());
}

TEST_F(EditingScreen, ASmallFileOpenedWhileALargeOneIsReadTakesTheCoverDown) {
    screen().updateSelectedImageToBeFilteredWithPath(writePhoto("large.jpg", 6000, 4000));
    ASSERT_FALSE(o().vwLoading->isHidden());
    const std::string small = writePhoto("small.jpg", 80, 60);
    screen().updateSelectedImageToBeFilteredWithPath(small);
    EXPECT_EQ(s().imageUrl, small);
    EXPECT_TRUE(o().vwLoading->isHidden());
    EXPECT_TRUE(o().btnAddPhoto->isEnabled());
    QTest::qWait(1500);  // the large file comes back meanwhile, and is dropped
    EXPECT_EQ(s().imageUrl, small);
    EXPECT_TRUE(o().vwLoading->isHidden());
}

TEST_F(EditingScreen, ThePreviewIsUprightAsTheSavedPictureWillBe) {
    // Stored 60 × 40 with orientation 6: shown 40 × 60, the stored top-left
    // (red) corner at the top right.
    drop(writePhoto("turned.jpg", 60, 40, {{"Exif.Image.Orientation", "6"}}));
    ASSERT_NE(s().inputImage, nullptr);
    EXPECT_EQ(s().inputImage->size(), Size(40, 60));
    ASSERT_NE(s().resizedInputImage, nullptr);
    const Image& preview = *s().resizedInputImage;
    Rgba topRight = pixelAt(preview, preview.pixelsWide() - 2, 1);
    EXPECT_GT(topRight.r, 200);
    EXPECT_LT(topRight.b, 60);
}

TEST_F(EditingScreen, ARotationMarksEveryRebuildAsAChange) {
    drop(writePhoto("rotate.jpg", 80, 40));
    ASSERT_NE(s().resizedInputImage, nullptr);
    s().lastExportedImage = s().resizedInputImage;
    ASSERT_FALSE(screen().isChangesMade());
    s().rotateObject.angle = 90;
    screen().resizeImageToApsectFit();
    EXPECT_TRUE(screen().isChangesMade());
    EXPECT_EQ(s().lastExportedImage, nullptr);
    ASSERT_NE(s().resizedInputImage, nullptr);
    Size fitted = s().resizedInputImage->size();
    EXPECT_LT(fitted.width, fitted.height);  // turned a quarter
}

// The file's size in the bottom bar: kilobytes below a million bytes.
struct SizeCase {
    const char* name;
    int bytes;
    const char* text;
};

class BottomSummary : public EditingScreen, public ::testing::WithParamInterface<SizeCase> {};

TEST_P(BottomSummary, ShowsTheFileSizeAndThePixelSize) {
    const SizeCase& c = GetParam();
    QByteArray bytes = testing_support::imageFileBytes(testing_support::markedImage(64, 48), "jpeg");
    ASSERT_LT(bytes.size(), c.bytes);
    bytes.append(QByteArray(c.bytes - bytes.size(), '\0'));  // after the end marker
    s().imageUrl = writeBytes("sized.jpg", bytes);
    screen().setupBottomSummary();
    EXPECT_EQ(o().txtPhotoSize->stringValue(), c.text);
    EXPECT_EQ(o().txtPhotoDimensions->stringValue(), "64 X 48");
    EXPECT_EQ(o().txtFilePath->stringValue(), "sized.jpg");
}

INSTANTIATE_TEST_SUITE_P(Table, BottomSummary,
                         ::testing::Values(SizeCase{"Under1000", 999, "1 KB"}, SizeCase{"Just1KB", 1500, "2 KB"},
                                           SizeCase{"JustUnderAMillion", 999999, "1000 KB"},
                                           SizeCase{"AMillion", 1000000, "1.00 MB"},
                                           SizeCase{"TwoAndAHalfMillion", 2500000, "2.50 MB"}),
                         [](const auto& info) { return std::string(info.param.name); });

// Files that cannot be taken in: the alert's text, and the open image stays.
struct RefusalCase {
    const char* name;
    const char* file;
    std::function<QByteArray()> bytes;
    const char* text;
};

class Refusals : public EditingScreen, public ::testing::WithParamInterface<RefusalCase> {};

TEST_P(Refusals, RaiseTheAlertAndKeepThePreviousImage) {
    const RefusalCase& c = GetParam();
    const std::string kept = writePhoto("kept.jpg", 90, 60);
    drop(kept);
    ImageRef before = s().inputImage, preview = s().resizedInputImage;
    auto selected = app().selectedImageFile();
    ASSERT_NE(before, nullptr);

    screen().updateSelectedImageToBeFilteredWithPath(writeBytes(c.file, c.bytes()));
    QMessageBox* alert = shownAlert();
    ASSERT_NE(alert, nullptr);
    EXPECT_EQ(alert->text().toStdString(), "Can't open image file");
    EXPECT_EQ(alert->informativeText().toStdString(), c.text);
    EXPECT_EQ(alert->buttons().size(), 1);
    EXPECT_EQ(alert->buttons().front()->text(), "OK");
    EXPECT_EQ(alert->parentWidget(), window.get());  // a sheet on the screen's window
    EXPECT_EQ(s().imageUrl, kept);
    EXPECT_EQ(s().inputImage, before);
    EXPECT_EQ(s().resizedInputImage, preview);
    EXPECT_EQ(app().selectedImageFile(), selected);
    EXPECT_EQ(o().imgvwAfterBokesh->image(), preview);
}

QByteArray jpeg() { return testing_support::imageFileBytes(testing_support::markedImage(40, 30), "jpeg"); }
QByteArray png() { return testing_support::imageFileBytes(testing_support::markedImage(40, 30), "png"); }

INSTANTIATE_TEST_SUITE_P(
    Table, Refusals,
    ::testing::Values(
        RefusalCase{"TextNamedAsJpeg", "notes.jpg", [] { return QByteArray("just some words\n"); },
                    " Selected file is either damaged or not supported by application."},
        RefusalCase{"EmptyFile", "empty.png", [] { return QByteArray(); },
                    " Selected file is either damaged or not supported by application."},
        RefusalCase{"TruncatedJpeg", "cut.jpg", [] { return jpeg().left(jpeg().size() / 3); },
                    " Selected file is either damaged or not supported by application."},
        RefusalCase{"PictureWithAnUnknownName", "picture.xyz", png, " File format not suppored"}),
    [](const auto& info) { return std::string(info.param.name); });

// The check the open road makes first, by file.
struct CorruptCase {
    const char* name;
    const char* file;
    std::function<QByteArray()> bytes;  // none: the file does not exist
    bool corrupt;
};

class CorruptFiles : public EditingScreen, public ::testing::WithParamInterface<CorruptCase> {};

TEST_P(CorruptFiles, AreTheOnesThatDoNotLoadAsAnImageWithASize) {
    const CorruptCase& c = GetParam();
    const std::string file = c.bytes ? writeBytes(c.file, c.bytes()) : path(c.file);
    EXPECT_EQ(screen().checkForCorruptFileAtPath(file), c.corrupt);
}

INSTANTIATE_TEST_SUITE_P(
    Table, CorruptFiles,
    ::testing::Values(CorruptCase{"Jpeg", "fine.jpg", jpeg, false},
                      CorruptCase{"PngNamedAsJpeg", "png.jpg", png, false},
                      CorruptCase{"TextNamedAsJpeg", "notes.jpg", [] { return QByteArray("just words\n"); }, true},
                      CorruptCase{"EmptyFile", "empty.png", [] { return QByteArray(); }, true},
                      CorruptCase{"Missing", "gone.jpg", nullptr, true}),
    [](const auto& info) { return std::string(info.param.name); });

// The screen's alert ends with its OK button, which also ends a modal run
// of the application; the OK action of an alert panel does the same.
TEST_F(EditingScreen, TheAlertsOkEndsTheApplicationsModalRun) {
    Window modal(Rect(300, 300, 240, 120), TitledWindowMask);
    QTimer giveUp;
    giveUp.setSingleShot(true);
    QObject::connect(&giveUp, &QTimer::timeout, [] { Application::sharedApplication().stopModalWithCode(99); });
    giveUp.start(5000);

    std::string shownText;
    QTimer step;
    QObject::connect(&step, &QTimer::timeout, [&] {
        if (QMessageBox* box = shownAlert()) {
            shownText = box->text().toStdString();
            box->buttons().front()->click();  // input to the window is blocked meanwhile
        }
    });
    QTimer::singleShot(10, [&] { screen().showAlertWithTitle("Can't open image file", "text"); });
    step.start(30);
    EXPECT_EQ(Application::sharedApplication().runModalForWindow(&modal), ModalResponseStop);
    step.stop();
    EXPECT_EQ(shownText, "Can't open image file");

    QTimer::singleShot(10, [&] { screen().tryToPerform("btnOkOnAlertWindowTapped:", nullptr); });
    EXPECT_EQ(Application::sharedApplication().runModalForWindow(&modal), ModalResponseStop);
    // Without a modal run the action changes nothing.
    screen().btnOkOnAlertWindowTapped(nullptr);
    EXPECT_FALSE(Application::sharedApplication().isRunningModal());
}

// A photo in the desktop's trash is refused with "Can't Process", chosen in
// the open panel or dropped, before the open photo's question; the open
// photo stays.
struct TrashRoad {
    const char* name;
    bool dropped;
};

class TrashedPhoto : public EditingScreen, public ::testing::WithParamInterface<TrashRoad> {};

TEST_P(TrashedPhoto, IsRefusedWithCantProcess) {
    const std::string kept = writePhoto("kept.jpg", 40, 30);
    if (GetParam().dropped) {
        drop(kept);
        ASSERT_EQ(s().imageUrl, kept);
    }
    QTemporaryDir data;
    qputenv("XDG_DATA_HOME", data.path().toUtf8());
    QDir().mkpath(data.filePath("Trash/files"));
    const std::string trashed = data.filePath("Trash/files/old.jpg").toStdString();
    testing_support::writeFile(trashed, jpeg());
    std::string message, informative;
    bool wasModal = false, asked = false;
    QTimer answer;
    QObject::connect(&answer, &QTimer::timeout, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box) return;
        message = box->text().toStdString();
        informative = box->informativeText().toStdString();
        wasModal = box->windowModality() == Qt::ApplicationModal;
        asked = asked || o().windowSaveChanges->isVisible();
        box->buttons().front()->click();
    });
    answer.start(10);
    if (GetParam().dropped)
        drop(trashed, o().vwMainContainer);
    else
        chooseInOpenPanel(trashed);
    answer.stop();
    qunsetenv("XDG_DATA_HOME");
    EXPECT_EQ(message, "Can't Process");
    EXPECT_EQ(informative, "");
    EXPECT_TRUE(wasModal);
    EXPECT_FALSE(asked || o().windowSaveChanges->isVisible()) << "no question for a file that is refused";
    if (GetParam().dropped) {
        EXPECT_EQ(s().imageUrl, kept);
    } else {
        EXPECT_EQ(s().inputImage, nullptr);
        EXPECT_EQ(app().selectedImageFile(), nullptr);
    }
}

INSTANTIATE_TEST_SUITE_P(Roads, TrashedPhoto,
                         ::testing::Values(TrashRoad{"open_panel", false}, TrashRoad{"dropped", true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(EditingScreen, ANewImageDropsThePreviousCrop) {
    drop(writePhoto("cropped.jpg", 80, 60));
    s().croppedRect = Rect(0.1, 0.1, 0.5, 0.5);
    auto crop = std::make_shared<engine::CropObject>();
    crop->cropRect = Rect(5, 5, 20, 20);
    app().setCropObject(crop);
    drop(writePhoto("next.jpg", 60, 80));
    answerSaveChanges("Don't Save");
    ASSERT_NE(s().imageUrl.find("next.jpg"), std::string::npos);
    EXPECT_EQ(app().cropObject(), nullptr);
    EXPECT_FALSE(s().isCroppApplied);
    EXPECT_EQ(s().croppedRect, Rect());
}

// Opening over an image asks whenever nothing was exported since its last
// render, even when it was never edited; closing asks only about changes.
TEST_F(EditingScreen, AnImageNotExportedAsksBeforeTheNextEvenWhenUnchanged) {
    const std::string one = writePhoto("one.jpg", 80, 60);
    const std::string two = writePhoto("two.jpg", 60, 80);
    drop(one);
    ASSERT_FALSE(screen().isChangesMade());
    ASSERT_EQ(s().lastExportedImage, nullptr);
    drop(two);
    ASSERT_TRUE(o().windowSaveChanges->isVisible());
    EXPECT_EQ(window->attachedSheet(), o().windowSaveChanges);
    EXPECT_EQ(o().lblSaveChangeHeader->stringValue(), "Do you want to save the changes made to the Image ?");
    EXPECT_EQ(s().imgPathToImportAfterExportWorkingImg, two);
    EXPECT_EQ(s().imageUrl, one);

    answerSaveChanges("Cancel");
    EXPECT_FALSE(o().windowSaveChanges->isVisible());
    EXPECT_FALSE(s().isExportingWithAddingNewImage);
    EXPECT_EQ(s().imageUrl, one);

    chooseInOpenPanel(two);
    ASSERT_TRUE(o().windowSaveChanges->isVisible());
    answerSaveChanges("Don't Save");
    EXPECT_FALSE(o().windowSaveChanges->isVisible());
    EXPECT_EQ(s().imageUrl, two);
    EXPECT_FALSE(s().isExportingWithAddingNewImage);
    EXPECT_TRUE(window->isVisible());
}

TEST_F(EditingScreen, ClosingAnUnchangedImageClosesAtOnce) {
    drop(writePhoto("plain.jpg", 80, 60));
    ASSERT_FALSE(screen().isChangesMade());
    ASSERT_NO_FATAL_FAILURE(clickClose());
    EXPECT_FALSE(o().windowSaveChanges->isVisible());
    EXPECT_FALSE(window->isVisible());
}

TEST_F(EditingScreen, SaveWithTheSavePanelCancelledKeepsTheEditedImageAndLetsTheWaitingFileGo) {
    const std::string one = writePhoto("one.jpg", 80, 60);
    drop(one);
    makeAnEdit();
    drop(writePhoto("two.jpg", 60, 80));
    ASSERT_TRUE(o().windowSaveChanges->isVisible());
    screen().tryToPerform("btnSaveChangesTapped:", nullptr);
    EXPECT_FALSE(o().windowSaveChanges->isVisible());
    ASSERT_NE(SavePanel::shownPanel(), nullptr);
    QMetaObject::invokeMethod(SavePanel::shownPanel()->dialog(), "reject");
    ASSERT_TRUE(waitFor([] { return !SavePanel::shownPanel(); }));
    QTest::qWait(20);
    EXPECT_EQ(s().imageUrl, one);
    // Closing afterwards asks about closing, not about the file that waited.
    ASSERT_NO_FATAL_FAILURE(clickClose());
    screen().tryToPerform("btnDontSaveChangesTapped:", nullptr);
    EXPECT_FALSE(window->isVisible());
    EXPECT_EQ(s().imageUrl, one);
}

TEST_F(EditingScreen, AfterASaveTheNextImageOpensWithoutAQuestion) {
    screen().setOutputOpener([](const std::string&) {});
    drop(writePhoto("one.jpg", 80, 60));
    makeAnEdit();
    clickSave();
    confirmSavePanel(path("saved"));
    ASSERT_TRUE(s().lastExportedImage);
    const std::string two = writePhoto("two.jpg", 60, 80);
    drop(two);
    EXPECT_FALSE(o().windowSaveChanges->isVisible());
    EXPECT_EQ(s().imageUrl, two);
}

TEST_F(EditingScreen, ClosingAnEditedImageAsksFirst) {
    drop(writePhoto("edited.jpg", 80, 60));
    makeAnEdit();
    ASSERT_NO_FATAL_FAILURE(clickClose());
    ASSERT_TRUE(o().windowSaveChanges->isVisible());
    screen().tryToPerform("btnCancelChangesTapped:", nullptr);
    EXPECT_TRUE(window->isVisible());
    QTest::mouseClick(o().btnCloseWindow, Qt::LeftButton, {}, QPoint(5, 5));
    screen().tryToPerform("btnDontSaveChangesTapped:", nullptr);
    EXPECT_FALSE(window->isVisible());
}

TEST_F(EditingScreen, ScreenshotWithAPhotoOpen) {
    // A small scene: sky, sea, sand and a red ball.
    QImage scene(640, 427, QImage::Format_RGB32);
    QPainter p(&scene);
    p.fillRect(0, 0, 640, 180, QColor(120, 170, 230));
    p.fillRect(0, 180, 640, 120, QColor(30, 90, 150));
    p.fillRect(0, 300, 640, 127, QColor(220, 200, 150));
    p.setBrush(QColor(210, 40, 40));
    p.setPen(Qt::NoPen);
    p.drawEllipse(QPoint(320, 320), 60, 60);
    p.end();
    const std::string photo = writeBytes("seaside.jpg", testing_support::imageFileBytes(scene, "jpeg"));
    chooseInOpenPanel(photo);
    ASSERT_EQ(s().imageUrl, photo);
    QApplication::processEvents();
    QImage shot = window->grab().toImage();
    ASSERT_TRUE(shot.save(QString::fromStdString(testing_support::artifactPath("editing-screen-photo-open.png"))));
    // The middle of the preview shows the ball.
    ImageView* preview = o().imgvwAfterBokesh;
    QPoint centre = preview->mapTo(window.get(), QPoint(preview->width() / 2, preview->height() * 3 / 4));
    Rgba ball = pixelAt(shot, centre.x(), centre.y());
    EXPECT_GT(ball.r, 150);
    EXPECT_LT(ball.g, 100);
}

}  // namespace
}  // namespace screen_tests
