// The controls that interface files may name, each doing its one thing:
// the highlighted button's flash, the custom field's selection colour, the
// centring and top-hugging clip views, the split view's divider, the centred
// text cell, the gradient slider's bar and knob, a link held down, the image
// button's older layout, and the machine's serial number.

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>

#include "controls/CustomTextField.h"
#include "controls/HighlightedButton.h"
#include "controls/IMGButton.h"
#include "controls/LinkButton.h"
#include "controls/StyledViews.h"
#include "controls/SystemInfo.h"
#include "engine/ApplicationState.h"
#include "platform/text/TextDrawing.h"
#include "platform/ui/Window.h"
#include "tests/support/CaseNames.h"
#include "tests/support/EventLoop.h"
#include "tests/support/Fixtures.h"

using namespace platform;
using namespace platform::ui;
using namespace controls;
using testing_support::pixelAt;
using testing_support::Rgba;

namespace {

using testing_support::PrintTo;

// For tests that need a window on screen, to grab pixels, take the keyboard or receive the mouse.
// Those that check geometry or text alone do without it.
class ShownControls : public ::testing::Test {
protected:
    void SetUp() override {
        window.setBackgroundColor(Color::black());
        window.show();
        // The mouse tests send their events to windowHandle(), which exists once the window has
        // been shown, and waiting for the exposure keeps them from starting too early.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    }
    // The flag sits in state shared by the whole process, so the test that raises it would
    // otherwise change how buttons behave in later ones.
    void TearDown() override { engine::ApplicationState::shared().setIsSubWindowOpened(false); }
    // Returns the view with its own type, so a test can create, place and keep a control in one
    // statement. The tests do not delete what they add.
    template <class T>
    T* add(T* view) {
        window.contentView()->addSubview(view);
        return view;
    }
    // One fixed pixel format lets whole images be compared with each other, and keeps the alpha
    // that several checks rest on.
    static QImage shotOf(View* v) { return v->grab().toImage().convertToFormat(QImage::Format_RGBA8888); }
    Window window{Rect(0, 0, 400, 300), BorderlessWindowMask};
};

// Style 104 follows the pointer even behind a sub-window; its default
// background is grey 16, its highlighted one grey 20.
TEST_F(ShownControls, AHighlightFlashesAndReturnsUnlessASubWindowHoldsADisabledButton) {
    auto* flashing = add(new HighlightedButton(Rect(10, 10, 80, 24), "Replay"));
    auto* held = add(new HighlightedButton(Rect(100, 10, 80, 24), "Replay"));
    auto* behind = add(new View(Rect(200, 10, 80, 24)));
    for (HighlightedButton* b : {flashing, held}) {
        // The tag comes first, as it is what gives the button style 104, whose default look the
        // next call then puts on.
        b->setTag(104);
        b->setButtonDefault();
    }
    // Given a colour so that its removal by the highlight can be seen; without one the check below
    // would pass anyway.
    behind->setBackgroundColor(Color::white());
    // The two buttons differ in this alone. The sub-window flag holds for both, so it takes the
    // flag together with a disabled button to suppress the return.
    held->setEnabled(false);
    engine::ApplicationState::shared().setIsSubWindowOpened(true);

    flashing->highlight(true, flashing->frame(), behind);
    // There may be no view behind the button: null is accepted and the highlight still shows.
    held->highlight(true, held->frame(), nullptr);
    EXPECT_FALSE(behind->backgroundColor().has_value());
    EXPECT_EQ(flashing->backgroundColor(), Color::gray(20 / 255.0));
    EXPECT_EQ(held->backgroundColor(), Color::gray(20 / 255.0));
    // The highlight is set at once but goes back later, through the event loop, so the return is
    // waited for.
    ASSERT_TRUE(testing_support::runEventsUntil(
        [&] { return flashing->backgroundColor() == Color::gray(16 / 255.0); }, 5000));
    // The second button was highlighted just after the first, so a return of its own might be
    // slightly behind; the extra 20 ms give it time to show.
    testing_support::runEventsFor(20);
    EXPECT_EQ(held->backgroundColor(), Color::gray(20 / 255.0));  // no return for it
}

TEST_F(ShownControls, ACustomFieldSelectsInDarkGreyOnceItTakesTheKeys) {
    auto* field = add(new CustomTextField(Rect(10, 10, 120, 22), "selected"));
    auto* plain = add(new TextField(Rect(10, 50, 120, 22), "plain"));
    EXPECT_FALSE(field->selectedTextBackgroundColor().has_value());
    // A widget gets the keyboard focus only in an active window, so the focus is set after this
    // wait.
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    // The focus goes to the line edit inside the field, which is the widget that takes the keys.
    field->findChild<QLineEdit*>()->setFocus();
    ASSERT_TRUE(testing_support::runEventsUntil([&] { return field->selectedTextBackgroundColor().has_value(); }, 2000));
    EXPECT_EQ(*field->selectedTextBackgroundColor(), Color::gray(1.0 / 3));
    // The colour has to reach the inner line edit, which draws the selection, and not just be
    // remembered by the field.
    EXPECT_TRUE(field->findChild<QLineEdit*>()->styleSheet().contains("selection-background-color"));
    plain->findChild<QLineEdit*>()->setFocus();  // editing ends: still dark grey
    // Waits until the focus has really left; checked sooner, the colour would still be that of a
    // field being edited.
    ASSERT_TRUE(testing_support::runEventsUntil([&] { return !field->findChild<QLineEdit*>()->hasFocus(); }, 2000));
    EXPECT_EQ(field->selectedTextBackgroundColor(), Color::gray(1.0 / 3));
    // The plain field now has its turn with the keys and still gets no colour, so the grey belongs
    // to CustomTextField.
    EXPECT_FALSE(plain->selectedTextBackgroundColor().has_value());
}

TEST(VMCenteringClipView, ADocumentThatChangesSizeStaysCentredOrKeepsItsPartInView) {
    auto* clip = new VMCenteringClipView(Rect(0, 0, 400, 300));
    // The clip view has no superview here, so the test owns it.
    std::unique_ptr<View> owner(clip);
    auto* document = new View(Rect(0, 0, 800, 600));
    clip->setDocumentView(document);
    // The furthest origin is 800 - 400 by 600 - 300, so (400, 300) is just within the limit and
    // passes unchanged.
    clip->setBoundsOrigin(clip->constrainScrollPoint(Point(400, 300)));  // looking at the lower right quarter
    const Point looking = clip->lookingAt();
    // The middle of the view as a fraction of the document: (400 + 200) / 800 and (300 + 150) /
    // 600 are both 0.75.
    EXPECT_EQ(looking, Point(0.75, 0.75));
    document->setFrame(Rect(0, 0, 1600, 1200));  // zoomed in: the same part stays in view
    EXPECT_EQ(clip->lookingAt(), looking);
    // The same fraction of the larger document, less half the clip view, gives the origin (1000,
    // 750).
    EXPECT_EQ(clip->bounds().origin, Point(1600 * 0.75 - 200, 1200 * 0.75 - 150));
    document->setFrame(Rect(0, 0, 200, 100));  // smaller than the clip view: centred
    // Half of what is left over, on the negative side: (200 - 400) / 2 and (100 - 300) / 2 are
    // both -100.
    EXPECT_EQ(clip->bounds().origin, Point(-100, -100));
}

TEST(CustomClipView, HangsFromTheTopOfATallerSuperviewAndElseStaysPut) {
    View parent(Rect(0, 0, 300, 200));
    auto* clip = new CustomClipView(Rect(10, 20, 100, 50));
    parent.addSubview(clip);
    EXPECT_TRUE(clip->isFlipped());
    parent.setFrameSize(Size(300, 400));
    // Heights count from the bottom, so hanging from the top means y = 400 - 50 = 350; x is not
    // touched.
    EXPECT_EQ(clip->frame(), Rect(10, 350, 100, 50));
    clip->setFrame(Rect(10, 20, 100, 500));  // taller than its superview
    // Hanging a 500-point view in 450 points would put it at y = -50, so it keeps its 20 instead.
    parent.setFrameSize(Size(300, 450));
    EXPECT_EQ(clip->frame(), Rect(10, 20, 100, 500));
}

TEST_F(ShownControls, TheSplitViewsDividerIsSixPointsOfBlackAndLightGreyWithAGripAndDrags) {
    // 306 is 300 points to share and 6 for the divider.
    auto* split = add(new CustomizedSplitView(Rect(0, 0, 306, 100)));
    auto* left = new View(Rect(0, 0, 100, 100));
    auto* right = new View(Rect(0, 0, 100, 100));
    split->addSubview(left);
    split->addSubview(right);
    split->adjustSubviews();
    ASSERT_EQ(split->dividerRects().size(), 1u);
    EXPECT_EQ(split->dividerRects()[0], Rect(100, 0, 6, 100));
    // The left view keeps its 100 points and the right one takes the rest: 306 - 100 - 6 = 200,
    // starting past the divider at 106.
    EXPECT_EQ(right->frame(), Rect(106, 0, 200, 100));

    const QImage shot = shotOf(split);
    // Two thirds of 255 is 170.
    const int light = int(std::lround(2.0 / 3 * 255));
    // Away from the middle: black, light grey twice, black; the outer columns clear.
    struct Column {
        int x;
        Rgba colour;
    };
    // Row 10 is far enough from the middle, row 50, to miss the grip, so these six columns show
    // the plain divider.
    for (Column c : {Column{100, {0, 0, 0, 0}}, Column{101, {0, 0, 0, 255}}, Column{102, {light, light, light, 255}},
                     Column{103, {light, light, light, 255}}, Column{104, {0, 0, 0, 255}}, Column{105, {0, 0, 0, 0}}})
        EXPECT_EQ(pixelAt(shot, c.x, 10), c.colour) << c.x;
    EXPECT_EQ(pixelAt(shot, 102, 50), (Rgba{0, 0, 0, 255}));  // the grip
    // The same column is clear at row 10, so the bar of the grip reaches further out than the
    // divider's own lines.
    EXPECT_EQ(pixelAt(shot, 100, 50), (Rgba{0, 0, 0, 255}));  // the bar across it

    // Dragged, the divider shares the width between its neighbours.
    QTest::mousePress(window.windowHandle(), Qt::LeftButton, {}, split->mapTo(&window, QPoint(102, 20)));
    // Pressed two points into the divider and moved by 50, its edge goes from 100 to 150; the 300
    // points to share are then split evenly, and the right view starts at 156.
    QTest::mouseMove(window.windowHandle(), split->mapTo(&window, QPoint(152, 20)));
    QTest::mouseRelease(window.windowHandle(), Qt::LeftButton, {}, split->mapTo(&window, QPoint(152, 20)));
    EXPECT_EQ(left->frame().width(), 150);
    EXPECT_EQ(right->frame(), Rect(156, 0, 150, 100));
}

TEST(CustomTextFieldCell, ItsTextIsCentredOnItsHeightEvenWhenTallerThanIt) {
    CustomTextFieldCell cell(Rect(0, 0, 120, 10), "Tall");
    cell.setEditable(false);
    cell.setFont(Control::systemFontOfSize(30));
    // Measured, not written down, since the height depends on the fonts of the machine.
    const double text = sizeOfText("Tall", cell.font()).height;
    // If the font came out no taller than the 10-point cell, the test would not reach the case it
    // is for.
    ASSERT_GT(text, 10);
    const Rect r = cell.titleRectForBounds(cell.bounds());
    EXPECT_DOUBLE_EQ(r.height(), text);
    // The middle of the cell is 10 / 2 = 5. With text taller than the cell the rect starts below 0
    // and sticks out equally at both ends.
    EXPECT_DOUBLE_EQ(r.midY(), 5);
    EXPECT_EQ(r.x(), 2);
}

TEST_F(ShownControls, TheGradientSlidersBarsHaveSquareCornersAndItsKnobSitsInItsBox) {
    auto* slider = add(new GradientSliderCell(Rect(10, 10, 100, 30)));
    slider->setMinValue(0);
    slider->setMaxValue(100);
    // Half of the range puts the knob in the middle, so column 20 lies in the filled part and
    // column 80 in the empty one.
    slider->setDoubleValue(50);
    const Rect box = slider->knobRect();
    EXPECT_EQ(box.size, Size(20, 22));
    EXPECT_EQ(box.center(), slider->knobCenter());
    const QImage shot = shotOf(slider);
    // The bar's end pixels, in its corners, are as whole as its middle ones:
    // no rounding (rows 13 to 16 lie wholly inside the 5-point bar).
    for (int row : {13, 16}) {
        // Rounding would leave the end pixel partly clear, so its alpha would be lower than that
        // of one further in. Alpha alone is compared, so colours may differ along the bar.
        EXPECT_EQ(pixelAt(shot, 0, row).a, pixelAt(shot, 20, row).a) << row;    // the filled part
        EXPECT_EQ(pixelAt(shot, 99, row).a, pixelAt(shot, 80, row).a) << row;   // the empty part
    }
    // The knob's disc: 11 points about the box's middle.
    const Point c = slider->knobCenter();
    // The knob's centre is measured from the bottom of the 30-point slider and image rows from the
    // top.
    const int cy = int(30 - c.y);
    EXPECT_EQ(pixelAt(shot, int(c.x), cy), (Rgba{167, 166, 165, 255}));
    // The disc's radius is 5.5, so four rows from the centre is still inside it.
    EXPECT_EQ(pixelAt(shot, int(c.x), cy - 4), (Rgba{167, 166, 165, 255}));
    // Nine across and five up is about 10.3 from the centre: outside the disc though still within
    // the 20 by 22 box, which shows that the box itself is not painted.
    EXPECT_EQ(pixelAt(shot, int(c.x) + 9, cy - 5).a, 0);  // beyond the disc and the bar
}

TEST_F(ShownControls, ALinkHeldDownLooksAsItDid) {
    auto* link = add(new LinkButton(Rect(10, 10, 80, 20), "Help"));
    const QImage before = shotOf(link);
    QTest::mousePress(window.windowHandle(), Qt::LeftButton, {}, link->mapTo(&window, QPoint(40, 10)));
    // Makes sure the press arrived; a link that was never held down would match its earlier
    // picture for nothing.
    ASSERT_TRUE(link->isHighlighted());
    EXPECT_EQ(shotOf(link), before);
    QTest::mouseRelease(window.windowHandle(), Qt::LeftButton, {}, link->mapTo(&window, QPoint(40, 10)));
}

TEST(IMGButton, TheOlderLayoutFitsTheTitleToARectSplittingItWhenMultiLine) {
    IMGButton button(Rect(0, 0, 100, 40), "two words here");
    IMGButton::TitleLayout one = button.getAttributesForRect(Rect(0, 0, 300, 40));
    EXPECT_EQ(one.text, "two words here");
    // 50 is the largest size tried. The title does not fit 300 points at that size, so a smaller
    // one is chosen.
    EXPECT_LT(one.font.pointSize(), 50);
    IMGButton::TitleLayout roomy = button.getAttributesForRect(Rect(0, 0, 3000, 400));
    EXPECT_EQ(roomy.font.pointSize(), 50);  // it fits at every size
    button.setIsMultiLine(true);
    IMGButton::TitleLayout two = button.getAttributesForRect(Rect(0, 0, 100, 60));
    // The split is made at the first space, and the second space stays as it was.
    EXPECT_EQ(two.text, "two\nwords here");
    EXPECT_EQ(button.mTitle(), "two\nwords here");
    // The split text is kept apart in mTitle(), so the button's real title does not change.
    EXPECT_EQ(button.title(), "two words here");
}

struct SerialCase {
    const char* name;
    const char* content;  // none: no file
    const char* serial;   // none: no serial
};

// Blanks go from both ends, and lines after the first do not count. A line with nothing but blanks
// gives no serial at all, not an empty one.
const SerialCase kSerials[] = {
    {"OneLine", "PF2ABC12\n", "PF2ABC12"}, {"Blanks", "  C02XK1 \t\n", "C02XK1"},
    {"FirstLineOnly", "A1\nB2\n", "A1"},   {"Empty", "", nullptr},
    {"BlankLine", " \n", nullptr},         {"NoFile", nullptr, nullptr},
};

class SerialNumber : public ::testing::TestWithParam<SerialCase> {};

TEST_P(SerialNumber, IsTheFilesFirstLineTrimmedOrNone) {
    const SerialCase& c = GetParam();
    // A new folder for each case, so that in the case without a file there is none left from
    // another.
    QTemporaryDir dir;
    const QString path = QDir(dir.path()).filePath("product_serial");
    if (c.content) {
        // The file closes at the end of this block, which writes its content out before it is read
        // below.
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(c.content);
    }
    const std::optional<std::string> serial = SystemInfo::serialNumberFromFile(path.toStdString());
    if (c.serial) {
        ASSERT_TRUE(serial.has_value());
        EXPECT_EQ(*serial, c.serial);
    } else {
        EXPECT_FALSE(serial.has_value());
    }
}

// The table's names become part of the test names, so they must be unique and made of letters,
// digits or underscores.
INSTANTIATE_TEST_SUITE_P(Table, SerialNumber, ::testing::ValuesIn(kSerials),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
