// Photographic looks on OpenCV matrices. The colour-space conversions are
// OpenCV's blue-first ones applied to red-first bytes, so red takes the
// blue weight (0.114 in grey, pure red giving 29) and blue the red weight;
// the conversion back restores the byte order. That is the looks' own
// character, kept on purpose.

#include <opencv2/imgproc.hpp>

#include <cmath>

#include "engine/ImageProcessing.h"
#include "platform/dispatch/Dispatch.h"

namespace engine {

using platform::ImageRef;

namespace {

// The 8-bit matrix with three or four channels as it is, grey widened to
// three; empty for any other kind.
cv::Mat colourInput(const cv::Mat& mat) {
    if (mat.empty() || mat.depth() != CV_8U || mat.dims != 2) return {};
    if (mat.channels() == 3 || mat.channels() == 4) return mat;
    if (mat.channels() != 1) return {};
    cv::Mat out;
    cv::cvtColor(mat, out, cv::COLOR_GRAY2BGR);
    return out;
}

// A new four-channel copy of an 8-bit matrix of one, three or four channels
// (the fourth byte 255 where there was none); empty for any other kind.
cv::Mat fourChannelCopy(const cv::Mat& mat) {
    if (mat.empty() || mat.depth() != CV_8U || mat.dims != 2) return {};
    cv::Mat out;
    switch (mat.channels()) {
        case 1: cv::cvtColor(mat, out, cv::COLOR_GRAY2BGRA); return out;
        case 3: cv::cvtColor(mat, out, cv::COLOR_BGR2BGRA); return out;
        case 4: return mat.clone();
        default: return {};
    }
}

}  // namespace

cv::Mat ImageProcessing::retroEffectConversion(cv::Mat mat) {
    try {
        const cv::Mat src = colourInput(mat);
        if (src.empty()) return {};
        cv::Mat noise(src.size(), CV_8U);
        cv::randn(noise, 150, 20);
        cv::Mat ycrcb;
        cv::cvtColor(src, ycrcb, cv::COLOR_BGR2YCrCb);
        std::vector<cv::Mat> planes;
        cv::split(ycrcb, planes);
        cv::GaussianBlur(noise, noise, cv::Size(3, 3), 0.5, 0, cv::BORDER_DEFAULT);
        cv::addWeighted(planes[0], 1.7, noise, 1.0, -128, planes[0]);
        planes[1].convertTo(planes[1], -1, 0.5, 64);
        planes[2].convertTo(planes[2], -1, 0.5, 64);
        cv::multiply(planes[0], planes[0], planes[0], 1.0 / 255);
        cv::Mat merged, result;
        cv::merge(planes, merged);
        cv::cvtColor(merged, result, cv::COLOR_YCrCb2BGR);
        return result;
    } catch (const cv::Exception&) {
        return {};
    }
}

cv::Mat ImageProcessing::filmGrainConversion(cv::Mat mat) {
    try {
        const cv::Mat src = colourInput(mat);
        if (src.empty()) return {};
        cv::Mat noise(src.size(), CV_8U);
        cv::Mat ycrcb;
        cv::cvtColor(src, ycrcb, cv::COLOR_BGR2YCrCb);
        std::vector<cv::Mat> planes;
        cv::split(ycrcb, planes);
        cv::randu(noise, 0, 255);
        cv::GaussianBlur(noise, noise, cv::Size(5, 5), 1.0, 0, cv::BORDER_DEFAULT);
        cv::addWeighted(planes[0], 1.0, noise, 0.3, 0, planes[0]);
        planes[1] = planes[0];
        planes[2] = planes[0];
        cv::Mat merged, result;
        cv::merge(planes, merged);
        cv::cvtColor(merged, result, cv::COLOR_BGR2BGRA);
        return result;
    } catch (const cv::Exception&) {
        return {};
    }
}

cv::Mat ImageProcessing::pinholeCameraConversion(cv::Mat mat) {
    try {
        // Its own copy: the caller's pixels are left alone.
        cv::Mat work = fourChannelCopy(mat);
        if (work.empty()) return {};
        std::vector<cv::Mat> planes;
        cv::split(work, planes);
        planes[1] = planes[0];
        planes[2] = planes[0];
        cv::merge(planes, work);
        cv::GaussianBlur(work, work, cv::Size(3, 3), 3, 0, cv::BORDER_DEFAULT);
        const int hx = work.cols / 2, hy = work.rows / 2;
        cv::Mat result(work.size(), work.type());
        platform::dispatch::parallelRows(work.rows, work.cols, [&](int firstRow, int endRow) {
            for (int j = firstRow; j < endRow; ++j) {
                // A side under 2 pixels has no half to measure by: no falloff along it.
                const double dy = hy > 0 ? double(j - hy) / hy : 0.0;
                const cv::Vec4b* in = work.ptr<cv::Vec4b>(j);
                cv::Vec4b* out = result.ptr<cv::Vec4b>(j);
                for (int i = 0; i < work.cols; ++i) {
                    const double dx = hx > 0 ? double(i - hx) / hx : 0.0;
                    const double f = std::exp(-1.5 * (dx * dx + dy * dy));
                    for (int c = 0; c < 4; ++c) out[i][c] = cv::saturate_cast<uchar>(in[i][c] * f);
                }
            }
        });
        cv::Mat three;
        cv::cvtColor(result, three, cv::COLOR_BGRA2BGR);
        return three;
    } catch (const cv::Exception&) {
        return {};
    }
}

cv::Mat ImageProcessing::softFocusConversion(cv::Mat mat) {
    try {
        cv::Mat s = colourInput(mat);
        if (s.empty()) return {};
        if (s.channels() == 4) cv::cvtColor(s, s, cv::COLOR_BGRA2BGR);
        cv::Mat soft;
        cv::GaussianBlur(s, soft, cv::Size(0, 0), 25, 0, cv::BORDER_DEFAULT);
        cv::addWeighted(soft, 0.6, s, 0.4, 0, soft);
        cv::Mat result;
        cv::cvtColor(soft, result, cv::COLOR_BGR2BGRA);
        return result;
    } catch (const cv::Exception&) {
        return {};
    }
}

ImageRef ImageProcessing::blacknWhiteImage(const ImageRef& image) {
    const cv::Mat mat = cvMatFromNSImage(image);
    if (mat.empty()) return nullptr;
    try {
        cv::Mat grey;
        cv::cvtColor(mat, grey, cv::COLOR_BGRA2GRAY);  // red 0.114, blue 0.299: pure red gives 29
        return NSImageFromCVMat(grey);
    } catch (const cv::Exception&) {
        return nullptr;
    }
}

ImageRef ImageProcessing::blurImageGaussian(const ImageRef& image) {
    const cv::Mat mat = cvMatFromNSImage(image);
    if (mat.empty()) return nullptr;
    try {
        cv::Mat blurred;
        cv::GaussianBlur(mat, blurred, cv::Size(0, 0), 5, 0, cv::BORDER_DEFAULT);
        return NSImageFromCVMat(blurred);
    } catch (const cv::Exception&) {
        return nullptr;
    }
}

ImageRef ImageProcessing::applyHDRalgoUsingOpenCv(const ImageRef& image, int32_t amount) {
    const cv::Mat mat = cvMatFromNSImage(image);
    if (mat.empty()) return nullptr;
    try {
        cv::Mat lab;
        cv::cvtColor(mat, lab, cv::COLOR_BGR2Lab);
        std::vector<cv::Mat> planes;
        cv::split(lab, planes);
        cv::Ptr<cv::CLAHE> clahe = cv::createCLAHE(40, cv::Size(8, 8));
        clahe->setClipLimit(float(amount) / 5.0f);
        clahe->apply(planes[0], planes[0]);
        cv::Mat merged, result;
        cv::merge(planes, merged);
        cv::cvtColor(merged, result, cv::COLOR_Lab2BGR);
        return NSImageFromCVMat(result);
    } catch (const cv::Exception&) {
        return nullptr;
    }
}

ImageRef ImageProcessing::clarityFilter(const ImageRef& image, int32_t blurAmount) {
    return applyHDRalgoUsingOpenCv(image, blurAmount);
}

}  // namespace engine
