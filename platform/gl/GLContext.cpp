/*
 * Rasterises textured point sprites on the CPU into an RGBA bitmap. The setters of a Current only
 * store state in the context, and later clear and draw calls read it. drawPoints maps each vertex
 * through projection and viewport to window pixels, then drawSprite samples the bound texture,
 * multiplies it by the current colour and blends the result into the surface. Window rows count
 * upwards while bitmap rows count down, so drawing and read-back both turn row y into height - 1 -
 * y.
 */
#include "platform/gl/GLContext.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <type_traits>

#include "platform/Image.h"

namespace platform::gl {
namespace {

// Rounds to the nearest byte after clamping: 0.5 gives 127.5 + 0.5 = 128.
uint8_t toByte(float v) { return uint8_t(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f); }

template <BlendFactor F>
inline float factorOf(float sourceAlpha) {
    if constexpr (F == BlendFactor::Zero) return 0;
    else if constexpr (F == BlendFactor::One) return 1;
    else return 1 - sourceAlpha;
}

// Calls body with the factor as a compile-time constant.
template <class Body>
void withFactor(BlendFactor f, Body&& body) {
    // Each case instantiates body separately, so the pixel loop inside it tests no factor at run
    // time.
    switch (f) {
        case BlendFactor::Zero: return body(std::integral_constant<BlendFactor, BlendFactor::Zero>{});
        case BlendFactor::One: return body(std::integral_constant<BlendFactor, BlendFactor::One>{});
        case BlendFactor::OneMinusSrcAlpha:
            return body(std::integral_constant<BlendFactor, BlendFactor::OneMinusSrcAlpha>{});
    }
}

// Bilinear sampling positions of one axis: for each of `count` pixels from
// `first`, the two texels and the weight of the second.
void samplingPositions(int first, int count, float spriteStart, float size, int texels, bool downward,
                       std::vector<int>& at0, std::vector<int>& at1, std::vector<float>& weight) {
    // The vectors keep their capacity between sprites, so one no larger than an earlier one
    // allocates nothing.
    at0.resize(size_t(count)), at1.resize(size_t(count)), weight.resize(size_t(count));
    for (int k = 0; k < count; ++k) {
        // Measured at the pixel's centre: with the sprite starting at 10 and 4 wide, pixel 10
        // gives 0.5 / 4 = 0.125.
        float along = (float(first + k) + 0.5f - spriteStart) / size;  // 0..1 across the sprite
        if (downward) along = 1 - along;
        // Texel centres lie at half positions, hence the shift: 0.125 across 8 texels gives u =
        // 0.5, halfway between texels 0 and 1.
        float u = along * float(texels) - 0.5f;
        float base = std::floor(u);
        int t0 = int(base);
        // Taken before the indices are clamped. At u = -0.25 the weight is 0.75, but both indices
        // become 0, so the edge texel comes out whole.
        weight[size_t(k)] = u - base;
        at0[size_t(k)] = std::clamp(t0, 0, texels - 1);
        at1[size_t(k)] = std::clamp(t0 + 1, 0, texels - 1);
    }
}

}  // namespace

// Blocks until the mutex is free. The lock moves along with the object, and the context must
// outlive it.
Context::Current::Current(Context& context) : context_(&context), lock_(context.mutex_) {}

Context::Current Context::makeCurrent() { return Current(*this); }

int Context::Current::surfaceWidth() const { return context_->surface_.width(); }
int Context::Current::surfaceHeight() const { return context_->surface_.height(); }

void Context::Current::viewport(int x, int y, int width, int height) {
    if (width < 0 || height < 0) return;  // GL_INVALID_VALUE
    int* v = context_->viewport_;
    v[0] = x, v[1] = y, v[2] = width, v[3] = height;
}

void Context::Current::ortho(double left, double right, double bottom, double top, double nearVal,
                             double farVal) {
    // drawPoints divides by right - left and top - bottom, so equal bounds must not be stored. The
    // near and far values are checked but not kept, since sprites have no depth here.
    if (left == right || bottom == top || nearVal == farVal) return;  // GL_INVALID_VALUE
    // One NaN or infinite bound makes the whole sum non-finite, so a single test covers all four.
    if (!std::isfinite(left + right + bottom + top)) return;
    double* p = context_->projection_;
    p[0] = left, p[1] = right, p[2] = bottom, p[3] = top;
}

void Context::Current::clearColor(float r, float g, float b, float a) {
    float* c = context_->clearColor_;
    c[0] = r, c[1] = g, c[2] = b, c[3] = a;
}

void Context::Current::clear() {
    QImage& s = context_->surface_;
    if (s.isNull()) return;
    const float* c = context_->clearColor_;
    const uint8_t px[4] = {toByte(c[0]), toByte(c[1]), toByte(c[2]), toByte(c[3])};
    uint32_t word;
    // Copying the bytes as they lie keeps red first in memory whatever the machine's byte order.
    std::memcpy(&word, px, 4);
    for (int y = 0; y < s.height(); ++y) {
        auto* row = reinterpret_cast<uint32_t*>(s.scanLine(y));
        std::fill(row, row + s.width(), word);
    }
}

void Context::Current::setBlendEnabled(bool enabled) { context_->blend_ = enabled; }

void Context::Current::blendFunc(BlendFactor source, BlendFactor destination) {
    context_->source_ = source, context_->destination_ = destination;
}

void Context::Current::color4f(float r, float g, float b, float a) {
    float* c = context_->color_;
    c[0] = r, c[1] = g, c[2] = b, c[3] = a;
}

unsigned Context::Current::genTexture() {
    unsigned name = context_->nextTexture_++;
    // Indexing inserts an empty texture, so the name can be bound at once; drawPoints skips it
    // until texels are uploaded.
    context_->textures_[name];
    return name;
}

void Context::Current::bindTexture(unsigned name) { context_->bound_ = name; }

void Context::Current::deleteTexture(unsigned name) {
    context_->textures_.erase(name);
    if (context_->bound_ == name) context_->bound_ = 0;
}

void Context::Current::texImage2D(int width, int height, const uint8_t* bytes) {
    auto it = context_->textures_.find(context_->bound_);
    if (it == context_->textures_.end() || !bytes) return;
    // The area is computed in double because the product of two ints could overflow.
    if (width <= 0 || height <= 0 || width > Image::kMaxSide || height > Image::kMaxSide ||
        double(width) * height > double(Image::kMaxPixels))
        return;
    Texture& t = it->second;
    t.width = width, t.height = height;
    // The texels are copied, so the caller may release its bytes on return.
    t.bytes.assign(bytes, bytes + size_t(width) * size_t(height) * 4);
    t.uniform = true;
    // Stops at the first texel whose four bytes differ. The result picks the one-channel loop in
    // drawSprite.
    for (size_t i = 0; i < t.bytes.size() && t.uniform; i += 4)
        t.uniform = t.bytes[i] == t.bytes[i + 1] && t.bytes[i] == t.bytes[i + 2] && t.bytes[i] == t.bytes[i + 3];
    ++context_->uploads_;
}

void Context::Current::pointSize(float size) { context_->pointSize_ = size; }

void Context::Current::drawPoints(const float* vertices, size_t count) {
    Context& c = *context_;
    if (c.surface_.isNull() || !vertices) return;
    auto it = c.textures_.find(c.bound_);
    if (it == c.textures_.end() || it->second.bytes.empty()) return;
    float size = c.pointSize_;
    // The negated comparison also catches NaN. Infinity has to be refused before the clamp, which
    // would turn it into the largest size.
    if (!(size >= 0) || !std::isfinite(size)) return;
    size = std::clamp(size, 1.0f, kMaxPointSize);
    const int* v = c.viewport_;
    const double* p = c.projection_;
    // Pixels per projection unit: a viewport 200 wide over 0..100 gives 2, so x = 30 lands 60
    // pixels from the viewport's left edge.
    const double sx = v[2] / (p[1] - p[0]), sy = v[3] / (p[3] - p[2]);
    for (size_t i = 0; i < count; ++i) {
        double wx = v[0] + (vertices[2 * i] - p[0]) * sx;
        // A NaN position fails the comparisons below, so it is dropped before drawSprite converts
        // it to int.
        double wy = v[1] + (vertices[2 * i + 1] - p[2]) * sy;
        // A point whose centre lies outside the view volume is dropped whole.
        if (!(wx >= v[0] && wx <= v[0] + v[2] && wy >= v[1] && wy <= v[1] + v[3])) continue;
        c.drawSprite(it->second, float(wx), float(wy), size);
    }
}

// Needs the context lock held, since it writes the surface and the shared sampling vectors.
void Context::drawSprite(const Texture& texture, float cx, float cy, float size) {
    const int width = surface_.width(), height = surface_.height();
    const float half = size / 2;
    // Pixels whose centres fall inside the sprite's square.
    const int i0 = std::max(0, int(std::ceil(cx - half - 0.5f)));
    // The range is half open, so abutting sprites share no pixel. With cx = 10 and size 3 the
    // square spans 8.5 to 11.5, and i runs from 8 to 10.
    const int i1 = std::min(width, int(std::ceil(cx + half - 0.5f)));
    const int j0 = std::max(0, int(std::ceil(cy - half - 0.5f)));
    const int j1 = std::min(height, int(std::ceil(cy + half - 0.5f)));
    if (i0 >= i1 || j0 >= j1) return;
    // Texture rows run from the sprite's top edge down.
    samplingPositions(i0, i1 - i0, cx - half, size, texture.width, false, column0_, column1_, columnWeight_);
    // j grows upwards but texture rows run down, so this axis is sampled in reverse.
    samplingPositions(j0, j1 - j0, cy - half, size, texture.height, true, row0_, row1_, rowWeight_);

    const float* colour = color_;
    const uint8_t* tex = texture.bytes.data();
    const size_t stride = size_t(texture.width) * 4;
    // The blend factors and the texture's layout are fixed for a sprite:
    // each combination gets its own loop, with the same arithmetic.
    auto rows = [&](auto sourceFactor, auto destinationFactor, auto uniformTexture) {
        constexpr BlendFactor sf = decltype(sourceFactor)::value;
        constexpr BlendFactor df = decltype(destinationFactor)::value;
        constexpr bool uniform = decltype(uniformTexture)::value;
        // Four equal bytes interpolate to equal values, so one channel stands for all.
        constexpr int channels = uniform ? 1 : 4;
        for (int j = j0; j < j1; ++j) {
            const size_t r = size_t(j - j0);
            const uint8_t* rowA = tex + size_t(row0_[r]) * stride;
            const uint8_t* rowB = tex + size_t(row1_[r]) * stride;
            const float wy = rowWeight_[r];
            uint8_t* out = surface_.scanLine(height - 1 - j);
            for (int i = i0; i < i1; ++i) {
                const size_t k = size_t(i - i0);
                const size_t a = size_t(column0_[k]) * 4, b = size_t(column1_[k]) * 4;
                const float wx = columnWeight_[k];
                float texel[4];
                for (int ch = 0; ch < channels; ++ch) {
                    float top = rowA[a + ch] + (rowA[b + ch] - rowA[a + ch]) * wx;
                    float bottom = rowB[a + ch] + (rowB[b + ch] - rowB[a + ch]) * wx;
                    texel[ch] = (top + (bottom - top) * wy) * (1.0f / 255.0f);
                }
                if constexpr (uniform) {
                    // A zero texel makes the source zero, and both remaining destination factors
                    // are then 1, so skipping gives the same bytes. With factor Zero the pixel
                    // must still be cleared.
                    if (texel[0] == 0 && df != BlendFactor::Zero) continue;  // leaves the pixel as it is
                    texel[1] = texel[2] = texel[3] = texel[0];
                }
                float src[4];
                for (int ch = 0; ch < 4; ++ch) src[ch] = colour[ch] * texel[ch];
                const float fs = factorOf<sf>(src[3]), fd = factorOf<df>(src[3]);
                uint8_t* px = out + size_t(i) * 4;
                for (int ch = 0; ch < 4; ++ch) {
                    // The source is 0..1 and the destination already in bytes. Source 0.5 with
                    // alpha 0.5, factors One and OneMinusSrcAlpha, over 100 gives 127.5 + 50 =
                    // 177.5, stored as 178.
                    float value = src[ch] * fs * 255.0f + px[ch] * fd;
                    px[ch] = uint8_t(std::clamp(value, 0.0f, 255.0f) + 0.5f);
                }
            }
        }
    };
    // Disabled blending is the pair One and Zero: the source replaces the pixel, and the stored
    // factors stay for later.
    const BlendFactor sf = blend_ ? source_ : BlendFactor::One;
    const BlendFactor df = blend_ ? destination_ : BlendFactor::Zero;
    // The nested calls turn both run-time factors into types, giving 3 × 3 × 2 instances of the
    // loop.
    withFactor(sf, [&](auto s) {
        withFactor(df, [&](auto d) {
            if (texture.uniform)
                rows(s, d, std::true_type{});
            else
                rows(s, d, std::false_type{});
        });
    });
}

void Context::Current::readPixels(int x, int y, int width, int height, uint8_t* dst, size_t bytesPerRow) const {
    const QImage& s = context_->surface_;
    if (s.isNull() || !dst || width <= 0 || height <= 0) return;
    const int x0 = std::max(x, 0), x1 = std::min(x + width, s.width());
    if (x0 >= x1) return;
    for (int k = 0; k < height; ++k) {
        const int wy = y + k;
        if (wy < 0 || wy >= s.height()) continue;
        const uint8_t* from = s.constScanLine(s.height() - 1 - wy) + size_t(x0) * 4;
        // Clipped columns keep their place in dst: with x = -2, copying starts at the third pixel
        // of the row.
        std::memcpy(dst + size_t(k) * bytesPerRow + size_t(x0 - x) * 4, from, size_t(x1 - x0) * 4);
    }
}

void Context::setSurfaceSize(int width, int height) {
    std::lock_guard lock(mutex_);
    const bool usable = width > 0 && height > 0 && width <= Image::kMaxSide && height <= Image::kMaxSide &&
                        double(width) * height <= double(Image::kMaxPixels);
    if (!usable) {
        surface_ = QImage();
        return;
    }
    // An unchanged size keeps the drawn pixels.
    if (surface_.width() == width && surface_.height() == height) return;
    surface_ = QImage(width, height, Image::kFormat);
    if (!surface_.isNull()) surface_.fill(Qt::transparent);  // a refused allocation leaves no surface
}

size_t Context::textureUploads() const {
    std::lock_guard lock(mutex_);
    return uploads_;
}

}  // namespace platform::gl
