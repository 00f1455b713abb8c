#include "platform/filters/FilterImage.h"

#include "platform/filters/ColorSpace.h"
#include "platform/filters/Kernels.h"

namespace platform::filters {
namespace {

// Premultiplied sRGB bytes of a bitmap, row 0 at the top.
class SourceNode final : public Node {
public:
    explicit SourceNode(QImage pixels)
        : Node(Rect(0, 0, pixels.width(), pixels.height())), pixels_(std::move(pixels)) {}

    cv::Mat render(const PixelRect& r) const override {
        const PixelRect inside = r.intersection({0, 0, pixels_.width(), pixels_.height()});
        cv::Mat out(r.height, r.width, CV_32FC4);
        if (inside != r) out.setTo(cv::Scalar::all(0));
        if (inside.isEmpty()) return out;
        const SrgbTables& srgb = SrgbTables::shared();
        const int x0 = inside.x - r.x;
        parallelRows(inside.height, inside.width, [&](int r0, int r1) {
            for (int i = r0; i < r1; ++i) {
                const int y = inside.maxY() - 1 - i;
                const uchar* in = pixels_.constScanLine(pixels_.height() - 1 - y) + 4 * inside.x;
                float* o = out.ptr<float>(rowOf(r, y)) + 4 * x0;
                for (int x = 0; x < inside.width; ++x, in += 4, o += 4) {
                    const uchar a = in[3];
                    if (a == 255) {
                        o[0] = srgb.decode8(in[0]), o[1] = srgb.decode8(in[1]), o[2] = srgb.decode8(in[2]);
                        o[3] = 1.0f;
                    } else {
                        o[0] = srgb.decodePremultiplied(in[0], a), o[1] = srgb.decodePremultiplied(in[1], a);
                        o[2] = srgb.decodePremultiplied(in[2], a), o[3] = a / 255.0f;
                    }
                }
            }
        });
        return out;
    }
    bool rendersInBands() const override { return true; }

private:
    QImage pixels_;
};

// Inverse-mapped bilinear resampling.
class AffineNode final : public Node {
public:
    AffineNode(NodeRef input, const AffineTransform& t)
        : Node(filters::isInfinite(input->extent()) ? kInfiniteRect : t.apply(input->extent())),
          input_(std::move(input)),
          inverse_(t.inverted()) {}

    cv::Mat render(const PixelRect& r) const override {
        const PixelRect need = PixelRect::enclosing(inverse_.apply(r.rect())).insetBy(-2);
        const cv::Mat src = input_->render(need);
        const Sampler sampler(src, need);
        cv::Mat out(r.height, r.width, CV_32FC4);
        const Rect e = input_->extent();
        const bool bounded = !filters::isInfinite(e);
        const AffineTransform& t = inverse_;
        parallelRows(r.height, r.width, [&](int r0, int r1) {
            for (int row = r0; row < r1; ++row) {
                const double y = r.y + r.height - 1 - row + 0.5, x0 = r.x + 0.5;
                const double qx0 = t.a * x0 + t.c * y + t.tx, qy0 = t.b * x0 + t.d * y + t.ty;
                float* o = out.ptr<float>(row);
                for (int x = 0; x < r.width; ++x, o += 4) {
                    const double qx = qx0 + t.a * x, qy = qy0 + t.b * x;
                    // Past the source's own edge the image is clear, not smeared.
                    if (bounded && !(qx >= e.minX() && qx < e.maxX() && qy >= e.minY() && qy < e.maxY()))
                        o[0] = o[1] = o[2] = o[3] = 0;
                    else
                        sampler.sample(float(qx), float(qy), o);
                }
            }
        });
        return out;
    }
    bool rendersInBands() const override { return false; }

private:
    NodeRef input_;
    AffineTransform inverse_;
};

}  // namespace

FilterImageRef FilterImage::imageWithImage(const Image& image) {
    const QImage& pixels = image.bitmap();
    if (pixels.isNull()) return nullptr;
    return std::make_shared<FilterImage>(std::make_shared<SourceNode>(
        pixels.format() == Image::kFormat ? pixels : pixels.convertToFormat(Image::kFormat)));
}

FilterImageRef FilterImage::imageWithBitmap(const BitmapImage& bitmap) {
    if (bitmap.qImage().isNull()) return nullptr;
    return std::make_shared<FilterImage>(std::make_shared<SourceNode>(bitmap.toImageFormat()));
}

FilterImageRef FilterImage::imageByApplyingTransform(const AffineTransform& t) const {
    if (t.isIdentity()) return std::make_shared<FilterImage>(node_);
    return std::make_shared<FilterImage>(std::make_shared<AffineNode>(node_, t));
}

FilterImageRef FilterImage::imageByClampingToExtent() const {
    return std::make_shared<FilterImage>(makeClampNode(node_));
}

}  // namespace platform::filters
