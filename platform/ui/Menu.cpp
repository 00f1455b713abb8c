/*
 * Each menu and item wraps a Qt object it owns, and title, enabled and visible state live in that
 * object rather than in a copy. Choosing an item makes its QAction fire, which leads through
 * performAction to the target's tryToPerform. Qt's menus only refer to the actions added to them,
 * so the wrappers decide lifetimes and have to detach things in the right order.
 */
#include "platform/ui/Menu.h"

#include <QAction>
#include <QMenu>

namespace platform::ui {

MenuItem::MenuItem(const std::string& title, const std::string& action, const std::string& keyEquivalent)
    : qtAction_(std::make_unique<QAction>(QString::fromStdString(title))), action_(action) {
    if (!keyEquivalent.empty()) qtAction_->setShortcut(QKeySequence(QString::fromStdString(keyEquivalent)));
    // Capturing this is sound because the item owns the action, so the connection ends with it.
    QObject::connect(qtAction_.get(), &QAction::triggered, [this] { performAction(); });
}

MenuItem::~MenuItem() {
    // submenu_ is declared after qtAction_ and so is destroyed before it; the action must let go
    // of the QMenu first.
    if (submenu_) qtAction_->setMenu(static_cast<QMenu*>(nullptr));
}

std::unique_ptr<MenuItem> MenuItem::separatorItem() {
    // With an empty action, performAction does nothing for a separator.
    auto item = std::make_unique<MenuItem>("", "");
    item->qtAction_->setSeparator(true);
    return item;
}

std::string MenuItem::title() const { return qtAction_->text().toStdString(); }
void MenuItem::setTitle(const std::string& title) { qtAction_->setText(QString::fromStdString(title)); }
bool MenuItem::isEnabled() const { return qtAction_->isEnabled(); }
void MenuItem::setEnabled(bool enabled) { qtAction_->setEnabled(enabled); }
bool MenuItem::isHidden() const { return !qtAction_->isVisible(); }
void MenuItem::setHidden(bool hidden) { qtAction_->setVisible(!hidden); }
bool MenuItem::isSeparatorItem() const { return qtAction_->isSeparator(); }

void MenuItem::setSubmenu(std::unique_ptr<Menu> menu) {
    submenu_ = std::move(menu);
    qtAction_->setMenu(submenu_ ? submenu_->qtMenu() : nullptr);
}

void MenuItem::performAction() {
    // The enabled check matters for calls from code, which bypass Qt's own check. The target is a
    // raw pointer and must outlive its use here; its answer is ignored, so an action it doesn't
    // know passes silently.
    if (isEnabled() && target_ && !action_.empty()) target_->tryToPerform(action_, this);
}

Menu::Menu(const std::string& title) : qtMenu_(std::make_unique<QMenu>(QString::fromStdString(title))) {}

// The items go first: their actions must leave the QMenu before it goes.
Menu::~Menu() { items_.clear(); }

std::string Menu::title() const { return qtMenu_->title().toStdString(); }

// The item must not be null. The returned pointer stays valid while the menu lives, since growth
// of the vector moves the owning pointers and not the items.
MenuItem* Menu::addItem(std::unique_ptr<MenuItem> item) {
    qtMenu_->addAction(item->qtAction());
    items_.push_back(std::move(item));
    return items_.back().get();
}

Menu* Menu::addSubmenu(const std::string& title) {
    MenuItem* item = addItem(std::make_unique<MenuItem>(title, ""));
    item->setSubmenu(std::make_unique<Menu>(title));
    return item->submenu();
}

// Searches this menu's own items, not their submenus, and the first match wins. An empty title
// finds the first separator or untitled item.
MenuItem* Menu::itemWithTitle(const std::string& title) const {
    for (const auto& item : items_)
        if (item->title() == title) return item.get();
    return nullptr;
}

// Items start with tag 0, so looking up 0 finds the first item whose tag was never set.
MenuItem* Menu::itemWithTag(int tag) const {
    for (const auto& item : items_)
        if (item->tag() == tag) return item.get();
    return nullptr;
}

}  // namespace platform::ui
