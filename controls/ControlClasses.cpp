/*
 * Fills the platform's class registry with one factory for each control listed, so that a control
 * can be created from its name alone. The names can be found only after registerControlClasses has
 * run, so it must come before the loading of an interface file that uses them.
 */
#include "controls/ControlClasses.h"

#include "controls/AYProgressIndicator.h"
#include "controls/CustomTextField.h"
#include "controls/FileDraggingView.h"
#include "controls/HighlightedButton.h"
#include "controls/IMGButton.h"
#include "controls/LinkButton.h"
#include "controls/MouseDownView.h"
#include "controls/StyledViews.h"
#include "controls/WindowClasses.h"
#include "platform/ui/ClassRegistry.h"

namespace controls {

// T needs a constructor callable without arguments, because the factory passes none. The lambda
// captures nothing, so it can be kept after this call returns, and each run of it makes a new
// object.
template <class T>
static void registerDefault(const char* name) {
    platform::ui::ClassRegistry::registerClass(name, [] { return std::make_unique<T>(); });
}

// The strings are not tied to the types by the compiler: after renaming a class, its string must
// still match the name used in the interface files.
void registerControlClasses() {
    registerDefault<FileDraggingView>("FileDraggingView");
    registerDefault<MouseDownView>("MouseDownView");
    registerDefault<AYProgressIndicator>("AYProgressIndicator");
    registerDefault<IMGButton>("IMGButton");
    registerDefault<HighlightedButton>("HighlightedButton");
    registerDefault<LinkButton>("LinkButton");
    registerDefault<CustomButton>("CustomButton");
    registerDefault<GradientSliderCell>("GradientSliderCell");
    registerDefault<CustomTextField>("CustomTextField");
    registerDefault<BlackView>("BlackView");
    registerDefault<CustomScroll>("CustomScroll");
    registerDefault<CustomHeaderView>("CustomHeaderView");
    registerDefault<VMCenteringClipView>("VMCenteringClipView");
    registerDefault<CustomClipView>("CustomClipView");
    registerDefault<CustomizedSplitView>("CustomizedSplitView");
    registerDefault<CustomTextFieldCell>("CustomTextFieldCell");
    registerDefault<ELGRoundWindow>("ELGRoundWindow");
    registerDefault<RoundedWindow>("RoundedWindow");
    registerDefault<CustomWindowNag>("CustomWindowNag");
}

}  // namespace controls
