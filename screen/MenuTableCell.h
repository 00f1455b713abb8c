#pragma once
// One row of the mode menu: the mode's image and title. Hovering an
// unselected row shows its highlighted image and a white title; the
// selected row keeps its look. The delete button asks the delegate, if it
// answers, to remove the row.

#include <cstdint>

#include "platform/ui/TableView.h"

namespace platform::ui {
class Button;
class ImageView;
class TextField;
class ViewController;
}  // namespace platform::ui

namespace screen {

class MenuTableCellDelegate {
public:
    virtual ~MenuTableCellDelegate() = default;
    // Optional: answered when respondsToDeleteAtIndex() is true.
    virtual bool respondsToDeleteAtIndex() const { return false; }
    virtual void btnDeleteOnFavCellTappedAtIndex(int64_t index) { (void)index; }
};

class MenuTableCell : public platform::ui::TableCellView {
public:
    explicit MenuTableCell(const platform::Rect& frame = {});

    bool isSelected = false;
    int32_t rowTag = 0;
    MenuTableCellDelegate* delegate = nullptr;  // the editing screen; it outlives its menu rows
    platform::ui::TextField* txtCategoryName = nullptr;
    platform::ui::View* vwSelectedState = nullptr;
    platform::ui::ImageView* imgCategoryImage = nullptr;
    platform::ui::Button* btnDelete = nullptr;
    platform::ui::ViewController* parent = nullptr;

    void awakeFromNib() { createTrackingArea(); }
    void createTrackingArea();
    void mouseEntered(const platform::ui::Event& event) override;
    void mouseExited(const platform::ui::Event& event) override;
    void btnDeleteOncelltapped(platform::ui::Object* sender);

    void setOutlet(std::string_view name, platform::ui::Object* value) override;
    bool tryToPerform(std::string_view action, platform::ui::Object* sender) override;

private:
    // The row's name in the mode menu; empty outside it.
    const char* rowName() const;
    void showLook(bool highlighted);
};

}  // namespace screen
