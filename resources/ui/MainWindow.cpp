/*
 * Builds the window hidden behind one resizable container and hands its ownership to the caller,
 * while the owner only receives plain pointers.
 */
#include "resources/ui/MainWindow.h"

#include "platform/ui/TitleBarWindow.h"

namespace resources {

using namespace platform::ui;

TopLevelObjects buildMainWindow(Object* owner) {
    auto window = std::make_unique<TitleBarWindow>(platform::Rect(0, 0, 1220, 700));
    window->setTitle("Vistrane");
    auto* container = new View(window->contentView()->bounds());
    container->setAutoresizingMask(ViewWidthSizable | ViewHeightSizable);
    window->contentView()->addSubview(container);
    // Outlets are set before the move below empties `window`; the window itself stays at the same
    // address, so they remain valid.
    if (owner) {
        owner->setOutlet("window", window.get());
        owner->setOutlet("windowMain", window.get());
        owner->setOutlet("mainScreenView", container);
    }
    TopLevelObjects objects;
    objects.push_back(std::move(window));
    return objects;
}

}  // namespace resources
