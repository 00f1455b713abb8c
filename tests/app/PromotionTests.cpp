// The promotion window shown on quit: the products not installed (found by
// their desktop entries), one page control, the pages staying inside the
// list, and how closing the windows ends the program.

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <cstdlib>
#include <optional>

#include "app/AppDelegate.h"
#include "app/ApplicationClasses.h"
#include "app/MainWindowController.h"
#include "app/PageControl.h"
#include "platform/ui/Button.h"
#include "platform/ui/TextField.h"
#include "platform/ui/TitleBarWindow.h"
#include "platform/ui/UserDefaults.h"
#include "resources/PromotionList.h"
#include "resources/ui/InterfaceFiles.h"
#include "tests/app/LoopRun.h"
#include "tests/support/Fixtures.h"

using namespace platform;
using namespace platform::ui;
using app::AppDelegate;
using app::PageControl;

namespace {

// Sets an environment variable for the test's length.
class ScopedEnv {
public:
    // The old value is copied before setenv runs, since the text getenv points to may not survive
    // the change. A variable that was not set leaves old_ empty, which is not the same as one set
    // to an empty string.
    ScopedEnv(const char* name, const std::string& value) : name_(name) {
        if (const char* old = std::getenv(name)) old_ = old;
        setenv(name, value.c_str(), 1);
    }
    // The restore has two ways because setting a variable to nothing would not undo setting one
    // that did not exist.
    ~ScopedEnv() {
        if (old_)
            setenv(name_, old_->c_str(), 1);
        else
            unsetenv(name_);
    }

private:
    // The pointer is kept, not the text, so the name must outlive the object; the string literals
    // used here do.
    const char* name_;
    std::optional<std::string> old_;
};

// The two XDG variables are changed while the fixture is constructed, before SetUp loads the menu,
// so a search for desktop entries through them meets the test's empty folders and not the
// machine's own.
class Promotion : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        for (const char* sub : {"home/applications", "one/applications", "two/applications"})
            ASSERT_TRUE(QDir().mkpath(dir.filePath(sub)));
        // Comes before the menu is loaded, so that defaults read during the load come from the
        // test's own file.
        UserDefaults::standardUserDefaults().useFileForTesting(dir.filePath("defaults.ini").toStdString());
        resources::registerInterfaceFiles();
        app::registerApplicationClasses();
        objects = *InterfaceFile::load("MainMenu", &Application::sharedApplication());
        // Asked for after the load. A null here is a fatal failure in SetUp, which keeps the test
        // body from running and using the pointer.
        delegate = AppDelegate::shared();
        ASSERT_NE(delegate, nullptr);
    }
    void TearDown() override {
        // The menu and the delegate are taken off the shared application before the loaded objects
        // are let go, since the application lives on into the next test.
        Application::sharedApplication().setMainMenu(nullptr);
        Application::sharedApplication().setDelegate(nullptr);
        objects.clear();
        // Pending events run while the defaults still point into the temporary folder, so a late
        // write does not land elsewhere.
        QCoreApplication::processEvents();
        UserDefaults::standardUserDefaults().useFileForTesting("");
    }
    // Puts an entry into "home", "one" or "two", whose applications folders SetUp has made. The
    // entry has no Name key, so the file name is what can tell products apart. A failed ASSERT
    // leaves this helper alone, which is why callers wrap it in ASSERT_NO_FATAL_FAILURE.
    void install(const char* folder, const char* file) {
        QFile entry(dir.filePath(QString(folder) + "/applications/" + file));
        ASSERT_TRUE(entry.open(QIODevice::WriteOnly));
        entry.write("[Desktop Entry]\nType=Application\n");
    }
    // Keeps the delegate's order, which the tests compare too. An entry without "appName" makes
    // at() throw, so it fails the test instead of passing as a blank.
    std::vector<std::string> names() const {
        std::vector<std::string> result;
        for (const auto& entry : delegate->arrOurApps()) result.push_back(entry.at("appName"));
        return result;
    }
    // Searches the window's whole widget tree by C++ type, so a second control left behind by a
    // repeated setup is counted wherever it was put.
    size_t pageControlsInWindow() const {
        size_t count = 0;
        for (QWidget* w : delegate->windowPromotion()->findChildren<QWidget*>())
            if (dynamic_cast<PageControl*>(w)) ++count;
        return count;
    }
    std::string shownName() const { return delegate->lblAppName()->stringValue(); }
    // The pointer is tested first, so a run's polling may call this before there is a window.
    bool promotionShown() const { return delegate->windowPromotion() && delegate->windowPromotion()->isVisible(); }

    // Must stay above the two variables: their values are built from its path, and being destroyed
    // after them it outlasts the settings that name it.
    QTemporaryDir dir;
    ScopedEnv dataHome{"XDG_DATA_HOME", dir.filePath("home").toStdString()};
    ScopedEnv dataDirs{"XDG_DATA_DIRS", (dir.filePath("one") + ":" + dir.filePath("two")).toStdString()};
    TopLevelObjects objects;
    AppDelegate* delegate = nullptr;
};

}  // namespace

