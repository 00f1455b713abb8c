#pragma once
// Face masks of the face mode: every face stays in focus (a black disc that
// fades out), everything else gets the background effect (white).
//
// Two detectors: the platform's face detector (faceDetectedImage) and an
// OpenCV cascade (detectAndDisplay), whose detections form a face list
// shared by every instance; greenMaskImage and approxMaskImage draw that
// list. The list and the cascade are guarded, so any of these may run on
// any thread.

#include <opencv2/core.hpp>

#include <vector>

#include "platform/Geometry.h"
#include "platform/Image.h"
#include "platform/filters/FilterImage.h"
#include "platform/graphics/BitmapImage.h"

namespace algorithms {

class FaceBlurManager {
public:
    FaceBlurManager() = default;

    // The face FocusMask of the image's size from the platform's face
    // detector at high accuracy: white, with the face gradient over each
    // face found. None for an image without pixels.
    platform::ImageRef faceDetectedImage(const platform::ImageRef& image);

    // The face FocusMask of the image's size from the cascade classifier:
    // matrix of 8-bit pixels, three or four channels in B, G, R order; the
    // face list becomes its detections (in matrix pixels, top-left origin).
    // None, with "--(!)Error loading" on standard output, when the cascade
    // resource cannot be loaded; none for another kind of matrix.
    platform::ImageRef detectAndDisplay(const cv::Mat& frame);

    // Clear, with a filled green oval in each face list rectangle grown by
    // 60 %, drawn for an image of this size.
    platform::ImageRef greenMaskImage(platform::Size size);
    // Black, with a filled white oval per face list rectangle (the opposite
    // polarity of a FocusMask).
    platform::ImageRef approxMaskImage(const platform::ImageRef& image);
    // The image itself, unchanged.
    platform::ImageRef skinColoredImage(const platform::ImageRef& image) { return image; }

    // A filter image of extent (0, 0, width, height) in the image's points.
    platform::filters::FilterImageRef getCIImageFromNSImage(const platform::ImageRef& image) const;
    platform::BitmapImageRef getCgiImageRef(const platform::ImageRef& image) const;
    cv::Mat cvMatFromUIImage(const platform::ImageRef& image) const;
    platform::ImageRef UIImageFromCVMat(const cv::Mat& mat) const;

    platform::ImageRef greenMaskImage() const { return greenMaskImage_; }
    void setGreenMaskImage(platform::ImageRef image) { greenMaskImage_ = std::move(image); }

    // White with the face gradient over each face (y-up rectangles in the
    // size's points): solid black to a third of the grown width, fading to
    // clear at half of it. Later faces are drawn over earlier ones.
    static platform::ImageRef faceMask(platform::Size size, const std::vector<platform::Rect>& faces);

private:
    platform::ImageRef greenMaskImage_;
};

}  // namespace algorithms
