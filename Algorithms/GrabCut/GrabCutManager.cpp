/*
 * Segments a picture by GrabCut, from a rectangle or by refining the last result with painted
 * strokes, and draws the labels as a mask picture. Both routes build labels and two colour models
 * in local matrices and pass them to keep(), so a run that fails before it leaves the previous
 * result in place. Refinement needs an earlier successful run on an image of the same size, since
 * it starts from clones of the kept matrices.
 */
#include "Algorithms/GrabCut/GrabCutManager.h"

#include <opencv2/imgproc.hpp>

#include "Algorithms/GrabCut/GrabCutLabels.h"
#include "Algorithms/GrabCut/GrabCutSolver.h"
#include "engine/ImageProcessing.h"
#include "engine/Utils.h"
#include "platform/graphics/GraphicsContext.h"

namespace algorithms {

using platform::ImageRef;
using platform::Rect;
using platform::Size;

namespace {

// Pure opaque white becomes sure foreground, pure opaque black sure
// background; every other pixel keeps its label. The picture is drawn at the
// labels' size, so no pixel falls outside them.
void writeSureLabels(const ImageRef& picture, cv::Mat& labels) {
    if (!picture || !picture->isValid() || labels.empty()) return;
    cv::Mat rgba(labels.size(), CV_8UC4, cv::Scalar::all(0));
    {
        platform::GraphicsContext ctx(rgba.data, rgba.cols, rgba.rows, int(rgba.step),
                                      platform::BitmapFormat::RGBA8888Premultiplied);
        // Smoothing would blend stroke edges into greys, which match neither test below.
        ctx.setInterpolationQuality(platform::InterpolationQuality::None);
        ctx.drawImage(*picture, Rect(0, 0, rgba.cols, rgba.rows), {}, platform::CompositeOperation::Copy);
    }
    for (int y = 0; y < labels.rows; ++y) {
        const cv::Vec4b* px = rgba.ptr<cv::Vec4b>(y);
        uchar* label = labels.ptr<uchar>(y);
        for (int x = 0; x < labels.cols; ++x) {
            const cv::Vec4b& p = px[x];
            // The pixels are premultiplied, so a fully transparent one reads (0, 0, 0, 0) and
            // would pass for black without this test.
            if (p[3] != 255) continue;
            if (p[0] == 255 && p[1] == 255 && p[2] == 255) label[x] = cv::GC_FGD;
            else if (p[0] == 0 && p[1] == 0 && p[2] == 0) label[x] = cv::GC_BGD;
        }
    }
}

}  // namespace

ImageRef GrabCutManager::segment(const ImageRef& image, const cv::Mat& rgb, cv::Mat labels, cv::Mat bg, cv::Mat fg,
                                 const cv::Rect& rect, int32_t iterationCount, int mode) {
    if (!grabcut::runGrabCut(rgb, labels, rect, bg, fg, iterationCount, mode)) return nullptr;
    return keep(image, labels, bg, fg);
}

ImageRef GrabCutManager::keep(const ImageRef& image, const cv::Mat& labels, const cv::Mat& bg, const cv::Mat& fg) {
    // The picture comes from this run's labels before they are shared.
    ImageRef result = grabcut::focusMask(image->size(), labels);
    // One lock covers all three, so no reader pairs one run's labels with another's models. The
    // assignments share pixels instead of copying them, so callers must not write to their
    // matrices afterwards.
    std::lock_guard lock(mutex_);
    mask = labels;
    bgModel = bg;
    fgModel = fg;
    return result;
}

ImageRef GrabCutManager::doGrabCut(const ImageRef& image, const Rect& foregroundBound, int32_t iterationCount) {
    const cv::Mat m = grabcut::workingImage(image);
    if (m.empty()) return nullptr;
    // The border matters because grabCutRect fails when no pixel is left outside to model the
    // background.
    const cv::Rect r = grabcut::usableRect(grabcut::truncatedRect(foregroundBound), m.size(), 1);
    if (r.empty()) return nullptr;
    cv::Mat labels, bg, fg;
    if (!grabcut::grabCutRect(m, r, iterationCount, labels, bg, fg)) return nullptr;
    return keep(image, labels, bg, fg);
}

ImageRef GrabCutManager::doGrabCutWithMask(const ImageRef& image, const ImageRef& maskImage, int32_t iterationCount) {
    const cv::Mat m = grabcut::workingImage(image);
    if (m.empty()) return nullptr;
    cv::Mat labels, bg, fg;
    {
        // Cloning lets the lock go before the slow segmentation; plain copies would share pixels
        // that resetManager() overwrites. If runs overlap, the last to reach keep() wins.
        std::lock_guard lock(mutex_);
        labels = mask.clone();
        bg = bgModel.clone();
        fg = fgModel.clone();
    }
    // Also catches the case of no earlier run, as empty labels never match a non-empty image.
    if (labels.size() != m.size()) return nullptr;
    writeSureLabels(maskImage, labels);
    return segment(image, m, labels, bg, fg, cv::Rect(), iterationCount, cv::GC_INIT_WITH_MASK);
}

void GrabCutManager::resetManager() {
    std::lock_guard lock(mutex_);
    // Written in place, so the size survives and a later refinement still passes its size check,
    // but only white strokes can then supply foreground.
    mask.setTo(cv::GC_PR_BGD);
    bgModel.setTo(0);
    fgModel.setTo(0);
}

cv::Mat GrabCutManager::resultMaskToMatrix(Size size) {
    std::lock_guard lock(mutex_);
    return grabcut::resultPixels(size, mask);
}

cv::Mat GrabCutManager::maskImageToMatrix(Size size) {
    // Indexed by label value, 0 to 3 in OpenCV's order: GC_PR_BGD is 2 and gives (255, 255, 0).
    static const cv::Vec3b kColours[] = {{0, 255, 0}, {255, 0, 0}, {255, 255, 0}, {0, 0, 255}};
    const cv::Size s = grabcut::matrixSize(size);
    if (s.empty()) return {};
    cv::Mat out(s, CV_8UC3, cv::Scalar::all(0));
    std::lock_guard lock(mutex_);
    // Labels are not scaled: with 100 label columns and a width of 150, columns 100 to 149 stay
    // black.
    const int rows = std::min(s.height, mask.rows), cols = std::min(s.width, mask.cols);
    for (int i = 0; i < rows; ++i) {
        const uchar* label = mask.ptr<uchar>(i);
        cv::Vec3b* px = out.ptr<cv::Vec3b>(i);
        for (int j = 0; j < cols; ++j)
            if (label[j] <= cv::GC_PR_FGD) px[j] = kColours[label[j]];
    }
    return out;
}

cv::Mat GrabCutManager::cvMatMaskerFromUIImage(const ImageRef& maskImage) {
    std::lock_guard lock(mutex_);
    // Unlike doGrabCutWithMask(), this marks the kept labels themselves, so the strokes carry into
    // later refinements.
    writeSureLabels(maskImage, mask);
    return mask.clone();
}

cv::Mat GrabCutManager::cvMatGrayFromUIImage(const ImageRef& image) {
    if (!image) return {};
    const cv::Size s = grabcut::matrixSize(image->size());
    if (s.empty()) return {};
    cv::Mat grey(s, CV_8U, cv::Scalar(0));
    {
        // The context draws straight into the matrix's own rows, hence the step, and is closed
        // before the matrix is returned.
        platform::GraphicsContext ctx(grey.data, grey.cols, grey.rows, int(grey.step), platform::BitmapFormat::Gray8);
        ctx.drawImage(*image, Rect(0, 0, grey.cols, grey.rows));
    }
    return grey;
}

// This and the two conversions below touch no kept matrix, so they take no lock.
platform::BitmapImageRef GrabCutManager::getCgiImageRef(const ImageRef& image) const {
    return engine::Utils::sharedUtils().getCgiImageRef(image);
}

cv::Mat GrabCutManager::cvMatFromUIImage(const ImageRef& image) const {
    return engine::ImageProcessing::sharedInstance().cvMatFromNSImage(image);
}

ImageRef GrabCutManager::UIImageFromCVMat(const cv::Mat& mat) const {
    return engine::ImageProcessing::sharedInstance().NSImageFromCVMat(mat);
}

}  // namespace algorithms