TEST_F(Promotion, TheProductListIsReadFromItsDataFile) {
    const auto entries = resources::promotionEntries();
    // Fatal, because back() below needs a list that is not empty.
    ASSERT_EQ(entries.size(), 5u);
    for (const auto& entry : entries) {
        for (const char* key : {"appName", "imageName", "Desc", "url"}) EXPECT_FALSE(entry.at(key).empty()) << key;
    }
    EXPECT_EQ(entries.back().at("appName"), "Vistrane");
    // A file that cannot be found gives an empty list, not an exception.
    EXPECT_TRUE(resources::promotionEntriesFromFile(dir.filePath("missing.json").toStdString()).empty());
}

TEST_F(Promotion, InstalledProductsAreLeftOutByTheirDesktopEntries) {
    delegate->promotionWindowSetup();
    EXPECT_EQ(names(), (std::vector<std::string>{"Lumaframe", "Colorwick", "Snapsieve", "Quietshade", "Vistrane"}));
    // Three files, two matches: letter case in the file name does not matter and the second search
    // folder counts, but quietshade.txt lacks the .desktop ending. Five products less two leaves
    // three.
    ASSERT_NO_FATAL_FAILURE(install("home", "lumaframe.desktop"));
    ASSERT_NO_FATAL_FAILURE(install("two", "Snapsieve.desktop"));
    ASSERT_NO_FATAL_FAILURE(install("one", "quietshade.txt"));
    EXPECT_TRUE(AppDelegate::isApplicationInstalledWithName("Lumaframe"));
    EXPECT_FALSE(AppDelegate::isApplicationInstalledWithName("../home/applications/lumaframe"));
    // The list changes when the setup runs again, not when a file appears, so this call has to
    // follow the installs.
    delegate->promotionWindowSetup();
    EXPECT_EQ(names(), (std::vector<std::string>{"Colorwick", "Quietshade", "Vistrane"}));
    EXPECT_EQ(shownName(), "Colorwick");
    // Set up again and again: one page control, with a page per product.
    delegate->promotionWindowSetup();
    EXPECT_EQ(pageControlsInWindow(), 1u);
    ASSERT_NE(delegate->promotionPageControl(), nullptr);
    EXPECT_EQ(delegate->promotionPageControl()->numberOfPages(), 3);
    const Rect f = delegate->promotionPageControl()->frame();
    EXPECT_EQ(f.y(), 50);
    // The half point of slack lets a position rounded to whole points pass.
    EXPECT_NEAR(f.midX(), delegate->windowPromotion()->frame().width() / 2, 0.5);
    // Three pages of 25 with two gaps of 5 between them make 85.
    EXPECT_EQ(f.width(), 3 * 25 + 2 * 5);
}

TEST_F(Promotion, PagesStayInsideTheList) {
    delegate->promotionWindowSetup();
    // This reference is used after later setups as well, so the test relies on
    // promotionWindowSetup keeping the same control and changing its pages.
    PageControl& control = *delegate->promotionPageControl();
    // Rotation: round the five and back to the first.
    for (int step = 1; step <= 6; ++step) {
        delegate->changeAppDetail();
        // Steps 1 to 4 give their own number, step 5 gives 0 and step 6 gives 1, so the rotation
        // ends on the second product, Colorwick.
        EXPECT_EQ(delegate->selectedRecommendedAppIndex(), step % 5);
        EXPECT_EQ(control.currentPage(), step % 5);
    }
    EXPECT_EQ(shownName(), "Colorwick");
    // Picks outside the list change nothing.
    for (long index : {5L, 42L, -1L}) {
        // 5 is the first index past the five products and -1 the last before them; the index stays
        // at the 1 the rotation left.
        delegate->pageControl(control, index);
        EXPECT_EQ(delegate->selectedRecommendedAppIndex(), 1) << index;
    }
    delegate->pageControl(control, 3);
    EXPECT_EQ(shownName(), "Quietshade");

    // One product left: the rotation stays on it.
    for (const char* file : {"lumaframe", "colorwick", "snapsieve", "quietshade"})
        ASSERT_NO_FATAL_FAILURE(install("one", (std::string(file) + ".desktop").c_str()));
    // The index was 3 before this, which a list of one does not have, so the setup must start
    // again from 0.
    delegate->promotionWindowSetup();
    EXPECT_EQ(delegate->selectedRecommendedAppIndex(), 0);
    delegate->changeAppDetail();
    EXPECT_EQ(delegate->selectedRecommendedAppIndex(), 0);
    EXPECT_EQ(shownName(), "Vistrane");

    // None left: no page, and nothing moves.
    ASSERT_NO_FATAL_FAILURE(install("two", "vistrane.desktop"));
    delegate->promotionWindowSetup();
    EXPECT_TRUE(delegate->arrOurApps().empty());
    EXPECT_EQ(control.numberOfPages(), 0);
    // With an empty list, rotating, picking and opening must each return without touching an
    // entry. Getting past the three calls is the check.
    delegate->changeAppDetail();
    delegate->pageControl(control, 0);
    delegate->btnOpenSuggestedAppTapped(nullptr);
    EXPECT_EQ(pageControlsInWindow(), 1u);
}

