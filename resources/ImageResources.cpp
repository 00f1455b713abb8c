#include "resources/ImageResources.h"

#include <QImage>

#include "resources/BundleResources.h"

namespace resources {

platform::ImageRef imageNamed(const std::string& name) {
    size_t dot = name.rfind('.');
    bool typed = dot != std::string::npos && dot > 0;
    std::string path = pathForResource(typed ? name.substr(0, dot) : name, typed ? name.substr(dot + 1) : "png");
    if (path.empty()) return nullptr;
    QImage image(QString::fromStdString(path));
    return image.isNull() ? nullptr : platform::Image::fromQImage(image);
}

}  // namespace resources
