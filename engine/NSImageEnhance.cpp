/*
 * Enhances a picture's tones and takes the red out of flash-lit eyes, working directly on
 * unpremultiplied RGBA bytes. The enhancement makes two passes: the first gathers a luma histogram
 * from which a tone table is built, the second sends each visible pixel through the table and then
 * widens its colour. Red-eye correction first finds faces, then searches the upper half of each
 * with one shared eye classifier, and hands the rectangles to the pixel pass. Rectangles travel
 * between those steps in points with y up, while bitmaps and OpenCV count rows from the top, so
 * each side converts.
 */
#include "engine/NSImageEnhance.h"

#include <opencv2/imgproc.hpp>
#include <opencv2/objdetect.hpp>

#include <array>
#include <cmath>
#include <cstdio>
#include <mutex>

#include "engine/Utils.h"
#include "platform/filters/FaceDetector.h"
#include "platform/filters/FilterImage.h"

namespace engine::NSImageEnhance {

using platform::Image;
using platform::ImageRef;
using platform::Rect;

platform::BitmapImageRef getCgiImageRef(const ImageRef&, const ImageRef& source) {
    return Utils::sharedUtils().getCgiImageRef(source);
}

namespace {

// The picture's straight RGBA pixels; null without pixels.
QImage straightPixels(const ImageRef& image) {
    if (!image || !image->isValid()) return {};
    return image->bitmap().convertToFormat(QImage::Format_RGBA8888);
}

// Converts back to the image type's own pixel format and takes the point size from the original,
// so a picture with several pixels a point keeps its scale.
ImageRef fromStraight(const QImage& pixels, const ImageRef& like) {
    return Image::fromQImage(pixels.convertToFormat(Image::kFormat), like->size());
}

constexpr double kClipFraction = 0.005;  // of the visible pixels, at each end of the levels
constexpr double kCurve = 0.2;           // weight of the S-curve
// The extra colour gain of a nearly grey pixel; it shrinks to 0 as the spread between the channels
// reaches 255.
constexpr double kVibrance = 0.25;

// Levels and curve in one table: v in 0..255 to 0..255.
std::array<uchar, 256> toneTable(int low, int high) {
    std::array<uchar, 256> table;
    for (int v = 0; v < 256; ++v) {
        // With low 20 and high 220, v = 70 gives x = 0.25. The curve turns that into 0.8 × 0.25 +
        // 0.2 × 0.156 = 0.231, so the entry is 59. When high is not above low the levels are left
        // alone, which also avoids dividing by zero.
        double x = high > low ? std::clamp(double(v - low) / double(high - low), 0.0, 1.0) : v / 255.0;
        x = (1 - kCurve) * x + kCurve * x * x * (3 - 2 * x);  // smoothstep keeps 0, 1/2 and 1
        table[size_t(v)] = uchar(std::lround(x * 255));
    }
    return table;
}

}  // namespace

ImageRef autoEnhance(const ImageRef& image) {
    QImage pixels = straightPixels(image);
    if (pixels.isNull()) return nullptr;
    // The luma histogram of the visible pixels sets the levels.
    std::array<long long, 256> histogram{};
    long long visible = 0;
    for (int y = 0; y < pixels.height(); ++y) {
        const uchar* p = pixels.constScanLine(y);
        for (int x = 0; x < pixels.width(); ++x, p += 4) {
            if (p[3] == 0) continue;
            // The weights add up to 1, so the rounded luma stays within 0..255 and is a valid
            // index.
            ++histogram[size_t(std::lround(0.299 * p[0] + 0.587 * p[1] + 0.114 * p[2]))];
            ++visible;
        }
    }
    if (visible == 0) return fromStraight(pixels, image);
    // 10000 visible pixels allow 50 to be clipped at each end. Below 200 pixels this is 0, and
    // only empty levels are skipped.
    const long long clip = (long long)(double(visible) * kClipFraction);
    int low = 0, high = 255;
    // Each walk stops at the first level where the running count exceeds the allowance, so low and
    // high are levels that hold pixels beyond the clipped share. The bounds are tested before the
    // histogram is read, which keeps the index in range.
    for (long long seen = 0; low < 255 && (seen += histogram[size_t(low)]) <= clip;) ++low;
    for (long long seen = 0; high > 0 && (seen += histogram[size_t(high)]) <= clip;) --high;
    // A flat picture has no levels to stretch.
    if (high <= low) low = 0, high = 255;
    const std::array<uchar, 256> table = toneTable(low, high);
    for (int y = 0; y < pixels.height(); ++y) {
        uchar* p = pixels.scanLine(y);
        for (int x = 0; x < pixels.width(); ++x, p += 4) {
            if (p[3] == 0) continue;
            double c[3];
            for (int k = 0; k < 3; ++k) c[k] = table[p[k]];
            const double mx = std::max({c[0], c[1], c[2]}), mn = std::min({c[0], c[1], c[2]});
            const double mean = (c[0] + c[1] + c[2]) / 3;
            // The channels move away from their mean, so a grey pixel stays put. For 100, 120, 140
            // the spread is 40 and the gain about 1.21, which gives 96, 120, 144. The clamp below
            // is needed because strong colours can be pushed outside the byte range.
            const double gain = 1 + kVibrance * (1 - (mx - mn) / 255);
            for (int k = 0; k < 3; ++k) p[k] = uchar(std::lround(std::clamp(mean + (c[k] - mean) * gain, 0.0, 255.0)));
        }
    }
    return fromStraight(pixels, image);
}

namespace {

constexpr const char* kEyeCascadePath = "/usr/share/opencv4/haarcascades/haarcascade_eye.xml";

// Holds the classifier together with the lock for it, since a cascade classifier keeps working
// state during detection and must not run on two threads at once. A failed load is remembered
// rather than retried, so the message is printed once.
struct EyeCascade {
    EyeCascade() {
        try {
            loaded = classifier.load(kEyeCascadePath);
        } catch (const cv::Exception&) {
            loaded = false;
        }
        if (!loaded) std::fprintf(stderr, "Red-eye correction: cannot load %s\n", kEyeCascadePath);
    }
    std::mutex mutex;
    cv::CascadeClassifier classifier;
    bool loaded = false;
};

EyeCascade& eyeCascade() {
    // Built on the first call; C++ makes this initialisation happen once even when several threads
    // arrive together.
    static EyeCascade c;
    return c;
}

}  // namespace

std::vector<Rect> eyeRectsInImage(const ImageRef& image) {
    if (!image || !image->isValid()) return {};
    const platform::filters::FilterImageRef filterImage = platform::filters::FilterImage::imageWithImage(*image);
    const std::vector<platform::filters::FaceFeature> faces = platform::filters::FaceDetector().featuresInImage(filterImage);
    if (faces.empty()) return {};
    QImage grey = image->bitmap().convertToFormat(QImage::Format_Grayscale8);
    // The matrix uses the bytes of grey without copying them, so grey must outlive it. The row
    // length is passed on because QImage pads its rows.
    const cv::Mat pixels(grey.height(), grey.width(), CV_8U, grey.bits(), size_t(grey.bytesPerLine()));
    const double sx = image->size().width / grey.width(), sy = image->size().height / grey.height();
    std::vector<Rect> eyes;
    EyeCascade& cascade = eyeCascade();
    std::lock_guard lock(cascade.mutex);
    if (!cascade.loaded) return {};
    // In a picture 100 pixels high, a face from y 20 to 60 starts at row 40, and its searched
    // upper half is rows 40 to 59.
    for (const auto& face : faces) {
        // Face bounds are y up in pixels; the eyes sit in the upper half.
        const cv::Rect upper(int(face.bounds.x()), grey.height() - int(face.bounds.maxY()), int(face.bounds.width()),
                             int(face.bounds.height() / 2));
        // A face may reach past the picture's edge, and taking a part of the matrix outside its
        // bounds would throw.
        const cv::Rect inside = upper & cv::Rect(0, 0, grey.width(), grey.height());
        // Anything smaller could not hold the smallest eye asked for below, 8 × 8 pixels.
        if (inside.width < 8 || inside.height < 8) continue;
        std::vector<cv::Rect> found;
        cascade.classifier.detectMultiScale(pixels(inside), found, 1.1, 3, 0, cv::Size(8, 8));
        for (const cv::Rect& e : found) {
            // Found rectangles count from the corner of the searched part, so its offset is added
            // before the flip to y up. At height 100, an eye 10 high with its top at row 45 gets y
            // = 45.
            const int top = inside.y + e.y;
            eyes.push_back(Rect((inside.x + e.x) * sx, (grey.height() - top - e.height) * sy, e.width * sx,
                                e.height * sy));
        }
    }
    return eyes;
}

ImageRef correctRedEyes(const ImageRef& image, const std::vector<Rect>& eyes) {
    QImage pixels = straightPixels(image);
    if (pixels.isNull()) return nullptr;
    const double sx = pixels.width() / image->size().width, sy = pixels.height() / image->size().height;
    for (const Rect& eye : eyes) {
        // Edges are rounded outwards, so pixels only partly covered are included, and then held to
        // the bitmap. With 200 pixel rows for 100 points, an eye from y 40 to 50 covers rows 100
        // to 119.
        const int x0 = std::max(0, int(std::floor(eye.x() * sx)));
        const int x1 = std::min(pixels.width(), int(std::ceil(eye.maxX() * sx)));
        const int top = std::max(0, int(std::floor(pixels.height() - eye.maxY() * sy)));
        const int bottom = std::min(pixels.height(), int(std::ceil(pixels.height() - eye.y() * sy)));
        for (int y = top; y < bottom; ++y) {
            uchar* p = pixels.scanLine(y) + 4 * x0;
            for (int x = x0; x < x1; ++x, p += 4) {
                // For 200, 60, 50 the limit is 60 × 3 / 2 + 20 = 110, so red drops to 55. A pixel
                // of 90, 50, 50 has a limit of 95 and stays. The fixed floor of 80 spares dark
                // pixels, where the relative limit would be as low as 20.
                const int others = std::max(p[1], p[2]);
                // Red well above both others marks the flash in the pupil.
                if (p[0] > 80 && p[0] > others * 3 / 2 + 20) p[0] = uchar((p[1] + p[2]) / 2);
            }
        }
    }
    return fromStraight(pixels, image);
}

ImageRef redEyeCorrection(const ImageRef& image) {
    if (!image || !image->isValid()) return nullptr;
    // When no eyes are found the list is empty and the result is a copy with no pixel corrected.
    return correctRedEyes(image, eyeRectsInImage(image));
}

}  // namespace engine::NSImageEnhance
