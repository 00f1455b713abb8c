#pragma once
// A pop-up button: shows its selected item's title; a click opens its list
// below it, and picking an item selects it and sends the action.

#include <memory>
#include <string>
#include <vector>

#include "platform/ui/Button.h"

class QMenu;

namespace platform::ui {

class PopUpButton : public Button {
public:
    explicit PopUpButton(const Rect& frame = {});
    ~PopUpButton() override;

    void addItemWithTitle(const std::string& title);
    void addItemsWithTitles(const std::vector<std::string>& titles);
    void removeAllItems();
    const std::vector<std::string>& itemTitles() const { return items_; }
    size_t numberOfItems() const { return items_.size(); }
    // -1 when there are no items.
    int indexOfSelectedItem() const { return selected_; }
    // An index outside the list selects nothing.
    void selectItemAtIndex(int index);
    std::string titleOfSelectedItem() const;

    // The open list, while it is shown; null otherwise.
    QMenu* menu() const;

    // Opens the list; the action waits for a pick.
    void performClick() override;
    void drawRect(GraphicsContext& context, const Rect& dirtyRect) override;

private:
    std::vector<std::string> items_;
    int selected_ = -1;
    std::unique_ptr<QMenu> menu_;
};

}  // namespace platform::ui
