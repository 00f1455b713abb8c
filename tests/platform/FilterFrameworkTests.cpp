// The filter framework: images and extents, filters by name, renders.

#include <gtest/gtest.h>

#include <tuple>

#include <opencv2/imgproc.hpp>

#include <cmath>

#include "platform/filters/Filter.h"
#include "platform/filters/FilterContext.h"
#include "platform/filters/ColorSpace.h"
#include "platform/filters/GaussianBlur.h"
#include "platform/filters/ImageAccumulator.h"
#include "platform/filters/PixelBuffers.h"
#include "tests/support/Fixtures.h"

using namespace platform;
using namespace platform::filters;
using testing_support::pixelAt;
using testing_support::Rgba;

namespace {

// A w×h image of random premultiplied bytes (some opaque, some not).
ImageRef noiseImage(int w, int h, bool opaque) {
    QImage px(w, h, Image::kFormat);
    cv::RNG rng(7);
    for (int y = 0; y < h; ++y) {
        uchar* p = px.scanLine(y);
        for (int x = 0; x < w; ++x, p += 4) {
            const int a = opaque ? 255 : rng.uniform(0, 256);
            for (int c = 0; c < 3; ++c) p[c] = uchar(rng.uniform(0, a + 1));
            p[3] = uchar(a);
        }
    }
    return Image::fromQImage(px);
}

ImageRef render(const FilterImageRef& image, const Rect& r) { return FilterContext().render(image, r); }

FilterImageRef applyFilter(const char* name, const FilterImageRef& input) {
    FilterRef f = Filter::filterWithName(name);
    f->setValue(input, kCIInputImageKey);
    return f->outputImage();
}

// A cube of the given dimension holding the identity, grid point i at i/(d−1).
FilterData identityCube(int d) {
    auto cube = std::make_shared<std::vector<float>>();
    for (int b = 0; b < d; ++b)
        for (int g = 0; g < d; ++g)
            for (int r = 0; r < d; ++r)
                cube->insert(cube->end(), {float(r) / (d - 1), float(g) / (d - 1), float(b) / (d - 1), 1.0f});
    return cube;
}

}  // namespace

TEST(FilterImage, EightBitRoundTripIsExact) {
    for (bool opaque : {true, false}) {
        ImageRef src = noiseImage(37, 23, opaque);
        ImageRef out = render(FilterImage::imageWithImage(*src), Rect(0, 0, 37, 23));
        ASSERT_TRUE(out);
        EXPECT_EQ(out->bitmap(), src->bitmap()) << "opaque " << opaque;
    }
}

TEST(FilterImage, RendersAreYUpAndClearOutsideTheExtent) {
    ImageRef img = testing_support::solidImage(3, 2, Color::white());
    img->bitmap().setPixelColor(0, 0, Qt::red);  // top-left pixel: filter (0, 1)
    FilterImageRef fi = FilterImage::imageWithImage(*img);
    ASSERT_TRUE(fi);
    EXPECT_EQ(fi->extent(), Rect(0, 0, 3, 2));
    ImageRef topLeft = render(fi, Rect(0, 1, 1, 1));
    ASSERT_TRUE(topLeft);
    EXPECT_EQ(pixelAt(*topLeft, 0, 0), (Rgba{255, 0, 0, 255}));
    ImageRef beyond = render(fi, Rect(2, 0, 2, 1));
    ASSERT_TRUE(beyond);
    EXPECT_EQ(pixelAt(*beyond, 0, 0), (Rgba{255, 255, 255, 255}));
    EXPECT_EQ(pixelAt(*beyond, 1, 0), (Rgba{0, 0, 0, 0}));
    EXPECT_FALSE(render(fi, Rect(0, 0, 0, 5)));
    EXPECT_FALSE(render(nullptr, Rect(0, 0, 1, 1)));
}

TEST(FilterImage, ClampExtendsEdgesWithoutEnd) {
    ImageRef img = testing_support::solidImage(2, 2, Color::white());
    img->bitmap().setPixelColor(0, 1, Qt::blue);  // bottom-left: filter (0, 0)
    FilterImageRef clamped = applyFilter("CIAffineClamp", FilterImage::imageWithImage(*img));
    ASSERT_TRUE(clamped);
    EXPECT_TRUE(clamped->isInfinite());
    ImageRef out = render(clamped, Rect(-3, -3, 8, 8));
    ASSERT_TRUE(out);
    EXPECT_EQ(pixelAt(*out, 0, 7), (Rgba{0, 0, 255, 255}));    // far below-left reads the corner
    EXPECT_EQ(pixelAt(*out, 7, 0), (Rgba{255, 255, 255, 255}));
    EXPECT_EQ(pixelAt(*out, 3, 5), (Rgba{0, 0, 255, 255}));    // the corner itself
    ImageRef far = render(clamped, Rect(-50, -40, 3, 2));       // nowhere near the picture
    ASSERT_TRUE(far);
    EXPECT_EQ(pixelAt(*far, 2, 0), (Rgba{0, 0, 255, 255}));
}

// The largest difference of two pictures' premultiplied bytes over the
// pixels where `counts(column, row)` holds.
template <class Counts>
int largestByteDifference(const Image& a, const Image& b, const Counts& counts) {
    int worst = 0;
    for (int y = 0; y < a.bitmap().height(); ++y) {
        const uchar *p = a.bitmap().constScanLine(y), *q = b.bitmap().constScanLine(y);
        for (int x = 0; x < a.bitmap().width(); ++x)
            if (counts(x, y))
                for (int c = 0; c < 4; ++c) worst = std::max(worst, std::abs(p[4 * x + c] - q[4 * x + c]));
    }
    return worst;
}

