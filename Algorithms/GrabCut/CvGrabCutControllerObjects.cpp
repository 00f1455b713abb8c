#include <opencv2/imgproc.hpp>

#include <algorithm>

#include "Algorithms/GrabCut/CvGrabCutController.h"
#include "Algorithms/GrabCut/CvGrabCutControllerPictures.h"
#include "Algorithms/GrabCut/GrabCutLabels.h"

namespace algorithms {

using platform::ImageRef;

namespace {

constexpr int kObjectIterations = 5;

// Bounding rectangles of the stroke outlines and of their holes, in the
// order the contours are found.
std::vector<cv::Rect> strokeRects(const cv::Mat& strokes) {
    std::vector<cv::Rect> rects;
    for (const auto& polygon : grabcut::brightOutlines(strokes, cv::RETR_TREE))
        rects.push_back(cv::boundingRect(polygon));
    return rects;
}

bool contains(const cv::Rect& outer, const cv::Rect& inner) { return (outer & inner) == inner; }

// A rectangle is dropped only when every listed one contains it; listed
// rectangles it contains make way for it.
void mergeObjectRect(std::vector<cv::Rect>& list, const cv::Rect& r) {
    bool add = list.empty();
    const std::vector<cv::Rect> before = list;
    for (const cv::Rect& listed : before) {
        if (contains(listed, r)) continue;
        if (contains(r, listed)) list.erase(std::remove(list.begin(), list.end(), listed), list.end());
        add = true;
    }
    if (add) list.push_back(r);
}

}  // namespace

ImageRef CvGrabCutController::autoFindObjectsInImage(const ImageRef& image, const ImageRef& mask) {
    const cv::Mat strokes = cvMatFromUIImage(mask);
    const cv::Mat m = grabcut::workingImage(image);
    if (strokes.empty() || m.empty()) return nullptr;

    auto rects = std::make_shared<std::vector<cv::Rect>>();
    for (const cv::Rect& r : strokeRects(strokes)) mergeObjectRect(*rects, r);
    arrObjectsRect = rects;

    // Each rectangle's GrabCut starts afresh; their foregrounds are joined.
    cv::Mat joined(m.size(), CV_8U, cv::Scalar(cv::GC_BGD));
    cv::Mat labels, bgModel, fgModel;
    for (const cv::Rect& listed : *rects) {
        const cv::Rect r = grabcut::usableRect(listed, m.size(), 1);
        if (r.empty() || !grabcut::runGrabCut(m, labels, r, bgModel, fgModel, kObjectIterations, cv::GC_INIT_WITH_RECT))
            continue;
        joined.setTo(cv::GC_FGD, labels & 1);  // GC_FGD and GC_PR_FGD are the odd labels
    }
    return grabcut::focusMask(mask->size(), joined);
}

cv::Mat CvGrabCutController::resultMaskToMatrix(platform::Size size, const cv::Mat& mask) const {
    return grabcut::resultPixels(size, mask);
}

}  // namespace algorithms
