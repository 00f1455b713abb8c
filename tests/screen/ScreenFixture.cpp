/*
 * Builds a real editing screen in a window for each test, drives it with synthetic mouse, drag and
 * dialog events, and takes it down again. SetUp registers the classes and clears shared state
 * before the screen exists, then announces the window and waits until it is exposed. The helpers
 * act on the same widgets a user would, and most run the event loop afterwards; slower results are
 * awaited with waitFor. A failed ASSERT in a helper leaves only that helper, so the calling test
 * carries on. Separately, preview renders can be held at a gate until a test lets them go.
 */
#include "tests/screen/ScreenFixture.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDropEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QMessageBox>
#include <QMimeData>
#include <QTest>
#include <QTimer>
#include <QUrl>

#include <cmath>
#include <condition_variable>
#include <mutex>

#include "controls/ControlClasses.h"
#include "engine/ApplicationState.h"
#include "platform/ui/Button.h"
#include "platform/ui/NotificationCenter.h"
#include "platform/ui/OpenPanel.h"
#include "platform/ui/SavePanel.h"
#include "platform/ui/UserDefaults.h"
#include "resources/ui/InterfaceFiles.h"
#include "screen/ScreenClasses.h"
#include "screen/ShellNotifications.h"
#include "tests/support/EventLoop.h"
#include "tools/ToolClasses.h"

