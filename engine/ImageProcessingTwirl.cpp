// Twirl, cross-fade, corner overlay and white-to-clear.

#include <opencv2/imgproc.hpp>

#include <cmath>
#include <limits>

#include "engine/ImageProcessing.h"
#include "engine/Utils.h"
#include "platform/dispatch/Dispatch.h"

namespace engine {

using platform::ImageRef;

// Works backwards from the result: for each output pixel it finds the source position the turn
// brings there, then blends the four source pixels around that position. Alpha is dropped by the
// three-channel conversion. An unreadable image or a failed conversion gives null.
ImageRef ImageProcessing::twirilEffect(const ImageRef& image) {
    const cv::Mat mat = cvMatFromNSImage(image);
    if (mat.empty()) return nullptr;
    cv::Mat s, d;
    try {
        cv::cvtColor(mat, s, cv::COLOR_BGRA2BGR);
        d = s.clone();
    } catch (const cv::Exception&) {
        return nullptr;
    }
    // Under 2 pixels a side there is no pair of pixels to blend between.
    if (s.rows < 2 || s.cols < 2) return NSImageFromCVMat(s);
    // The halving is of whole numbers, so a 5 by 8 picture has R = 2 while its centre stays at
    // (4.0, 2.5). With both sides at least 2, R is at least 1 and can be divided by below.
    const float R = float(std::min(s.rows, s.cols) / 2), cx = float(s.cols) * 0.5f, cy = float(s.rows) * 0.5f;
    const float maxX = float(s.cols - 1), maxY = float(s.rows - 1);
    // Bands of rows can run side by side because s is only read and each output row belongs to one
    // band.
    platform::dispatch::parallelRows(s.rows, s.cols, [&](int firstRow, int endRow) {
        for (int i = firstRow; i < endRow; ++i) {
            cv::Vec3b* out = d.ptr<cv::Vec3b>(i);
            for (int j = 0; j < s.cols; ++j) {
                const float dx = float(j) - cx, dy = float(i) - cy, d2 = dx * dx + dy * dy;
                float x = float(j), y = float(i);
                // Pixels outside the circle keep their own coordinates. Inside, with R = 100 and r
                // = 50, the angle grows by 50 * 1.0471976 / 100, about 0.52 radians or 30 degrees.
                if (!(d2 > R * R)) {
                    // The turn falls from π/3 at the centre to 0 on the circle.
                    const float r = std::sqrt(d2), a = std::atan2(dy, dx) + (R - r) * 1.0471976f / R;
                    x = r * std::cos(a) + cx, y = r * std::sin(a) + cy;
                }
                x = std::max(0.0f, x), y = std::max(0.0f, y);
                // The blend reads column x0 + 1 and row y0 + 1, so both must exist. In a picture
                // 10 wide, maxX is 9 and an x of 9 becomes 8, which makes x0 + 1 the last column.
                if (!(x < maxX)) x = maxX - 1;
                if (!(y < maxY)) y = maxY - 1;
                const int x0 = int(x), y0 = int(y);
                const float fx = x - float(x0), fy = y - float(y0);
                const cv::Vec3b &p00 = s.at<cv::Vec3b>(y0, x0), &p01 = s.at<cv::Vec3b>(y0, x0 + 1),
                                &p10 = s.at<cv::Vec3b>(y0 + 1, x0), &p11 = s.at<cv::Vec3b>(y0 + 1, x0 + 1);
                // The four weights add up to 1, so the blend stays within a byte; the cast drops
                // the fraction.
                for (int c = 0; c < 3; ++c)
                    out[j][c] = uchar(p00[c] * (1 - fx) * (1 - fy) + p01[c] * fx * (1 - fy) + p10[c] * (1 - fx) * fy +
                                      p11[c] * fx * fy);
            }
        }
    });
    return NSImageFromCVMat(d);
}

ImageRef ImageProcessing::vignettewithMaskImage(const ImageRef& image, const ImageRef& MAskImage, float Alpha) {
    const cv::Mat a = cvMatFromNSImage(image), b = cvMatFromNSImage(MAskImage);
    if (a.empty() || b.empty() || a.size() != b.size()) return nullptr;  // the two must match, pixel for pixel
    try {
        cv::Mat c;
        // Every channel is mixed, alpha included: with Alpha 0.25, values of 200 and 100 give 200
        // * 0.75 + 100 * 0.25 = 175. Alpha 0 gives the image and 1 the mask.
        cv::addWeighted(a, 1.0f - Alpha, b, Alpha, 0, c);
        return NSImageFromCVMat(c);
    } catch (const cv::Exception&) {
        return nullptr;
    }
}

ImageRef ImageProcessing::addOverlayToimage(const ImageRef& image, const ImageRef& OverlayImage) {
    cv::Mat a = cvMatFromNSImage(image);
    const cv::Mat b = cvMatFromNSImage(OverlayImage);
    if (a.empty() || b.empty() || b.cols > a.cols || b.rows > a.rows) return nullptr;
    try {
        // The region is a view into a's own pixels, so writing to it changes a. The size check
        // above keeps the rectangle inside a.
        cv::Mat region = a(cv::Rect(0, 0, b.cols, b.rows));
        // Weights of 0 and 1 replace the covered pixels outright; the overlay's alpha is copied
        // along and not used for blending.
        cv::addWeighted(region, 0, b, 1, 0, region);
        return NSImageFromCVMat(a);
    } catch (const cv::Exception&) {
        return nullptr;
    }
}

ImageRef ImageProcessing::seamlessCloneImage(const ImageRef&, const ImageRef&) {
    // Nothing is cloned, so there is no picture to give.
    return nullptr;
}

// Alpha is not carried into the triples: a partly clear pixel comes out opaque in its straight
// colour, and a fully clear one goes in as black, which the masking keeps.
ImageRef ImageProcessing::changeWhiteColorTransparent(const ImageRef& image) {
    const PixelBytes pixels = Utils::sharedUtils().NSImageToCharByteArray(image);
    if (pixels.empty() || pixels.width < 1 || pixels.height < 1) return nullptr;
    const int w = pixels.width, h = pixels.height;
    // The bitmap's own rows (premultiplied RGBA, padded) packed into r, g, b
    // triples of straight colour.
    std::vector<unsigned char> packed(size_t(w) * size_t(h) * 3);
    unsigned char* out = packed.data();
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x, out += 3) {
            const unsigned char* p = pixels.pixel(x, y);
            const int a = p[3];
            // Half of the alpha is added to round to nearest: 100 at alpha 200 gives (25500 + 100)
            // / 200 = 128. The cap covers colour bytes above their alpha, and alpha 0 is never
            // divided by.
            for (int c = 0; c < 3; ++c) out[c] = a == 0 ? 0 : uchar(std::min(255, (p[c] * 255 + a / 2) / a));
        }
    // Every pixel is kept, at the picture's own point size (truncated), so a
    // picture of more pixels than points stays the size it was.
    const platform::Size points(std::floor(image->size().width), std::floor(image->size().height));
    if (!(points.width >= 1 && points.height >= 1)) return nullptr;
    ImageRef masked = convertBytesToNSImageByMaskingWhiteColor(packed.data(), w, h);
    // The masking gives the image one point per pixel, so the picture's own point size has to be
    // put back.
    if (masked) masked->setSize(points);
    return masked;
}

