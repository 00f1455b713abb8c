/*
 * Keeps a list of titles and the index of the chosen one, and copies the chosen title into the
 * button's own title so the base class can draw it. Adding a first item and picking from the menu
 * both go through selectItemAtIndex. A click builds a menu from the current list, and a pick
 * selects before it sends the action, so the receiver reads the new selection.
 */
#include "platform/ui/PopUpButton.h"

#include <QMenu>

#include "platform/graphics/GraphicsContext.h"

namespace platform::ui {

PopUpButton::PopUpButton(const Rect& frame) : Button(frame) {}

PopUpButton::~PopUpButton() = default;

void PopUpButton::addItemWithTitle(const std::string& title) {
    items_.push_back(title);
    // The first title added to an empty list becomes the selection, so the index is -1 only while
    // the list is empty.
    if (selected_ < 0) selectItemAtIndex(0);
}

void PopUpButton::addItemsWithTitles(const std::vector<std::string>& titles) {
    for (const std::string& t : titles) addItemWithTitle(t);
}

void PopUpButton::removeAllItems() {
    items_.clear();
    selected_ = -1;
    setTitle({});
}

void PopUpButton::selectItemAtIndex(int index) {
    if (index < 0 || index >= int(items_.size())) return;
    selected_ = index;
    setTitle(items_[size_t(index)]);
}

std::string PopUpButton::titleOfSelectedItem() const { return selected_ < 0 ? std::string() : items_[size_t(selected_)]; }

QMenu* PopUpButton::menu() const { return menu_ && menu_->isVisible() ? menu_.get() : nullptr; }

void PopUpButton::performClick() {
    if (!isEnabled()) return;
    // The menu is a member because popup() returns at once and it must outlive this call. A closed
    // one stays until the next click replaces it.
    menu_ = std::make_unique<QMenu>();
    for (size_t i = 0; i < items_.size(); ++i) {
        QAction* action = menu_->addAction(QString::fromStdString(items_[i]));
        action->setCheckable(true);
        action->setChecked(int(i) == selected_);
        QObject::connect(action, &QAction::triggered, this, [this, i] {
            selectItemAtIndex(int(i));
            sendAction();
        });
    }
    menu_->popup(mapToGlobal(QPoint(0, height())));
}

void PopUpButton::drawRect(GraphicsContext& context, const Rect& dirtyRect) {
    Button::drawRect(context, dirtyRect);
    double h = bounds().height(), x = bounds().width() - 12;
    BezierPath arrow;
    arrow.moveTo({x - 4, h / 2 + 2});
    arrow.lineTo({x + 4, h / 2 + 2});
    arrow.lineTo({x, h / 2 - 3});
    arrow.closePath();
    context.setFillColor(Color::gray(0.85, enabledAlpha()));
    context.fillPath(arrow);
}

}  // namespace platform::ui
