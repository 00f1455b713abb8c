#pragma once
// A software stand-in for the small part of OpenGL the painting canvas uses:
// a viewport with an orthographic projection, clearing, blending with the
// factors ZERO, ONE and ONE_MINUS_SRC_ALPHA, one bound 2-D texture sampled
// linearly (edges clamped), and point sprites of a given size drawn at given
// vertices, the texture modulating the current colour.
//
// The surface is premultiplied RGBA8, transparent when made, and keeps its
// pixels from one redraw to the next (single-buffered). Window coordinates
// run upwards from the lower-left corner, as in GL.
//
// The context lock: every drawing call is a member of Context::Current,
// which holds the context's mutex for as long as it lives, so a sequence of
// calls cannot interleave with another thread's. makeCurrent() is not
// re-entrant: a thread holding a Current must not ask for another, nor call
// the Context's own locking members. Results are deterministic: the same
// calls give the same bytes.

#include <QImage>

#include <cstddef>
#include <cstdint>
#include <map>
#include <mutex>
#include <vector>

namespace platform::gl {

enum class BlendFactor { Zero, One, OneMinusSrcAlpha };

class Context {
public:
    // Largest point sprite, in pixels; larger sizes are clamped to it, as GL
    // clamps to its point size range.
    static constexpr float kMaxPointSize = 4096;

    class Current {
    public:
        Current(Current&&) = default;
        Current(const Current&) = delete;
        Current& operator=(const Current&) = delete;

        int surfaceWidth() const;
        int surfaceHeight() const;

        void viewport(int x, int y, int width, int height);
        void ortho(double left, double right, double bottom, double top, double nearVal, double farVal);

        void clearColor(float r, float g, float b, float a);
        // Fills the whole surface with the clear colour (premultiplied).
        void clear();

        void setBlendEnabled(bool enabled);
        void blendFunc(BlendFactor source, BlendFactor destination);
        // The current (vertex) colour, straight components 0..1.
        void color4f(float r, float g, float b, float a);

        // Texture names start at 1; 0 is "none".
        unsigned genTexture();
        void bindTexture(unsigned name);
        void deleteTexture(unsigned name);
        // Uploads width × height texels of four bytes, rows first to last,
        // into the bound texture; channels land in order (first byte in the
        // first channel). Nothing happens without a bound texture or with a
        // size that is empty or absurd.
        void texImage2D(int width, int height, const uint8_t* bytes);

        // Diameter of the point sprites, pixels; below 1 draws at 1, a
        // non-finite or negative size draws nothing.
        void pointSize(float size);
        // One sprite per vertex (x, y pairs) with the bound texture; without
        // a usable texture nothing is drawn.
        void drawPoints(const float* vertices, size_t count);

        void finish() {}
        void flush() {}

        // Copies the pixels of the rectangle (window coordinates) into dst,
        // bottom row first as GL reads them; parts outside the surface are
        // left as they were.
        void readPixels(int x, int y, int width, int height, uint8_t* dst, size_t bytesPerRow) const;

    private:
        friend class Context;
        explicit Current(Context& context);
        Context* context_;
        std::unique_lock<std::mutex> lock_;
    };

    Context() = default;
    Context(const Context&) = delete;
    Context& operator=(const Context&) = delete;

    // Locks the context for a sequence of drawing calls.
    Current makeCurrent();

    // Gives the surface a new size, in pixels; a changed size starts a new
    // transparent surface. An empty, negative or absurd size leaves no
    // surface: drawing does nothing and a read-back gets nothing.
    void setSurfaceSize(int width, int height);
    // Under the lock: runs `use` with the surface (null when there is none).
    template <class Use>
    void withSurface(Use use) const {
        std::lock_guard lock(mutex_);
        use(surface_.isNull() ? nullptr : &surface_);
    }
    // How many textures were uploaded since the context was made.
    size_t textureUploads() const;

private:
    struct Texture {
        int width = 0, height = 0;
        std::vector<uint8_t> bytes;  // four per texel
        bool uniform = false;        // every texel has four equal bytes
    };
    void drawSprite(const Texture& texture, float cx, float cy, float size);

    mutable std::mutex mutex_;
    QImage surface_;  // Format_RGBA8888_Premultiplied, row 0 at the top
    // Viewport and projection: window = (x, y) * scale + offset.
    int viewport_[4] = {0, 0, 0, 0};
    double projection_[4] = {0, 1, 0, 1};  // left, right, bottom, top
    float clearColor_[4] = {0, 0, 0, 0};
    float color_[4] = {1, 1, 1, 1};
    bool blend_ = false;
    BlendFactor source_ = BlendFactor::One, destination_ = BlendFactor::Zero;
    float pointSize_ = 1;
    std::map<unsigned, Texture> textures_;
    unsigned nextTexture_ = 1;
    unsigned bound_ = 0;
    size_t uploads_ = 0;
    // Per-sprite sampling positions, reused from sprite to sprite.
    std::vector<int> column0_, column1_, row0_, row1_;
    std::vector<float> columnWeight_, rowWeight_;
};

}  // namespace platform::gl
