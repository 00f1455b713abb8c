#pragma once
// A small paint view on the filter framework: each press and drag lays a
// soft round dab of the brush colour on the visible image and, in white, on
// a black mask, both kept in image accumulators over the view's bounds.
// Only the dab's rectangle is rendered per event.

#include "platform/filters/Filter.h"
#include "platform/filters/ImageAccumulator.h"
#include "platform/ui/View.h"

namespace tools {

// Shows one filter image. Setting it with a dirty rectangle renders only
// that part; without one, all of the bounds. Before it draws after a change
// of its bounds, it calls viewBoundsDidChange with the new bounds.
class FilterImageView : public platform::ui::View {
public:
    explicit FilterImageView(const platform::Rect& frame = {});

    void setImage(const platform::filters::FilterImageRef& image);
    void setImage(const platform::filters::FilterImageRef& image, const platform::Rect& dirtyRect);
    // What the view shows, one pixel per point (none before anything is set).
    const platform::ImageRef& shownPicture() const { return shown_; }

    virtual void viewBoundsDidChange(const platform::Rect& bounds) { (void)bounds; }
    void drawRect(platform::GraphicsContext& context, const platform::Rect& dirtyRect) override;

private:
    platform::ImageRef shown_;  // covers shownBounds_
    platform::Rect shownBounds_;
    platform::Rect lastBounds_;
};

class CIMicroPaintView : public FilterImageView {
public:
    explicit CIMicroPaintView(const platform::Rect& frame = {});

    double brushSize() const { return brushSize_; }
    void setBrushSize(double size) { brushSize_ = size; }
    const platform::Color& color() const { return color_; }
    void setColor(const platform::Color& color) { color_ = color; }
    const platform::filters::FilterRef& brushFilter() const { return brushFilter_; }
    const platform::filters::FilterRef& compositeFilter() const { return compositeFilter_; }
    const platform::filters::ImageAccumulatorRef& imageAccumulator() const { return imageAccumulator_; }
    const platform::filters::ImageAccumulatorRef& imageAccumulatorForMaskImage() const {
        return imageAccumulatorForMaskImage_;
    }
    const platform::filters::FilterImageRef& inputImage() const { return inputImage_; }
    void setInputImage(platform::filters::FilterImageRef image) { inputImage_ = std::move(image); }
    void setInputBackgroundImage(platform::filters::FilterImageRef image) { setInputImage(std::move(image)); }
    // The mask after the last dab (black, white where painted); none before.
    platform::ImageRef maskImageGenerated();

    void viewBoundsDidChange(const platform::Rect& bounds) override;
    void resetViewControlls();
    void mouseDown(const platform::ui::Event& event) override;
    void mouseDragged(const platform::ui::Event& event) override;

    // An image of the bounds' size filled with opaque black.
    platform::ImageRef getBackTransparentImage() const;
    static platform::filters::FilterImageRef ciImageFromNSImage(const platform::ImageRef& image);
    // The filter image's (finite) extent rendered; none for an infinite one.
    static platform::ImageRef imageFromCIImage(const platform::filters::FilterImageRef& image);

private:
    void makeAccumulators(const platform::Rect& extent);
    void dab(platform::Point p);

    double brushSize_ = 10;
    platform::Color color_ = platform::Color::black();
    platform::filters::FilterRef brushFilter_, compositeFilter_;
    platform::filters::ImageAccumulatorRef imageAccumulator_, imageAccumulatorForMaskImage_;
    platform::filters::FilterImageRef inputImage_;
    platform::ImageRef maskImageGenerated_;
    bool maskChanged_ = false;  // maskImageGenerated_ is behind the mask
};

}  // namespace tools