// With an inset the clamp extends the picture as read that far inside its
// edges (between rows or columns, on their encoded colour, as a copy scaled
// down from the bytes reads them); the corners read it that far inside both
// edges. An inset of 0 is the plain clamp.
TEST(FilterImage, ClampWithAnInsetExtendsThePictureAsSeenInside) {
    const int w = 40, h = 24;
    const ImageRef src = noiseImage(w, h, true);
    const FilterImageRef picture = FilterImage::imageWithImage(*src);
    // Encoded colour of the picture at column x and row y (from the top),
    // blended towards the next column and row inward by fx and fy.
    auto encodedAt = [&](double x, double y, int c) {
        auto byte = [&](int xx, int yy) {
            const QRgb p = src->bitmap().pixel(std::clamp(xx, 0, w - 1), std::clamp(yy, 0, h - 1));
            return c == 0 ? qRed(p) : c == 1 ? qGreen(p) : qBlue(p);
        };
        const int x0 = int(std::floor(x)), y0 = int(std::floor(y));
        const double fx = x - x0, fy = y - y0;
        return ((1 - fy) * ((1 - fx) * byte(x0, y0) + fx * byte(x0 + 1, y0)) +
                fy * ((1 - fx) * byte(x0, y0 + 1) + fx * byte(x0 + 1, y0 + 1)));
    };
    for (Size inset : {Size(1.5, 0.25), Size(0.7, 1.5), Size(3, 2)}) {
        SCOPED_TRACE(testing::Message() << "inset " << inset.width << " × " << inset.height);
        const ImageRef out = render(picture->imageByClampingToExtent(inset), Rect(-5, -5, w + 10, h + 10));
        ASSERT_TRUE(out);
        double worst = 0;
        for (int row = 0; row < h + 10; ++row)
            for (int col = 0; col < w + 10; ++col) {
                const int x = col - 5, y = row - 5;  // picture column, row from the top
                const bool outX = x < 0 || x >= w, outY = y < 0 || y >= h;
                if (!outX && !outY) continue;
                const double px = outX ? (x < 0 ? inset.width : w - 1 - inset.width) : x;
                const double py = outY ? (y < 0 ? inset.height : h - 1 - inset.height) : y;
                const QRgb got = out->bitmap().pixel(col, row);
                const int v[3] = {qRed(got), qGreen(got), qBlue(got)};
                for (int c = 0; c < 3; ++c) worst = std::max(worst, std::abs(v[c] - encodedAt(px, py, c)));
            }
        EXPECT_LE(worst, 1.0);
    }
    const ImageRef plain = render(picture->imageByClampingToExtent(), Rect(-30, -30, w + 60, h + 60));
    const ImageRef zero = render(picture->imageByClampingToExtent(Size(0, 0)), Rect(-30, -30, w + 60, h + 60));
    ASSERT_TRUE(plain && zero);
    EXPECT_EQ(plain->bitmap(), zero->bitmap());
}

// Block averages are what halvings give, from a clamped picture's bytes
// (past its edges too) and from any other input alike. Of a bounded input
// the blocks that lie inside it.
TEST(FilterImage, BlockAveragesAreHalvings) {
    for (bool opaque : {true, false}) {
        const FilterImageRef picture = FilterImage::imageWithImage(*noiseImage(37, 26, opaque));
        const FilterImageRef inputs[] = {picture->imageByClampingToExtent(),
                                         picture->imageByClampingToExtent(Size(1.5, 0.5)),
                                         applyFilter("CIColorInvert", picture->imageByClampingToExtent()), picture};
        for (const FilterImageRef& input : inputs)
            for (int k : {2, 4}) {
                SCOPED_TRACE(testing::Message() << "opaque " << opaque << ", k " << k << ", bounded "
                                                << !input->isInfinite());
                FilterImageRef halved = input;
                for (int step = 1; step < k; step *= 2)
                    halved = halved->imageByApplyingTransform(AffineTransform::makeScale(0.5, 0.5));
                const FilterImageRef averaged = input->imageByAveragingBlocks(k);
                EXPECT_EQ(averaged->isInfinite(), halved->isInfinite());
                const bool bounded = !input->isInfinite();
                const Rect around = bounded ? Rect(0, 0, 37 / k, 26 / k) : Rect(-6, -5, 37 / k + 12, 26 / k + 10);
                const ImageRef a = render(averaged, around), b = render(halved, around);
                ASSERT_TRUE(a && b);
                EXPECT_LE(largestByteDifference(*a, *b, [](int, int) { return true; }), 1);
            }
    }
}

TEST(FilterImage, TransformScalesTheExtent) {
    ImageRef img = testing_support::solidImage(8, 4, Color(0, 1, 0));
    FilterImageRef half =
        FilterImage::imageWithImage(*img)->imageByApplyingTransform(AffineTransform::makeScale(0.5, 0.5));
    EXPECT_EQ(half->extent(), Rect(0, 0, 4, 2));
    ImageRef out = render(half, half->extent());
    ASSERT_TRUE(out);
    EXPECT_EQ(out->size(), Size(4, 2));
    EXPECT_EQ(pixelAt(*out, 1, 1), (Rgba{0, 255, 0, 255}));
}

