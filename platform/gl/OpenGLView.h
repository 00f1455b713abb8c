#pragma once
// An OpenGL view over the software context (GLContext.h): the view keeps a
// surface of its bounds' size (truncated to whole pixels) and shows it,
// composited by its alpha over the views below. Subclasses draw into the
// context in drawRect(); the 2-D context handed to it draws nothing.
//
// The surface is the one object of a view that other threads may read:
// snapshot() copies it under the context lock.

#include <utility>
#include <vector>

#include "platform/Image.h"
#include "platform/gl/GLContext.h"
#include "platform/ui/View.h"

namespace platform::gl {

enum class PixelFormatAttribute { Accelerated, NoRecovery, ColorSize, AllowOfflineRenderers, DoubleBuffer };

// The attributes a view asks its context for, with their values (ColorSize 32).
// The software context honours none of them: its surface is always RGBA8,
// single-buffered, with no depth or stencil.
struct PixelFormat {
    std::vector<std::pair<PixelFormatAttribute, int>> attributes;
};

class OpenGLView : public ui::View {
public:
    explicit OpenGLView(const Rect& frame = {});
    ~OpenGLView() override;

    Context& openGLContext() { return context_; }
    const Context& openGLContext() const { return context_; }

    // The surface follows the frame's size.
    void setFrame(const Rect& frame) override;

    // Once per context, before its first drawing (see prepareIfNeeded).
    virtual void prepareOpenGL() {}

    // The surface read back as an image of its size, first row at the top,
    // premultiplied as drawn; none while the view has no surface (an empty
    // or unusable size). Safe from any thread.
    ImageRef snapshot() const;

    // Where the pointer is now, in the view's coordinates.
    Point pointerLocation() const;

    // Shows the image as the pointer, its hot spot at a point of the image
    // (points from the top left), until another cursor is set.
    static void setCursorImage(const Image& image, Point hotSpot);

protected:
    // Runs prepareOpenGL() if it has not run yet. The view does so before it
    // is first displayed; subclasses may call it before using the context.
    void prepareIfNeeded();
    bool isPrepared() const { return prepared_; }

    void paintEvent(QPaintEvent* event) override;

private:
    Context context_;
    bool prepared_ = false;
};

}  // namespace platform::gl
