/*
 * Renders the image's integral extent to pixels, reduces them to contrast-equalised grey and runs
 * a shared OpenCV cascade over them. The hits, in pixel rows, are then mapped back to image space.
 * The cascade's mutex serialises the search alone, so rendering can overlap between threads.
 */
#include "platform/filters/FaceDetector.h"

#include <opencv2/imgproc.hpp>
#include <opencv2/objdetect.hpp>

#include <cstdio>
#include <mutex>

#include "platform/filters/FilterContext.h"

namespace platform::filters {

namespace {

constexpr const char* kCascadePath = "/usr/share/opencv4/haarcascades/haarcascade_frontalface_alt.xml";

// Loaded when first needed. A classifier keeps working buffers, so one
// search at a time.
struct Cascade {
    Cascade() {
        try {
            loaded = classifier.load(kCascadePath);
        } catch (const cv::Exception&) {
        }
        if (!loaded) std::fprintf(stderr, "Face detector: cannot load %s\n", kCascadePath);
    }
    std::mutex mutex;
    cv::CascadeClassifier classifier;
    bool loaded = false;
};

Cascade& cascade() {
    // Built on first use, once per process; a failed load is remembered, not retried.
    static Cascade c;
    return c;
}

}  // namespace

std::vector<FaceFeature> FaceDetector::featuresInImage(const FilterImageRef& image) const {
    if (!image || image->isInfinite() || image->extent().isEmpty()) return {};
    const Rect area = image->extent().integral();
    QImage pixels = FilterContext().renderToQImage(image, area);
    if (pixels.isNull()) return {};
    pixels.convertTo(QImage::Format_Grayscale8);
    // Wraps the pixels without copying, so `pixels` must outlive it; the stride is passed because
    // QImage pads its rows.
    const cv::Mat grey(pixels.height(), pixels.width(), CV_8U, pixels.bits(), size_t(pixels.bytesPerLine()));
    cv::Mat equalised;
    cv::equalizeHist(grey, equalised);

    const bool high = options_.accuracy == Accuracy::High;
    std::vector<cv::Rect> found;
    Cascade& c = cascade();
    {
        std::lock_guard lock(c.mutex);
        if (!c.loaded) return {};
        c.classifier.detectMultiScale(equalised, found, high ? 1.1 : 1.2, high ? 6 : 3, cv::CASCADE_SCALE_IMAGE,
                                      cv::Size(24, 24));
    }
    std::vector<FaceFeature> faces;
    // OpenCV rows count down from the top: with maxY 100, a hit at row 10, 30 high, gets y = 60.
    for (const cv::Rect& r : found)
        faces.push_back({Rect(area.x() + r.x, area.maxY() - r.y - r.height, r.width, r.height)});
    return faces;
}

}  // namespace platform::filters
