#include "tests/support/Fixtures.h"

#include <QDir>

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