// Expects width * height * 3 bytes of r, g, b with no padding between rows.
ImageRef ImageProcessing::convertBytesToNSImageByMaskingWhiteColor(const unsigned char* bytes, int32_t width,
                                                                   int32_t height) {
    // The product is taken in 64 bits so that it cannot overflow before it is compared.
    if (!bytes || width < 1 || height < 1 || width > platform::Image::kMaxSide ||
        height > platform::Image::kMaxSide || (long long)width * height > platform::Image::kMaxPixels)
        return nullptr;
    QImage masked(width, height, platform::Image::kFormat);
    if (masked.isNull()) return nullptr;
    const unsigned char* in = bytes;
    for (int y = 0; y < height; ++y) {
        unsigned char* out = masked.scanLine(y);
        for (int x = 0; x < width; ++x, in += 3, out += 4) {
            // Premultiplied: a clear pixel is (0, 0, 0, 0), whatever its colour was.
            const bool white = in[0] == 255 && in[1] == 255 && in[2] == 255;
            // Only exact white is cleared; (255, 255, 254) stays opaque.
            out[0] = white ? 0 : in[0], out[1] = white ? 0 : in[1], out[2] = white ? 0 : in[2];
            out[3] = white ? 0 : 255;
        }
    }
    return platform::Image::fromQImage(masked, platform::Size(width, height));
}

}  // namespace engine
