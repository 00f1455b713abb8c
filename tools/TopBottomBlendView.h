#pragma once
// The top/bottom blend panel: eight sliders, each with a number field, for
// the exposure, contrast, vibrance and warmth of the picture's top and
// bottom part, and a reset button for each part. Every slider move sends
// the eight values to the delegate as a record; a reset zeroes its part's
// four sliders and sends no record (nullopt). The interface file connects
// the outlets by name ("sliderTopExposure" … "sliderBottomWarmth",
// "txtTopExposure" … "txtBottomWarmth") and aims the sliders'
// "handleSliderSettongRegion:" and the buttons' "btnResetTopTapped:" and
// "btnResetBottomTapped:" at the panel.
//
// The pictures of the two parts and their blend are made by the static
// functions below, pure and safe on any thread: the screen calls them from
// its background blend task for the preview and from the export at full
// size. Every adjustment is per pixel, so a picture gets the same look at
// any resolution. Slider values run −100..100 and map as follows (values
// outside are held at the ends; a value that is not a number counts as 0):
//   exposure  v → v / 50 EV (±2 stops at ±100), in linear light;
//   contrast  v → contrast 1 + v / 200 (0.5 .. 1.5) about mid-grey;
//   vibrance  v → vibrance v / 100 (−1 .. 1): dull colours gain (or lose)
//             more than saturated ones, greys stay;
//   warmth    v → white balance to 6500 + 25·v K (4000 .. 9000 K); positive warms.
// A part whose four values are 0 is the picture itself, pixel for pixel.

#include <QPointer>

#include <array>
#include <optional>
#include <string_view>

#include "engine/BlendObject.h"
#include "platform/Image.h"
#include "platform/filters/Filter.h"
#include "platform/ui/Slider.h"
#include "platform/ui/TextField.h"
#include "platform/ui/View.h"

namespace tools {

// Both methods are optional.
class topBottomBlendDelegate {
public:
    virtual ~topBottomBlendDelegate() = default;
    // The panel's eight values after a slider move; nullopt after a reset.
    virtual void blendSettingChanged(const std::optional<engine::BlendObject>& settings) { (void)settings; }
    // The screen's own render entry; the panel never calls it.
    virtual void applyTopBottomFilter() {}
};

class TopBottomBlendView : public platform::ui::View {
public:
    // The controls in the record's order: top exposure, contrast, vibrance,
    // warmth, then the same four of the bottom.
    static constexpr int kSettingCount = 8;
    static constexpr std::array<std::string_view, kSettingCount> kSliderOutlets = {
        "sliderTopExposure",    "sliderTopContrast",    "sliderTopVibrance",    "sliderTopWarmth",
        "sliderBottomExposure", "sliderBottomContrast", "sliderBottomVibrance", "sliderBottomWarmth"};
    static constexpr std::array<std::string_view, kSettingCount> kFieldOutlets = {
        "txtTopExposure",    "txtTopContrast",    "txtTopVibrance",    "txtTopWarmth",
        "txtBottomExposure", "txtBottomContrast", "txtBottomVibrance", "txtBottomWarmth"};
    static constexpr double kSliderLimit = 100;  // each value runs −100..100

    explicit TopBottomBlendView(const platform::Rect& frame = {});

    topBottomBlendDelegate* delegate() const { return delegate_; }
    // Non-owning.
    void setDelegate(topBottomBlendDelegate* delegate) { delegate_ = delegate; }

    void setOutlet(std::string_view name, platform::ui::Object* value) override;
    // "handleSliderSettongRegion:", "btnResetTopTapped:", "btnResetBottomTapped:".
    bool tryToPerform(std::string_view action, platform::ui::Object* sender) override;

    // ---- Actions
    // The fields follow the sliders and the delegate gets the record.
    void handleSliderSettongRegion(platform::ui::Object* sender);
    // The part's four sliders and fields to 0, then nullopt to the delegate.
    void btnResetTopTapped(platform::ui::Object* sender);
    void btnResetBottomTapped(platform::ui::Object* sender);

    // Each field shows its slider's value as "%.0f".
    void setAllTextsForSliders();
    void resetTopSliders();
    void resetBottomSliders();
    // The eight slider values; 0 for a slider that is not connected.
    engine::BlendObject createBlendObjectFromSetting() const;

    // The image as a filter image of its point size (Utils' conversion).
    static platform::filters::FilterImageRef getCIImageFromNSImage(const platform::ImageRef& image);
    // Does nothing.
    void initwithMask();
    // Gives none: the panel draws no pictures of its own this way.
    platform::ImageRef getDrawedImage(const platform::filters::FilterImageRef& image, platform::Size withSize,
                                      platform::Point atPoint, const platform::Rect& fromRect) const;
    // Does nothing: the panel's pictures let go of their filters themselves.
    void clearAllInPutParametersFromcurrentFilter(const platform::filters::FilterRef& filter);

    // The connected controls by index (see kSliderOutlets); null when not connected.
    platform::ui::Slider* slider(int index) const;
    platform::ui::TextField* field(int index) const;

    // ---- Pictures (any thread)

    // The picture with the top part's (or bottom part's) four adjustments,
    // a new image of its size; the image itself when all four are 0; none
    // for no image or one that cannot be drawn.
    static platform::ImageRef applyFilterOnTopimage(const platform::ImageRef& image,
                                                    const engine::BlendObject& settings);
    static platform::ImageRef applyFilterOnBottomimage(const platform::ImageRef& image,
                                                       const engine::BlendObject& settings);
    // The top picture where the mask is white, the bottom one where it is
    // black, mixed by the mask's level between; the mask is stretched over
    // the image whatever its own size. The image itself when all eight
    // values are 0, when there is no usable mask, or when a part's picture
    // cannot be made; none for no image.
    static platform::ImageRef renderBlend(const platform::ImageRef& image, const platform::ImageRef& mask,
                                          const engine::BlendObject& settings);

private:
    void resetSliders(int first);
    void sendSettings(const std::optional<engine::BlendObject>& settings);

    topBottomBlendDelegate* delegate_ = nullptr;
    std::array<QPointer<platform::ui::Slider>, kSettingCount> sliders_;
    std::array<QPointer<platform::ui::TextField>, kSettingCount> fields_;
};

}  // namespace tools