namespace screen_tests {

using namespace platform;
using namespace platform::ui;

// Owned jointly by HeldRenders and the renderer it installs, so a render still waiting keeps the
// mutex and the condition alive even after HeldRenders is gone. Once open it stays open, and later
// renders pass without waiting.
struct HeldRenders::Gate {
    std::mutex m;
    std::condition_variable cv;
    bool open = false;
};

// Installs a renderer that blocks its calling thread until release(). Renders must therefore run
// on another thread than the one that releases them, or the test would wait for itself.
HeldRenders::HeldRenders(screen::MainScreenViewController& screen, Picture picture)
    : screen_(screen), gate_(std::make_shared<Gate>()) {
    screen.setPreviewRenderer([gate = gate_, picture](const screen::PreviewRenderInputs& in) {
        std::unique_lock lock(gate->m);
        // The predicate covers both a spurious wake-up and a gate opened before this render
        // arrived. The lock is still held while the picture is made, so held renders finish one
        // after another.
        gate->cv.wait(lock, [&] { return gate->open; });
        return picture(in);
    });
}

// Opens the gate first so that no render stays blocked, then takes the renderer out. The screen is
// held by reference and must still exist here.
HeldRenders::~HeldRenders() {
    release();
    screen_.setPreviewRenderer(nullptr);
}

void HeldRenders::release() {
    {
        // The flag changes under the mutex, otherwise a render could test it, miss the change and
        // then sleep through the notification. Calling this again is harmless, as happens when a
        // test has released before the destructor does.
        std::lock_guard lock(gate_->m);
        gate_->open = true;
    }
    gate_->cv.notify_all();
}

// Order matters throughout: classes are registered before the interface file names them, and the
// view is loaded before its outlets are read. When an ASSERT stops this method early, the test
// body is skipped but TearDown still runs.
void EditingScreen::SetUp() {
    ASSERT_TRUE(dir.isValid());
    resources::registerInterfaceFiles();
    controls::registerControlClasses();
    tools::registerToolClasses();
    screen::registerScreenClasses();
    // The application state is shared by all tests in the process, so an image or crop left by an
    // earlier one is cleared before the new screen can see it.
    engine::ApplicationState::shared().setSelectedImageFile(nullptr);
    engine::ApplicationState::shared().setCropObject(nullptr);
    // Defaults of the test's own; the tips a first mode entry offers would
    // cover the screen, so they are turned off unless a test wants them.
    UserDefaults::standardUserDefaults().useFileForTesting(path("defaults.ini"));
    // Written after the switch to the test's own file, so the setting lands there.
    UserDefaults::standardUserDefaults().setBool(true, "dontShowTips");
    window = std::make_unique<TitleBarWindow>(Rect(50, 50, 1220, 700));
    screen_ = std::make_unique<screen::MainScreenViewController>();
    View* container = window->contentView();
    View* view = screen_->view();
    ASSERT_NE(view, nullptr);
    // The controls the tests work with come from the interface file.
    const screen::MainScreenOutlets& c = screen_->outlets();
    // Pairs each outlet with its name so that a failure below says which one the interface file
    // left unconnected.
    const std::pair<const char*, const QWidget*> connected[] = {
        {"vwTopContainer", c.vwTopContainer}, {"btnCloseWindow", c.btnCloseWindow}, {"btnAddPhoto", c.btnAddPhoto},
        {"btnExport", c.btnExport}, {"btnShareService", c.btnShareService}, {"txtZoomLevel", c.txtZoomLevel},
        {"imgDualModeDivider", c.imgDualModeDivider}, {"vwMainContainer", c.vwMainContainer},
        {"leftBox", c.leftBox}, {"txtAddPhoto", c.txtAddPhoto}, {"vwPreviewContainer", c.vwPreviewContainer},
        {"imgvwBeforeBokesh", c.imgvwBeforeBokesh}, {"imgvwAfterBokesh", c.imgvwAfterBokesh}, {"imgBG", c.imgBG},
        {"touchDrawView", c.touchDrawView}, {"paintView", c.paintView}, {"brushImageView", c.brushImageView},
        {"textWatermarkView", c.textWatermarkView}, {"progressBar", c.progressBar}, {"vwBottom", c.vwBottom},
        {"txtPhotoSize", c.txtPhotoSize}, {"txtPhotoDimensions", c.txtPhotoDimensions},
        {"txtFilePath", c.txtFilePath}, {"vwRightContainer", c.vwRightContainer}, {"btnPaint", c.btnPaint},
        {"btnEraser", c.btnEraser}, {"btnForground", c.btnForground}, {"btnBackground", c.btnBackground},
        {"sliderWarmth", c.sliderWarmth}, {"sliderSaturation", c.sliderSaturation},
        {"sliderHighlights", c.sliderHighlights}, {"vwLoading", c.vwLoading},
        {"disableMainContainerVw", c.disableMainContainerVw}, {"windowSaveChanges", c.windowSaveChanges},
        {"lblSaveChangeHeader", c.lblSaveChangeHeader},
    };
    for (const auto& [name, widget] : connected) ASSERT_NE(widget, nullptr) << name;
    container->addSubview(view);
    view->setFrame(container->bounds());
    NotificationCenter::defaultCenter().postNotificationName("notificationSetupHeader", {},
                                                             {{"WINDOW_OBJECT", static_cast<Window*>(window.get())}});
    // As the window controller does right after the notice.
    window->setFrame(Rect(50, 50, 1220, 700), true);
    window->makeKeyAndOrderFront();
    // Painting and mouse events need a window that is really on the display, and showing it takes
    // effect only after some events have run.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
}

// Alerts are found through the window, so they are dismissed while it exists. The screen goes
// before the window that holds its view, and queued events are run before the defaults are
// switched away from the test's file.
void EditingScreen::TearDown() {
    dismissAlerts();
    screen_.reset();
    window.reset();
    QApplication::processEvents();
    UserDefaults::standardUserDefaults().useFileForTesting("");
}

// Keeps the window's origin. The wait lets the resize reach the views before the two notices are
// posted by hand, first resized and then end of resizing.
void EditingScreen::resizeWindow(double width, double height) {
    const Rect f = window->frame();
    window->setFrame(Rect(f.x(), f.y(), width, height), true);
    QTest::qWait(50);
    auto& centre = NotificationCenter::defaultCenter();
    centre.postNotificationName(screen::kNotificationWindowResized);
    centre.postNotificationName(screen::kNotificationWindowEndResizing);
}

std::string EditingScreen::path(const std::string& name) const { return dir.filePath(QString::fromStdString(name)).toStdString(); }

std::string EditingScreen::writeBytes(const std::string& name, const QByteArray& bytes) {
    testing_support::writeFile(path(name), bytes);
    return path(name);
}

// JPEG is lossy, so a photo read back matches the marked picture only closely; compare it with a
// tolerance.
std::string EditingScreen::writePhoto(const std::string& name, int w, int h, const testing_support::Tags& tags) {
    return writeBytes(name, testing_support::imageFileBytes(testing_support::markedImage(w, h), "jpeg", tags));
}

void EditingScreen::chooseInOpenPanel(const std::string& file) {
    ASSERT_NE(o().btnAddPhoto, nullptr);
    QTest::mouseClick(o().btnAddPhoto, Qt::LeftButton, {}, QPoint(10, 10));
    chooseInShownOpenPanel(file);
}

void EditingScreen::chooseInShownOpenPanel(const std::string& file) {
    OpenPanel* panel = OpenPanel::shownPanel();
    ASSERT_NE(panel, nullptr);
    panel->dialog()->selectFile(QString::fromStdString(file));
    // QFileDialog declares accept() as protected, so it is called by name through the meta-object.
    // The events run next let the panel's answer reach the screen.
    QMetaObject::invokeMethod(panel->dialog(), "accept");
    QApplication::processEvents();
}

// Without an area the file goes to the left box. sendEvent returns only after the event is
// handled, so the mime data can live on the stack.
void EditingScreen::drop(const std::string& file, View* area) {
    if (!area) area = o().leftBox;
    ASSERT_NE(area, nullptr);
    QMimeData mime;
    mime.setUrls({QUrl::fromLocalFile(QString::fromStdString(file))});
    QPointF at(20, 20);
    QDragEnterEvent enter(at.toPoint(), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(area, &enter);
    // Qt sends no drop to a widget that refused the drag, so a refused enter event must end the
    // helper here.
    ASSERT_TRUE(enter.isAccepted());
    QDropEvent dropped(at, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(area, &dropped);
}

// Searches all descendants of the parent, not just its direct children. The loop doesn't stop at a
// match, so with two buttons of the same title the last one is clicked.
void EditingScreen::clickButtonIn(const View* parent, const std::string& title) {
    ASSERT_NE(parent, nullptr);
    Button* found = nullptr;
    // Through dynamic_cast: Button has no meta-object of its own, so a
    // qobject_cast would take any push button for one.
    for (QWidget* w : parent->findChildren<QWidget*>())
        if (auto* b = dynamic_cast<Button*>(w); b && b->title() == title) found = b;
    ASSERT_NE(found, nullptr) << title;
    QTest::mouseClick(found, Qt::LeftButton, {}, QPoint(found->width() / 2, found->height() / 2));
    QApplication::processEvents();
}

// The sheet must already be visible. The first button with the title is clicked and the method
// returns at once, as the click may close the sheet whose children are being walked; the failure
// at the end is reached only without a match.
void EditingScreen::answerSaveChanges(const std::string& title) {
    ASSERT_NE(o().windowSaveChanges, nullptr);
    ASSERT_TRUE(o().windowSaveChanges->isVisible());
    // Button has no meta-object of its own, so Qt's findChildren<Button*>
    // would hand back every view: the buttons are told apart by their type.
    for (QWidget* child : o().windowSaveChanges->findChildren<QWidget*>()) {
        auto* button = dynamic_cast<Button*>(child);
        if (!button || button->title() != title) continue;
        QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(5, 5));
        QApplication::processEvents();
        return;
    }
    FAIL() << "no button " << title << " on the save-changes sheet";
}

// Finds only boxes that descend from the window. The visibility test is needed because a closed
// box can remain its child.
QMessageBox* EditingScreen::shownAlert() const {
    for (QMessageBox* box : window->findChildren<QMessageBox*>())
        if (box->isVisible()) return box;
    return nullptr;
}

// Without a window, after a SetUp that stopped early, there is nothing to do. Otherwise the first
// button of each visible box is clicked, and the loop ends only because each click closes its box.
void EditingScreen::dismissAlerts() {
    if (!window) return;
    while (QMessageBox* box = shownAlert()) box->buttons().front()->click();
    QApplication::processEvents();
}

// Writes the value straight into the saved record through a reference, past the slider and its
// handler. The size check comes first because the tool type is used as an index.
void EditingScreen::makeAnEdit() {
    auto& records = s().arrSavedSlidersSettingsObjects;
    ASSERT_GT(records.size(), size_t(screen::ToolTypeCircular));
    records[screen::ToolTypeCircular].blurAmount = 99;
}

// Polls every 10 ms for up to 500 rounds, about 5 seconds, times the time scale; a scale of 2
// gives 1000 rounds. qWait runs the event loop, so queued results can arrive. The condition is
// called repeatedly and once more at the end, so it must have no side effects.
bool EditingScreen::waitFor(const std::function<bool()>& condition) {
    for (int i = 0; i < 500 * testing_support::timeScale() && !condition(); ++i) QTest::qWait(10);
    return condition();
}

void EditingScreen::clickSave() {
    // A click on a disabled button does nothing, so this check keeps the failure at its cause.
    ASSERT_TRUE(o().btnExport->isEnabled());
    QTest::mouseClick(o().btnExport, Qt::LeftButton, {}, QPoint(5, 5));
    QApplication::processEvents();
}

void EditingScreen::clickClose() {
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    QTest::mouseClick(o().btnCloseWindow, Qt::LeftButton, {}, QPoint(5, 5));
    QApplication::processEvents();
}

// Splits the path the way the panel wants it: "/tmp/a/out.jpg" becomes the directory "/tmp/a" and
// the name "out.jpg". The field is looked up by the object name that Qt's own file dialog gives
// it, which a native dialog would not have.
void EditingScreen::typeInSavePanel(const std::string& file) {
    SavePanel* panel = SavePanel::shownPanel();
    ASSERT_NE(panel, nullptr);
    const QFileInfo info(QString::fromStdString(file));
    panel->setDirectory(info.absolutePath().toStdString());
    panel->setNameFieldStringValue(info.fileName().toStdString());
    auto* field = panel->dialog()->findChild<QLineEdit*>("fileNameEdit");
    ASSERT_NE(field, nullptr);
    EXPECT_EQ(field->text(), info.fileName());
}

void EditingScreen::confirmSavePanel(const std::string& file) {
    typeInSavePanel(file);
    // Armed before accept, because an existing file makes the dialog ask about overwriting in a
    // modal box that would block here. The timer fires inside that box's event loop and clicks
    // Yes; when nothing is asked it finds no box and does nothing.
    QTimer::singleShot(100, [] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget()))
            if (QAbstractButton* yes = box->button(QMessageBox::Yes)) yes->click();
    });
    QMetaObject::invokeMethod(SavePanel::shownPanel()->dialog(), "accept");
    ASSERT_TRUE(waitFor([&] { return !SavePanel::shownPanel(); }));
    QTest::qWait(50);  // the panel's answer arrives from the event loop
    // The pause above matters for this check: before the answer has arrived no export has started,
    // and isExporting() would be false too early.
    ASSERT_TRUE(waitFor([&] { return !screen().isExporting(); }));
    QTest::qWait(20);
}

