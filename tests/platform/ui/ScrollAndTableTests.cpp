/*
 * Checks how views, scroll views and tables place things, and how a window handles sheets. Frames
 * and bounds are y up unless a view is flipped, while Qt geometry and mouse points are y down, so
 * several checks state one place in both systems. Scrolling moves the bounds origin of the scroll
 * view's content view, and the scroller's value follows it, with 0 at the document's top. The
 * table asks a data source and a delegate for its rows and tells the delegate when the selection
 * changes.
 */
#include <gtest/gtest.h>

#include <QTest>

#include "platform/ui/ScrollView.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TextField.h"
#include "platform/ui/Window.h"

using namespace platform;
using namespace platform::ui;

namespace {

TEST(ViewBounds, AMovedOriginShiftsSubviewsAndConversions) {
    Window window(Rect(0, 0, 200, 200), BorderlessWindowMask);
    auto* clip = new View(Rect(0, 0, 100, 100));
    auto* child = new View(Rect(0, 0, 100, 300));
    window.contentView()->addSubview(clip);
    clip->addSubview(child);
    // The clip now shows y 200 to 300 of a child 300 high. The child's top edge meets the clip's
    // top edge, which is why its Qt geometry starts at 0.
    clip->setBoundsOrigin(Point(0, 200));  // shows the child's top third
    EXPECT_EQ(clip->bounds(), Rect(0, 200, 100, 100));
    EXPECT_EQ(child->geometry(), QRect(0, 0, 100, 300));
    // The child's frame origin is 0,0 in the clip's bounds, so the point keeps its numbers however
    // far the clip is scrolled.
    EXPECT_EQ(child->convertPointToView(Point(10, 250), clip), Point(10, 250));
    // A null target means the window's coordinates: 250 less the bounds origin of 200 gives 50.
    EXPECT_EQ(clip->convertPointToView(Point(10, 250), nullptr), Point(10, 50));
}

class Scrolling : public ::testing::Test {
protected:
    void SetUp() override {
        window.contentView()->addSubview(scroll);
        scroll->setHasVerticalScroller(true);
        scroll->setDocumentView(document);
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        ASSERT_NE(scroll->verticalScroller(), nullptr);
    }
    double originY() const { return scroll->contentView()->bounds().origin.y; }

