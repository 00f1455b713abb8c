#pragma once
// The editing screen in a main window as the program sets it up: the
// interface file loaded, the view installed, the window announced. Photos
// are small JPEGs written by Qt into a private folder.

#include <gtest/gtest.h>

#include <QImage>
#include <QMessageBox>
#include <QTemporaryDir>

#include <functional>
#include <memory>
#include <string>

#include "platform/ui/TitleBarWindow.h"
#include "screen/MainScreenViewController.h"
#include "tests/support/ImageFiles.h"

namespace screen_tests {

// Holds the screen's preview renders back until released (at the latest
// when it goes); each then answers with the picture made of its inputs.
class HeldRenders {
public:
    using Picture = std::function<platform::ImageRef(const screen::PreviewRenderInputs&)>;
    HeldRenders(screen::MainScreenViewController& screen, Picture picture);
    ~HeldRenders();
    HeldRenders(const HeldRenders&) = delete;
    HeldRenders& operator=(const HeldRenders&) = delete;
    void release();

private:
    struct Gate;
    screen::MainScreenViewController& screen_;
    std::shared_ptr<Gate> gate_;
};

class EditingScreen : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    screen::MainScreenViewController& screen() { return *screen_; }
    const screen::MainScreenOutlets& o() const { return screen_->outlets(); }
    screen::MainScreenState& s() { return screen_->state(); }

    // A JPEG of the marked picture (red block top left, green top right).
    std::string writePhoto(const std::string& name, int w, int h, const testing_support::Tags& tags = {});
    std::string writeBytes(const std::string& name, const QByteArray& bytes);
    std::string path(const std::string& name) const;

    // Chooses the file in the open panel that the open button shows.
    void chooseInOpenPanel(const std::string& file);
    // Chooses the file in the open panel that is showing now.
    void chooseInShownOpenPanel(const std::string& file);
    // Drops the file on the area (by default the empty-state drop area).
    void drop(const std::string& file, platform::ui::View* area = nullptr);
    // Clicks the button of that title inside the view (the last one found
    // among all its descendants), as the user does.
    void clickButtonIn(const platform::ui::View* parent, const std::string& title);
    // Clicks the save-changes sheet's button of that title.
    void answerSaveChanges(const std::string& title);
    // The window to the size, then the two notices the window controller
    // posts for a resize and its end.
    void resizeWindow(double width, double height);
    // The sheet alert shown over the window, if any.
    QMessageBox* shownAlert() const;
    void dismissAlerts();
    // An edit the question must see and no render of another mode shows:
    // the Circular mode's kept blur.
    void makeAnEdit();
    // Runs the event loop until the condition holds (or a generous limit).
    static bool waitFor(const std::function<bool()>& condition);

    // The save button, clicked as the user does; it shows the save panel.
    void clickSave();
    // The close button, clicked on the key window as the user does.
    void clickClose();
    // Types the file's folder and name into the shown save panel.
    static void typeInSavePanel(const std::string& file);
    // Confirms the file in the shown save panel (answering "replace" if
    // asked) and waits for the export it starts.
    void confirmSavePanel(const std::string& file);
    // A closed stroke on the painting canvas around its centre, of the
    // radius in fractions of the canvas's width, as the user paints it.
    void paintCircleOnCanvas(double radius);
    // Mean difference per channel of two pictures of one size; large when the sizes differ.
    static double meanDifference(const QImage& a, const QImage& b);

    QTemporaryDir dir;
    std::unique_ptr<platform::ui::TitleBarWindow> window;
    std::unique_ptr<screen::MainScreenViewController> screen_;
};

}  // namespace screen_tests
