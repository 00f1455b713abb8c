// Crop-ratio multipliers and default crop boxes in 32-bit floats, and the
// preset parameter lists' conversions, updates and lookups.

#include <gtest/gtest.h>

#include <cmath>

#include "engine/ApplicationState.h"
#include "engine/FilterCustomization.h"

using namespace engine;
using platform::Point;
using platform::Rect;
using platform::Size;

namespace {

// All tests share this one instance, and it remembers the list from the last conversion or update.
// A test that reads arrFilterParametres therefore runs a conversion first.
FilterCustomization& F() { return FilterCustomization::sharedInstance(); }

// The box's numbers are narrowed to float before comparing, and EXPECT_FLOAT_EQ then allows four
// units in the last place, so the tables can hold rounded literals such as 66.666672f.
void expectBox(const Rect& r, float x, float y, float w, float h) {
    EXPECT_FLOAT_EQ(float(r.x()), x);
    EXPECT_FLOAT_EQ(float(r.y()), y);
    EXPECT_FLOAT_EQ(float(r.width()), w);
    EXPECT_FLOAT_EQ(float(r.height()), h);
}

// A NaN width or height fails here because its comparison with 0 is false, and an infinite one
// fails against the container's far edge. A zero-sized box still passes, so callers that need a
// real box must check that separately.
bool sane(const Rect& r, Size c) {
    return std::isfinite(r.x()) && std::isfinite(r.y()) && r.width() >= 0 && r.height() >= 0 && r.x() >= 0 &&
           r.y() >= 0 && r.maxX() <= c.width && r.maxY() <= c.height;
}

using Vec = std::vector<double>;

}  // namespace

// Orientation 0 gives height over width for the landscape box and 1 gives the reciprocal: ratio 3
// is 2/3 or 3/2. Ratio 1 comes from the container, 600/800 = 0.75 or 800/600 = 1.3333334, while
// the numbers outside the list, 12 and -1, give 1.
TEST(CropRatio, HeightMultiplierTable) {
    const Size c(800, 600);
    struct Case {
        int32_t k;
        float landscape, portrait;
    } cases[] = {
        {0, 1, 1},           {1, 0.75f, 1.3333334f},       {2, 1, 1},          {3, 0.6666667f, 1.5f},
        {4, 0.71428573f, 1.4f}, {5, 0.8f, 1.25f},          {6, 0.78571427f, 1.2727273f},
        {7, 0.5625f, 1.7777778f}, {8, 0.5233333f, 1.9108281f}, {9, 0.5f, 2},      {10, 0.5625f, 1.7777778f},
        {11, 0.6669691f, 1.4993198f}, {12, 1, 1},          {-1, 1, 1},
    };
    for (const Case& t : cases) {
        SCOPED_TRACE(t.k);
        // The comparison is exact, so the result must be the very float in the table. A quotient
        // kept in double precision would not equal 0.6666667f.
        EXPECT_EQ(F().getHeightMultiplierRatioForCropRatio(t.k, 0, c), t.landscape);
        EXPECT_EQ(F().getHeightMultiplierRatioForCropRatio(t.k, 1, c), t.portrait);
    }
    // "Original Ratio" takes the short side over the long side either way up.
    EXPECT_EQ(F().getHeightMultiplierRatioForCropRatio(1, 0, Size(600, 800)), 0.75f);
    // With no container there is no ratio to keep.
    EXPECT_EQ(F().getHeightMultiplierRatioForCropRatio(1, 0, Size(0, 0)), 1.0f);
    // One zero side is enough to give 1. This keeps 800/0 from turning into an infinite
    // multiplier.
    EXPECT_EQ(F().getHeightMultiplierRatioForCropRatio(1, 1, Size(800, 0)), 1.0f);
}

// Boxes are centred, and for the numbered ratios the height is the width times the multiplier.
// Ratio 3 in portrait is 300 wide and 300·1.5 = 450 high, at ((800 − 300)/2, (600 − 450)/2) =
// (250, 75). Ratio 0 keeps the container's own 4:3 instead of its multiplier of 1. Ratio 1 in
// landscape is 700·0.75 = 525 high, which leaves 37.5 above and below, less than the 50 at the
// sides.
TEST(CropRatio, DefaultBoxesInAnEightHundredBySixHundredContainer) {
    const Size c(800, 600);
    struct Case {
        int32_t k, o;
        float x, y, w, h;
    } cases[] = {
        {3, 0, 50, 66.666672f, 700, 466.66666f},
        {3, 1, 250, 75, 300, 450},
        {2, 0, 150, 50, 500, 500},
        {0, 0, 66.666656f, 50, 666.66669f, 500},
        {1, 0, 50, 37.5f, 700, 525},
        {9, 1, 300, 100, 200, 400},
    };
    for (const Case& t : cases) {
        SCOPED_TRACE(testing::Message() << "k=" << t.k << " o=" << t.o);
        expectBox(F().getExtendRectForSelectedCropRatio(t.k, t.o, c), t.x, t.y, t.w, t.h);
    }
}

