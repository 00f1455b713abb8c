/*
 * Registers the canvas view classes under string names, so that a view can be made from its name
 * alone. Each entry pairs a name with a lambda that builds a fresh object and hands its ownership
 * to the caller through a unique_ptr. Nothing is constructed during registration itself; the
 * registry just receives the factories.
 */
#include "tools/ToolClasses.h"

#include "platform/ui/ClassRegistry.h"
#include "tools/AKPaintControl.h"
#include "tools/AKPaintView.h"
#include "tools/AutoRectView.h"
#include "tools/BlendRectView.h"
#include "tools/CIMicroPaintView.h"
#include "tools/CropRectView.h"
#include "tools/ImageWatermarkView.h"
#include "tools/ImageWatermarkViewLivePicture.h"
#include "tools/TextWatermarkView.h"
#include "tools/TopBottomBlendView.h"
#include "tools/TouchDrawView.h"
#include "tools/VMBrushImageView.h"

namespace tools {

// Must run before the first lookup of any of these names.
void registerToolClasses() {
    using platform::ui::ClassRegistry;
    // The lambdas pass no arguments, so a class listed here needs a default constructor, and its
    // frame and outlets have to be set after creation. The string is matched as text: renaming the
    // class does not change it.
    ClassRegistry::registerClass("TouchDrawView", [] { return std::make_unique<TouchDrawView>(); });
    ClassRegistry::registerClass("AKPaintView", [] { return std::make_unique<AKPaintView>(); });
    ClassRegistry::registerClass("AKPaintControl", [] { return std::make_unique<AKPaintControl>(); });
    ClassRegistry::registerClass("VMBrushImageView", [] { return std::make_unique<VMBrushImageView>(); });
    ClassRegistry::registerClass("CIMicroPaintView", [] { return std::make_unique<CIMicroPaintView>(); });
    ClassRegistry::registerClass("CropRectView", [] { return std::make_unique<CropRectView>(); });
    ClassRegistry::registerClass("AutoRectView", [] { return std::make_unique<AutoRectView>(); });
    ClassRegistry::registerClass("BlendRectView", [] { return std::make_unique<BlendRectView>(); });
    ClassRegistry::registerClass("TopBottomBlendView", [] { return std::make_unique<TopBottomBlendView>(); });
    ClassRegistry::registerClass("ImageWatermarkView", [] { return std::make_unique<ImageWatermarkView>(); });
    ClassRegistry::registerClass("ImageWatermarkLivePicture",
                                 [] { return std::make_unique<ImageWatermarkLivePicture>(); });
    ClassRegistry::registerClass("TextWatermarkView", [] { return std::make_unique<TextWatermarkView>(); });
}

}  // namespace tools
