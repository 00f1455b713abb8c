#include "resources/ui/ToolPanels.h"

namespace resources::interface {

namespace {

constexpr double kBlendPanelHeight = 340;

// Each value runs −100..100 and starts at 0; the panel maps it onto its
// filter (see tools/TopBottomBlendView.h).
constexpr SliderRow kBlendRows[] = {
    {"top", "Exposure", "sliderTopExposure", "txtTopExposure", -100, 100, 0, "handleSliderSettongRegion:"},
    {"top", "Contrast", "sliderTopContrast", "txtTopContrast", -100, 100, 0, "handleSliderSettongRegion:"},
    {"top", "Vibrance", "sliderTopVibrance", "txtTopVibrance", -100, 100, 0, "handleSliderSettongRegion:"},
    {"top", "Warmth", "sliderTopWarmth", "txtTopWarmth", -100, 100, 0, "handleSliderSettongRegion:"},
    {"bottom", "Exposure", "sliderBottomExposure", "txtBottomExposure", -100, 100, 0, "handleSliderSettongRegion:"},
    {"bottom", "Contrast", "sliderBottomContrast", "txtBottomContrast", -100, 100, 0, "handleSliderSettongRegion:"},
    {"bottom", "Vibrance", "sliderBottomVibrance", "txtBottomVibrance", -100, 100, 0, "handleSliderSettongRegion:"},
    {"bottom", "Warmth", "sliderBottomWarmth", "txtBottomWarmth", -100, 100, 0, "handleSliderSettongRegion:"},
};

// A part's heading with its reset button, then its four rows; the rows' bottom.
double part(Builder& b, View* p, const char* key, const char* heading, const char* resetAction, double top) {
    const double y = top - kRowHeight;
    b.label(p, nullptr, Rect(10, y + 6, 180, 18), heading, ViewNotSizable, 11)->setTextColor(kDimText);
    b.button(p, nullptr, Rect(kPanelWidth - 60, y + 3, 50, 24), "Reset", resetAction, ViewNotSizable, "IMGButton");
    return b.sliderRows(p, kBlendRows, key, y);
}

}  // namespace

void buildBlendPanel(Builder& screen) {
    const double h = kBlendPanelHeight;
    View* p = screen.topLevel("vwTopBottomBlend", instance<View>("TopBottomBlendView", Rect(0, 0, kPanelWidth, h)));
    // The panel's own builder: its outlets and actions aim at the panel.
    Builder b(p);
    b.label(p, nullptr, Rect(10, h - kPanelTitle + 6, 180, 18), "TOP / BOTTOM BLEND", ViewNotSizable, 11)
        ->setTextColor(kDimText);
    const double below = part(b, p, "top", "Top", "btnResetTopTapped:", h - kPanelTitle);
    part(b, p, "bottom", "Bottom", "btnResetBottomTapped:", below);
    // The fields show their sliders' values; typing into them would change nothing.
    for (View* v : p->subviews())
        if (auto* f = dynamic_cast<TextField*>(v)) f->setEditable(false);
}

}  // namespace resources::interface
