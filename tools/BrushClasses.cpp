/*
 * Hands the class registry a factory under each view's name; each call of a factory makes a fresh
 * view, owned by the caller.
 */
#include "tools/BrushClasses.h"

#include "platform/ui/ClassRegistry.h"
#include "tools/CIMicroPaintView.h"
#include "tools/VMBrushImageView.h"

namespace tools {

void registerBrushClasses() {
    using platform::ui::ClassRegistry;
    ClassRegistry::registerClass("VMBrushImageView", [] { return std::make_unique<VMBrushImageView>(); });
    ClassRegistry::registerClass("CIMicroPaintView", [] { return std::make_unique<CIMicroPaintView>(); });
}

}  // namespace tools
