// The coherence-enhancing shock filter and its file driver.

#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include "engine/ImageProcessing.h"
#include "platform/dispatch/Dispatch.h"

namespace engine {

using platform::ImageRef;

// Each pass moves every pixel towards the darkest or brightest values around it, chosen by the
// curvature across the local structure, then mixes that with the picture from before the pass. The
// result has three channels whatever came in. With iterations at zero or below the converted
// picture comes back unfiltered; an empty matrix means refused input or an OpenCV failure.
cv::Mat CoherenceShockFilter(const cv::Mat& source, int32_t sigma, int32_t blockSize, int32_t iterations, float blend) {
    if (source.empty() || source.depth() != CV_8U || source.dims != 2) return {};
    // Sobel takes odd apertures up to 31; anything else would throw.
    if (sigma < 1 || sigma > 31 || sigma % 2 == 0 || blockSize < 1) return {};
    try {
        cv::Mat result;
        switch (source.channels()) {
            case 1: cv::cvtColor(source, result, cv::COLOR_GRAY2BGR); break;
            // A deep copy, because the blend at the end of each pass writes into result and would
            // otherwise reach the caller's pixels.
            case 3: result = source.clone(); break;
            case 4: cv::cvtColor(source, result, cv::COLOR_BGRA2BGR); break;
            default: return {};
        }
        for (int32_t n = 0; n < iterations; ++n) {
            cv::Mat grey, eigen, gxx, gxy, gyy, ero, dil;
            cv::cvtColor(result, grey, cv::COLOR_BGR2GRAY);
            cv::cornerEigenValsAndVecs(grey, eigen, blockSize, 3, cv::BORDER_DEFAULT);
            cv::Sobel(grey, gxx, CV_32F, 2, 0, sigma, 1, 0, cv::BORDER_DEFAULT);
            cv::Sobel(grey, gxy, CV_32F, 1, 1, sigma, 1, 0, cv::BORDER_DEFAULT);
            cv::Sobel(grey, gyy, CV_32F, 0, 2, sigma, 1, 0, cv::BORDER_DEFAULT);
            cv::erode(result, ero, cv::Mat());
            cv::dilate(result, dil, cv::Mat());
            // This shares ero's pixels, so each pixel starts out eroded and the loop replaces only
            // those that need dilating.
            cv::Mat choice = ero;
            platform::dispatch::parallelRows(result.rows, result.cols, [&](int firstRow, int endRow) {
                for (int j = firstRow; j < endRow; ++j) {
                    const cv::Vec6f* e = eigen.ptr<cv::Vec6f>(j);
                    const float *xx = gxx.ptr<float>(j), *xy = gxy.ptr<float>(j), *yy = gyy.ptr<float>(j);
                    cv::Vec3b* c = choice.ptr<cv::Vec3b>(j);
                    const cv::Vec3b* d = dil.ptr<cv::Vec3b>(j);
                    for (int i = 0; i < result.cols; ++i) {
                        const float x = e[i][2], y = e[i][3];
                        // Second derivative along the eigenvector (x, y), whose sign cancels out.
                        // For x 0.6, y 0.8 and derivatives -10, 5 and -20 it is -3.6 + 4.8 - 12.8
                        // = -11.6: a bright ridge, so the dilated pixel wins.
                        const float g = x * x * xx[i] + 2 * x * y * xy[i] + y * y * yy[i];
                        if (g < 0) c[i] = d[i];
                    }
                }
            });
            result = result * (1.0 - double(blend)) + choice * double(blend);
        }
        return result;
    } catch (const cv::Exception&) {
        return {};
    }
}

// Returns 0 once written, 1 for a missing path, 2 for an unreadable picture, 3 when the filter
// yields nothing and 4 when writing fails or OpenCV throws.
int32_t ApplyCoherenceFilterToFile(const char* inputPath, const char* outputPath, int32_t iterations) {
    if (!inputPath || !outputPath || !*inputPath || !*outputPath) return 1;
    try {
        const cv::Mat input = cv::imread(inputPath, cv::IMREAD_COLOR);
        if (input.empty()) return 2;
        const cv::Mat output = CoherenceShockFilter(input, 11, 11, iterations, 0.5f);
        if (output.empty()) return 3;
        return cv::imwrite(outputPath, output) ? 0 : 4;
    } catch (const cv::Exception&) {
        return 4;  // OpenCV throws for a path whose extension names no format it writes
    }
}

ImageRef ImageProcessing::applyCoherenceFilterUsingOpencv(const ImageRef& image) {
    const cv::Mat mat = cvMatFromNSImage(image);
    if (mat.empty()) return nullptr;
    const cv::Mat result = CoherenceShockFilter(mat, 11, 11, 3, 0.5f);
    return result.empty() ? nullptr : NSImageFromCVMat(result);
}

}  // namespace engine