TEST(CropRatio, PortraitOriginalWithOrWithoutAnOpenedFile) {
    const Size c(800, 600);
    // The selected file is shared application state, so it is cleared first to make the result
    // without a file independent of earlier tests.
    ApplicationState::shared().setSelectedImageFile(nullptr);
    Rect none = F().getExtendRectForSelectedCropRatio(1, 1, c);
    expectBox(none, 225, 66.666672f, 350, 466.66666f);
    auto file = std::make_shared<PhotoFile>();
    file->width = 4000;
    // 3001 rather than 3000 makes the file's ratio differ slightly from the container's 4:3. A box
    // built from the file would be about 350·4000/3001 = 466.51 high instead of 466.67, and the
    // exact comparison below would notice.
    file->height = 3001;
    ApplicationState::shared().setSelectedImageFile(file);
    EXPECT_EQ(F().getExtendRectForSelectedCropRatio(1, 1, c), none);
    // Clearing the file again keeps it from leaking into the tests that run afterwards.
    ApplicationState::shared().setSelectedImageFile(nullptr);
}

// Containers smaller than the margins fit the box into all of the
// container; empty or broken ones give an empty box.
TEST(CropRatio, SmallAndEmptyContainersGiveSaneBoxes) {
    // Taking 50 from both sides would leave nothing of an 80 × 60 container and a single unit of a
    // 101 × 101 one, so these sizes lie on both sides of the point where margins still fit.
    for (Size c : {Size(80, 60), Size(150, 120), Size(101, 101), Size(1, 1)})
        for (int32_t k = 0; k <= 11; ++k)
            for (int32_t o : {0, 1}) {
                Rect r = F().getExtendRectForSelectedCropRatio(k, o, c);
                EXPECT_TRUE(sane(r, c)) << c.width << "x" << c.height << " k=" << k << " o=" << o;
                // An empty box would satisfy sane, so the width is required to be positive as
                // well.
                EXPECT_GT(r.width(), 0);
            }
    // The full width of 80 is used without margins: the height is 80·2/3 = 53.33, centred at (60 −
    // 53.33)/2 = 3.33.
    expectBox(F().getExtendRectForSelectedCropRatio(3, 0, Size(80, 60)), 0, 3.333334f, 80, 53.333332f);
    for (Size c : {Size(0, 600), Size(-5, 10), Size(NAN, 100), Size(INFINITY, 100)})
        EXPECT_EQ(F().getExtendRectForSelectedCropRatio(1, 1, c), platform::RectZero);
}

