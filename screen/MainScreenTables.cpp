// The two tables the screen feeds: the mode menu (one row per mode, its
// image and, before a mode is chosen, its name) and the popup list (fonts
// or crop ratios).

#include "resources/ImageResources.h"
#include "screen/MainScreenViewController.h"

namespace screen {

using namespace platform::ui;

namespace {

// The order is the row order of the popup list, and the text doubles as the key: rowTheFieldShows
// finds a row by comparing these names with the field, so each name must stay distinct.
constexpr const char* kCropRatioNames[] = {"FreeForm",       "Original Ratio",  "Square 1X1",   "Photo 4X6",
                                           "Photo 5X7",      "Photo 8X10",      "Photo 11X14",  "Photo 16X9",
                                           "Facebook Cover", "Twitter Cover",   "Youtube Channel Cover",
                                           "Pinterest Pin"};
constexpr long kCropRatioCount = long(std::size(kCropRatioNames));
// These are the values of flagCurrentAttachPopupType that selectFontTapped and
// selectCropRatioTapped set, so they must stay equal to the popup tags defined beside those
// methods.
constexpr int kFontList = 0, kCropRatioList = 5;

}  // namespace

const char* MainScreenViewController::cropRatioName(int index) {
    // An index outside 0..11, such as the -1 for no row, gives an empty string rather than a null
    // pointer.
    return index >= 0 && index < kCropRatioCount ? kCropRatioNames[index] : "";
}

// The row of the value its field shows (-1 for none): the list opens on it,
// so a click on any other row is a choice, whatever was chosen before
// (another photo, a reset).
long MainScreenViewController::rowTheFieldShows() const {
    const MainScreenState& s = state_;
    const MainScreenOutlets& o = outlets_;
    // Matching is by exact text and the first hit wins: a field reading "Square 1X1" gives row 2.
    if (s.flagCurrentAttachPopupType == kCropRatioList && o.txtCropRatio) {
        for (int i = 0; i < kCropRatioCount; ++i)
            if (o.txtCropRatio->stringValue() == cropRatioName(i)) return i;
    } else if (s.flagCurrentAttachPopupType == kFontList && o.lblSelectedFontName) {
        for (size_t i = 0; i < s.arrFontList.size(); ++i)
            if (o.lblSelectedFontName->stringValue() == s.arrFontList[i]) return long(i);
    }
    return -1;
}

void MainScreenViewController::selectRowTheFieldShows(TableView& table) { table.selectRow(rowTheFieldShows()); }

long MainScreenViewController::numberOfRowsInTableView(TableView& tableView) {
    // One data source serves both tables, told apart by address. The popup table's count also
    // follows the current popup type, so the type must be set before the table is reloaded.
    if (&tableView == outlets_.tblMenuItems) return kModeMenuRows;
    if (&tableView != outlets_.tblPopupOptions) return 0;
    if (state_.flagCurrentAttachPopupType == kFontList) return long(state_.arrFontList.size());
    return state_.flagCurrentAttachPopupType == kCropRatioList ? kCropRatioCount : 0;
}

double MainScreenViewController::heightOfRow(TableView& tableView, long) {
    // The menu's 50 is also used as kModeRowHeight to aim a tip at its row, so the two must change
    // together.
    return &tableView == outlets_.tblMenuItems ? 50 : 30;
}

View* MainScreenViewController::viewForTableColumn(TableView& tableView, const std::string& columnIdentifier,
                                                   long row) {
    if (&tableView == outlets_.tblMenuItems) {
        auto* cell = dynamic_cast<TableCellView*>(tableView.makeViewWithIdentifier("CellCustom", this));
        // A missing cell comes back as null, and a row outside the menu gets its cell unfilled,
        // which keeps the ModeMenuNames lookup in range.
        if (!cell || row < 0 || row >= kModeMenuRows) return cell;
        const std::string name = ModeMenuNames[row];
        bool selected = row == state_.menuSelectedIndex;
        if (TextField* title = cell->textField()) {
            title->setStringValue(name);
            // The title shows only while no mode is chosen and the tool column is closed;
            // otherwise the tooltip set below still gives the name.
            title->setHidden(state_.menuSelectedIndex >= 0 || toolColumnOpen_);
        }
        if (ImageView* image = cell->imageView()) {
            image->setImage(resources::imageNamed(name + (selected ? "_hover.png" : "_normal.png")));
            image->setToolTip(name);
        }
        // The tag tells the delegate which row a cell stands for. It is written on each request,
        // along with the selection, so a reused cell doesn't keep an earlier row's values.
        if (auto* menuCell = dynamic_cast<MenuTableCell*>(cell)) {
            menuCell->delegate = this;
            menuCell->rowTag = int32_t(row);
            menuCell->isSelected = selected;
        }
        return cell;
    }
    View* view = tableView.makeViewWithIdentifier(columnIdentifier, this);
    auto* cell = dynamic_cast<TableCellView*>(view);
    // Any other column, or a view that is not a table cell, is returned as it was made.
    if (!cell || columnIdentifier != "TableColumn") return view;
    if (cell->imageView()) cell->imageView()->setHidden(true);
    if (TextField* text = cell->textField()) {
        text->setFrame(platform::Rect(10, 10, 200, 20));
        const auto& fonts = state_.arrFontList;
        // The row is checked against the list of the current popup type; a row beyond it leaves
        // the cell's text unchanged.
        if (state_.flagCurrentAttachPopupType == kFontList && row >= 0 && row < long(fonts.size()))
            text->setStringValue(fonts[size_t(row)]);
        if (state_.flagCurrentAttachPopupType == kCropRatioList && row >= 0 && row < kCropRatioCount)
            text->setStringValue(kCropRatioNames[row]);
    }
    return cell;
}

}  // namespace screen