// Straightforward bilinear reads of the decoded picture at every output
// pixel's inverse-mapped centre (clear past the picture), encoded exactly:
// the resampling of any transform must agree to a byte.
TEST(FilterImage, TransformsReadBilinearlyInLinearLight) {
    const int w = 13, h = 9;
    ImageRef src = noiseImage(w, h, false);
    auto linear = [&](int x, int y, int c) -> double {  // filter-space pixel, clear outside
        if (x < 0 || y < 0 || x >= w || y >= h) return 0;
        const QRgb p = src->bitmap().pixel(x, h - 1 - y);
        const int a = qAlpha(p), v[3] = {qRed(p), qGreen(p), qBlue(p)};
        if (c == 3 || a == 0) return c == 3 ? a / 255.0 : 0.0;
        return srgbDecodeExact(std::min(1.0, double(v[c]) / a)) * a / 255;
    };
    for (const AffineTransform& t :
         {AffineTransform::makeScale(2, 2), AffineTransform::makeScale(0.5, 0.5),
          AffineTransform::makeTranslation(0.3, -0.7).concat(AffineTransform::makeScale(1.5, 0.75)),
          AffineTransform::makeRotation(0.4).concat(AffineTransform::makeScale(1.3, 1.3))}) {
        const FilterImageRef moved = FilterImage::imageWithImage(*src)->imageByApplyingTransform(t);
        ASSERT_TRUE(moved);
        const PixelRect r = PixelRect::enclosing(moved->extent()).insetBy(-1);
        ImageRef out = render(moved, r.rect());
        ASSERT_TRUE(out);
        const AffineTransform inv = t.inverted();
        int worst = 0;
        for (int row = 0; row < r.height; ++row)
            for (int col = 0; col < r.width; ++col) {
                const Point q = inv.apply(Point(r.x + col + 0.5, r.maxY() - row - 0.5));
                double px[4] = {0, 0, 0, 0};
                if (q.x >= 0 && q.x < w && q.y >= 0 && q.y < h) {
                    const double fx = q.x - 0.5, fy = q.y - 0.5;
                    const int x0 = int(std::floor(fx)), y0 = int(std::floor(fy));
                    const double u = fx - x0, v = fy - y0;
                    for (int c = 0; c < 4; ++c)
                        px[c] = (1 - v) * ((1 - u) * linear(x0, y0, c) + u * linear(x0 + 1, y0, c)) +
                                v * ((1 - u) * linear(x0, y0 + 1, c) + u * linear(x0 + 1, y0 + 1, c));
                }
                // Premultiplied bytes, as the picture stores them.
                const uchar* got = out->bitmap().constScanLine(row) + 4 * col;
                const double a8 = std::round(255 * px[3]);
                for (int c = 0; c < 4; ++c) {
                    const double e = c == 3 ? a8 : a8 == 0 ? 0 : std::round(srgbEncodeExact(px[c] / px[3]) * a8);
                    worst = std::max(worst, int(std::abs(got[c] - e)));
                }
            }
        EXPECT_LE(worst, 1) << t.a << " " << t.b << " " << t.tx;
    }
}

// An exposure past float range turns black into 0·∞ = NaN; the colour
// curves read NaN as 0 instead of indexing their tables with it.
TEST(Filter, NumbersPastFloatRangeRenderWithoutFault) {
    ImageRef src = testing_support::solidImage(2, 1, Color::black());
    src->bitmap().setPixelColor(1, 0, Qt::white);
    FilterRef exposure = Filter::filterWithName("CIExposureAdjust");
    exposure->setValue(FilterImage::imageWithImage(*src), kCIInputImageKey);
    exposure->setValue(1000.0, "inputEV");
    FilterImageRef bright = exposure->outputImage();
    for (const FilterImageRef& image : {bright, applyFilter("CIColorInvert", bright)}) {
        ImageRef out = render(image, Rect(0, 0, 2, 1));
        ASSERT_TRUE(out);
        EXPECT_EQ(pixelAt(*out, 0, 0).a, 255);
    }
}

// Settings past float range turn colours and positions into NaN (0·∞ of
// black under an infinite saturation, a centre at infinity, a transform of
// NaN); the cube lookup and the bilinear reads take NaN as their first
// entry instead of reading outside their data.
TEST(Filter, NaNColoursAndPositionsRenderWithoutFault) {
    const FilterImageRef black = FilterImage::imageWithImage(*testing_support::solidImage(4, 4, Color::black()));
    ASSERT_TRUE(black);
    auto with = [](const char* name, const FilterImageRef& input, const char* key, const FilterValue& value) {
        FilterRef f = Filter::filterWithName(name);
        f->setValue(input, kCIInputImageKey);
        f->setValue(value, key);
        return f->outputImage();
    };
    const double nan = std::nan("");
    const FilterImageRef unbounded = black->imageByClampingToExtent();
    ASSERT_TRUE(unbounded);
    const FilterImageRef cases[] = {
        applyFilter("CIColorCube", with("CIColorControls", black, "inputSaturation", 1e39)),
        with("CIZoomBlur", black, "inputCenter", Vector{1e39, 0}),
        with("CIVortexDistortion", black, "inputCenter", Vector{nan, 0}),
        unbounded->imageByApplyingTransform(AffineTransform::makeScale(nan, nan)),
        unbounded->imageByApplyingTransform(AffineTransform::makeRotation(nan)),
    };
    for (const FilterImageRef& image : cases) {
        ASSERT_TRUE(image);
        EXPECT_TRUE(render(image, Rect(0, 0, 4, 4)));
    }
}

// Buffers freed during a render serve the next ones, and between renders
// the framework holds no more than kKeptBytes of them.
TEST(FilterContext, RecyclesItsBuffersWithinABound) {
    auto blurred = [](int side) {
        FilterRef blur = Filter::filterWithName("CIGaussianBlur");
        blur->setValue(FilterImage::imageWithImage(*testing_support::solidImage(side, side, Color::white()))
                           ->imageByClampingToExtent(),
                       kCIInputImageKey);
        blur->setValue(4.0, "inputRadius");
        return blur->outputImage();
    };
    const FilterImageRef small = blurred(64);
    ASSERT_TRUE(render(small, Rect(0, 0, 64, 64)));
    const size_t kept = keptPixelBytes();
    EXPECT_GT(kept, 0u);
    ASSERT_TRUE(render(small, Rect(0, 0, 64, 64)));
    EXPECT_EQ(keptPixelBytes(), kept);  // the same buffers again, none new
    // Two live buffers of 3000² pixels pass the bound together.
    ASSERT_TRUE(render(blurred(3000), Rect(0, 0, 3000, 3000)));
    EXPECT_LE(keptPixelBytes(), kKeptBytes);
}

