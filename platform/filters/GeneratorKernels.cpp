// Images made from numbers alone: they cover the whole plane.

#include <cmath>

#include "platform/filters/Float4.h"
#include "platform/filters/Kernels.h"
#include "platform/filters/PixelBuffers.h"

namespace platform::filters {
namespace {

float decodeComponent(double c) {
    if (!(c > 0)) return 0;  // NaN too
    c = std::min(c, 1.0);
    return float(c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4));
}

}  // namespace

Float4 linearPremultiplied(const Color& c) {
    const float a = c.alpha > 0 ? float(std::min(c.alpha, 1.0)) : 0.0f;
    return Float4{decodeComponent(c.red) * a, decodeComponent(c.green) * a, decodeComponent(c.blue) * a, a};
}

namespace {

// "CIConstantColorGenerator": inputColor (default opaque black) everywhere.
class ConstantColorNode final : public Node {
public:
    explicit ConstantColorNode(const Color& c) : Node(kInfiniteRect), pixel_(linearPremultiplied(c)) {}
    cv::Mat render(const PixelRect& r) const override {
        cv::Mat out = newPixels(r.height, r.width);
        out.setTo(cv::Scalar(pixel_[0], pixel_[1], pixel_[2], pixel_[3]));
        return out;
    }
    bool rendersInBands() const override { return true; }

private:
    Float4 pixel_;
};

// "CIRadialGradient": at distance d of a pixel's centre from inputCenter
// (default (150, 150)), t = (d − inputRadius0) / (inputRadius1 − inputRadius0)
// clamped to 0..1, and the pixel is inputColor0 + t·(inputColor1 − inputColor0)
// in linear premultiplied colour: inputColor0 (default opaque white) inside
// the smaller radius, inputColor1 (default opaque black) past the larger
// (defaults 5 and 100). Equal radii give a sharp edge at that radius.
class RadialGradientNode final : public Node {
public:
    RadialGradientNode(Point center, double r0, double r1, const Color& c0, const Color& c1)
        : Node(kInfiniteRect),
          cx_(float(center.x)),
          cy_(float(center.y)),
          r0_(float(std::min(r0, r1))),
          r1_(float(std::max(r0, r1))),
          inner_(linearPremultiplied(r0 <= r1 ? c0 : c1)),
          outer_(linearPremultiplied(r0 <= r1 ? c1 : c0)) {}

    cv::Mat render(const PixelRect& r) const override {
        cv::Mat out = newPixels(r.height, r.width);
        const float span = r1_ - r0_;
        parallelRows(r.height, r.width, [&](int row0, int row1) {
            for (int row = row0; row < row1; ++row) {
                float* p = out.ptr<float>(row);
                const float dy = float(yOf(r, row)) + 0.5f - cy_;
                for (int x = 0; x < r.width; ++x) {
                    const float dx = float(r.x + x) + 0.5f - cx_;
                    const float d = std::sqrt(dx * dx + dy * dy);
                    float t = span > 0 ? (d - r0_) / span : (d < r0_ ? 0.0f : 1.0f);
                    t = t > 0 ? (t < 1 ? t : 1.0f) : 0.0f;  // NaN reads as the centre colour
                    store4(p + 4 * x, inner_ + t * (outer_ - inner_));
                }
            }
        });
        return out;
    }
    bool rendersInBands() const override { return true; }

private:
    float cx_, cy_, r0_, r1_;
    Float4 inner_, outer_;
};

}  // namespace

NodeRef makeConstantColorNode(const Color& color) { return std::make_shared<ConstantColorNode>(color); }

NodeRef makeRadialGradientNode(Point center, double radius0, double radius1, const Color& color0,
                               const Color& color1) {
    return std::make_shared<RadialGradientNode>(center, radius0, radius1, color0, color1);
}

}  // namespace platform::filters
