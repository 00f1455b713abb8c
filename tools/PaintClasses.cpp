/*
 * Registers a factory for each of the two painting classes under a string name, so that a lookup
 * by name makes a fresh instance.
 */
#include "tools/PaintClasses.h"

#include "platform/ui/ClassRegistry.h"
#include "tools/AKPaintControl.h"
#include "tools/AKPaintView.h"

namespace tools {

void registerPaintClasses() {
    using platform::ui::ClassRegistry;
    ClassRegistry::registerClass("AKPaintView", [] { return std::make_unique<AKPaintView>(); });
    ClassRegistry::registerClass("AKPaintControl", [] { return std::make_unique<AKPaintControl>(); });
}

}  // namespace tools
