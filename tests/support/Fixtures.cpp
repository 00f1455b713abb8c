/*
 * Helpers that make plain images, read pixels back from images and the display, measure a mask's
 * dark area and build file paths. The pixel readers end in the QImage overload, which returns
 * straight, not premultiplied, colour.
 */
#include "tests/support/Fixtures.h"

#include <QApplication>
#include <QCursor>
#include <QDir>
#include <QScreen>

#include <algorithm>

namespace testing_support {

platform::ImageRef solidImage(int w, int h, const platform::Color& c) {
    return platform::Image::make(platform::Size(w, h), c);
}

Rgba pixelAt(const QImage& image, int column, int rowFromTop) {
    QColor c = image.pixelColor(column, rowFromTop);
    return {c.red(), c.green(), c.blue(), c.alpha()};
}

Rgba pixelAt(const platform::Image& image, int column, int rowFromTop) {
    return pixelAt(image.bitmap(), column, rowFromTop);
}

// Grabs the display itself, so whatever shows through or covers the widget is included; null
// without a screen.
QImage screenShotOf(QWidget& widget) {
    // Painted at once, then events are run, so the grab doesn't catch stale content.
    widget.window()->repaint();
    QApplication::processEvents();
    QScreen* display = widget.screen();
    if (!display) return QImage();
    const QPoint origin = widget.mapToGlobal(QPoint(0, 0));
    return display->grabWindow(0, origin.x(), origin.y(), widget.width(), widget.height())
        .toImage()
        .convertToFormat(QImage::Format_RGBA8888);
}

QImage shownCursorPicture() {
    const QCursor* c = QGuiApplication::overrideCursor();
    // Standard cursor shapes carry no pixmap and so also give a null image.
    return c && !c->pixmap().isNull() ? c->pixmap().toImage().convertToFormat(QImage::Format_RGBA8888) : QImage();
}

// Override cursors stack, and each restore pops one.
void clearOverrideCursors() {
    while (QGuiApplication::overrideCursor()) QGuiApplication::restoreOverrideCursor();
}

// Without a pixel whose red is below 128, the box keeps its initial values.
FocusBox focusBox(const platform::Image& mask) {
    const int w = mask.pixelsWide(), h = mask.pixelsHigh();
    FocusBox b;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            if (pixelAt(mask, x, y).r < 128) {
                b.left = std::min(b.left, double(x) / w);
                // The far edge takes x + 1 to include the whole pixel: dark columns 2 to 5 of 8
                // give 0.25 to 0.75.
                b.right = std::max(b.right, double(x + 1) / w);
                b.top = std::min(b.top, double(y) / h);
                b.bottom = std::max(b.bottom, double(y + 1) / h);
            }
    return b;
}

std::string examplePhotoPath(const std::string& fileName) {
    return "/usr/share/doc/opencv-doc/examples/data/" + fileName;
}

std::string artifactPath(const std::string& fileName) {
#ifdef VISTRANE_TEST_OUTPUT
    QString dir = VISTRANE_TEST_OUTPUT;
#else
    QString dir = QDir::tempPath() + "/vistrane-test-artifacts";
#endif
    QDir().mkpath(dir);
    return (dir + "/" + QString::fromStdString(fileName)).toStdString();
}

}  // namespace testing_support
