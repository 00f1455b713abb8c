#pragma once
// Small image fixtures and pixel readers for tests. Pixel coordinates here
// are bitmap coordinates: row 0 at the top.

#include <QImage>
#include <QWidget>

#include <string>

#include "platform/Color.h"
#include "platform/Image.h"

namespace testing_support {

// A w×h opaque image of one colour (one pixel per point).
platform::ImageRef solidImage(int w, int h, const platform::Color& c);
// The straight-alpha RGBA bytes of a bitmap pixel (row 0 at the top).
struct Rgba {
    int r, g, b, a;
    friend bool operator==(const Rgba&, const Rgba&) = default;
};
Rgba pixelAt(const platform::Image& image, int column, int rowFromTop);
Rgba pixelAt(const QImage& image, int column, int rowFromTop);

// What the display shows of the widget's area now, after its window has
// painted (a grab of the screen, not of the widget); RGBA8888, none when
// there is no screen.
QImage screenShotOf(QWidget& widget);

// The picture of the override cursor showing now (RGBA8888); none when no
// picture cursor shows.
QImage shownCursorPicture();
// Takes every override cursor away.
void clearOverrideCursors();

// The box of a mask's in-focus (dark) pixels in fractions of the mask, y
// from the top; left above right when there are none.
struct FocusBox {
    double left = 1, top = 1, right = 0, bottom = 0;
};
FocusBox focusBox(const platform::Image& mask);

// A photograph from Debian's opencv-doc examples (installed by
// scripts/setup.sh), e.g. "messi5.jpg".
std::string examplePhotoPath(const std::string& fileName);

// Folder for test artefacts (screenshots); made on demand.
std::string artifactPath(const std::string& fileName);

}  // namespace testing_support
