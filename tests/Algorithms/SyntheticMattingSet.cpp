/*
 * Draws alpha mattes, composites a fixed foreground over a generated background with them, and
 * derives trimaps, baseline mattes and error figures. A case name is split into shape, background
 * and dilation, which go to makeMattingCase; it quantises the drawn alpha first and builds both
 * image and trimap from that, so the three agree. The baselines need only a trimap, and what they
 * return can go straight to mattingError with the case's alpha and trimap. No state passes between
 * calls: even the noise generator is seeded afresh each time.
 */
#include "tests/Algorithms/SyntheticMattingSet.h"

#include <opencv2/imgproc.hpp>

#include <cmath>
#include <map>

namespace testing_support {

namespace {

// The keys here and in kBackgrounds must match the words in syntheticMattingCaseNames, or a listed
// name would parse to an empty case.
const std::map<std::string, MattingShape> kShapes = {
    {"disc", MattingShape::SoftDisc}, {"blob", MattingShape::BlurredBlob}, {"strands", MattingShape::Strands}};
const std::map<std::string, MattingBackground> kBackgrounds = {
    {"flat", MattingBackground::Flat}, {"gradient", MattingBackground::Gradient}, {"noisy", MattingBackground::Noisy}};
// Used only to list names. The parser takes other whole numbers too, so "disc-flat-5" also gives a
// case.
const int kDilations[] = {3, 8, 15};

// Shapes are laid out on a 160 × 120 frame and scaled.
double frameScale(cv::Size size) { return std::min(size.width / 160.0, size.height / 120.0); }

cv::Mat softDisc(cv::Size size) {
    const double s = frameScale(size);
    const double radius = 38 * s, ramp = 8 * s;
    const cv::Point2d centre(size.width / 2.0, size.height / 2.0);
    cv::Mat alpha(size, CV_64F);
    for (int r = 0; r < size.height; ++r)
        for (int c = 0; c < size.width; ++c) {
            // The added 0.5 measures from pixel centres, which keeps the disc symmetric about the
            // middle of the frame.
            const double d = std::hypot(c + 0.5 - centre.x, r + 0.5 - centre.y);
            // A linear ramp centred on the radius: at 160 × 120 alpha is 1 up to distance 34, 0.5
            // at 38 and 0 from 42 on.
            alpha.at<double>(r, c) = std::clamp(0.5 + (radius - d) / ramp, 0.0, 1.0);
        }
    return alpha;
}

cv::Mat blurredBlob(cv::Size size) {
    const double s = frameScale(size);
    const cv::Point2d o(size.width / 2.0, size.height / 2.0);
    cv::Mat hard(size, CV_64F, cv::Scalar(0));
    auto ellipse = [&](double dx, double dy, double ax, double ay, double angle) {
        cv::ellipse(hard, cv::Point(int(o.x + dx * s), int(o.y + dy * s)), cv::Size(int(ax * s), int(ay * s)), angle,
                    0, 360, cv::Scalar(1), cv::FILLED, cv::LINE_8);
    };
    ellipse(-16, 4, 40, 30, 20);
    ellipse(22, -4, 28, 36, -30);
    ellipse(0, 28, 22, 12, 0);
    cv::Mat alpha;
    // The empty kernel size makes OpenCV derive it from sigma, so the soft edge widens with the
    // frame.
    cv::GaussianBlur(hard, alpha, cv::Size(), 3 * s);
    return alpha;
}

// A head-like body with wavy strands about one pixel wide: drawn four times
// larger and averaged down, so strand pixels carry their coverage.
cv::Mat strands(cv::Size size) {
    const int k = 4;
    // The factor k is folded into the scale, so every length below is in enlarged pixels: 4 per
    // unit at 160 × 120.
    const double s = frameScale(size) * k;
    cv::Mat big(size * k, CV_8U, cv::Scalar(0));
    const cv::Point2d base(size.width * k / 2.0, size.height * k * 0.62);
    cv::ellipse(big, cv::Point(base), cv::Size(int(30 * s), int(26 * s)), 0, 0, 360, cv::Scalar(255), cv::FILLED);
    for (int i = 0; i < 14; ++i) {
        const double spread = (i - 6.5) / 6.5;  // -1 .. 1 across the top
        const double start = spread * 1.1;       // radians from vertical
        std::vector<cv::Point> line;
        for (int step = 0; step <= 40; ++step) {
            const double t = step / 40.0;
            const double len = (20 + 26 * t) * s;
            // Adding i shifts the phase of the wave, so neighbouring strands bend differently and
            // do not run parallel.
            const double angle = start * (1 + 0.3 * t) + 0.25 * std::sin(6 * t + i);
            line.emplace_back(int(base.x + std::sin(angle) * len), int(base.y - 18 * s - std::cos(angle) * len * 0.9));
        }
        // At s = 4 the thickness cycles through 2, 3, 3, 4, 4, which is half a pixel to one pixel
        // after the reduction. The floor of 1 matters for small frames, as a thickness of 0 is not
        // valid for polylines.
        const int thickness = std::max(1, int(std::lround((0.6 + 0.1 * (i % 5)) * s)));
        cv::polylines(big, line, false, cv::Scalar(255), thickness, cv::LINE_8);
    }
    cv::Mat small;
    // Area interpolation averages each 4 × 4 block, so a block with 8 of its 16 pixels drawn ends
    // near alpha 0.5.
    cv::resize(big, small, size, 0, 0, cv::INTER_AREA);
    cv::Mat alpha;
    small.convertTo(alpha, CV_64F, 1 / 255.0);
    return alpha;
}

cv::Vec3d foregroundAt(int r, int c, cv::Size size) {
    return {40 + 30.0 * r / size.height, 120 + 40.0 * c / size.width, 225};
}

cv::Mat backgroundImage(MattingBackground kind, cv::Size size) {
    cv::Mat bg(size, CV_64FC3);
    for (int r = 0; r < size.height; ++r)
        for (int c = 0; c < size.width; ++c) {
            const double x = double(c) / size.width, y = double(r) / size.height;
            // Noisy takes the flat colour here and gets its noise added below.
            bg.at<cv::Vec3d>(r, c) = kind == MattingBackground::Gradient
                                         ? cv::Vec3d(70 + 150 * x, 60 + 90 * y, 40 + 60 * (1 - x))
                                         : cv::Vec3d(170, 130, 80);
        }
    if (kind == MattingBackground::Noisy) {
        cv::Mat noise(size, CV_64FC3);
        // The fixed seed gives the same noise for the same size on every call.
        cv::RNG rng(20240517);
        rng.fill(noise, cv::RNG::NORMAL, cv::Scalar::all(0), cv::Scalar::all(14));
        bg += noise;
    }
    return bg;
}

cv::Mat composite(const cv::Mat& alpha, const cv::Mat& background) {
    const cv::Size size = alpha.size();
    cv::Mat out(size, CV_8UC3);
    for (int r = 0; r < size.height; ++r)
        for (int c = 0; c < size.width; ++c) {
            const double a = alpha.at<double>(r, c);
            // Mixes the stored channel values linearly, in B, G, R order. The background is still
            // in double, so rounding and clamping happen once, in the casts below.
            const cv::Vec3d v = a * foregroundAt(r, c, size) + (1 - a) * background.at<cv::Vec3d>(r, c);
            out.at<cv::Vec3b>(r, c) = cv::Vec3b(cv::saturate_cast<uchar>(v[0]), cv::saturate_cast<uchar>(v[1]),
                                                cv::saturate_cast<uchar>(v[2]));
        }
    return out;
}

cv::Mat knownLabels(const cv::Mat& alpha) {
    cv::Mat labels;
    cv::compare(alpha, 0.5, labels, cv::CMP_GE);  // 255 / 0
    return labels;
}

}  // namespace

MattingCase makeMattingCase(MattingShape shape, MattingBackground background, int dilation, cv::Size size) {
    MattingCase out;
    switch (shape) {
        case MattingShape::SoftDisc: out.alpha = softDisc(size); break;
        case MattingShape::BlurredBlob: out.alpha = blurredBlob(size); break;
        case MattingShape::Strands: out.alpha = strands(size); break;
    }
    // Quantised as the image is, so "known" means exactly 0 or 1 in 8 bits.
    cv::Mat alpha8;
    // The conversion rounds, so a faint blur tail such as 0.001 (0.255 of 255) becomes 0 and
    // counts as known background.
    out.alpha.convertTo(alpha8, CV_8U, 255);
    alpha8.convertTo(out.alpha, CV_64F, 1 / 255.0);
    out.image = composite(out.alpha, backgroundImage(background, size));

    cv::Mat soft = (alpha8 > 0) & (alpha8 < 255);
    cv::Mat unknown;
    // The kernel is 2 * dilation + 1 wide to reach that many pixels each way: 3 gives 7 × 7, and 0
    // gives a single pixel that leaves the region as it is.
    cv::dilate(soft, unknown, cv::getStructuringElement(cv::MORPH_ELLIPSE, cv::Size(2 * dilation + 1, 2 * dilation + 1)));
    // Labels go everywhere first and 128 then overwrites the unknown part. The dilated region
    // includes every soft pixel, so no partial alpha keeps a known label.
    out.trimap = knownLabels(out.alpha);
    out.trimap.setTo(128, unknown);
    return out;
}

// Only the 0.5 threshold counts here, not softness: a soft pixel farther than halfWidth from the
// edge becomes known, unlike in makeMattingCase.
cv::Mat bandTrimap(const cv::Mat& alpha, int halfWidth) {
    cv::Mat trimap = knownLabels(alpha);
    // Distance of every pixel to the nearest pixel across the 0.5 edge.
    cv::Mat inside = trimap.clone(), outside = ~trimap, toOutside, toInside;
    // distanceTransform gives each nonzero pixel its distance to the nearest zero one, so each
    // side of the edge needs its own pass.
    cv::distanceTransform(inside, toOutside, cv::DIST_L2, 5);
    cv::distanceTransform(outside, toInside, cv::DIST_L2, 5);
    // Each map is 0 on the other side of the edge. Without the > 0 tests those zeros would pass <=
    // halfWidth and make the whole image unknown.
    cv::Mat band = ((toOutside > 0) & (toOutside <= halfWidth)) | ((toInside > 0) & (toInside <= halfWidth));
    trimap.setTo(128, band);
    return trimap;
}

std::vector<std::string> syntheticMattingCaseNames() {
    std::vector<std::string> names;
    for (const char* shape : {"disc", "blob", "strands"})
        for (const char* background : {"flat", "gradient", "noisy"})
            for (int d : kDilations) names.push_back(std::string(shape) + "-" + background + "-" + std::to_string(d));
    return names;
}

MattingCase syntheticMattingCase(const std::string& name, cv::Size size) {
    const size_t first = name.find('-'), second = name.rfind('-');
    // Rejects names with no dash or just one. With more than two, the middle part keeps a dash and
    // matches no background.
    if (first == std::string::npos || second == first) return {};
    const auto shape = kShapes.find(name.substr(0, first));
    const auto background = kBackgrounds.find(name.substr(first + 1, second - first - 1));
    const std::string dilation = name.substr(second + 1);
    // The digit check comes before std::stoi, which throws on text that does not start with a
    // number.
    if (shape == kShapes.end() || background == kBackgrounds.end() || dilation.empty() ||
        dilation.find_first_not_of("0123456789") != std::string::npos)
        return {};
    MattingCase c = makeMattingCase(shape->second, background->second, std::stoi(dilation), size);
    // makeMattingCase leaves the name empty, so it is filled in here.
    c.name = name;
    return c;
}

MattingError mattingError(const cv::Mat& estimate, const cv::Mat& truth, const cv::Mat& trimap) {
    cv::Mat e;
    // An 8-bit estimate is scaled to 0..1; any other depth is taken to be in that range already.
    estimate.convertTo(e, CV_64F, estimate.depth() == CV_8U ? 1 / 255.0 : 1.0);
    MattingError out;
    for (int r = 0; r < trimap.rows; ++r)
        for (int c = 0; c < trimap.cols; ++c) {
            if (trimap.at<uchar>(r, c) != 128) continue;
            const double d = e.at<double>(r, c) - truth.at<double>(r, c);
            out.sad += std::fabs(d);
            out.mse += d * d;
            ++out.unknownPixels;
        }
    // mse holds a sum until here, while sad stays a sum. Unknown pixels off by 0.5 and 0.1 give
    // sad 0.6 and mse 0.13. With no unknown pixels both stay 0.
    if (out.unknownPixels) out.mse /= out.unknownPixels;
    return out;
}

cv::Mat nearestKnownLabelMatte(const cv::Mat& trimap) {
    // Known pixels are the zeros of this mask, so the transform finds the nearest known pixel for
    // each unknown one.
    cv::Mat unknown = trimap == 128, distance, labels;
    cv::distanceTransform(unknown, distance, labels, cv::DIST_L2, 5, cv::DIST_LABEL_PIXEL);
    // Each known pixel carries its own label number; map those to alphas.
    std::map<int, double> alphaOfLabel;
    for (int r = 0; r < trimap.rows; ++r)
        for (int c = 0; c < trimap.cols; ++c)
            if (trimap.at<uchar>(r, c) != 128) alphaOfLabel[labels.at<int>(r, c)] = trimap.at<uchar>(r, c) / 255.0;
    cv::Mat out(trimap.size(), CV_64F);
    for (int r = 0; r < trimap.rows; ++r)
        for (int c = 0; c < trimap.cols; ++c) {
            const auto it = alphaOfLabel.find(labels.at<int>(r, c));
            // The 0.5 covers a trimap without known pixels, where the map is empty.
            out.at<double>(r, c) = it == alphaOfLabel.end() ? 0.5 : it->second;
        }
    return out;
}

cv::Mat halfAlphaMatte(const cv::Mat& trimap) {
    cv::Mat out;
    trimap.convertTo(out, CV_64F, 1 / 255.0);
    // 128 / 255 is about 0.502, so the unknown pixels are set to 0.5 explicitly.
    out.setTo(0.5, trimap == 128);
    return out;
}

}  // namespace testing_support
