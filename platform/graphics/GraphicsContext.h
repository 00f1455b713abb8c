#pragma once
// 2-D drawing over an image or caller memory, in points, y up by default.
//
// A context maps the target's point rectangle onto its pixels; a flipped
// context puts the origin at the top left with y growing downward. Images
// are always drawn upright relative to the context's own orientation, so a
// flip must come from the transform. The context ends drawing when destroyed.

#include <QPainter>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "platform/Color.h"
#include "platform/Geometry.h"
#include "platform/Image.h"
#include "platform/graphics/BezierPath.h"
#include "platform/graphics/Gradient.h"

namespace platform {

enum class CompositeOperation {
    Clear,
    Copy,
    SourceOver,
    SourceIn,
    SourceOut,
    SourceAtop,
    DestinationOver,
    DestinationIn,
    DestinationOut,
    DestinationAtop,
    Xor,
    PlusLighter,
    // Separable blend modes, drawn source-over.
    Multiply,
    Screen,
    Overlay,
    Darken,
    Lighten,
    ColorDodge,
    ColorBurn,
    SoftLight,
    HardLight,
    Difference,
    Exclusion,
};

enum class InterpolationQuality { Default, None, Low, Medium, High };
enum class LineCap { Butt, Round, Square };
enum class LineJoin { Miter, Round, Bevel };

// Pixel layouts of caller memory.
enum class BitmapFormat {
    RGBA8888Premultiplied,  // bytes r, g, b, a; premultiplied
    RGBX8888,               // bytes r, g, b, unused: no alpha, drawing composites over black
    Gray8,                  // one byte a pixel
};

class GraphicsContext {
public:
    // Draws into the image's bitmap, its point size mapped onto its pixels.
    explicit GraphicsContext(Image& target, bool flipped = false);
    // Draws into memory the caller owns, one pixel per point. The memory must
    // outlive the context.
    GraphicsContext(void* data, int pixelsWide, int pixelsHigh, int bytesPerRow, BitmapFormat format,
                    bool flipped = false);
    ~GraphicsContext();
    GraphicsContext(const GraphicsContext&) = delete;
    GraphicsContext& operator=(const GraphicsContext&) = delete;

    // False when the target has no pixels; every drawing call is then a no-op.
    bool isValid() const;
    Size size() const { return size_; }
    bool isFlipped() const { return flipped_; }

    void saveGState();
    void restoreGState();

    // Each prepends to the current transform (applies before it).
    void translate(double x, double y);
    void rotate(double radians);
    void scale(double sx, double sy);
    void concat(const AffineTransform& t);
    AffineTransform ctm() const { return state().ctm; }

    void setFillColor(const Color& c);
    void setStrokeColor(const Color& c);
    void setLineWidth(double w);
    void setLineCap(LineCap cap);
    void setLineJoin(LineJoin join);
    // Global opacity multiplied into everything drawn.
    void setAlpha(double a);
    void setCompositeOperation(CompositeOperation op);
    void setInterpolationQuality(InterpolationQuality q);
    void setShouldAntialias(bool on);

    // Drop shadow, part of the graphics state. While one is in force, every
    // fill, stroke, gradient and image draw first lays a shadow of its own
    // coverage (the alpha it paints, within the clip; for a gradient, the
    // part of the clip it fills inside the target), then the drawing itself.
    //
    // Blur model: the coverage is blurred by a Gaussian of standard deviation
    // blurRadius / 2 points, so a large shape's shadow is half dark at its
    // edge and below 3 % at blurRadius points outside it, like the desktop's
    // drop shadow. For radii of 6 points and more the blur runs at a reduced
    // scale (an integer step, keeping σ at 3 to 6 steps) and is scaled back
    // bilinearly, which the eye cannot tell from the full-size blur. Only
    // the coverage's bounding box plus the blur margin is processed. Radii
    // are held below 20 000 device pixels; a zero radius casts a hard copy.
    //
    // The offset is in points with y up on the target (flipped or not) and
    // is not affected by the transform. The shadow is tinted with the colour,
    // its alpha times the coverage, laid source-over under the clip whatever
    // the composite operation. Non-finite or negative numbers count as zero;
    // a colour of zero alpha casts nothing. clearRect and text drawn through
    // painter() cast none.
    void setShadow(Size offset, double blurRadius, const Color& color);
    void clearShadow();

    void fillRect(const Rect& r);
    void strokeRect(const Rect& r);
    // Makes the rectangle fully transparent (or black without alpha).
    void clearRect(const Rect& r);
    void fillEllipse(const Rect& r);
    void strokeEllipse(const Rect& r);
    void fillPath(const BezierPath& path);
    void strokePath(const BezierPath& path);

    // Intersects the clip with a path or rectangle (in current coordinates).
    void clip(const BezierPath& path);
    void clipToRect(const Rect& r);

    void drawLinearGradient(const Gradient& g, Point start, Point end, GradientExtend extend = {});
    void drawRadialGradient(const Gradient& g, Point startCenter, double startRadius, Point endCenter,
                            double endRadius, GradientExtend extend = {});

    // Draws the part `from` of the image (in its points, y up; an empty
    // rectangle means all of it) into `into`, upright. Parts of `from`
    // outside the image draw nothing.
    void drawImage(const Image& image, const Rect& into, const Rect& from = {},
                   CompositeOperation op = CompositeOperation::SourceOver, double fraction = 1.0);

    // For other platform modules (text): the painter with the current state
    // applied, in point coordinates (y up unless flipped).
    QPainter& painter();
    // Maps from the context's point space to the target's pixels.
    QTransform baseTransform() const;

private:
    struct State {
        AffineTransform ctm;
        Color fill = Color::black();
        Color stroke = Color::black();
        double lineWidth = 1;
        LineCap cap = LineCap::Butt;
        LineJoin join = LineJoin::Miter;
        double alpha = 1;
        CompositeOperation op = CompositeOperation::SourceOver;
        InterpolationQuality interpolation = InterpolationQuality::Default;
        bool antialias = true;
        struct Shadow {
            Size offset;
            double blurRadius = 0;
            Color color;
        };
        std::optional<Shadow> shadow;
    };

    // Paints the shadow of one drawing. `deviceBounds` holds what it may
    // cover, in target pixels; `paint` draws it with the given painter, the
    // device-space shift appended to its usual transform.
    using PaintFn = std::function<void(QPainter&, const QTransform& shift)>;
    void paintShadow(QRectF deviceBounds, double coverageOpacity, const PaintFn& paint);
    bool hasShadow() const;
    // Fills a gradient's area, its shadow first.
    void fillGradientArea(const QPainterPath& area, const QBrush& brush);

    void begin();
    State& state() { return stack_.back(); }
    const State& state() const { return stack_.back(); }
    void applyState();

    QImage external_;  // wraps caller memory
    QImage* target_ = nullptr;
    std::unique_ptr<QPainter> painter_;
    Size size_;
    bool flipped_ = false;
    std::vector<State> stack_;
};

}  // namespace platform
