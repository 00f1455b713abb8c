#include "tests/support/Fixtures.h"

#include <QApplication>
#include <QDir>
#include <QScreen>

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

QImage screenShotOf(QWidget& widget) {
    widget.window()->repaint();
    QApplication::processEvents();
    QScreen* display = widget.screen();
    if (!display) return QImage();
    const QPoint origin = widget.mapToGlobal(QPoint(0, 0));
    return display->grabWindow(0, origin.x(), origin.y(), widget.width(), widget.height())
        .toImage()
        .convertToFormat(QImage::Format_RGBA8888);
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