// A scaled value is multiplied by the image's width: 0.25·1000 = 250, where the height would have
// given 200. The key and the filter decide together: inputIntensity scales for CIVibrance but not
// for CIBloom, while inputSharpness scales even for a filter name that does not exist.
TEST(PresetParameters, ValueFromRelativeToPixels) {
    const Size image(1000, 800);
    struct Case {
        const char *key, *filter;
        bool scales;
    } cases[] = {
        {"inputIntensity", "CISepiaTone", false}, {"inputIntensity", "CIBloom", false},
        {"inputIntensity", "CIVibrance", true},   {"inputSharpness", "CISharpenLuminance", true},
        {"inputSharpness", "CIAnything", true},   {"inputScale", "CIPixellate", true},
        {"inputScale", "CIHexagonalPixellate", true}, {"inputScale", "CIBumpDistortion", false},
        {"inputRadius", "CIGaussianBlur", true},  {"inputFalloff", "CIVignetteEffect", true},
        {"inputAngle", "CIMotionBlur", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(F().getConvertedParamterFromPercentBase(0.25f, c.key, image, c.filter), c.scales ? 250.0f : 0.25f)
            << c.key << " " << c.filter;
}

TEST(PresetParameters, ConversionsBothWays) {
    const Size image(1000, 800);
    // Horizontal numbers are divided by the width and vertical ones by the height: 100/1000 and
    // 80/800 are both 0.1, then 500/1000 and 400/800 are both 0.5.
    FilterParameterList relative = F().convertFilterParametrsInPerCent(
        "CIBumpDistortion", image, {{"inputRadius", 20.0}, {"inputRectangle", Vec{100, 80, 500, 400}}, {"inputCenter", Vec{500, 400}}});
    FilterParameterList expected{
        {"inputRadius", 20.0}, {"inputRectangle", Vec{0.1, 0.1, 0.5, 0.5}}, {"inputCenter", Vec{500, 400}}};
    EXPECT_EQ(relative, expected);  // radii and centres stay, rectangles become fractions
    // The conversion also stores its result in the shared instance, which is the list that later
    // updates work on.
    EXPECT_EQ(F().arrFilterParametres(), expected);

    // On the way back centres are scaled too, (0.5·1000, 0.5·800) = (500, 400), and the font size
    // follows the height, 0.05·800 = 40. Text passes through untouched.
    FilterParameterList back = F().convertBackFilterParametrsFromPerCent(
        "CIBumpDistortion", image, {{"inputCenter", Vec{0.5, 0.5}}, {"boundedRect", Vec{0.1, 0.1, 0.5, 0.5}}, {"fontSize", 0.05},
                {"txt", std::string("hi")}});
    FilterParameterList pixels{
        {"inputCenter", Vec{500, 400}}, {"boundedRect", Vec{100, 80, 500, 400}}, {"fontSize", 40.0},
        {"txt", std::string("hi")}};
    EXPECT_EQ(back, pixels);

    // An image with no size leaves the list as it is.
    FilterParameterList rect{{"rotatedRect", Vec{1, 2, 3, 4}}};
    // A single zero side is enough to skip the conversion, so no number is divided by a zero
    // width.
    EXPECT_EQ(F().convertFilterParametrsInPerCent("CIBumpDistortion", Size(0, 800), rect), rect);

    // The filter named first is not read.
    for (const char* filter : {"", "CIGaussianBlur", "CICrop"}) {
        EXPECT_EQ(F().convertFilterParametrsInPerCent(filter, image, {{"inputRectangle", Vec{100, 80, 500, 400}}}),
                  (FilterParameterList{{"inputRectangle", Vec{0.1, 0.1, 0.5, 0.5}}}))
            << filter;
        EXPECT_EQ(F().convertBackFilterParametrsFromPerCent(filter, image, {{"fontSize", 0.05}}),
                  (FilterParameterList{{"fontSize", 40.0}}))
            << filter;
    }
}

TEST(PresetParameters, UpdateReplacesTheLastEntryOrAppends) {
    // The conversion is used only to seed the stored list: it replaces what earlier tests left,
    // and these keys are not ones it rescales. The duplicate "a" shows which entry an update
    // picks.
    F().convertFilterParametrsInPerCent("", Size(10, 10), {{"a", 1.0}, {"b", 2.0}, {"a", 3.0}});
    F().updateFilterParametersWithKey("a", 9.0);
    F().updateFilterParametersWithKey("c", std::string("x"));
    FilterParameterList expected{{"a", 1.0}, {"b", 2.0}, {"a", 9.0}, {"c", std::string("x")}};
    EXPECT_EQ(F().arrFilterParametres(), expected);
}

TEST(PresetParameters, Lookups) {
    const FilterParameterList empty;
    EXPECT_FALSE(F().getSavedFloatValueForKey("inputRadius", empty));
    EXPECT_FALSE(F().getSavedRectOrPointValueForKey("inputCenter", empty, 0, 0, Size(100, 100)));
    // A missing string comes back as an empty string held in the value, unlike the two lookups
    // above, which come back empty.
    EXPECT_EQ(F().getSavedStringValueForKey("txt", empty), FilterParameterValue(std::string()));

    const FilterParameterList list{{"inputRadius", 1.0},
                                   {"inputRadius", 2.0},
                                   {"inputCenter", Vec{0.5, 0.25}},
                                   {"inputRectangle", Vec{0.1, 0.2, 0.5}},
                                   {"inputRadius", 3.0}};
    EXPECT_EQ(F().getSavedFloatValueForKey("inputRadius", list), FilterParameterValue(3.0));  // last
    // The string lookup hands back the stored value with its own type, so a number stays a number.
    EXPECT_EQ(F().getSavedStringValueForKey("inputRadius", list), FilterParameterValue(1.0));  // first
    const Size c(200, 100);
    // Whatever the orientation and crop ratio, which are not read.
    for (int32_t orientation : {0, 1})
        for (int32_t cropRatio : {0, 1, 4, 11}) {
            // Fractions are multiplied by the container: (0.5·200, 0.25·100) = (100, 25). The
            // rectangle below becomes 0.1·200 = 20, 0.2·100 = 20 and 0.5·200 = 100.
            EXPECT_EQ(F().getSavedRectOrPointValueForKey("inputCenter", list, orientation, cropRatio, c),
                      PointOrRect(Point(100, 25)));
            // A missing fourth number reads as 0.
            EXPECT_EQ(F().getSavedRectOrPointValueForKey("inputRectangle", list, orientation, cropRatio, c),
                      PointOrRect(Rect(20, 20, 100, 0)));
            // The entries under this key hold plain numbers, which give neither a point nor a
            // rectangle.
            EXPECT_FALSE(F().getSavedRectOrPointValueForKey("inputRadius", list, orientation, cropRatio, c));
        }
}

TEST(PresetParameters, DefaultRectangle) {
    // Only the container is read: not the filter, orientation or crop ratio.
    for (const char* filter : {"", "CICrop"})
        for (int32_t orientation : {0, 1})
            for (int32_t cropRatio : {0, 1, 4, 11}) {
                // The square is centred and its side depends on the container's short side: 60
                // gives 50, placed at ((60 − 50)/2, (300 − 50)/2) = (5, 125).
                EXPECT_EQ(F().getDefaultRectForFilter(filter, orientation, cropRatio, Size(60, 300)),
                          Rect(5, 125, 50, 50));
                // A short side of 300 gives a side of 100, so the square does not keep growing
                // with the container.
                EXPECT_EQ(F().getDefaultRectForFilter(filter, orientation, cropRatio, Size(400, 300)),
                          Rect(150, 100, 100, 100));
                // never a negative square
                EXPECT_EQ(F().getDefaultRectForFilter(filter, orientation, cropRatio, Size(6, 300)),
                          Rect(3, 150, 0, 0));
            }
}
