#include "tests/Algorithms/SyntheticMattingSet.h"

#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <cmath>

namespace testing_support {

namespace {

// Alpha in 0..1 of a disc whose edge ramps linearly over `edge` pixels.
cv::Mat softDisc(cv::Size size, cv::Point2f centre, float radius, float edge) {
    cv::Mat a(size, CV_32F);
    for (int y = 0; y < size.height; ++y)
        for (int x = 0; x < size.width; ++x) {
            const float d = std::hypot(x - centre.x, y - centre.y);
            a.at<float>(y, x) = std::clamp((radius + edge / 2 - d) / edge, 0.0f, 1.0f);
        }
    return a;
}

cv::Mat shapeAlpha(MattingShape shape, cv::Size size) {
    const float w = float(size.width), h = float(size.height), m = std::min(w, h);
    switch (shape) {
        case MattingShape::SoftDisc:
            return softDisc(size, {w / 2, h / 2}, 0.3f * m, 6);
        case MattingShape::BlurredBlob: {
            cv::Mat a(size, CV_32F, cv::Scalar(0));
            cv::ellipse(a, cv::Point(int(0.45f * w), int(0.52f * h)), cv::Size(int(0.28f * w), int(0.3f * h)), 20, 0,
                        360, cv::Scalar(1), cv::FILLED);
            cv::circle(a, cv::Point(int(0.68f * w), int(0.35f * h)), int(0.14f * m), cv::Scalar(1), cv::FILLED);
            cv::GaussianBlur(a, a, cv::Size(), 2.5);
            return a;
        }
        case MattingShape::HairStrands: {
            const cv::Point2f centre(w / 2, 0.62f * h);
            const float radius = 0.22f * m;
            cv::Mat a = softDisc(size, centre, radius, 3);
            // Wavy strands of one anti-aliased pixel, partly transparent.
            cv::Mat strands(size, CV_8U, cv::Scalar(0));
            cv::RNG rng(11);
            for (int s = 0; s < 16; ++s) {
                float angle = float(CV_PI) * (1.1f + 0.8f * s / 15.0f);
                std::vector<cv::Point> line;
                cv::Point2f p = centre + radius * cv::Point2f(std::cos(angle), std::sin(angle));
                for (int step = 0; step < 14; ++step) {
                    line.emplace_back(cvRound(p.x * 16), cvRound(p.y * 16));
                    angle += float(rng.uniform(-0.25, 0.25));
                    p += 2.5f * cv::Point2f(std::cos(angle), std::sin(angle));
                }
                cv::polylines(strands, line, false, cv::Scalar(255), 1, cv::LINE_AA, 4);
            }
            cv::Mat strandAlpha;
            strands.convertTo(strandAlpha, CV_32F, 0.75 / 255);
            return cv::max(a, strandAlpha);
        }
    }
    return {};
}

cv::Mat foregroundColours(cv::Size size) {
    cv::Mat f(size, CV_32FC3);
    for (int y = 0; y < size.height; ++y)
        for (int x = 0; x < size.width; ++x)
            f.at<cv::Vec3f>(y, x) = cv::Vec3f(40 + 15 * std::sin(x / 9.0f), 120 + 20 * std::sin(y / 7.0f), 225);
    return f;
}

cv::Mat backgroundColours(MattingBackground background, cv::Size size) {
    cv::Mat b(size, CV_32FC3, cv::Scalar(170, 150, 90));
    if (background == MattingBackground::Gradient) {
        for (int y = 0; y < size.height; ++y)
            for (int x = 0; x < size.width; ++x) {
                const float u = float(x) / size.width, v = float(y) / size.height;
                b.at<cv::Vec3f>(y, x) = cv::Vec3f(200 - 140 * u, 70 + 130 * u, 40 + 100 * v);
            }
    } else if (background == MattingBackground::Noisy) {
        cv::Mat noise(size, CV_32FC3);
        cv::RNG rng(7);
        rng.fill(noise, cv::RNG::UNIFORM, -45, 45);
        b += noise;
    }
    return b;
}

const char* shapeName(MattingShape s) {
    return s == MattingShape::SoftDisc ? "disc" : s == MattingShape::BlurredBlob ? "blob" : "hair";
}
const char* backgroundName(MattingBackground b) {
    return b == MattingBackground::Flat ? "flat" : b == MattingBackground::Gradient ? "gradient" : "noisy";
}

cv::Mat undecided(const cv::Mat& trimap) { return (trimap != 0) & (trimap != 255); }

}  // namespace

MattingCase makeMattingCase(MattingShape shape, MattingBackground background, int dilation, cv::Size size) {
    MattingCase c;
    c.name = std::string(shapeName(shape)) + "/" + backgroundName(background) + "/" + std::to_string(dilation);
    const cv::Mat a = shapeAlpha(shape, size);
    cv::Mat a3, composite;
    cv::merge(std::vector<cv::Mat>{a, a, a}, a3);
    composite = a3.mul(foregroundColours(size)) + (cv::Scalar::all(1) - a3).mul(backgroundColours(background, size));
    composite.convertTo(c.image, CV_8UC3);
    a.convertTo(c.alpha, CV_8U, 255);

    cv::Mat unknown = (c.alpha > 0) & (c.alpha < 255);
    cv::dilate(unknown, unknown,
               cv::getStructuringElement(cv::MORPH_ELLIPSE, cv::Size(2 * dilation + 1, 2 * dilation + 1)));
    c.trimap = cv::Mat(size, CV_8U, cv::Scalar(0));
    c.trimap.setTo(255, c.alpha == 255);
    c.trimap.setTo(128, unknown);
    return c;
}

std::vector<MattingCase> syntheticMattingSet(cv::Size size) {
    std::vector<MattingCase> set;
    for (MattingShape s : {MattingShape::SoftDisc, MattingShape::BlurredBlob, MattingShape::HairStrands})
        for (MattingBackground b : {MattingBackground::Flat, MattingBackground::Gradient, MattingBackground::Noisy})
            for (int d : {3, 8, 15}) set.push_back(makeMattingCase(s, b, d, size));
    return set;
}

MatteError matteError(const cv::Mat& estimate, const cv::Mat& truth, const cv::Mat& trimap) {
    MatteError e;
    const cv::Mat mask = undecided(trimap);
    int count = 0;
    for (int y = 0; y < trimap.rows; ++y)
        for (int x = 0; x < trimap.cols; ++x) {
            if (!mask.at<uchar>(y, x)) continue;
            const double d = (estimate.at<uchar>(y, x) - truth.at<uchar>(y, x)) / 255.0;
            e.sad += std::abs(d);
            e.mse += d * d;
            ++count;
        }
    if (count) e.mse /= count;
    return e;
}

cv::Mat nearestKnownLabelMatte(const cv::Mat& trimap) {
    cv::Mat toForeground, toBackground;
    cv::distanceTransform(trimap != 255, toForeground, cv::DIST_L2, cv::DIST_MASK_PRECISE);
    cv::distanceTransform(trimap != 0, toBackground, cv::DIST_L2, cv::DIST_MASK_PRECISE);
    cv::Mat matte = trimap.clone();
    matte.setTo(0, undecided(trimap));
    matte.setTo(255, undecided(trimap) & (toForeground <= toBackground));
    return matte;
}

cv::Mat halfAlphaMatte(const cv::Mat& trimap) {
    cv::Mat matte = trimap.clone();
    matte.setTo(128, undecided(trimap));
    return matte;
}

}  // namespace testing_support