void EditingScreen::paintCircleOnCanvas(double radius) {
    tools::AKPaintView* canvas = o().paintView;
    ASSERT_NE(canvas, nullptr);
    // The real pointer of a shared test display may have hidden it by
    // leaving the image; the user's pointer is over it while painting.
    canvas->setHidden(false);
    // The radius is a fraction of the canvas width. On a 400 by 300 canvas, 0.25 gives 100 pixels
    // around (200, 150), so the stroke starts at (300, 150).
    const double cx = canvas->width() / 2.0, cy = canvas->height() / 2.0, r = radius * canvas->width();
    auto at = [&](double a) { return QPoint(int(cx + r * std::cos(a)), int(cy + r * std::sin(a))); };
    QTest::mousePress(canvas, Qt::LeftButton, {}, at(0));
    // 72 steps of 5 degrees each; the last one is back at the starting angle, so the outline is
    // closed before the button is released.
    for (int i = 1; i <= 72; ++i) QTest::mouseMove(canvas, at(i * 2 * M_PI / 72));
    QTest::mouseRelease(canvas, Qt::LeftButton, {}, at(0));
}

// Mean absolute difference per colour channel, from 0 to 255. Images of different sizes give 1e9,
// which fails any sensible upper limit. The images must not be empty, as the sum is divided by the
// pixel count.
double EditingScreen::meanDifference(const QImage& a, const QImage& b) {
    if (a.size() != b.size()) return 1e9;
    const QImage x = a.convertToFormat(QImage::Format_RGB888), y = b.convertToFormat(QImage::Format_RGB888);
    double sum = 0;
    for (int r = 0; r < x.height(); ++r) {
        // Rows are fetched one by one because QImage pads them to multiples of four bytes. RGB888
        // has three bytes per pixel and no alpha, so in a 2 by 1 image a single channel off by 12
        // gives 12 / 6 = 2.
        const uchar *p = x.constScanLine(r), *q = y.constScanLine(r);
        for (int i = 0; i < 3 * x.width(); ++i) sum += std::abs(int(p[i]) - int(q[i]));
    }
    return sum / (3.0 * x.width() * x.height());
}

}  // namespace screen_tests
