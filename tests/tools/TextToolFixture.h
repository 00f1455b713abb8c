#pragma once
// The text tool in a shown 800 × 500 window with its panel's controls and a
// delegate that records what the tool tells the screen. Mouse events go in
// through the window system's entry, keys to the box's own editor.

#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTest>
#include <QWindow>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "controls/ControlClasses.h"
#include "controls/IMGButton.h"
#include "platform/ui/ColorWell.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/NotificationCenter.h"
#include "platform/ui/Window.h"
#include "resources/ui/ToolPanels.h"
#include "tests/support/EventLoop.h"
#include "tests/support/Fixtures.h"
#include "tools/TextWatermarkView.h"
#include "tools/ToolClasses.h"

namespace text_tool_tests {

using namespace platform;
using namespace platform::ui;
using tools::TextWatermarkView;
using tools::WatermarkRef;

struct RecordingDelegate : tools::TextWatermarkViewDelegate {
    int updates = 0;
    WatermarkRef lastOpen;
    std::vector<WatermarkRef> lastList;
    std::vector<std::string> families;
    void transformUpdatedOnTextWatermarkViewWithRotationSettingObj(const WatermarkRef& open,
                                                                   const std::vector<WatermarkRef>& list) override {
        ++updates;
        lastOpen = open;
        lastList = list;
    }
    void updateFontFamily(const std::string& family) override { families.push_back(family); }
};

class TextTool : public ::testing::Test {
protected:
    static constexpr double kW = 800, kH = 500;

    static void SetUpTestSuite() {
        controls::registerControlClasses();
        tools::registerToolClasses();
    }

    void SetUp() override {
        photo = new ImageView(Rect(0, 0, kW, kH));
        photo->setImageScaling(ImageScaling::AxesIndependently);
        QImage picture(QString::fromStdString(testing_support::examplePhotoPath("messi5.jpg")));
        if (!picture.isNull()) photo->setImage(Image::fromQImage(picture));
        window.contentView()->addSubview(photo);
        tool = new TextWatermarkView(Rect(0, 0, kW, kH));
        window.contentView()->addSubview(tool);
        resources::interface::Builder screen(nullptr);
        resources::interface::buildTextTool(screen, tool);
        panelObjects = screen.take();
        tool->setDelegate(&delegate);
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        // Keys go to the box's editor itself: the window need not be the
        // active one, and takes the activation from no test beside it.
        // As the screen opens the tool.
        tool->setIsSetTextFieldEditable(true);
        tool->enableTextEvents();
    }
    void TearDown() override { spin(1); }

    // Tool points (y up) as the window's Qt points.
    QPoint at(Point p) const { return QPoint(int(std::lround(p.x)), int(std::lround(kH - p.y))); }
    void press(Point p) { QTest::mousePress(window.windowHandle(), Qt::LeftButton, {}, at(p)); }
    void moveTo(Point p) { QTest::mouseMove(window.windowHandle(), at(p)); }
    void release(Point p) { QTest::mouseRelease(window.windowHandle(), Qt::LeftButton, {}, at(p)); }
    void click(Point p) { QTest::mouseClick(window.windowHandle(), Qt::LeftButton, {}, at(p)); }
    void drag(Point from, Point to) {
        press(from);
        moveTo(Point((from.x + to.x) / 2, (from.y + to.y) / 2));
        moveTo(to);
        release(to);
    }
    static void spin(int ms) { testing_support::runEventsFor(ms); }
    static bool waitUntil(const std::function<bool()>& condition) {
        return testing_support::runEventsUntil(condition, 10000);
    }

    // Centre of a part of the unturned editor box, in tool points.
    Point centreOf(const View* part) const {
        const Rect box = tool->vwTextContainer()->frame();
        return Point(box.x() + part->frame().midX(), box.y() + part->frame().midY());
    }
    void typeText(const char* text) {
        ASSERT_TRUE(waitUntil([&] { return tool->textField()->hasKeyboardFocus(); }));
        // Lines one by one: Return starts the next.
        const std::string all(text);
        size_t start = 0;
        while (true) {
            const size_t end = all.find('\n', start);
            QTest::keyClicks(editor(), QString::fromStdString(all.substr(start, end - start)));
            if (end == std::string::npos) break;
            QTest::keyClick(editor(), Qt::Key_Return);
            start = end + 1;
        }
    }
    // A new box with the text, committed, its box closed.
    WatermarkRef addCommitted(const char* text) {
        tool->btnAddTextWatermarkTapped();
        tool->enableTextEvents();
        typeText(text);
        WatermarkRef record = tool->waterMarkObj();
        tool->btnApplyTextWatermarkTapped();
        return record;
    }
    QPlainTextEdit* editor() const { return tool->textField()->findChild<QPlainTextEdit*>(); }
    static QLineEdit* editorOf(TextField* field) { return field->findChild<QLineEdit*>(); }
    void setHeight(double h) {
        tool->setFrame(Rect(0, 0, kW, h));
        NotificationCenter::defaultCenter().postNotificationName(tools::kNotificationWindowEndResizing);
    }

    Window window{Rect(60, 60, kW, kH), BorderlessWindowMask};
    ImageView* photo = nullptr;
    TextWatermarkView* tool = nullptr;
    TopLevelObjects panelObjects;
    RecordingDelegate delegate;
};

inline controls::IMGButton* panelButton(const TopLevelObjects& objects, const char* action) {
    auto* panel = dynamic_cast<View*>(objects.at(0).get());
    if (!panel) return nullptr;
    for (View* v : panel->subviews())
        if (auto* b = dynamic_cast<controls::IMGButton*>(v); b && b->action() == action) return b;
    return nullptr;
}

inline std::vector<ColorWell*> panelWells(const TopLevelObjects& objects) {
    std::vector<ColorWell*> wells(3, nullptr);
    if (auto* panel = dynamic_cast<View*>(objects.at(0).get()))
        for (View* v : panel->subviews())
            if (auto* w = dynamic_cast<ColorWell*>(v); w && w->tag() >= 0 && w->tag() < 3) wells[size_t(w->tag())] = w;
    return wells;
}

// Red ink of rendered text inside a rectangle of the tool, as the screen shows it.
inline int redOnScreen(TextWatermarkView& tool, const Rect& r) {
    const QImage shot = testing_support::screenShotOf(tool);
    int red = 0;
    for (int y = int(tool.frame().height() - r.maxY()); y < int(tool.frame().height() - r.y()); ++y)
        for (int x = int(r.x()); x < int(r.maxX()); ++x) {
            if (x < 0 || y < 0 || x >= shot.width() || y >= shot.height()) continue;
            const QColor c = shot.pixelColor(x, y);
            if (c.red() > 150 && c.green() < 90 && c.blue() < 90) ++red;
        }
    return red;
}

}  // namespace text_tool_tests
