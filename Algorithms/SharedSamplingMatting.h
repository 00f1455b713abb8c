#pragma once
// Shared-sampling alpha matting: an AlphaMatte (CV_8U, 255 = foreground)
// from an 8-bit colour image and a Trimap of at least its size (255 known
// foreground, 0 known background, anything else unknown; only the first
// channel is read).
//
// Four phases fill the unknown pixels: expansion of known labels to close,
// similar pixels; gathering of one foreground/background pair per pixel
// along four rays; refinement over the three best pairs of an 11×11
// neighbourhood; local smoothing. Every phase solves its pixels
// independently, so they are split across the dispatch pool and the matte
// does not depend on the number of threads.
//
// One object serves one image pair; each computeMatte starts from scratch.
// Progress lines go to standard output.

#include <opencv2/core.hpp>

#include <cstdint>
#include <vector>

namespace algorithms {

class SharedSamplingMatting {
public:
    // Row first, then column.
    struct PixelPosition {
        int32_t row = 0;
        int32_t column = 0;
    };
    using Color = cv::Scalar;  // components 0..2 are the channel bytes; 3 is unused

    struct SampleTuple {
        Color foreground;
        Color background;
        double foregroundVariance = 0;
        double backgroundVariance = 0;
        int32_t found = -1;  // 1 when a pair was chosen
    };

    struct RefinedSample {
        Color foreground;
        Color background;
        double alpha = 0;
        double confidence = 0;
    };

    SharedSamplingMatting();

    // Takes both matrices (shared headers). Refuses, printing "Loading Image
    // Failed!" or "Loading Trimap Failed!", an empty image or one that is not
    // 8-bit with 3 or 4 channels, and an empty or non-8-bit trimap or one
    // smaller than the image; a larger trimap is read over the image's area
    // from its top-left corner. A refused pair leaves no matte; false then.
    bool setImages(const cv::Mat& image, const cv::Mat& trimap);
    // The file forms: read with IMREAD_COLOR; false when nothing was read.
    bool readImage(const char* path);
    bool readTrimap(const char* path);
    // Runs the four phases and fills `matte`. False, with `matte` empty,
    // when the inputs are missing or refused.
    bool computeMatte();
    // False when there is no matte or it cannot be written.
    bool writeMatte(const char* path) const;

    cv::Mat image;
    cv::Mat trimap;
    cv::Mat matte;

    // ---- Formulas (exposed for the class's users and tests)

    static double pixelDistance(PixelPosition a, PixelPosition b);
    static double colorDistanceSquared(const Color& a, const Color& b);
    // ((C − B)·(F − B)) / (‖F − B‖² + 1e-7), limited to [0, 1].
    static double alphaFromColors(const Color& c, const Color& f, const Color& b);
    // The pair cost with the foreground distance taken from the positions.
    double pairCost(PixelPosition p, PixelPosition f, PixelPosition b, double foregroundProbability) const;
    // Candidates of one pixel by the rotating start-angle rule: the first
    // label exactly 255 and exactly 0 of each ray.
    void samplePixel(PixelPosition p, std::vector<PixelPosition>& foregroundSamples,
                     std::vector<PixelPosition>& backgroundSamples) const;

private:
    // Tests drive the phases one by one (tests/Algorithms/SharedSamplingMattingProbe.h).
    friend struct SharedSamplingMattingProbe;
    using Table = std::vector<std::vector<int32_t>>;

    // The refusal of the trimap held now has been reported.
    bool trimapRefused = false;

    bool acceptImage(const cv::Mat& candidate);
    bool acceptTrimap(const cv::Mat& candidate);
    void refuseTrimap();
    void resetWork();

    void expandKnownPixels();
    void gatherSamples();
    void sampleUnknownPixels(std::vector<std::vector<PixelPosition>>& foregroundSamples,
                             std::vector<std::vector<PixelPosition>>& backgroundSamples) const;
    void refineSamples();
    void smoothLocally();
    void copyAlphaToMatte();

    Color colorAt(int32_t row, int32_t column) const {
        const unsigned char* p = pixelData + size_t(row) * rowStep + size_t(column) * channelCount;
        return Color(p[0], p[1], p[2], 0);
    }
    bool isInside(int32_t row, int32_t column) const {
        return row >= 0 && row < height && column >= 0 && column < width;
    }
    double chromaticDistortion(int32_t row, int32_t column, const Color& f, const Color& b) const;
    double neighbourhoodDistortion(int32_t row, int32_t column, const Color& f, const Color& b) const;
    double pathEnergy(int32_t row, int32_t column, int32_t endRow, int32_t endColumn) const;
    double foregroundProbability(PixelPosition p, const std::vector<PixelPosition>& foregroundSamples,
                                 const std::vector<PixelPosition>& backgroundSamples) const;
    double alphaTerm(int32_t row, int32_t column, const Color& f, const Color& b, double pf) const;
    double pairCostWithDistance(PixelPosition p, PixelPosition f, PixelPosition b, double foregroundDistance,
                                double pf) const;
    double localColorVariance(PixelPosition q) const;

    std::vector<PixelPosition> unknownPixels;
    std::vector<SampleTuple> sampleTuples;
    std::vector<RefinedSample> refinedSamples;
    int32_t height = 0;
    int32_t width = 0;
    int32_t expansionRadius = 10;
    int32_t sampleDirections = 4;
    Table sampleIndexTable;
    Table labelTable;
    Table alphaTable;
    double colorThreshold = 5.0;
    int32_t rowStep = 0;
    int32_t channelCount = 0;
    const unsigned char* pixelData = nullptr;
};

}  // namespace algorithms
