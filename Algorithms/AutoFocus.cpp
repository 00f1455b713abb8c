#include "Algorithms/AutoFocus.h"

#include <opencv2/imgcodecs.hpp>

#include <cstdlib>
#include <filesystem>
#include <string>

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

// Writes the image as PNG and reads it back as OpenCV does: three
// channels, B, G, R. Empty when either step fails.
cv::Mat throughPngFile(const ImageRef& image, const std::string& path) {
    engine::Utils& utils = engine::Utils::sharedUtils();
    if (!utils.saveImageInSelectedFormat(4, path, utils.getCgiImageRef(image))) return {};
    return cv::imread(path, cv::IMREAD_COLOR);
}

AutoFocusResult failed(AutoFocusFailure failure) { return {nullptr, failure}; }

}  // namespace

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
        const ImageRef trimap = controller.autoGenerateTrimapImage(strokes);
        if (!input) return failed(AutoFocusFailure::NoImage);
        if (!trimap) return failed(AutoFocusFailure::NoStrokes);
        const ImageRef trimapThird = utils.scaleImage(trimap, third);

        cv::Mat image, mask;
        {
            RunFolder folder;
            if (!folder.isValid()) return failed(AutoFocusFailure::TemporaryFiles);
            image = throughPngFile(input, folder.file("inputImg.png"));
            mask = throughPngFile(trimapThird, folder.file("maskImg.png"));
        }
        // A painting without a closed loop gives a trimap of background
        // only; it is matted like any other (everything out of focus).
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