// A graph of neighbourhood kernels rendered in bands of rows gives the
// picture it gives whole, up to a level of rounding: each band renders its
// inputs over its own rows and the kernels' margins.
TEST(FilterContext, BandsRenderTheWholePicture) {
    constexpr int W = 90, H = 120;
    FilterImageRef image = FilterImage::imageWithImage(*noiseImage(W, H, true))->imageByClampingToExtent();
    auto stage = [&](const char* name, std::initializer_list<std::pair<const char*, FilterValue>> values) {
        FilterRef f = Filter::filterWithName(name);
        f->setValue(image, kCIInputImageKey);
        for (const auto& [key, value] : values) f->setValue(value, key);
        image = f->outputImage();
    };
    stage("CIGaussianBlur", {{"inputRadius", 4.0}});
    stage("CIZoomBlur", {{"inputCenter", Vector{45, 60}}, {"inputAmount", 12.0}});
    stage("CIVortexDistortion", {{"inputCenter", Vector{40, 70}}, {"inputRadius", 25.0}, {"inputAngle", 2.0}});
    stage("CIUnsharpMask", {{"inputRadius", 3.0}, {"inputIntensity", 0.8}});
    const Rect all(0, 0, W, H);
    const QImage whole = FilterContext().renderToQImage(image, all);
    ASSERT_FALSE(whole.isNull());
    for (int band : {7, 32, H, 1000}) {
        SCOPED_TRACE(testing::Message() << "bands of " << band);
        const QImage banded = FilterContext(band).renderToQImage(image, all);
        ASSERT_EQ(banded.size(), whole.size());
        int worst = 0;
        for (int y = 0; y < H; ++y)
            for (int i = 0; i < 4 * W; ++i) worst = std::max(worst, std::abs(banded.constScanLine(y)[i] - whole.constScanLine(y)[i]));
        EXPECT_LE(worst, 1);
    }
}

// Bitmaps of every size hold what is written to them for as long as an
// image shares them, large ones (in pages of their own) included.
TEST(PixelBuffers, NewBitmapsOfEverySize) {
    for (const auto& [w, h, format] : {std::tuple{3, 2, QImage::Format_RGBA8888_Premultiplied},
                                       std::tuple{2000, 1500, QImage::Format_RGBA8888_Premultiplied},
                                       std::tuple{4001, 1001, QImage::Format_Grayscale8},
                                       std::tuple{3001, 999, QImage::Format_RGB888}}) {
        SCOPED_TRACE(testing::Message() << w << "x" << h);
        QImage shared;
        {
            QImage made = newBitmap(w, h, format);
            ASSERT_FALSE(made.isNull());
            EXPECT_EQ(made.size(), QSize(w, h));
            EXPECT_EQ(made.format(), format);
            made.fill(0);
            made.setPixel(w - 1, h - 1, 0xffffffff);
            shared = made;
        }
        EXPECT_EQ(shared.pixel(w - 1, h - 1), 0xffffffffu);
        EXPECT_EQ(shared.pixel(0, 0) & 0xffffff, 0u);
        QImage copy = shared.copy();
        copy.setPixel(0, 0, 0xffffffff);
        EXPECT_EQ(shared.pixel(0, 0) & 0xffffff, 0u);  // a copy is a picture of its own
    }
    EXPECT_TRUE(newBitmap(0, 5, QImage::Format_RGBA8888).isNull());
    EXPECT_TRUE(newBitmap(5, 5, QImage::Format_Invalid).isNull());
}

// A grey bitmap renders as its grey, and as a mask it weighs each pixel by
// its byte as the same grey in colour does; past its edge it is clear.
// A mask of grey bytes leaves each input unrendered where it does not show
// (the input where the mask is 0, the background where it is 255, and
// both past a mask smaller than the picture): the picture is the one the
// same mask gives as colour, which renders both everywhere.
TEST(FilterImage, BlendsRenderEachInputOnlyWhereItShows) {
    const int w = 30, h = 20;
    const FilterImageRef input = FilterImage::imageWithImage(*noiseImage(w, h, true));
    const FilterImageRef background = applyFilter("CIColorInvert", input);
    struct Layout {
        const char* name;
        int maskWidth, maskHeight;
        uchar (*at)(int x, int y);
    };
    const Layout layouts[] = {
        {"white left, black right", w, h, [](int x, int) { return uchar(x < 12 ? 255 : x < 16 ? 60 * (16 - x) : 0); }},
        {"a grey patch on white", w, h, [](int x, int y) { return uchar(x > 5 && x < 9 && y > 4 && y < 15 ? 90 : 255); }},
        {"a white patch on black", w, h, [](int x, int y) { return uchar(x > 20 && y < 6 ? 255 : 0); }},
        {"all white, smaller than the picture", 22, 14, [](int, int) { return uchar(255); }},
        {"all black", w, h, [](int, int) { return uchar(0); }},
    };
    for (const Layout& l : layouts) {
        SCOPED_TRACE(l.name);
        QImage grey(l.maskWidth, l.maskHeight, QImage::Format_Grayscale8);
        for (int y = 0; y < l.maskHeight; ++y)
            for (int x = 0; x < l.maskWidth; ++x) grey.scanLine(y)[x] = l.at(x, y);
        const BitmapImage bitmap(grey);
        auto blended = [&](const FilterImageRef& mask) {
            FilterRef blend = Filter::filterWithName("CIBlendWithMask");
            blend->setValue(input, kCIInputImageKey);
            blend->setValue(background, kCIInputBackgroundImageKey);
            blend->setValue(mask, kCIInputMaskImageKey);
            return render(blend->outputImage(), Rect(0, 0, w, h));
        };
        const ImageRef throughBytes = blended(FilterImage::imageWithBitmap(bitmap));
        const ImageRef throughColour = blended(FilterImage::imageWithBitmap(BitmapImage(bitmap.toImageFormat())));
        ASSERT_TRUE(throughBytes && throughColour);
        EXPECT_LE(largestByteDifference(*throughBytes, *throughColour, [](int, int) { return true; }), 1);
    }
}

