#pragma once
// The painting brush's settings. The editing screen sets diameter,
// hardness, colour and eraser flag here; each setter pushes its result into
// the connected canvas: point size ((1 - hardness) × 0.6 + 1.02) × width,
// dab spacing a tenth of that, and the brush image of the hardness.

#include <string_view>

#include "platform/Color.h"
#include "platform/Image.h"
#include "platform/ui/Object.h"

namespace tools {

class AKPaintView;

class AKPaintControl : public platform::ui::Object {
public:
    // Loads the defaults into the canvas, if one is given.
    explicit AKPaintControl(AKPaintView* paintView = nullptr);

    // Eraser off, clear colour, alpha 0.5, hardness 0.5, line width 50.
    void loadDefaults();
    // The interface file's wake-up, after its outlets are connected.
    void awakeFromNib() { loadDefaults(); }

    float lineWidth() const { return lineWidth_; }
    void setLineWidth(float width);
    const platform::Color& color() const { return color_; }
    void setColor(const platform::Color& color);
    float alpha() const { return alpha_; }
    void setAlpha(float alpha);
    float hardness() const { return hardness_; }
    // The canvas's point size follows only at the next setLineWidth.
    void setHardness(float hardness);
    bool eraser() const { return eraser_; }
    void setEraser(bool eraser);

    // The brush image of the current settings, made anew on each read.
    platform::ImageRef brushImage() const;
    // Stored; nothing reads it back.
    void setBrushImage(platform::ImageRef image) { storedBrushImage_ = std::move(image); }

    AKPaintView* paintView() const { return paintView_; }
    void setPaintView(AKPaintView* view) { paintView_ = view; }

    // The image "Brush_hardness_<n>" of the "Brushes" bundle, n the hardness
    // in percent rounded half away from zero; "Brush_hardness_100" when
    // there is none for n (or the hardness is not a number); none when that
    // is missing too. The eraser and alpha do not change the image.
    static platform::ImageRef brushImageWithHardness(float hardness, bool eraser, float alpha);

    // "paintView" connects the canvas and loads the defaults into it.
    void setOutlet(std::string_view name, platform::ui::Object* value) override;

private:
    float lineWidth_ = 50;
    platform::Color color_ = platform::Color::clear();
    float alpha_ = 0.5f;
    float hardness_ = 0.5f;
    bool eraser_ = false;
    platform::ImageRef storedBrushImage_;
    AKPaintView* paintView_ = nullptr;
};

}  // namespace tools
