#pragma once
// A table of one column: rows from a data source, each shown by a view the
// delegate gives, stacked from the top. A click on a row selects it and
// tells the delegate. Row views are made from prototypes registered under
// identifiers (an interface file registers them), with an owner for their
// outlets and actions.
//
// TableCellView is the usual row view: an image view and a text field.

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "platform/ui/View.h"

namespace platform::ui {

class ImageView;
class TableView;
class TextField;

class TableViewDataSource {
public:
    virtual ~TableViewDataSource() = default;
    virtual long numberOfRowsInTableView(TableView& tableView) = 0;
};

class TableViewDelegate {
public:
    virtual ~TableViewDelegate() = default;
    // Row height; the table's rowHeight when not answered (negative).
    virtual double heightOfRow(TableView&, long) { return -1; }
    // The view of a row; none leaves the row empty. The table owns it.
    virtual View* viewForTableColumn(TableView&, const std::string& columnIdentifier, long row) {
        (void)columnIdentifier, (void)row;
        return nullptr;
    }
    virtual void tableViewSelectionDidChange(TableView&) {}
};

enum class TableViewSelectionHighlightStyle { None, Regular };

class TableCellView : public View {
public:
    using View::View;
    ImageView* imageView() const { return imageView_; }
    TextField* textField() const { return textField_; }
    void setOutlet(std::string_view name, Object* value) override;

private:
    ImageView* imageView_ = nullptr;
    TextField* textField_ = nullptr;
};

class TableView : public View {
public:
    using Prototype = std::function<View*(Object* owner)>;

    explicit TableView(const Rect& frame = {});

    bool isFlipped() const override { return true; }

    TableViewDataSource* dataSource() const { return dataSource_; }
    void setDataSource(TableViewDataSource* source) { dataSource_ = source; }  // non-owning
    TableViewDelegate* delegate() const { return delegate_; }
    void setDelegate(TableViewDelegate* delegate) { delegate_ = delegate; }  // non-owning

    // The identifier of the one column.
    const std::string& columnIdentifier() const { return columnIdentifier_; }
    void setColumnIdentifier(const std::string& identifier) { columnIdentifier_ = identifier; }
    double rowHeight() const { return rowHeight_; }
    void setRowHeight(double height) { rowHeight_ = height; }
    TableViewSelectionHighlightStyle selectionHighlightStyle() const { return highlightStyle_; }
    void setSelectionHighlightStyle(TableViewSelectionHighlightStyle style);

    void registerPrototype(const std::string& identifier, Prototype prototype);
    // A new view from the prototype of the identifier; none without one.
    View* makeViewWithIdentifier(const std::string& identifier, Object* owner) const;

    // Asks the data source and delegate again and lays the rows out. The
    // table is at least as tall as the clip view it sits in.
    void reloadData();
    long numberOfRows() const { return long(rowViews_.size()); }
    View* viewAtRow(long row) const;
    // Row rectangle in the table's (flipped) coordinates, as wide as the table.
    Rect rectOfRow(long row) const;
    long rowAtPoint(Point point) const;

    // -1 when no row is selected.
    long selectedRow() const { return selectedRow_; }
    // Selecting another row (or none) tells the delegate.
    void selectRow(long row);
    void deselectAll() { selectRow(-1); }

    void mouseDown(const Event& event) override;
    void drawRect(GraphicsContext& context, const Rect& dirtyRect) override;

private:
    TableViewDataSource* dataSource_ = nullptr;
    TableViewDelegate* delegate_ = nullptr;
    std::string columnIdentifier_ = "TableColumn";
    double rowHeight_ = 17;
    TableViewSelectionHighlightStyle highlightStyle_ = TableViewSelectionHighlightStyle::Regular;
    std::map<std::string, Prototype> prototypes_;
    struct RowSpan {
        double top, height;
    };
    std::vector<View*> rowViews_;
    std::vector<RowSpan> rowSpans_;
    long selectedRow_ = -1;
};

}  // namespace platform::ui