TEST(FilterImage, GreyBitmapsRenderAndMaskAsTheirColourTwins) {
    QImage grey(7, 5, QImage::Format_Grayscale8);
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 7; ++x) grey.scanLine(y)[x] = uchar(37 * x + 11 * y);
    const BitmapImage bitmap(grey);
    const FilterImageRef greyImage = FilterImage::imageWithBitmap(bitmap);
    const QImage colour = bitmap.toImageFormat();
    const ImageRef asColour = render(greyImage, Rect(0, 0, 7, 5));
    ASSERT_TRUE(asColour);
    EXPECT_EQ(asColour->bitmap(), colour);
    auto blended = [&](const FilterImageRef& mask) {
        FilterRef blend = Filter::filterWithName("CIBlendWithMask");
        blend->setValue(FilterImage::imageWithImage(*testing_support::solidImage(9, 5, Color(1, 0, 0))), kCIInputImageKey);
        blend->setValue(FilterImage::imageWithImage(*testing_support::solidImage(9, 5, Color(0, 0, 1))),
                        kCIInputBackgroundImageKey);
        blend->setValue(mask, kCIInputMaskImageKey);
        return render(blend->outputImage(), Rect(0, 0, 9, 5));
    };
    const ImageRef throughGrey = blended(greyImage);
    const ImageRef throughColour = blended(FilterImage::imageWithBitmap(BitmapImage(colour)));
    ASSERT_TRUE(throughGrey && throughColour);
    EXPECT_EQ(throughGrey->bitmap(), throughColour->bitmap());
    EXPECT_EQ(pixelAt(*throughGrey, 8, 2), (Rgba{0, 0, 255, 255}));  // past the mask: the background
}

TEST(Filter, ByNameWithDefaultsAndKeys) {
    EXPECT_FALSE(Filter::filterWithName("CINoSuchFilter"));
    FilterRef blur = Filter::filterWithName("CIGaussianBlur");
    ASSERT_TRUE(blur);
    EXPECT_EQ(blur->inputKeys(), (std::vector<std::string>{"inputImage", "inputRadius"}));
    EXPECT_EQ(blur->numberForKey("inputRadius"), 10);  // never set: the default
    EXPECT_FALSE(blur->outputImage());                 // no input image
    EXPECT_FALSE(blur->setValue(1.0, "inputIntensity"));

    FilterImageRef image = FilterImage::imageWithImage(*testing_support::solidImage(2, 2, Color::white()));
    blur->setValue(image, kCIInputImageKey);
    blur->setValue(3, "inputRadius");
    EXPECT_EQ(blur->numberForKey("inputRadius"), 3);
    blur->setDefaults();  // numbers reset, images kept
    EXPECT_EQ(blur->numberForKey("inputRadius"), 10);
    EXPECT_EQ(blur->imageForKey(kCIInputImageKey), image);
    blur->setValue(Vector{1, 2}, "inputRadius");  // wrong kind reads the default
    EXPECT_EQ(blur->numberForKey("inputRadius"), 10);
}

TEST(Filter, DefaultsOfEveryFilter) {
    struct Case {
        const char* name;
        const char* key;
        FilterValue value;
    };
    const Case cases[] = {
        {"CIGaussianBlur", "inputRadius", 10.0},
        {"CIZoomBlur", "inputCenter", Vector{150, 150}},
        {"CIZoomBlur", "inputAmount", 20.0},
        {"CIVortexDistortion", "inputCenter", Vector{150, 150}},
        {"CIVortexDistortion", "inputRadius", 300.0},
        {"CIVortexDistortion", "inputAngle", 56.55},
        {"CIColorControls", "inputSaturation", 1.0},
        {"CIColorControls", "inputBrightness", 0.0},
        {"CIColorControls", "inputContrast", 1.0},
        {"CIHighlightShadowAdjust", "inputRadius", 0.0},
        {"CIHighlightShadowAdjust", "inputShadowAmount", 0.0},
        {"CIHighlightShadowAdjust", "inputHighlightAmount", 1.0},
        {"CITemperatureAndTint", "inputNeutral", Vector{6500, 0}},
        {"CITemperatureAndTint", "inputTargetNeutral", Vector{6500, 0}},
        {"CIUnsharpMask", "inputRadius", 2.5},
        {"CIUnsharpMask", "inputIntensity", 0.5},
        {"CIExposureAdjust", "inputEV", 0.0},
        {"CIAffineClamp", "inputTransform", AffineTransform::identity()},
        {"CIColorClamp", "inputMinComponents", Vector{0, 0, 0, 0}},
        {"CIColorClamp", "inputMaxComponents", Vector{1, 1, 1, 1}},
        {"CIConstantColorGenerator", "inputColor", Color::black()},
        {"CIRadialGradient", "inputCenter", Vector{150, 150}},
        {"CIRadialGradient", "inputRadius0", 5.0},
        {"CIRadialGradient", "inputRadius1", 100.0},
        {"CIRadialGradient", "inputColor0", Color::white()},
        {"CIRadialGradient", "inputColor1", Color::black()},
    };
    for (const Case& c : cases) {
        FilterRef f = Filter::filterWithName(c.name);
        ASSERT_TRUE(f) << c.name;
        EXPECT_EQ(f->valueForKey(c.key), c.value) << c.name << " " << c.key;
    }
    for (const char* name : {"CIBlendWithMask", "CIColorInvert", "CISourceOverCompositing", "CIColorCube", "CIMaskToAlpha"})
        EXPECT_TRUE(Filter::filterWithName(name)) << name;
    EXPECT_TRUE(Filter::filterWithName("CIBlendWithMask")->hasInputKey(kCIInputMaskImageKey));
    EXPECT_FALSE(Filter::filterWithName("CIColorInvert")->hasInputKey(kCIInputBackgroundImageKey));
}

