#pragma once
// Menus and menu items. An item sends its action, by selector name, to its
// target when chosen; an item with a submenu shows that menu. The menu bar
// is the application's main menu, whose items' submenus are the top menus.

#include <memory>
#include <string>
#include <vector>

#include "platform/ui/Object.h"

class QAction;
class QMenu;

namespace platform::ui {

class Menu;

class MenuItem : public Object {
public:
    // keyEquivalent: a Qt key sequence text such as "Ctrl+O"; empty for none.
    MenuItem(const std::string& title, const std::string& action, const std::string& keyEquivalent = {});
    ~MenuItem() override;
    static std::unique_ptr<MenuItem> separatorItem();

    std::string title() const;
    void setTitle(const std::string& title);
    bool isEnabled() const;
    void setEnabled(bool enabled);
    bool isHidden() const;
    void setHidden(bool hidden);
    bool isSeparatorItem() const;
    int tag() const { return tag_; }
    void setTag(int tag) { tag_ = tag; }
    Object* target() const { return target_; }
    // Non-owning.
    void setTarget(Object* target) { target_ = target; }
    const std::string& action() const { return action_; }
    void setAction(const std::string& action) { action_ = action; }

    Menu* submenu() const { return submenu_.get(); }
    void setSubmenu(std::unique_ptr<Menu> menu);

    // What choosing the item does: sends the action to the target.
    void performAction();

    QAction* qtAction() const { return qtAction_.get(); }

private:
    std::unique_ptr<QAction> qtAction_;
    std::unique_ptr<Menu> submenu_;
    Object* target_ = nullptr;
    std::string action_;
    int tag_ = 0;
};

class Menu : public Object {
public:
    explicit Menu(const std::string& title);
    ~Menu() override;

    std::string title() const;
    MenuItem* addItem(std::unique_ptr<MenuItem> item);
    // A new item with a submenu of the title; returns the submenu.
    Menu* addSubmenu(const std::string& title);
    const std::vector<std::unique_ptr<MenuItem>>& items() const { return items_; }
    MenuItem* itemWithTitle(const std::string& title) const;
    MenuItem* itemWithTag(int tag) const;

    QMenu* qtMenu() const { return qtMenu_.get(); }

private:
    std::unique_ptr<QMenu> qtMenu_;
    std::vector<std::unique_ptr<MenuItem>> items_;
};

}  // namespace platform::ui
