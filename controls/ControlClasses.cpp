#include "controls/ControlClasses.h"

#include "controls/AYProgressIndicator.h"
#include "controls/FileDraggingView.h"
#include "controls/MouseDownView.h"
#include "platform/ui/ClassRegistry.h"

namespace controls {

void registerControlClasses() {
    using platform::ui::ClassRegistry;
    ClassRegistry::registerClass("FileDraggingView", [] { return std::make_unique<FileDraggingView>(); });
    ClassRegistry::registerClass("MouseDownView", [] { return std::make_unique<MouseDownView>(); });
    ClassRegistry::registerClass("AYProgressIndicator", [] { return std::make_unique<AYProgressIndicator>(); });
}

}  // namespace controls