TEST(Filter, DefaultSettingsLeaveThePictureAlone) {
    ImageRef src = noiseImage(16, 12, true);
    FilterImageRef image = FilterImage::imageWithImage(*src);
    ASSERT_TRUE(image);
    for (const char* name : {"CIColorControls", "CIHighlightShadowAdjust", "CITemperatureAndTint", "CIExposureAdjust",
                             "CIColorCube", "CIColorClamp"}) {
        ImageRef out = render(applyFilter(name, image), image->extent());
        ASSERT_TRUE(out) << name;
        EXPECT_EQ(out->bitmap(), src->bitmap()) << name;
    }
}

// Colour kernels on a picture start from its bytes; on anything else from
// linear pixels. Both give the same, past the picture's edges too.
TEST(ColorInvert, FromBytesAsFromLinearPixels) {
    const FilterImageRef source = FilterImage::imageWithImage(*noiseImage(9, 7, false));
    ASSERT_TRUE(source);
    const AffineTransform step = AffineTransform::makeTranslation(1, 0);
    const FilterImageRef inverted = applyFilter("CIColorInvert", source);
    ASSERT_TRUE(inverted);
    const FilterImageRef fromBytes = inverted->imageByApplyingTransform(step);
    const FilterImageRef fromLinear = applyFilter("CIColorInvert", source->imageByApplyingTransform(step));
    const Rect around(-2, -2, 14, 11);
    const ImageRef aImage = render(fromBytes, around), bImage = render(fromLinear, around);
    ASSERT_TRUE(aImage && bImage);
    const QImage a = aImage->bitmap(), b = bImage->bitmap();
    int worst = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < 4 * a.width(); ++x) worst = std::max(worst, std::abs(a.constScanLine(y)[x] - b.constScanLine(y)[x]));
    EXPECT_LE(worst, 1);
}

TEST(ColorClamp, LimitsStraightColourAndAlpha) {
    const FilterImageRef white = FilterImage::imageWithImage(*testing_support::solidImage(2, 2, Color::white()));
    auto clamped = [&](const Vector& max) {
        FilterRef clamp = Filter::filterWithName("CIColorClamp");
        clamp->setValue(white, kCIInputImageKey);
        clamp->setValue(max, "inputMaxComponents");
        const ImageRef out = render(clamp->outputImage(), Rect(0, 0, 2, 2));
        if (!out) ADD_FAILURE() << "no picture";
        return out ? pixelAt(*out, 1, 1) : Rgba{-1, -1, -1, -1};
    };
    const int half = int(std::lround(255 * srgbEncodeExact(0.5)));
    EXPECT_EQ(clamped(Vector{0.5, 1, 1, 1}), (Rgba{half, 255, 255, 255}));
    EXPECT_EQ(clamped(Vector{1, 1, 1, 0.5}), (Rgba{255, 255, 255, 128}));  // the colour stays white
}

TEST(ColorCube, LooksUpEncodedColours) {
    ImageRef src = noiseImage(20, 20, true);
    FilterRef cube = Filter::filterWithName("CIColorCube");
    cube->setValue(FilterImage::imageWithImage(*src), kCIInputImageKey);
    cube->setValue(64, "inputCubeDimension");
    cube->setValue(identityCube(64), "inputCubeData");
    const ImageRef identity = render(cube->outputImage(), Rect(0, 0, 20, 20));
    ASSERT_TRUE(identity);
    EXPECT_EQ(identity->bitmap(), src->bitmap());

    // A cube that maps everything to the grey 128/255 gives exactly 128.
    auto grey = std::make_shared<std::vector<float>>();
    for (int i = 0; i < 8; ++i) grey->insert(grey->end(), {128 / 255.0f, 128 / 255.0f, 128 / 255.0f, 1.0f});
    cube->setValue(2, "inputCubeDimension");
    cube->setValue(FilterData(grey), "inputCubeData");
    ImageRef out = render(cube->outputImage(), Rect(0, 0, 20, 20));
    ASSERT_TRUE(out);
    for (int y = 0; y < 20; y += 7)
        for (int x = 0; x < 20; x += 7) EXPECT_EQ(pixelAt(*out, x, y), (Rgba{128, 128, 128, 255}));

    cube->setValue(3, "inputCubeDimension");  // data of the wrong size
    EXPECT_FALSE(cube->outputImage());
}

TEST(ColorInvert, InvertsEncodedBytesAndKeepsAlpha) {
    QImage px(3, 1, Image::kFormat);
    px.setPixelColor(0, 0, QColor(0, 128, 255));
    px.setPixelColor(1, 0, QColor(10, 20, 30));
    px.setPixelColor(2, 0, QColor(0, 0, 0, 0));
    ImageRef out = render(applyFilter("CIColorInvert", FilterImage::imageWithImage(*Image::fromQImage(px))), Rect(0, 0, 3, 1));
    ASSERT_TRUE(out);
    EXPECT_EQ(pixelAt(*out, 0, 0), (Rgba{255, 127, 0, 255}));
    EXPECT_EQ(pixelAt(*out, 1, 0), (Rgba{245, 235, 225, 255}));
    EXPECT_EQ(pixelAt(*out, 2, 0), (Rgba{0, 0, 0, 0}));
}