    Window window{Rect(0, 0, 200, 200), BorderlessWindowMask};
    // The fixture does not delete these two; SetUp puts both into the window's view tree.
    ScrollView* scroll = new ScrollView(Rect(0, 0, 200, 200));
    View* document = new View(Rect(0, 0, 200, 1000));
};

TEST_F(Scrolling, ShowingTheTopPutsTheKnobAtZero) {
    EXPECT_EQ(originY(), 0);  // y up: the document's bottom
    // With 1000 points of document in a 200 point clip the origin runs from 0 to 800. Origin 0 is
    // the bottom, hence knob value 1, and the knob covers 200 / 1000 = 0.2 of its track.
    EXPECT_DOUBLE_EQ(scroll->verticalScroller()->floatValue(), 1);
    EXPECT_DOUBLE_EQ(scroll->verticalScroller()->knobProportion(), 0.2);
    scroll->scrollToPoint(Point(0, 1000 - 200));
    EXPECT_DOUBLE_EQ(scroll->verticalScroller()->floatValue(), 0);
    EXPECT_EQ(scroll->contentView()->documentVisibleRect(), Rect(0, 800, 200, 200));
    scroll->scrollToPoint(Point(0, 5000));  // kept inside the document
    // The limit is 1000 - 200 = 800, the highest origin at which the document still fills the
    // clip.
    EXPECT_EQ(originY(), 800);
}

TEST_F(Scrolling, TheWheelAndTheKnobScroll) {
    scroll->scrollToPoint(Point(0, 800));
    // Sent to the scroll view itself: Qt passes only real wheel events up from the document.
    QWheelEvent down(QPointF(50, 50), scroll->mapToGlobal(QPointF(50, 50)), QPoint(), QPoint(0, -240),
                     Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(scroll, &down);
    // One wheel notch is 120 units, so -240 scrolls two lines down, which lowers the origin in a
    // y-up document.
    EXPECT_EQ(originY(), 800 - 2 * ScrollView::kLineScroll);

    Scroller* knob = scroll->verticalScroller();
    // Mouse points are y down, so the knob's y-up middle is taken from the scroller's height.
    QPoint mid(int(Scroller::kWidth / 2), int(knob->frame().height() - knob->knobRect().midY()));
    QTest::mousePress(knob, Qt::LeftButton, {}, mid);
    // 199 is the last pixel row of the 200 point high scroll view, far enough to take the knob to
    // the bottom.
    QTest::mouseMove(knob, QPoint(mid.x(), 199));
    QTest::mouseRelease(knob, Qt::LeftButton, {}, QPoint(mid.x(), 199));
    EXPECT_EQ(originY(), 0);
}

TEST_F(Scrolling, AFlippedDocumentHangsFromTheTop) {
    class Flipped : public View {
    public:
        using View::View;
        bool isFlipped() const override { return true; }
    };
    auto* list = new Flipped(Rect(0, 0, 200, 100));  // shorter than the clip view
    scroll->setDocumentView(list);
    // The clip view takes over the document's direction. Without that, a list shorter than the
    // clip would sit at the bottom instead of the top.
    EXPECT_TRUE(scroll->contentView()->isFlipped());
    EXPECT_EQ(list->geometry().top(), 0);
    // Makes the list taller than the clip, as there is nothing to scroll at 100 points.
    list->setFrameSize({200, 1000});
    scroll->scrollToPoint(Point(0, 0));
    EXPECT_DOUBLE_EQ(scroll->verticalScroller()->floatValue(), 0);  // the top
    QWheelEvent away(QPointF(50, 50), scroll->mapToGlobal(QPointF(50, 50)), QPoint(), QPoint(0, -120), Qt::NoButton,
                     Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(scroll, &away);
    // Here y grows downwards, so the same wheel direction raises the origin: one notch, one line.
    EXPECT_EQ(originY(), ScrollView::kLineScroll);
    EXPECT_GT(scroll->verticalScroller()->floatValue(), 0);
}

// Three rows of 10, 20 and 30 points, each a label.
struct Rows : TableViewDataSource, TableViewDelegate {
    int selectionChanges = 0;
    long numberOfRowsInTableView(TableView&) override { return 3; }
    // Gives 10, 20 and 30, so the rows start at 0, 10 and 30.
    double heightOfRow(TableView&, long row) override { return 10.0 * double(row + 1); }
    View* viewForTableColumn(TableView& table, const std::string& column, long row) override {
        // The column's name doubles as the identifier of the registered prototype, so the two
        // strings must match.
        auto* cell = dynamic_cast<TableCellView*>(table.makeViewWithIdentifier(column, nullptr));
        if (cell && cell->textField()) cell->textField()->setStringValue("row " + std::to_string(row));
        return cell;
    }
    void tableViewSelectionDidChange(TableView&) override { ++selectionChanges; }
};

TEST(TableView, RowsStackFromTheTopAndAClickSelects) {
    Window window(Rect(0, 0, 200, 200), BorderlessWindowMask);
    auto* scroll = new ScrollView(Rect(0, 0, 200, 200));
    auto* table = new TableView(Rect(0, 0, 200, 10));
    window.contentView()->addSubview(scroll);
    scroll->setDocumentView(table);
    table->registerPrototype("TableColumn", [](Object*) {
        auto* cell = new TableCellView();
        auto* label = TextField::labelWithString("");
        cell->addSubview(label);
        // The outlet makes the label available as textField(), through which the delegate sets the
        // row's text.
        cell->setOutlet("textField", label);
        return cell;
    });
    Rows rows;
    table->setDataSource(&rows);
    table->setDelegate(&rows);
    table->reloadData();
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));

    EXPECT_EQ(table->numberOfRows(), 3);
    // The rows add up to only 10 + 20 + 30 = 60, so the clip's 200 decides.
    EXPECT_EQ(table->frame().height(), 200);  // at least the clip view's height
    // Row 2 begins below rows 0 and 1, at 10 + 20 = 30, counted from the top.
    EXPECT_EQ(table->rectOfRow(2), Rect(0, 30, 200, 30));
    ASSERT_NE(table->viewAtRow(2), nullptr);
    EXPECT_EQ(table->viewAtRow(2)->geometry(), QRect(0, 30, 200, 30));
    auto* cell = dynamic_cast<TableCellView*>(table->viewAtRow(1));
    ASSERT_NE(cell, nullptr);
    ASSERT_NE(cell->textField(), nullptr);
    EXPECT_EQ(cell->textField()->stringValue(), "row 1");

    // A click on the label of row 2 reaches the table.
    QTest::mouseClick(table->viewAtRow(2), Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_EQ(table->selectedRow(), 2);
    EXPECT_EQ(rows.selectionChanges, 1);
    // The rows end at 60, so this click hits none of them and must leave the selection as it was.
    QTest::mouseClick(table, Qt::LeftButton, {}, QPoint(5, 150));  // below the rows
    EXPECT_EQ(table->selectedRow(), 2);
    table->deselectAll();
    EXPECT_EQ(table->selectedRow(), -1);
    EXPECT_EQ(rows.selectionChanges, 2);
    // Nothing is selected any more, so the delegate must not be told a second time.
    table->deselectAll();
    EXPECT_EQ(rows.selectionChanges, 2);

    // Rows keep the table's width when it changes.
    table->setFrameSize({320, table->frame().height()});
    EXPECT_EQ(table->rectOfRow(2), Rect(0, 30, 320, 30));
    // x 300 lies beyond the old width of 200, and y 35 falls in row 2, which spans 30 to 60.
    EXPECT_EQ(table->rowAtPoint(Point(300, 35)), 2);
    ASSERT_NE(table->viewAtRow(2), nullptr);
    EXPECT_EQ(table->viewAtRow(2)->frame().width(), 320);
}

TEST(Sheets, OneSheetAtATimeAndItsCompletionGetsTheCode) {
    Window window(Rect(100, 100, 400, 300), BorderlessWindowMask);
    Window sheet(Rect(0, 0, 200, 100), TitledWindowMask);
    Window other(Rect(0, 0, 200, 100), TitledWindowMask);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    int code = -1;
    EXPECT_TRUE(window.beginSheet(&sheet, [&](int c) { code = c; }));
    EXPECT_TRUE(sheet.isVisible());
    EXPECT_EQ(window.attachedSheet(), &sheet);
    // One sheet is already attached, so this one is refused and the first stays in place.
    EXPECT_FALSE(window.beginSheet(&other));
    // Ending a window that is not the attached sheet does nothing: the completion is not called
    // with 5.
    window.endSheet(&other, 5);
    EXPECT_EQ(code, -1);
    // The completion runs before endSheet() returns, so the code can be checked without running
    // the event loop.
    window.endSheet(&sheet, 1001);
    EXPECT_EQ(code, 1001);
    EXPECT_FALSE(sheet.isVisible());
    EXPECT_EQ(window.attachedSheet(), nullptr);
}

}  // namespace
