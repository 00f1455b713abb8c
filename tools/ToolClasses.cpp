#include "tools/ToolClasses.h"

#include "platform/ui/ClassRegistry.h"
#include "tools/TouchDrawView.h"
#include "tools/VMBrushImageView.h"

namespace tools {

void registerToolClasses() {
    platform::ui::ClassRegistry::registerClass("TouchDrawView", [] { return std::make_unique<TouchDrawView>(); });
}

}  // namespace tools