TEST(GaussianBlur, MatchesTheSampledKernelAwayFromTheBorders) {
    for (double sigma : {1.5, 2.0, 5.0, 20.0}) {
        cv::Mat src(160, 200, CV_32FC4);
        cv::RNG(3).fill(src, cv::RNG::UNIFORM, 0.0, 1.0);
        cv::Mat ours = src.clone(), theirs;
        gaussianBlurInPlace(ours, sigma);
        cv::GaussianBlur(src, theirs, cv::Size(), sigma, sigma, cv::BORDER_REPLICATE);
        const cv::Rect inner(40, 40, 120, 80);
        EXPECT_LT(cv::norm(ours(inner), theirs(inner), cv::NORM_INF), 1.0 / 255) << sigma;
        // Replicated edges: a flat picture stays flat to the border.
        cv::Mat flat(30, 40, CV_32FC4, cv::Scalar(0.25, 0.5, 0.75, 1));
        gaussianBlurInPlace(flat, sigma);
        EXPECT_LT(cv::norm(flat, cv::Mat(30, 40, CV_32FC4, cv::Scalar(0.25, 0.5, 0.75, 1)), cv::NORM_INF), 1e-4);
    }
}

TEST(ZoomAndVortex, CentreStaysAndOutsideTheRadiusIsUntouched) {
    ImageRef src = noiseImage(40, 40, true);
    FilterImageRef image = FilterImage::imageWithImage(*src);
    FilterRef zoom = Filter::filterWithName("CIZoomBlur");
    zoom->setValue(image, kCIInputImageKey);
    zoom->setValue(Vector{20.5, 20.5}, "inputCenter");
    zoom->setValue(8, "inputAmount");
    ImageRef zoomed = render(zoom->outputImage(), Rect(0, 0, 40, 40));
    ASSERT_TRUE(zoomed);
    EXPECT_EQ(pixelAt(*zoomed, 20, 19), pixelAt(*src, 20, 19));  // the centre pixel
    EXPECT_NE(pixelAt(*zoomed, 2, 2), pixelAt(*src, 2, 2));

    FilterRef vortex = Filter::filterWithName("CIVortexDistortion");
    vortex->setValue(image, kCIInputImageKey);
    vortex->setValue(Vector{10, 10}, "inputCenter");
    vortex->setValue(6, "inputRadius");
    ImageRef swirled = render(vortex->outputImage(), Rect(0, 0, 40, 40));
    ASSERT_TRUE(swirled);
    EXPECT_EQ(pixelAt(*swirled, 30, 5), pixelAt(*src, 30, 5));
    EXPECT_NE(pixelAt(*swirled, 11, 29), pixelAt(*src, 11, 29));
}

// A vortex over an unbounded picture scaled up reads the picture itself
// through the scale: outside its radius the scaled copy to a level, inside
// within a few levels of turning the copy (one bilinear read against two).
TEST(ZoomAndVortex, AVortexReadsAScaledPictureThroughTheScale) {
    const FilterImageRef small = FilterImage::imageWithImage(*noiseImage(30, 20, true))->imageByClampingToExtent();
    FilterRef blur = Filter::filterWithName("CIGaussianBlur");
    blur->setValue(small, kCIInputImageKey);
    blur->setValue(2.0, "inputRadius");
    const FilterImageRef scaled = blur->outputImage()->imageByApplyingTransform(AffineTransform::makeScale(2, 2));
    const Rect all(0, 0, 60, 40);
    const ImageRef copy = render(scaled, all);  // the scaled copy as pixels of its own
    ASSERT_TRUE(copy);
    auto swirl = [](const FilterImageRef& in) {
        FilterRef v = Filter::filterWithName("CIVortexDistortion");
        v->setValue(in, kCIInputImageKey);
        v->setValue(Vector{25, 22}, "inputCenter");
        v->setValue(14.0, "inputRadius");
        v->setValue(3.0, "inputAngle");
        return v->outputImage();
    };
    const ImageRef through = render(swirl(scaled), all);
    const ImageRef fromCopy = render(swirl(FilterImage::imageWithImage(*copy)->imageByClampingToExtent()), all);
    ASSERT_TRUE(through && fromCopy);
    int outside = 0, inside = 0;
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 60; ++x) {
            const Rgba p = pixelAt(*through, x, y), q = pixelAt(*fromCopy, x, y);
            const int d = std::max({std::abs(p.r - q.r), std::abs(p.g - q.g), std::abs(p.b - q.b)});
            const double dx = x + 0.5 - 25, dy = (40 - y - 0.5) - 22;
            (dx * dx + dy * dy >= 14 * 14 ? outside : inside) = std::max(dx * dx + dy * dy >= 14 * 14 ? outside : inside, d);
        }
    EXPECT_LE(outside, 1);
    EXPECT_LE(inside, 6);
    EXPECT_NE(pixelAt(*through, 25, 18), pixelAt(*copy, 25, 18));  // it does turn
}

TEST(ZoomAndVortex, LongStreaksSpreadALineEvenly) {
    // A white column at x = 30 on black; the centre far to the left, so each
    // pixel averages the 20 pixels on its left.
    ImageRef src = testing_support::solidImage(80, 8, Color::black());
    for (int y = 0; y < 8; ++y) src->bitmap().setPixelColor(30, y, Qt::white);
    FilterRef zoom = Filter::filterWithName("CIZoomBlur");
    zoom->setValue(FilterImage::imageWithImage(*src)->imageByClampingToExtent(), kCIInputImageKey);
    zoom->setValue(Vector{-100000, 4}, "inputCenter");
    zoom->setValue(20, "inputAmount");
    ImageRef out = render(zoom->outputImage(), Rect(0, 0, 80, 8));
    ASSERT_TRUE(out);
    const int expected = int(std::lround(255 * srgbEncodeExact(1.0 / 20)));
    for (int x : {32, 38, 45}) EXPECT_NEAR(pixelAt(*out, x, 4).r, expected, 12) << x;
    for (int x : {25, 29, 53}) EXPECT_EQ(pixelAt(*out, x, 4).r, 0) << x;
}

