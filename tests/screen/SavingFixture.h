#pragma once
// The editing screen with a save's outlets held: the files it opens, holds
// for exports, the text it types and the settle it waits for.

#include <QApplication>
#include <QFileDialog>
#include <QMenu>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QTest>
#include <QThread>

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <string>
#include <vector>

#include "platform/ui/SavePanel.h"
#include "platform/ui/SharingServicePicker.h"
#include "tests/screen/ScreenFixture.h"
#include "tools/TextWatermarkView.h"

namespace screen_tests {

// Sets or clears a folder's or a file's immutable attribute: the one
// refusal that holds for every user, the superuser too.
inline bool setImmutable(const std::string& path, bool on) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK);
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
        platform::ui::PopUpButton* popup = o().btnPopupFileFormat;
        const auto& titles = popup->itemTitles();
        const auto it = std::find(titles.begin(), titles.end(), title);
        ASSERT_NE(it, titles.end()) << title;
        popup->selectItemAtIndex(int(it - titles.begin()));
        screen().tryToPerform("selectFormat:", popup);
    }
    void cancelSavePanel() {
        platform::ui::SavePanel* panel = platform::ui::SavePanel::shownPanel();
        ASSERT_NE(panel, nullptr);
        QMetaObject::invokeMethod(panel->dialog(), "reject");
        ASSERT_TRUE(waitFor([] { return !platform::ui::SavePanel::shownPanel(); }));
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
        makeAnEdit();
        screen().setExportHook([this] {
            while (!release) QThread::msleep(5);
        });
        clickSave();
        typeInSavePanel(path("saved"));
        QMetaObject::invokeMethod(platform::ui::SavePanel::shownPanel()->dialog(), "accept");
        ASSERT_TRUE(waitFor([&] { return screen().isExporting(); }));
    }

    // Types the text into the text tool's open box and applies it.
    void commitText(const char* text) {
        ASSERT_NO_FATAL_FAILURE(typeText(text));
        o().textWatermarkView->btnApplyTextWatermarkTapped(nullptr);
    }
    // Types the text into the text tool's open box, not applying it.
    void typeText(const char* text) {
        tools::TextWatermarkView* tool = o().textWatermarkView;
        ASSERT_TRUE(tool && tool->waterMarkObj());
        tool->enableTextEvents();
        auto* editor = tool->textField()->findChild<QPlainTextEdit*>();
        ASSERT_NE(editor, nullptr);
        ASSERT_TRUE(waitFor([&] { return tool->textField()->hasKeyboardFocus(); }));
        QTest::keyClicks(editor, text);
    }
    // The work a mode, a render or a shape left for later is done.
    bool settled() {
        return !screen().renderRequests().isBusy() && !screen().maskRequests().isBusy() &&
               !screen().blendRequests().isBusy() && !screen().modeStepsPending() && !screen().shapeSettlePending();
    }
    bool waitUntilSettled() {
        QTest::qWait(120);  // past a new shape's first report
        return waitFor([&] { return settled(); });
    }
    // Clicks the button of that title that sits right in the view.
    void clickOwnButton(platform::ui::View* parent, const std::string& title) {
        for (platform::ui::View* v : parent->subviews())
            if (auto* b = dynamic_cast<platform::ui::Button*>(v); b && b->title() == title) {
                QTest::mouseClick(b, Qt::LeftButton, {}, QPoint(b->width() / 2, b->height() / 2));
                QApplication::processEvents();
                return;
            }
        FAIL() << "no button " << title;
    }
    void moveSlider(platform::ui::Slider* slider, double value) {
        slider->setDoubleValue(value);
        slider->sendAction();
    }
    // Holds the next export until `release` is set.
    void holdExports() {
        screen().setExportHook([this] {
            while (!release) QThread::msleep(5);
        });
    }
    // The share menu shown by a share, closed without a choice.
    void shareAndDismiss() {
        screen().tryToPerform("btnSocialShareImageTapped:", nullptr);
        ASSERT_TRUE(waitFor([] { return platform::ui::SharingServicePicker::shownPicker() != nullptr; }));
        platform::ui::SharingServicePicker::shownPicker()->menu()->hide();
        QApplication::processEvents();
    }

    std::vector<std::string> opened;
    std::string immutableFolder;
    std::atomic<bool> release{false};
};

}  // namespace screen_tests
