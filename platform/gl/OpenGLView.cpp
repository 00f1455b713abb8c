/*
 * Connects a view to its software GL context. Each paint prepares the context once, lets
 * drawRect() draw into the surface, then paints that surface onto the widget. Frame changes resize
 * the surface, and snapshot() copies it out under the context lock.
 */
#include "platform/gl/OpenGLView.h"

#include <QCursor>
#include <QGuiApplication>
#include <QPaintEvent>
#include <QPainter>
#include <QPixmap>

#include <algorithm>
#include <cmath>

#include "platform/QtBridge.h"
#include "platform/graphics/GraphicsContext.h"

namespace platform::gl {
namespace {

// Whole pixels of a length, 0 for one that is not a usable size.
int truncatedPixels(double length) {
    // Tested before the conversion, since casting NaN or an out-of-range double to int is
    // undefined. The 0 makes setSurfaceSize drop the surface.
    if (!(length > 0) || !std::isfinite(length) || length > Image::kMaxSide) return 0;
    return int(length);
}

}  // namespace

OpenGLView::OpenGLView(const Rect& frame) : View(frame) {
    context_.setSurfaceSize(truncatedPixels(frame.width()), truncatedPixels(frame.height()));
}

OpenGLView::~OpenGLView() = default;

void OpenGLView::setFrame(const Rect& frame) {
    View::setFrame(frame);
    // A change within the same whole pixel, such as 100.2 to 100.7, keeps the surface and its
    // pixels.
    context_.setSurfaceSize(truncatedPixels(frame.width()), truncatedPixels(frame.height()));
}

void OpenGLView::prepareIfNeeded() {
    if (prepared_) return;
    // Set first, so a prepareOpenGL() that calls back here does not recurse.
    prepared_ = true;
    prepareOpenGL();
}

void OpenGLView::paintEvent(QPaintEvent* event) {
    prepareIfNeeded();
    {
        Image none;
        GraphicsContext unused(none, isFlipped());
        const QRectF r(event->rect());
        // No lock is held here, so drawRect() can take a Current; it must release it before
        // returning, because withSurface below locks the same mutex.
        drawRect(unused, isFlipped() ? fromQt(r) : fromQtTopLeft(r, frame().height()));
    }
    QPainter painter(this);
    // The surface hangs from the view's lower edge, as GL's window origin does.
    context_.withSurface([&](const QImage* surface) {
        if (surface) painter.drawImage(QPointF(0, height() - surface->height()), *surface);
    });
}

ImageRef OpenGLView::snapshot() const {
    QImage bitmap;
    // The lock is the context's only state a read-back changes.
    auto gl = const_cast<Context&>(context_).makeCurrent();
    // Size and pixels are read under one lock, so a resize cannot come between them.
    const int w = gl.surfaceWidth(), h = gl.surfaceHeight();
    if (w <= 0 || h <= 0) return nullptr;
    bitmap = QImage(w, h, Image::kFormat);
    if (bitmap.isNull()) return nullptr;
    // Fills every row of the uninitialised bitmap. The loop below then swaps rows in pairs: with h
    // = 5, 0 with 4 and 1 with 3, while row 2 stays.
    gl.readPixels(0, 0, w, h, bitmap.bits(), size_t(bitmap.bytesPerLine()));
    // GL reads bottom row first; images keep the top row first.
    for (int i = 0; i < h / 2; ++i)
        std::swap_ranges(bitmap.scanLine(i), bitmap.scanLine(i) + size_t(w) * 4, bitmap.scanLine(h - 1 - i));
    return Image::fromQImage(bitmap, Size(w, h));
}

Point OpenGLView::pointerLocation() const {
    const QPointF local = mapFromGlobal(QCursor::pos());
    return isFlipped() ? fromQt(local) : fromQtTopLeft(local, frame().height());
}

void OpenGLView::setCursorImage(const Image& image, Point hotSpot) {
    if (!qGuiApp || !image.isValid()) return;
    // Pixels per point: 32 pixels over 16 points gives 2, moving a hot spot at 5 to pixel 10.
    const double sx = image.pixelsWide() / image.size().width, sy = image.pixelsHigh() / image.size().height;
    const QPixmap pixmap = QPixmap::fromImage(image.bitmap());
    while (QGuiApplication::overrideCursor()) QGuiApplication::restoreOverrideCursor();
    // Override cursors stack up, so the loop above empties the stack before this one is pushed.
    QGuiApplication::setOverrideCursor(QCursor(pixmap, int(hotSpot.x * sx), int(hotSpot.y * sy)));
}

}  // namespace platform::gl