TEST_F(Promotion, ClosingTheMainWindowShowsItAndItsQuitEndsTheProgramStoringTheBox) {
    Application::sharedApplication().finishLaunching();
    TitleBarWindow* main = delegate->mainWindowController()->windowMain();
    ASSERT_NE(main, nullptr);
    // A product installed since launch is not offered at quit.
    ASSERT_NO_FATAL_FAILURE(install("home", "Colorwick.desktop"));
    // Filled in by the step inside the loop and checked after it, so a run in which the window
    // never appears fails here as well as by its exit code.
    bool shown = false, rotating = false;
    std::vector<std::string> offered;
    LoopRun run;
    // The close is played from inside the loop because an exit asked for before exec() has started
    // has no effect.
    run.soon([&] { main->performClose(); });
    run.when([&] { return promotionShown(); }, [&] {
        shown = true;
        // Both are read before the quit button is pressed, while the window is still being shown.
        rotating = delegate->isRotatingApps();
        offered = names();
        delegate->windowPromotion()->grab().save(
            QString::fromStdString(testing_support::artifactPath("promotion-window.png")));
        delegate->btnCheckDontShow()->setState(ControlStateValueOn);
        delegate->btnQuitApp(nullptr);
    });
    // A run that nothing ends returns 99 after ten seconds, so 0 tells a real quit from a hang.
    EXPECT_EQ(run.exec(), 0);
    EXPECT_TRUE(shown);
    EXPECT_TRUE(rotating);
    // Colorwick was installed after finishLaunching, so its absence shows that the list was made
    // afresh for the quit.
    EXPECT_EQ(offered, (std::vector<std::string>{"Lumaframe", "Snapsieve", "Quietshade", "Vistrane"}));
    EXPECT_TRUE(UserDefaults::standardUserDefaults().boolForKey("notShowPromotionWindow"));
}

TEST_F(Promotion, PickingADotStopsTheRotation) {
    Application::sharedApplication().finishLaunching();
    LoopRun run;
    run.soon([&] { delegate->mainWindowController()->windowMain()->performClose(); });
    // Each starts as the opposite of what is expected, so a step that never runs fails both
    // checks.
    bool rotatingBefore = false, rotatingAfter = true;
    run.when([&] { return promotionShown(); }, [&] {
        rotatingBefore = delegate->isRotatingApps();
        PageControl* control = delegate->promotionPageControl();
        const Rect dot = control->frameOfPage(2);
        // The page's frame is measured from the bottom and Qt's mouse position from the top, so
        // the height less midY gives the row to click.
        QTest::mouseClick(control, Qt::LeftButton, {},
                          QPoint(int(dot.midX()), int(control->frame().height() - dot.midY())));
        // Read before the window closes, so that the click and not the close accounts for the
        // stop.
        rotatingAfter = delegate->isRotatingApps();
        delegate->windowPromotion()->close();
    });
    EXPECT_EQ(run.exec(), 0);
    EXPECT_TRUE(rotatingBefore);
    EXPECT_FALSE(rotatingAfter);
    EXPECT_EQ(delegate->selectedRecommendedAppIndex(), 2);
    // Closed with the box off: the key is left as it was.
    EXPECT_FALSE(UserDefaults::standardUserDefaults().hasKey("notShowPromotionWindow"));
}

TEST_F(Promotion, WithTheWindowTurnedOffClosingTheMainWindowEndsAtOnce) {
    // Set before the launch, so the choice is in place whenever the program reads it.
    UserDefaults::standardUserDefaults().setBool(true, "notShowPromotionWindow");
    Application::sharedApplication().finishLaunching();
    LoopRun run;
    run.soon([&] { delegate->mainWindowController()->windowMain()->performClose(); });
    EXPECT_EQ(run.exec(), 0);
    EXPECT_FALSE(delegate->windowPromotion()->isVisible());
}

TEST_F(Promotion, OtherWindowsCloseWithoutEndingAnything) {
    Application::sharedApplication().finishLaunching();
    Window panel(Rect(0, 0, 200, 100), TitledWindowMask);
    panel.show();
    LoopRun run;
    // Once the close has been handled, a turn of the loop later: a close
    // that ended the program has ended the loop by then.
    run.soon([&] {
        panel.close();
        run.afterMainQueue([&] { run.soon([] { QCoreApplication::exit(7); }); });
    });
    // 7 is neither the 0 of a normal quit nor the 99 of giving up, so it proves that the loop was
    // still running when the test's own exit came.
    EXPECT_EQ(run.exec(), 7);
    EXPECT_FALSE(delegate->windowPromotion()->isVisible());
}
