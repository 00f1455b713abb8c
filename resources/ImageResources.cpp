#include "resources/ImageResources.h"

#include <QFile>
#include <QImage>
#include <QPainter>
#include <QSvgRenderer>

#include <cmath>

#include "resources/BundleResources.h"

// The artwork lives in a static library, whose resource initialiser the
// linker would drop unless something refers to it.
static void initArtResources() { Q_INIT_RESOURCE(art); }

namespace resources {

namespace {

constexpr double kArtPixelScale = 2;

platform::ImageRef renderedArtwork(const std::string& base) {
    static const bool registered = (initArtResources(), true);
    (void)registered;
    const QString path = QStringLiteral(":/art/") + QString::fromStdString(base) + QStringLiteral(".svg");
    if (base.empty() || !QFile::exists(path)) return nullptr;
    QSvgRenderer renderer(path);
    const QSize points = renderer.defaultSize();
    if (!renderer.isValid() || points.isEmpty()) return nullptr;
    QImage pixels(QSize(int(std::lround(points.width() * kArtPixelScale)),
                        int(std::lround(points.height() * kArtPixelScale))),
                  platform::Image::kFormat);
    pixels.fill(Qt::transparent);
    {
        QPainter painter(&pixels);
        painter.setRenderHint(QPainter::Antialiasing);
        renderer.render(&painter);
    }
    return platform::Image::fromQImage(pixels, platform::Size(points.width(), points.height()));
}

}  // namespace

platform::ImageRef imageNamed(const std::string& name) {
    size_t dot = name.rfind('.');
    bool typed = dot != std::string::npos && dot > 0;
    const std::string base = typed ? name.substr(0, dot) : name;
    std::string path = pathForResource(base, typed ? name.substr(dot + 1) : "png");
    if (!path.empty()) {
        QImage image(QString::fromStdString(path));
        if (!image.isNull()) return platform::Image::fromQImage(image);
    }
    return renderedArtwork(base);
}

}  // namespace resources