// The generators cover the plane; the gradient runs from its first colour
// inside radius 0 to its second past radius 1, in linear light.
TEST(Generators, ConstantColourAndRadialGradientByDistance) {
    FilterRef constant = Filter::filterWithName("CIConstantColorGenerator");
    constant->setValue(Color(1, 0, 0, 1), "inputColor");
    ASSERT_TRUE(constant->outputImage());
    EXPECT_TRUE(constant->outputImage()->isInfinite());
    ImageRef red = render(constant->outputImage(), Rect(-1000, 5000, 3, 2));
    ASSERT_TRUE(red);
    EXPECT_EQ(pixelAt(*red, 2, 1), (Rgba{255, 0, 0, 255}));

    FilterRef g = Filter::filterWithName("CIRadialGradient");
    g->setValue(Vector{20.5, 10.5}, "inputCenter");
    g->setValue(2.0, "inputRadius0");
    g->setValue(6.0, "inputRadius1");
    g->setValue(Color(1, 1, 1, 1), "inputColor0");
    g->setValue(Color(0, 0, 0, 0), "inputColor1");
    ImageRef out = render(g->outputImage(), Rect(0, 0, 40, 20));
    ASSERT_TRUE(out);
    auto at = [&](int x, int y) { return pixelAt(*out, x, 19 - y); };  // y up
    EXPECT_EQ(at(20, 10), (Rgba{255, 255, 255, 255}));  // the centre
    EXPECT_EQ(at(22, 10), (Rgba{255, 255, 255, 255}));  // on radius 0
    EXPECT_EQ(at(24, 10).a, 128);                        // half way: half the alpha
    EXPECT_EQ(at(24, 10), at(20, 14));                   // round
    EXPECT_EQ(at(26, 10).a, 0);                          // radius 1 and past it
    EXPECT_EQ(at(0, 0).a, 0);

    // Radii given the wrong way round, equal, or not numbers render safely.
    for (auto [r0, r1] : {std::pair{6.0, 2.0}, std::pair{4.0, 4.0}, std::pair{double(NAN), 3.0}}) {
        g->setValue(r0, "inputRadius0");
        g->setValue(r1, "inputRadius1");
        EXPECT_TRUE(render(g->outputImage(), Rect(0, 0, 40, 20)));
    }
    g->setValue(6.0, "inputRadius0");
    g->setValue(2.0, "inputRadius1");
    const ImageRef swapped = render(g->outputImage(), Rect(0, 0, 40, 20));
    ASSERT_TRUE(swapped);
    EXPECT_EQ(pixelAt(*swapped, 20, 9).a, 0);  // colours swap with the radii
}

// An accumulator takes renders whole or within a dirty rectangle, and an
// image taken from it keeps the pixels it had.
TEST(ImageAccumulator, DirtyRectanglesAndSnapshots) {
    EXPECT_FALSE(ImageAccumulator::make(Rect(0, 0, 0, 5)));
    EXPECT_FALSE(ImageAccumulator::make(Rect(0, 0, NAN, 5)));
    EXPECT_FALSE(ImageAccumulator::make(Rect(0, 0, 1e9, 1e9)));
    ImageAccumulatorRef acc = ImageAccumulator::make(Rect(0, 0, 8, 6));
    ASSERT_TRUE(acc);
    EXPECT_EQ(acc->extent(), Rect(0, 0, 8, 6));
    FilterRef white = Filter::filterWithName("CIConstantColorGenerator");
    white->setValue(Color::white(), "inputColor");
    acc->setImage(white->outputImage());
    FilterImageRef before = acc->image();
    ASSERT_TRUE(before);
    EXPECT_EQ(before->extent(), Rect(0, 0, 8, 6));

    FilterRef black = Filter::filterWithName("CIConstantColorGenerator");
    acc->setImage(black->outputImage(), Rect(2, 1, 3, 2));
    ImageRef now = render(acc->image(), acc->extent()), then = render(before, acc->extent());
    ASSERT_TRUE(now && then);
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 8; ++x) {
            const bool inside = x >= 2 && x < 5 && y >= 1 && y < 3;
            EXPECT_EQ(pixelAt(*now, x, 5 - y), inside ? (Rgba{0, 0, 0, 255}) : (Rgba{255, 255, 255, 255}))
                << x << ", " << y;
            EXPECT_EQ(pixelAt(*then, x, 5 - y), (Rgba{255, 255, 255, 255}));
        }
    // Reading itself: a picture laid over its own pixels.
    FilterRef over = Filter::filterWithName("CISourceOverCompositing");
    over->setValue(acc->image(), kCIInputImageKey);
    over->setValue(white->outputImage(), kCIInputBackgroundImageKey);
    acc->setImage(over->outputImage(), Rect(0, 0, 100, 100));
    const ImageRef overItself = render(acc->image(), acc->extent());
    ASSERT_TRUE(overItself);
    EXPECT_EQ(pixelAt(*overItself, 3, 3), (Rgba{0, 0, 0, 255}));
    acc->setImage(nullptr, Rect(NAN, 0, 1, 1));  // nothing happens
    acc->clear();
    const ImageRef cleared = render(acc->image(), acc->extent());
    ASSERT_TRUE(cleared);
    EXPECT_EQ(pixelAt(*cleared, 3, 3).a, 0);
}
