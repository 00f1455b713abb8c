#include "resources/ImageResources.h"

#include <QFile>
#include <QImage>
#include <QPainter>
#include <QSvgRenderer>

#include <cmath>
#include <map>
#include <mutex>

#include "resources/BundleResources.h"

// The artwork lives in a static library, whose resource initialiser the
// linker would drop unless something refers to it.
static void initArtResources() { Q_INIT_RESOURCE(art); }

namespace resources {

namespace {

constexpr double kArtPixelScale = 2;
// The loader's frames are one spinner seen at as many phases.
constexpr int kLoaderFrames = 55;

// The frame number of "loader<n>" (1 to kLoaderFrames, written plainly), or 0.
int loaderFrame(const std::string& base) {
    static const std::string stem = "loader";
    if (base.size() <= stem.size() || base.size() > stem.size() + 2 || base.compare(0, stem.size(), stem) != 0)
        return 0;
    int n = 0;
    for (size_t i = stem.size(); i < base.size(); ++i) {
        if (base[i] < '0' || base[i] > '9') return 0;
        n = n * 10 + (base[i] - '0');
    }
    if (base[stem.size()] == '0' || n > kLoaderFrames) return 0;
    return n;
}

// Renders the artwork's SVG source, turned clockwise about its centre.
platform::ImageRef renderedArtwork(const std::string& base, double turnDegrees = 0) {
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
        if (turnDegrees != 0) {
            painter.translate(pixels.width() / 2.0, pixels.height() / 2.0);
            painter.rotate(turnDegrees);
            painter.translate(-pixels.width() / 2.0, -pixels.height() / 2.0);
        }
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
    // Buttons look their images up at every redraw, so each picture is
    // rendered once; lookups come from the main thread and the export queue.
    static std::mutex mutex;
    static std::map<std::string, platform::ImageRef> rendered;
    std::lock_guard lock(mutex);
    // A fresh image over the same pixels, so a caller that resizes the one
    // it got leaves the next caller's alone.
    auto handOut = [](const platform::ImageRef& picture) {
        return picture ? platform::Image::fromQImage(picture->bitmap(), picture->size()) : nullptr;
    };
    auto known = rendered.find(base);
    if (known != rendered.end()) return handOut(known->second);
    platform::ImageRef picture;
    if (int frame = loaderFrame(base))
        picture = renderedArtwork("loader", 360.0 * (frame - 1) / kLoaderFrames);
    else
        picture = renderedArtwork(base);
    if (rendered.size() < 1024) rendered.emplace(base, picture);
    return handOut(picture);
}

}  // namespace resources
