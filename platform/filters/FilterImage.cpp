#include "platform/filters/FilterImage.h"

#include <memory>
#include <vector>

#include "platform/filters/ColorSpace.h"
#include "platform/filters/Kernels.h"
#include "platform/filters/PixelBuffers.h"

namespace platform::filters {
namespace {

// Premultiplied sRGB bytes of a bitmap (or grey bytes: an opaque grey
// picture), row 0 at the top.
class SourceNode final : public Node {
public:
    explicit SourceNode(QImage pixels)
        : Node(Rect(0, 0, pixels.width(), pixels.height())), pixels_(std::move(pixels)) {}

    const QImage& pixels() const { return pixels_; }

    cv::Mat render(const PixelRect& r) const override {
        const PixelRect inside = r.intersection({0, 0, pixels_.width(), pixels_.height()});
        cv::Mat out = newPixels(r.height, r.width);
        clearOutside(out, r, inside);
        if (inside.isEmpty()) return out;
        const SrgbTables& srgb = SrgbTables::shared();
        const int x0 = inside.x - r.x;
        parallelRows(inside.height, inside.width, [&](int r0, int r1) {
            for (int i = r0; i < r1; ++i) {
                const int y = yOf(inside, i);
                float* o = out.ptr<float>(rowOf(r, y)) + 4 * x0;
                const uchar* in = pixels_.constScanLine(pixels_.height() - 1 - y);
                if (pixels_.format() == QImage::Format_Grayscale8)
                    srgb.decodeGreyRow(in + inside.x, o, inside.width);
                else
                    srgb.decodeRow(in + 4 * inside.x, o, inside.width);
            }
        });
        return out;
    }
    bool rendersInBands() const override { return true; }

private:
    QImage pixels_;
};

// Where one output column (or row) of an axis-aligned resampling reads: the
// two neighbouring source columns, the weight of the second, and whether
// the point lies inside the source's own extent.
struct Tap {
    int i0, i1;
    float w;
    bool inside;
};

// Taps for the positions first + step·i, i < count, on a source axis whose
// index is position − origin (reversed: origin − position, for rows counted
// down), clamped to [0, last] as the bilinear sampler does.
template <class Inside>
std::vector<Tap> taps(int count, double first, double step, float origin, bool reversed, int last,
                      const Inside& inside) {
    std::vector<Tap> t(size_t(std::max(count, 0)));
    for (int i = 0; i < count; ++i) {
        const double q = first + step * i;
        const float at = clamp1(reversed ? origin - float(q) : float(q) - origin, 0.0f, float(last));
        const int i0 = int(at);
        t[size_t(i)] = {i0, std::min(i0 + 1, last), at - float(i0), inside(q)};
    }
    return t;
}

// One output row of an axis-aligned resampling: source rows a and b
// blended by w into `blended` (n floats), then its columns by their taps.
FILTER_KERNEL_CLONES void resampleRow(const float* a, const float* b, float w, int n, float* blended,
                                      const Tap* cols, int width, float* o) {
    for (int i = 0; i < n; ++i) blended[i] = a[i] + w * (b[i] - a[i]);
    for (int x = 0; x < width; ++x, o += 4) {
        const Tap& h = cols[x];
        const Float4 p = load4(blended + 4 * h.i0);
        store4(o, h.inside ? p + h.w * (load4(blended + 4 * h.i1) - p) : Float4{});
    }
}

// Inverse-mapped bilinear resampling.
class AffineNode final : public Node {
public:
    AffineNode(NodeRef input, const AffineTransform& t)
        : Node(filters::isInfinite(input->extent()) ? kInfiniteRect : t.apply(input->extent())),
          input_(std::move(input)),
          inverse_(t.inverted()) {}

    cv::Mat render(const PixelRect& r) const override { return renderFinishing(r, nullptr); }
    cv::Mat renderFinishing(const PixelRect& r, const RowFinish& finish) const override {
        const PixelRect need = PixelRect::enclosing(inverse_.apply(r.rect())).insetBy(-2);
        const cv::Mat src = input_->render(need);
        cv::Mat out = newPixels(r.height, r.width);
        if (inverse_.b == 0 && inverse_.c == 0)
            resampleAxisAligned(src, need, out, r, finish);
        else
            resample(src, need, out, r, finish);
        return out;
    }
    bool rendersInBands() const override { return false; }

private:
    // Past the source's own edge the image is clear, not smeared.
    bool insideX(double q) const { return unbounded() || (q >= input_->extent().minX() && q < input_->extent().maxX()); }
    bool insideY(double q) const { return unbounded() || (q >= input_->extent().minY() && q < input_->extent().maxY()); }
    bool unbounded() const { return filters::isInfinite(input_->extent()); }

