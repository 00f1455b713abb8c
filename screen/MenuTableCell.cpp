/*
 * Turns pointer crossings and button actions into changes of one row's look or calls to its
 * delegate. The constructor installs the tracking area, so enter and exit events can arrive before
 * the outlets are filled by name; showLook therefore checks each one. rowTag picks the name from
 * which the image file is built, and isSelected is read at each event.
 */
#include "screen/MenuTableCell.h"

#include <string>

#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/TextField.h"
#include "resources/ImageResources.h"
#include "screen/ToolType.h"

namespace screen {

using namespace platform;
using namespace platform::ui;

MenuTableCell::MenuTableCell(const Rect& frame) : TableCellView(frame) { awakeFromNib(); }

// The area follows the visible rectangle, so the rectangle given is empty.
void MenuTableCell::createTrackingArea() {
    TrackingArea area;
    area.options = TrackingMouseEnteredAndExited | TrackingInVisibleRect;
    area.owner = this;
    area.hasOwner = true;
    addTrackingArea(area);
}

const char* MenuTableCell::rowName() const {
    // The range check keeps a tag outside the menu from reading past ModeMenuNames.
    return rowTag >= 0 && rowTag < kModeMenuRows ? ModeMenuNames[rowTag] : "";
}

void MenuTableCell::showLook(bool highlighted) {
    const std::string name = rowName();
    if (imgCategoryImage) imgCategoryImage->setImage(resources::imageNamed(name + (highlighted ? "_hover.png" : "_normal.png")));
    if (txtCategoryName)
        txtCategoryName->setTextColor(highlighted ? Color::white() : Color(141 / 255.0, 141 / 255.0, 141 / 255.0, 1));
}

void MenuTableCell::mouseEntered(const Event&) {
    // A row selected while hovered stays highlighted, because the exit makes the same test.
    if (!isSelected) showLook(true);
}

void MenuTableCell::mouseExited(const Event&) {
    if (!isSelected) showLook(false);
}

// The table holding the cell is its superview.
void MenuTableCell::btnDeleteOncelltapped(Object*) {
    // The index comes from the cell's present place in the table, not from rowTag. Without a table
    // as superview nothing is asked.
    auto* table = dynamic_cast<TableView*>(superview());
    if (!table || !delegate || !delegate->respondsToDeleteAtIndex()) return;
    for (long row = 0; row < table->numberOfRows(); ++row)
        if (table->viewAtRow(row) == this) delegate->btnDeleteOnFavCellTappedAtIndex(row);
}

void MenuTableCell::setOutlet(std::string_view name, Object* value) {
    // A value of the wrong type leaves its outlet null.
    TableCellView::setOutlet(name, value);
    if (name == "txtCategoryName") txtCategoryName = dynamic_cast<TextField*>(value);
    if (name == "imgCategoryImage") imgCategoryImage = dynamic_cast<ImageView*>(value);
    if (name == "btnDelete") btnDelete = dynamic_cast<Button*>(value);
    if (name == "vwSelectedState") vwSelectedState = dynamic_cast<View*>(value);
}

bool MenuTableCell::tryToPerform(std::string_view action, Object* sender) {
    if (action != "btnDeleteOncelltapped:") return TableCellView::tryToPerform(action, sender);
    btnDeleteOncelltapped(sender);
    return true;
}

}  // namespace screen
