#include "Algorithms/AutoFocus.h"

#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <string>
#include <vector>

#include "Algorithms/GrabCut/CvGrabCutControllerPictures.h"
#include "engine/ImageProcessing.h"
#include "engine/Utils.h"
#include "platform/TemporaryDirectory.h"

namespace algorithms {

namespace {

using platform::ImageRef;

// A new folder of this run's own inside the program's temporary folder,
// removed with its files when the run ends.
class RunFolder {
public:
    RunFolder() {
        const std::string base = platform::temporaryDirectory();
        if (base.empty()) return;
        std::string pattern = base + "/autofocus-XXXXXX";
        if (mkdtemp(pattern.data())) path_ = pattern;
    }
    ~RunFolder() {
        if (path_.empty()) return;
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    RunFolder(const RunFolder&) = delete;
    RunFolder& operator=(const RunFolder&) = delete;

    bool isValid() const { return !path_.empty(); }
    std::string file(const char* name) const { return path_ + "/" + name; }

private:
    std::string path_;
};

std::mutex observerLock;
AutoFocusFileObserver& fileObserver() {
    static AutoFocusFileObserver observer;
    return observer;
}

// Writes the image as PNG and reads it back as OpenCV does: three
// channels, B, G, R. Empty when either step fails.
cv::Mat throughPngFile(const ImageRef& image, const std::string& path) {
    engine::Utils& utils = engine::Utils::sharedUtils();
    if (!utils.saveImageInSelectedFormat(4, path, utils.getCgiImageRef(image))) return {};
    cv::Mat read = cv::imread(path, cv::IMREAD_COLOR);
    std::lock_guard lock(observerLock);
    if (fileObserver()) fileObserver()(path, read.cols, read.rows);
    return read;
}

AutoFocusResult failed(AutoFocusFailure failure) { return {nullptr, failure}; }

// The background must touch the picture's edge at least this many times as
// much as any part taken for inside.
constexpr double kBackgroundEdgeShare = 2;

}  // namespace

ImageRef closeOutlinesAtThePictureEdge(const CvGrabCutController& controller, const ImageRef& strokes,
                                       const ImageRef& trimap) {
    if (!strokes || !trimap) return nullptr;
    const cv::Mat painted = controller.cvMatFromUIImage(strokes);
    cv::Mat levels = controller.cvMatFromUIImage(trimap);
    if (painted.empty() || painted.size() != levels.size()) return trimap;
    // The strokes as the trimap sees them; the rest in 4-connected parts.
    cv::Mat open;
    cv::bitwise_not(grabcut::brightPixels(painted), open);
    cv::Mat parts;
    const int count = cv::connectedComponents(open, parts, 4, CV_32S);
    // How much of the picture's edge each part touches.
    std::vector<long> edge(size_t(std::max(count, 1)), 0);
    const int rows = parts.rows, cols = parts.cols;
    for (int x = 0; x < cols; ++x) {
        ++edge[size_t(parts.at<int>(0, x))];
        if (rows > 1) ++edge[size_t(parts.at<int>(rows - 1, x))];
    }
    for (int y = 1; y + 1 < rows; ++y) {
        ++edge[size_t(parts.at<int>(y, 0))];
        if (cols > 1) ++edge[size_t(parts.at<int>(y, cols - 1))];
    }
    edge[0] = 0;  // the strokes themselves
    std::vector<int> touching;
    for (int label = 1; label < count; ++label)
        if (edge[size_t(label)] > 0) touching.push_back(label);
    if (touching.size() < 2) return trimap;  // the edge closes nothing
    std::sort(touching.begin(), touching.end(), [&](int a, int b) { return edge[size_t(a)] > edge[size_t(b)]; });
    if (double(edge[size_t(touching[0])]) < kBackgroundEdgeShare * double(edge[size_t(touching[1])])) return nullptr;
    std::vector<bool> inside(size_t(count), false);
    for (size_t i = 1; i < touching.size(); ++i) inside[size_t(touching[i])] = true;
    for (int y = 0; y < rows; ++y) {
        const int* label = parts.ptr<int>(y);
        cv::Vec4b* level = levels.ptr<cv::Vec4b>(y);
        for (int x = 0; x < cols; ++x)
            if (inside[size_t(label[x])] && level[x][0] == 0) level[x] = cv::Vec4b(255, 255, 255, 255);
    }
    cv::Mat rgb;
    cv::cvtColor(levels, rgb, cv::COLOR_RGBA2RGB);
    return controller.UIImageFromCVMat(rgb);
}

void setAutoFocusFileObserver(AutoFocusFileObserver observer) {
    std::lock_guard lock(observerLock);
    fileObserver() = std::move(observer);
}

AutoFocusResult runAutoFocus(const CvGrabCutController& controller, const ImageRef& preview,
                             const ImageRef& strokes) {
    if (!preview || !preview->isValid()) return failed(AutoFocusFailure::NoImage);
    if (!strokes || !strokes->isValid()) return failed(AutoFocusFailure::NoStrokes);
    const platform::Size third(preview->size().width / 3, preview->size().height / 3);
    if (third.width < kAutoFocusMinimumSide || third.height < kAutoFocusMinimumSide)
        return failed(AutoFocusFailure::TooSmall);

    engine::Utils& utils = engine::Utils::sharedUtils();
    engine::ImageProcessing& processing = engine::ImageProcessing::sharedInstance();
    try {
        // Scaling sets the given image's size too, so each gets its own copy.
        const ImageRef input = utils.scaleImage(preview->copy(), third);
        const ImageRef looped = controller.autoGenerateTrimapImage(strokes);
        if (!input) return failed(AutoFocusFailure::NoImage);
        if (!looped) return failed(AutoFocusFailure::NoStrokes);
        const ImageRef trimap = closeOutlinesAtThePictureEdge(controller, strokes, looped);
        if (!trimap) return failed(AutoFocusFailure::OpenOutline);
        const ImageRef trimapThird = utils.scaleImage(trimap, third);

        cv::Mat image, mask;
        {
            RunFolder folder;
            if (!folder.isValid()) return failed(AutoFocusFailure::TemporaryFiles);
            image = throughPngFile(input, folder.file("inputImg.png"));
            mask = throughPngFile(trimapThird, folder.file("maskImg.png"));
        }
        // A painting that closes nothing gives a trimap of background only;
        // it is matted like any other (everything out of focus).
        if (image.empty() || mask.empty() || mask.rows < image.rows || mask.cols < image.cols)
            return failed(AutoFocusFailure::TemporaryFiles);

        const ImageRef matte = controller.applyBayesianMattingInImage(image, mask);
        const ImageRef inverted = matte ? processing.invertColoredImage(matte) : nullptr;
        const ImageRef focusMask = inverted ? utils.scaleImage(inverted, preview->size()) : nullptr;
        if (!focusMask) return failed(AutoFocusFailure::Matting);
        return {focusMask, AutoFocusFailure::None};
    } catch (const cv::Exception&) {
        return failed(AutoFocusFailure::Matting);
    }
}

}  // namespace algorithms
