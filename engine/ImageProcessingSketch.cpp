// Sketch and cartoon effects.

#include <opencv2/imgproc.hpp>

#include "engine/ImageProcessing.h"
#include "engine/MeanShiftFilter.h"
#include "platform/filters/Filter.h"

namespace engine {

using platform::ImageRef;

namespace {

// The colour dodge as a table: every v from 128 up becomes 255.
const cv::Mat& dodgeTable() {
    // Built once, on first use, and then shared by the sketch effects, which only read it. Its
    // single channel makes cv::LUT apply the same curve to every channel.
    static const cv::Mat table = [] {
        cv::Mat t(1, 256, CV_8U);
        for (int v = 0; v < 256; ++v) t.at<uchar>(v) = colourDodgeByte(uint8_t(v));
        return t;
    }();
    return table;
}

// The 8-bit matrix as three channels (grey widened, a fourth byte dropped);
// empty for any other kind.
cv::Mat threeChannels(const cv::Mat& mat) {
    if (mat.empty() || mat.depth() != CV_8U || mat.dims != 2) return {};
    cv::Mat out;
    switch (mat.channels()) {
        case 1: cv::cvtColor(mat, out, cv::COLOR_GRAY2BGR); return out;
        // Shares the caller's pixels, so the result must be treated as read-only.
        case 3: return mat;
        case 4: cv::cvtColor(mat, out, cv::COLOR_BGRA2BGR); return out;
        default: return {};
    }
}

}  // namespace

// Dodges a byte by itself: 100 gives 25500 / 155 = 164, and 128 gives 257, capped at 255. The test
// for 255 avoids a division by zero and also keeps an opaque fourth byte opaque.
uint8_t colourDodgeByte(uint8_t v) {
    return v == 255 ? 255 : uint8_t(std::min(255u, 255u * v / (255u - v)));
}

void ConvertToGray(const cv::Mat& source, cv::Mat& destination) {
    // The blue-first conversions weigh the red-first bytes in reverse; the
    // effects' look depends on it.
    switch (source.channels()) {
        // No copy is made: writing to destination afterwards would change source too. An
        // unsupported channel count leaves destination as it was, which pencilSketchConversion
        // detects as an empty matrix.
        case 1: destination = source; break;
        case 3: cv::cvtColor(source, destination, cv::COLOR_BGR2GRAY); break;
        case 4: cv::cvtColor(source, destination, cv::COLOR_BGRA2GRAY); break;
        default: break;
    }
}

ImageRef ImageProcessing::getSharpenImage(const ImageRef& image, double sharpLevel) {
    platform::filters::FilterImageRef input = getCIImageFromNSImage(image);
    if (!input) return nullptr;
    auto filter = platform::filters::Filter::filterWithName("CISharpenLuminance");
    filter->setValue(input, platform::filters::kCIInputImageKey);
    filter->setValue(float(sharpLevel), "inputSharpness");
    const platform::Size size = image->size();
    return getDrawedImage(filter->outputImage(), size, platform::PointZero, platform::Rect(platform::PointZero, size));
}

ImageRef ImageProcessing::cartoonizeImageUsingOpenCV(const ImageRef& image) {
    // A failed sharpening gives null, which cvMatFromNSImage turns into an empty matrix, so one
    // test covers both steps.
    const cv::Mat mat = cvMatFromNSImage(getSharpenImage(image, 3.0));
    if (mat.empty()) return nullptr;
    try {
        cv::Mat b;
        cv::cvtColor(mat, b, cv::COLOR_BGRA2BGR);
        const cv::Mat copy = b.clone();
        pyrMeanShiftFilteringInParallel(copy, b, 20, 30, 1,
                                        cv::TermCriteria(cv::TermCriteria::COUNT + cv::TermCriteria::EPS, 5, 1));
        cv::Mat grey, edges;
        ConvertToGray(b, grey);
        // With both thresholds at 300 there are no weak edges to link: a pixel counts only if its
        // own gradient is strong enough.
        cv::Canny(grey, edges, 300, 300, 3, false);
        cv::cvtColor(edges, edges, cv::COLOR_GRAY2BGR);
        cv::Mat result;
        // Subtraction saturates, so an edge value of 255 turns the pixel black, while 0 leaves the
        // smoothed colour unchanged.
        cv::subtract(b, edges, result);
        return NSImageFromCVMat(result);
    } catch (const cv::Exception&) {
        return nullptr;
    }
}

ImageRef ImageProcessing::getSketchImageUsingOpenCV(const ImageRef& image) {
    const cv::Mat mat = cvMatFromNSImage(getSharpenImage(image, 5.0));
    if (mat.empty()) return nullptr;
    const cv::Mat sketch = pencilSketchConversion(mat);
    return sketch.empty() ? nullptr : NSImageFromCVMat(sketch);
}

cv::Mat ImageProcessing::sketchConversion(cv::Mat mat) {
    try {
        cv::Mat s = threeChannels(mat);
        if (s.empty()) return {};
        cv::Mat blur, inv;
        cv::GaussianBlur(s, blur, cv::Size(0, 0), 5, 0, cv::BORDER_DEFAULT);
        cv::bitwise_not(blur, inv);
        cv::Mat mixed;
        // Flat areas land on 127 or 128, which the dodge lifts to 253 or 255, nearly white. A
        // pixel of 61 where the blur is 100 gives (155 + 61) / 2 = 108 and dodges to 187, so
        // detail darker than its surroundings remains as strokes.
        cv::addWeighted(inv, 0.5, s, 0.5, 0, mixed);
        cv::Mat four, result;
        cv::cvtColor(mixed, four, cv::COLOR_BGR2BGRA);
        // The result is made four-channel here, whatever came in, so the
        // dodge writes exactly the bytes it has.
        cv::LUT(four, dodgeTable(), result);
        cv::GaussianBlur(result, result, cv::Size(3, 3), 0, 0, cv::BORDER_DEFAULT);
        return result;
    } catch (const cv::Exception&) {
        return {};
    }
}

// Works like sketchConversion but on grey, so the strokes carry no colour, and with a narrower
// blur that responds to finer detail. The result has four channels with the last at 255.
cv::Mat ImageProcessing::pencilSketchConversion(cv::Mat mat) {
    if (mat.empty() || mat.depth() != CV_8U || mat.dims != 2) return {};
    try {
        cv::Mat g;
        // For single-channel input g is the caller's own pixels, so the later steps write to other
        // matrices.
        ConvertToGray(mat, g);
        if (g.empty()) return {};
        cv::Mat blur, inv;
        cv::GaussianBlur(g, blur, cv::Size(0, 0), 2, 0, cv::BORDER_DEFAULT);
        cv::bitwise_not(blur, inv);
        cv::Mat mixed, four, result;
        cv::addWeighted(g, 0.5, inv, 0.5, 0, mixed);
        cv::cvtColor(mixed, four, cv::COLOR_GRAY2BGRA);
        cv::LUT(four, dodgeTable(), result);
        return result;
    } catch (const cv::Exception&) {
        return {};
    }
}

}  // namespace engine
