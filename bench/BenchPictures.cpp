/*
 * Makes the benchmarks' inputs in memory: a picture to process, a mask to steer the focus and a
 * full set of filter amounts. The random parts use fixed seeds, so timings from different runs
 * compare on equal pixels. A caller picks the sizes of picture and mask separately, since the two
 * functions share no state.
 */
#include "bench/BenchPictures.h"

#include <QPainter>

#include <cstdlib>

#include <opencv2/core.hpp>

#include "engine/Utils.h"
#include "platform/graphics/GraphicsContext.h"

namespace bench {

using platform::Color;
using platform::ImageRef;

ImageRef photo(int width, int height) {
    if (const char* path = std::getenv("VISTRANE_BENCH_PHOTO")) {
        QImage loaded(path);
        // A path that Qt cannot load is no error: the function falls through to the drawn picture.
        if (!loaded.isNull())
            return platform::Image::fromQImage(
                loaded.scaled(width, height, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
    }
    QImage px(width, height, platform::Image::kFormat);
    {
        // The inner block ends the painter, so drawing is complete before OpenCV writes to the
        // same pixels.
        QPainter p(&px);
        QLinearGradient sky(0, 0, 0, height);
        sky.setColorAt(0, QColor(90, 140, 220));
        sky.setColorAt(1, QColor(230, 200, 150));
        p.fillRect(px.rect(), sky);
        cv::RNG rng(11);
        for (int i = 0; i < 60; ++i) {
            p.setBrush(QColor(rng.uniform(0, 256), rng.uniform(0, 256), rng.uniform(0, 256), 200));
            p.setPen(Qt::NoPen);
            // The upper bound is exclusive: at width 1200 the radius runs from 30 to 149.
            const int r = rng.uniform(width / 40, width / 8);
            p.drawEllipse(QPoint(rng.uniform(0, width), rng.uniform(0, height)), r, r);
        }
    }
    // The picture is opaque, so the grain saturates in its alpha and leaves it 255.
    cv::Mat bytes(height, width, CV_8UC4, px.bits(), px.bytesPerLine());
    cv::Mat grain(height, width, CV_8UC4);
    cv::RNG(5).fill(grain, cv::RNG::UNIFORM, 0, 12);
    cv::add(bytes, grain, bytes);
    return platform::Image::fromQImage(px);
}

ImageRef ellipseMask(int width, int height) {
    ImageRef mask = platform::Image::make(platform::Size(width, height), Color::white());
    platform::GraphicsContext ctx(*mask);
    ctx.setFillColor(Color::black());
    // The ellipse is centred, as 0.3 + 0.4 / 2 and 0.25 + 0.5 / 2 are both 0.5.
    ctx.fillEllipse(platform::Rect(width * 0.3, height * 0.25, width * 0.4, height * 0.5));
    return mask;
}

engine::CoreFilterObject everyStageOn() {
    engine::CoreFilterObject f;
    f.blurAmount = 50, f.motionBlurAmount = 20, f.motionRadialTwist = 45, f.contrastAmount = 40;
    f.saturationAmount = 80, f.highlightsAmount = 60, f.warmthAmount = 30;
    f.inFocusBrightness = 20, f.inFocusSharpness = 30, f.inFocusClarity = 20, f.inFocusVividness = 70;
    f.inFocusWarmth = 10, f.vignetteAmount = 30, f.edgeblurAmount = 50;
    f.motionblurCenter = platform::Point(0.5, 0.5);
    return f;
}

}  // namespace bench