    void resample(const cv::Mat& src, const PixelRect& need, cv::Mat& out, const PixelRect& r,
                  const RowFinish& finish) const {
        const Sampler sampler(src, need);
        const AffineTransform& t = inverse_;
        parallelRows(r.height, r.width, [&](int r0, int r1) {
            for (int row = r0; row < r1; ++row) {
                const double y = yOf(r, row) + 0.5, x0 = r.x + 0.5;
                const double qx0 = t.a * x0 + t.c * y + t.tx, qy0 = t.b * x0 + t.d * y + t.ty;
                float* o = out.ptr<float>(row);
                for (int x = 0; x < r.width; ++x, o += 4) {
                    const double qx = qx0 + t.a * x, qy = qy0 + t.b * x;
                    store4(o, insideX(qx) && insideY(qy) ? sampler.sample(float(qx), float(qy)) : Float4{});
                }
                if (finish) finish(out.ptr<float>(row), row);
            }
        });
    }

    // Scales and translations read the same two source columns for every
    // row and the same two rows for every column: the taps are found once,
    // and each output row blends its two source rows, then the columns.
    void resampleAxisAligned(const cv::Mat& src, const PixelRect& need, cv::Mat& out, const PixelRect& r,
                             const RowFinish& finish) const {
        const AffineTransform& t = inverse_;
        const std::vector<Tap> cols = taps(r.width, t.a * (r.x + 0.5) + t.tx, t.a, float(need.x) + 0.5f, false,
                                           src.cols - 1, [&](double q) { return insideX(q); });
        const std::vector<Tap> rows = taps(r.height, t.d * (r.maxY() - 0.5) + t.ty, -t.d, float(need.maxY()) - 0.5f,
                                           true, src.rows - 1, [&](double q) { return insideY(q); });
        const int n = 4 * src.cols;
        parallelRows(r.height, r.width, [&](int r0, int r1) {
            const std::unique_ptr<float[]> blended(new float[size_t(n)]);  // written before it is read
            for (int row = r0; row < r1; ++row) {
                float* o = out.ptr<float>(row);
                const Tap& v = rows[size_t(row)];
                if (v.inside)
                    resampleRow(src.ptr<float>(v.i0), src.ptr<float>(v.i1), v.w, n, blended.get(), cols.data(),
                                r.width, o);
                else
                    std::fill(o, o + 4 * r.width, 0.0f);
                if (finish) finish(o, row);
            }
        });
    }

    friend bool filters::resampledInput(const Node&, NodeRef&, AffineTransform&);

    NodeRef input_;
    AffineTransform inverse_;
};

}  // namespace

bool resampledInput(const Node& node, NodeRef& input, AffineTransform& inverse) {
    const auto* affine = dynamic_cast<const AffineNode*>(&node);
    if (!affine) return false;
    input = affine->input_;
    inverse = affine->inverse_;
    return true;
}

namespace {

const QImage* sourceBytes(const Node& node, bool grey) {
    const auto* source = dynamic_cast<const SourceNode*>(&node);
    return source && (source->pixels().format() == QImage::Format_Grayscale8) == grey ? &source->pixels() : nullptr;
}

}  // namespace

const QImage* greyBytes(const Node& node) { return sourceBytes(node, true); }
const QImage* colourBytes(const Node& node) { return sourceBytes(node, false); }

FilterImageRef FilterImage::imageWithImage(const Image& image) {
    const QImage& pixels = image.bitmap();
    if (pixels.isNull()) return nullptr;
    return std::make_shared<FilterImage>(std::make_shared<SourceNode>(
        pixels.format() == Image::kFormat ? pixels : pixels.convertToFormat(Image::kFormat)));
}

FilterImageRef FilterImage::imageWithBitmap(const BitmapImage& bitmap) {
    if (bitmap.qImage().isNull()) return nullptr;
    const QImage& pixels = bitmap.qImage();
    return std::make_shared<FilterImage>(std::make_shared<SourceNode>(
        pixels.format() == QImage::Format_Grayscale8 ? pixels : bitmap.toImageFormat()));
}

FilterImageRef FilterImage::imageByApplyingTransform(const AffineTransform& t) const {
    if (t.isIdentity()) return std::make_shared<FilterImage>(node_);
    return std::make_shared<FilterImage>(std::make_shared<AffineNode>(node_, t));
}

FilterImageRef FilterImage::imageByClampingToExtent(Size inset) const {
    return std::make_shared<FilterImage>(makeClampNode(node_, inset));
}

FilterImageRef FilterImage::imageByAveragingBlocks(int k) const {
    return std::make_shared<FilterImage>(makeBlockAverageNode(node_, k));
}

}  // namespace platform::filters
