/*
 * Builds the menu bar and its delegate, wires the delegate's outlets to items of that bar, then
 * installs both on the application. The application receives raw pointers while ownership goes to
 * the returned list, so the caller must keep that list as long as the menu is in use.
 */
#include "resources/ui/MainMenu.h"

#include <cstdio>

#include "platform/ui/Application.h"
#include "platform/ui/ClassRegistry.h"
#include "platform/ui/Menu.h"

namespace resources {

using namespace platform::ui;

namespace {

MenuItem* addItem(Menu* menu, const char* title, const char* action, const char* key, Object* target) {
    MenuItem* item = menu->addItem(std::make_unique<MenuItem>(title, action, key));
    item->setTarget(target);
    return item;
}

}  // namespace

TopLevelObjects buildMainMenu(Object* owner) {
    TopLevelObjects objects;
    auto* application = dynamic_cast<Application*>(owner);
    std::unique_ptr<Object> delegate = ClassRegistry::make("AppDelegate");
    if (!delegate) std::fprintf(stderr, "MainMenu: no class \"AppDelegate\"; the menu has no target.\n");
    Object* target = delegate.get();

    auto bar = std::make_unique<Menu>("Main Menu");
    Menu* file = bar->addSubmenu("File");
    // addSubmenu returns the submenu, not the item in the bar that opens it. That item is
    // therefore read from the back of the bar at once, before the next addSubmenu appends another.
    MenuItem* fileItem = bar->items().back().get();
    addItem(file, "Open…", "openTapped:", "Ctrl+O", target);
    addItem(file, "Close", "closeTapped:", "Ctrl+W", target);
    addItem(file, "Save", "saveTapped:", "Ctrl+S", target);
    addItem(file, "Save As…", "saveAsTapped:", "Ctrl+Shift+S", target);
    file->addItem(MenuItem::separatorItem());
    addItem(file, "Quit Vistrane", "terminate:", "Ctrl+Q", application);

    Menu* edit = bar->addSubmenu("Edit");
    MenuItem* deleteItem = addItem(edit, "Delete", "deleteKeyTapped:", "Del", target);

    Menu* help = bar->addSubmenu("Help");
    MenuItem* helpItem = bar->items().back().get();
    addItem(help, "Tips", "showQuelpTips:", "", target);
    addItem(help, "Vistrane Help", "showQuelpHelp:", "F1", target);

    if (delegate) {
        delegate->setOutlet("menuFile", fileItem);
        delegate->setOutlet("menuHelp", helpItem);
        delegate->setOutlet("btnDeleteOnMenu", deleteItem);
    }
    if (application) {
        application->setMainMenu(bar.get());
        // The cast gives null when there is no delegate or its class is not an
        // ApplicationDelegate. Both get() calls must come before the moves below, which empty the
        // two pointers.
        application->setDelegate(dynamic_cast<ApplicationDelegate*>(delegate.get()));
    }
    objects.push_back(std::move(bar));
    if (delegate) objects.push_back(std::move(delegate));
    return objects;
}

}  // namespace resources
