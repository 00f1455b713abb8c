#include "Algorithms/FaceBlurManager.h"

#include <opencv2/imgproc.hpp>
#include <opencv2/objdetect.hpp>

#include <iostream>
#include <mutex>
#include <string>

#include "engine/ImageProcessing.h"
#include "engine/Utils.h"
#include "platform/filters/FaceDetector.h"
#include "platform/graphics/GraphicsContext.h"
#include "resources/BundleResources.h"

namespace algorithms {

using platform::Color;
using platform::GraphicsContext;
using platform::Image;
using platform::ImageRef;
using platform::Rect;
using platform::Size;

namespace {

// The face list: the last cascade detections, in the searched matrix's
// pixels with a top-left origin, shared by every instance.
std::mutex gFacesMutex;
std::vector<cv::Rect> gDetectedFaces;

std::vector<cv::Rect> detectedFaces() {
    std::lock_guard lock(gFacesMutex);
    return gDetectedFaces;
}

// The classifier is loaded again for every detection, so a cascade file
// that changes or goes away is seen at once. It is not safe to run from two
// threads at once.
struct Cascade {
    std::mutex mutex;
    cv::CascadeClassifier classifier;
};

Cascade& gFaceCascade() {
    static Cascade cascade;
    return cascade;
}

// False when the cascade resource is missing or cannot be read.
bool detectFaces(const cv::Mat& grey, std::vector<cv::Rect>& faces) {
    const std::string path = resources::pathForResource("haarcascade_frontalface_alt", "xml");
    if (path.empty()) return false;
    Cascade& cascade = gFaceCascade();
    std::lock_guard lock(cascade.mutex);
    try {
        if (!cascade.classifier.load(path)) return false;
    } catch (const cv::Exception&) {
        return false;
    }
    cascade.classifier.detectMultiScale(grey, faces, 1.1, 2, cv::CASCADE_SCALE_IMAGE, cv::Size(30, 30));
    return true;
}

// The face rectangle grown by 60 % of its width and height about its centre.
Rect enlarged(const Rect& face) {
    const double dw = float(0.6 * face.width()), dh = float(0.6 * face.height());
    return {face.x() - dw / 2, face.y() - dh / 2, face.width() + dw, face.height() + dh};
}

// A face list rectangle in the y-up points of an image `height` high.
Rect flipped(const cv::Rect& face, double height) {
    return {double(face.x), height - face.y - face.height, double(face.width), double(face.height)};
}

// The face list's grown rectangles as filled ovals over a background.
ImageRef ovalsImage(Size size, const Color& background, const Color& oval) {
    const std::vector<cv::Rect> faces = detectedFaces();
    return Image::makeByDrawing(size, [&](GraphicsContext& ctx) {
        ctx.setFillColor(background);
        ctx.fillRect(Rect(platform::PointZero, size));
        ctx.setFillColor(oval);
        for (const cv::Rect& face : faces) ctx.fillEllipse(enlarged(flipped(face, size.height)));
    });
}

}  // namespace

ImageRef FaceBlurManager::faceMask(Size size, const std::vector<Rect>& faces) {
    const platform::Gradient gradient({{0, Color::black()}, {1, Color::white(0)}});
    return Image::makeByDrawing(size, [&](GraphicsContext& ctx) {
        ctx.setFillColor(Color::white());
        ctx.fillRect(Rect(platform::PointZero, size));
        for (const Rect& face : faces) {
            const Rect e = enlarged(face);
            ctx.drawRadialGradient(gradient, e.center(), e.width() / 3, e.center(), e.width() / 2,
                                   {.beforeStart = true, .afterEnd = false});
        }
    });
}

ImageRef FaceBlurManager::faceDetectedImage(const ImageRef& image) {
    platform::filters::FilterImageRef input = getCIImageFromNSImage(image);
    if (!input) return nullptr;
    // A new detector each time; its bounds are already in the image's y-up points.
    const platform::filters::FaceDetector detector({.accuracy = platform::filters::FaceDetector::Accuracy::High});
    std::vector<Rect> faces;
    for (const platform::filters::FaceFeature& feature : detector.featuresInImage(input))
        faces.push_back(feature.bounds);
    return faceMask(image->size(), faces);
}

ImageRef FaceBlurManager::detectAndDisplay(const cv::Mat& frame) {
    if (frame.empty() || frame.dims != 2 || frame.depth() != CV_8U || (frame.channels() != 3 && frame.channels() != 4))
        return nullptr;
    cv::Mat grey;
    cv::cvtColor(frame, grey, cv::COLOR_BGR2GRAY);
    cv::equalizeHist(grey, grey);
    std::vector<cv::Rect> faces;
    if (!detectFaces(grey, faces)) {
        std::cout << "--(!)Error loading" << std::endl;
        return nullptr;
    }
    {
        std::lock_guard lock(gFacesMutex);
        gDetectedFaces = faces;
    }
    std::vector<Rect> drawn;
    for (const cv::Rect& face : faces) drawn.push_back(flipped(face, frame.rows));
    return faceMask(Size(frame.cols, frame.rows), drawn);
}

ImageRef FaceBlurManager::greenMaskImage(Size size) { return ovalsImage(size, Color::clear(), Color(0, 1, 0)); }

ImageRef FaceBlurManager::approxMaskImage(const ImageRef& image) {
    if (!image) return nullptr;
    return ovalsImage(image->size(), Color::black(), Color::white());
}

platform::filters::FilterImageRef FaceBlurManager::getCIImageFromNSImage(const ImageRef& image) const {
    return engine::Utils::getCIImageFromNSImage(image);
}

platform::BitmapImageRef FaceBlurManager::getCgiImageRef(const ImageRef& image) const {
    return engine::Utils::sharedUtils().getCgiImageRef(image);
}

cv::Mat FaceBlurManager::cvMatFromUIImage(const ImageRef& image) const {
    return engine::ImageProcessing::sharedInstance().cvMatFromNSImage(image);
}

ImageRef FaceBlurManager::UIImageFromCVMat(const cv::Mat& mat) const {
    return engine::ImageProcessing::sharedInstance().NSImageFromCVMat(mat);
}

}  // namespace algorithms
