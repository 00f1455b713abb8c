/*
 * Checks what the records of the engine hold when new and what survives being archived. The
 * archive tests follow one path: a record writes itself into a KeyedArchiver, roundTrip turns that
 * into bytes and opens them again, and initWithCoder builds a second record to compare with the
 * first. Such a round trip cannot notice a key that is wrong in the same way on both sides, so the
 * last test reads and writes the keys by name. The tests share no state and can run in any order.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "engine/AddOverlayObject.h"
#include "engine/BlendObject.h"
#include "engine/CoreFilterObject.h"
#include "engine/CropObject.h"
#include "engine/RotateObject.h"

using namespace engine;
using platform::KeyedArchiver;
using platform::KeyedUnarchiver;

namespace {

// Goes through the encoded bytes, so the stored form is tested too. If the bytes cannot be opened,
// the test is marked as failed and an empty archive is returned, which lets the caller go on
// without dereferencing an empty result.
KeyedUnarchiver roundTrip(const KeyedArchiver& a) {
    auto u = KeyedUnarchiver::fromData(a.encodedData());
    EXPECT_TRUE(u);
    return u ? *u : *KeyedUnarchiver::fromData(KeyedArchiver().encodedData());
}

}  // namespace

// The defaults are not neutral for rendering (brightness 6500, highlights 1,
// vividness 1); they are what a fresh record holds.
TEST(CoreFilterObject, InitDefaults) {
    CoreFilterObject o;
    EXPECT_EQ(o.inFocusBrightness.floatValue(), 6500.0f);
    EXPECT_EQ(o.brushHardness.floatValue(), 1.0f);
    EXPECT_EQ(o.vignetteAmount.floatValue(), 1.0f);
    EXPECT_EQ(o.highlightsAmount.floatValue(), 1.0f);
    EXPECT_EQ(o.inFocusVividness.floatValue(), 1.0f);
    for (BoxedFloat f : {o.brushDiameter, o.brushDiameterAuto, o.blurAmount, o.edgeblurAmount, o.contrastAmount,
                         o.saturationAmount, o.warmthAmount, o.motionBlurAmount, o.motionRadialTwist,
                         o.motionLinearAngle, o.inFocusSharpness, o.inFocusClarity, o.inFocusWarmth}) {
        // A stored 0 is not the same as an absent value, though both read as 0. The first check is
        // what tells them apart.
        EXPECT_FALSE(f.isAbsent());
        EXPECT_EQ(f.floatValue(), 0.0f);
    }
    // The title starts as an empty text, while the date and the vignette colour start absent.
    EXPECT_EQ(o.strPresetTitle, std::string());
    EXPECT_EQ(o.isFavouriteOn, BoxedBool(false));
    EXPECT_FALSE(o.dateString);
    EXPECT_FALSE(o.colorVignette);
    EXPECT_EQ(o.motionblurCenter, platform::Point(0, 0));
    EXPECT_EQ(o.motionBlurType, 0);
}

TEST(BoxedNumbers, AbsentReadsAsZero) {
    EXPECT_TRUE(BoxedFloat().isAbsent());
    EXPECT_EQ(BoxedFloat().floatValue(), 0.0f);
    EXPECT_EQ(BoxedFloat(2.5f).floatValue(), 2.5f);
    EXPECT_FALSE(BoxedBool().boolValue());
    // The counterpart of the default constructor: nothing is set, so the brightness reads 0 here
    // and not 6500.
    CoreFilterObject o = CoreFilterObject::allAbsent();
    EXPECT_TRUE(o.inFocusBrightness.isAbsent());
    EXPECT_EQ(o.inFocusBrightness.floatValue(), 0.0f);
    EXPECT_FALSE(o.strPresetTitle);
}

TEST(CoreFilterObject, ArchiveKeepsTheFifteenArchivedProperties) {
    CoreFilterObject o;
    o.isFavouriteOn = true;
    o.dateString = "Dec-15-2026 05:26:3 AM";
    o.strPresetTitle = "Portrait";
    // Each property gets a value of its own, so two that were mixed up between writing and reading
    // would show.
    o.blurAmount = 1.5f, o.vignetteAmount = 2.5f, o.contrastAmount = 3.5f, o.highlightsAmount = 4.5f;
    o.saturationAmount = 5.5f, o.motionBlurAmount = 6.5f, o.motionRadialTwist = 7.5f, o.motionLinearAngle = 8.5f;
    // 0.1 has no exact binary form, unlike the halves before it, so it would reveal a rounding on
    // the way through the archive.
    o.inFocusBrightness = 9.5f, o.inFocusSharpness = 10.5f, o.inFocusClarity = 11.5f, o.inFocusVividness = 0.1f;
    // Not archived:
    o.brushDiameter = 30.0f, o.edgeblurAmount = 12.0f, o.warmthAmount = 13.0f, o.inFocusWarmth = 14.0f;
    o.colorVignette = platform::Color(1, 0, 0);
    o.motionblurCenter = {0.3, 0.7};
    o.motionBlurType = 1;

    KeyedArchiver a;
    o.encodeWithCoder(a);
    CoreFilterObject back = CoreFilterObject::initWithCoder(roundTrip(a));
    EXPECT_EQ(back.isFavouriteOn, BoxedBool(true));
    EXPECT_EQ(back.dateString, o.dateString);
    EXPECT_EQ(back.strPresetTitle, o.strPresetTitle);
    EXPECT_EQ(back.blurAmount, o.blurAmount);
    EXPECT_EQ(back.vignetteAmount, o.vignetteAmount);
    EXPECT_EQ(back.contrastAmount, o.contrastAmount);
    EXPECT_EQ(back.highlightsAmount, o.highlightsAmount);
    EXPECT_EQ(back.saturationAmount, o.saturationAmount);
    EXPECT_EQ(back.motionBlurAmount, o.motionBlurAmount);
    EXPECT_EQ(back.motionRadialTwist, o.motionRadialTwist);
    EXPECT_EQ(back.motionLinearAngle, o.motionLinearAngle);
    EXPECT_EQ(back.inFocusBrightness, o.inFocusBrightness);
    EXPECT_EQ(back.inFocusSharpness, o.inFocusSharpness);
    EXPECT_EQ(back.inFocusClarity, o.inFocusClarity);
    EXPECT_EQ(back.inFocusVividness, o.inFocusVividness);  // 32-bit value kept exactly

    // Values that are not archived come back absent, not at their defaults: brushHardness is 1 in
    // a new record and was not touched here. initWithCoder thus does not start from the state the
    // default constructor gives.
    for (BoxedFloat f : {back.brushDiameter, back.brushHardness, back.brushDiameterAuto, back.edgeblurAmount,
                         back.warmthAmount, back.inFocusWarmth})
        EXPECT_TRUE(f.isAbsent());
    EXPECT_FALSE(back.colorVignette);
    // The centre and the type have no absent state, so they fall back to zero although the first
    // record held (0.3, 0.7) and 1.
    EXPECT_EQ(back.motionblurCenter, platform::Point(0, 0));
    EXPECT_EQ(back.motionBlurType, 0);
}

TEST(CoreFilterObject, AbsentValuesStayAbsentThroughTheArchive) {
    KeyedArchiver a;
    // The encoder must not write an absent value as 0. floatValue would read the same afterwards,
    // so the checks ask for isAbsent.
    CoreFilterObject::allAbsent().encodeWithCoder(a);
    CoreFilterObject back = CoreFilterObject::initWithCoder(roundTrip(a));
    EXPECT_TRUE(back.blurAmount.isAbsent());
    EXPECT_TRUE(back.isFavouriteOn.isAbsent());
    EXPECT_FALSE(back.dateString);
    EXPECT_FALSE(back.strPresetTitle);
}

TEST(BlendObject, ArchiveRoundTripAndMissingKeysReadZero) {
    // The values stand in the order of the fields, the four for the top and then the four for the
    // bottom. All differ, and a float holds each exactly, so the records can be compared with ==.
    BlendObject b{1, 2, 3, 4, -5, -6, -7, 0.25f};
    KeyedArchiver a;
    b.encodeWithCoder(a);
    EXPECT_EQ(BlendObject::initWithCoder(roundTrip(a)), b);

    KeyedArchiver partial;
    // A single key is written, as a double. The other fields are plain floats that cannot be
    // absent, so they read 0.
    partial.encodeObject(3.0, "topWarmthAmount");
    BlendObject p = BlendObject::initWithCoder(roundTrip(partial));
    EXPECT_EQ(p.topWarmthAmount, 3.0f);
    EXPECT_EQ(p.topExposureAmount, 0.0f);
    EXPECT_EQ(p.bottomWarmthAmount, 0.0f);
}

TEST(CropObject, ArchiveRoundTripAndEmptyArchive) {
    CropObject c{7, 1, platform::Rect(10, 20, 300, 200), platform::Size(800, 600)};
    KeyedArchiver a;
    c.encodeWithCoder(a);
    EXPECT_EQ(CropObject::initWithCoder(roundTrip(a)), c);
    // An archive without any keys gives the same record as the default constructor.
    EXPECT_EQ(CropObject::initWithCoder(roundTrip(KeyedArchiver())), CropObject());
}

TEST(CropObject, IndicesNoIndexCanBeReadAsTheFirst) {
    const struct {
        // The archive holds doubles, the record 32-bit integers. Fractions are cut towards zero:
        // 3.9 gives 3 and -2.7 gives -2. 2147483520 still fits below the limit of 2147483647. NaN,
        // the infinities, 1e30 and -3e9 fit no such integer, and converting them directly would be
        // undefined in C++, so they read as 0.
        double stored;
        int32_t index;
    } cases[] = {{3.9, 3},      {-2.7, -2},      {2147483520.0, 2147483520}, {NAN, 0},
                 {INFINITY, 0}, {-INFINITY, 0}, {1e30, 0},                  {-3e9, 0}};
    for (const auto& c : cases) {
        KeyedArchiver a;
        a.encodeObject(c.stored, "cropRatioIndex");
        a.encodeObject(c.stored, "cropOrinetationIndex");
        const CropObject back = CropObject::initWithCoder(roundTrip(a));
        EXPECT_EQ(back.cropRatioIndex, c.index) << c.stored;
        EXPECT_EQ(back.cropOrinetationIndex, c.index) << c.stored;
    }
}

TEST(AddOverlayObject, InitWithIdAndPlainRecord) {
    // The default constructor leaves alpha at 0 and the colour and name absent. initWithId fills
    // them in, with an empty text for the name.
    AddOverlayObject plain;
    EXPECT_EQ(plain.alpha, 0);
    EXPECT_FALSE(plain.bgcolor);
    EXPECT_FALSE(plain.imgName);

    AddOverlayObject o = AddOverlayObject::initWithId(4, platform::Rect(0.1, 0.2, 0.3, 0.4));
    EXPECT_EQ(o.tagId, 4);
    EXPECT_EQ(o.boundedRect, platform::Rect(0.1, 0.2, 0.3, 0.4));
    EXPECT_EQ(o.alpha, 100);
    EXPECT_EQ(o.percentSize, 100);
    EXPECT_EQ(o.imgName, std::string());
    ASSERT_TRUE(o.bgcolor);
    // The tint's alpha is 100 / 255, about 0.39: the record's alpha counts on a scale up to 255,
    // although percentSize beside it is also 100.
    EXPECT_NEAR(o.bgcolor->alpha, 100.0 / 255.0, 1e-6);
    EXPECT_EQ(o.bgcolor->red, 1.0);
    // A tint made from the new value would have 20 / 255, about 0.08. Changing alpha alone leaves
    // bgcolor as it was.
    o.alpha = 20;  // the tint was computed once
    EXPECT_NEAR(o.bgcolor->alpha, 100.0 / 255.0, 1e-6);
}

TEST(RotateObject, NewRecordIsNeutral) {
    RotateObject r;
    EXPECT_EQ(r.angle, 0);
    EXPECT_EQ(r.variationAngle, 0);
    EXPECT_FALSE(r.isFlipH);
    EXPECT_FALSE(r.isFlipV);
}

// The keys by their names as they stand, each with its own value, both
// ways: what the encoders write and what the decoders read.
TEST(RecordArchives, KeysByName) {
    CoreFilterObject o;
    o.isFavouriteOn = true;
    o.dateString = "Dec-15-2026";
    o.strPresetTitle = "Portrait";
    // This list and the two lists of pointers belong together by position, so a change in the
    // order of one has to be made in all three.
    const char* const numberKeys[] = {"blurAmount",        "vignetteAmount",    "contrastAmount",
                                      "highlightsAmount",  "saturationAmount",  "motionBlurAmount",
                                      "motionRadialTwist", "motionLinearAngle", "inFocusBrightness",
                                      "inFocusSharpness",  "inFocusClarity",    "inFocusVividness"};
    BoxedFloat* const numbers[] = {&o.blurAmount,        &o.vignetteAmount,    &o.contrastAmount,
                                   &o.highlightsAmount,  &o.saturationAmount,  &o.motionBlurAmount,
                                   &o.motionRadialTwist, &o.motionLinearAngle, &o.inFocusBrightness,
                                   &o.inFocusSharpness,  &o.inFocusClarity,    &o.inFocusVividness};
    // Gives quarters from 0.25 to 3, which float and double both hold exactly. The archived
    // doubles can therefore be compared without a tolerance.
    for (int i = 0; i < 12; ++i) *numbers[i] = float(i + 1) / 4;
    o.brushDiameter = 30.0f;
    KeyedArchiver a;
    o.encodeWithCoder(a);
    const KeyedUnarchiver written = roundTrip(a);
    EXPECT_EQ(written.decodeObjectForKey("isFavouriteOn"), platform::ArchiveValue(true));
    EXPECT_EQ(written.decodeObjectForKey("dateString"), platform::ArchiveValue(std::string("Dec-15-2026")));
    EXPECT_EQ(written.decodeObjectForKey("strPresetTitle"), platform::ArchiveValue(std::string("Portrait")));
    for (int i = 0; i < 12; ++i)
        EXPECT_EQ(written.decodeObjectForKey(numberKeys[i]), platform::ArchiveValue(double(i + 1) / 4)) << numberKeys[i];
    // brushDiameter was given a value above, so its absence shows that the encoder leaves the key
    // out, not that there was nothing to write.
    EXPECT_FALSE(written.containsValueForKey("brushDiameter"));

    // The other direction: the archive is filled without the encoder, so a wrong name in the
    // decoder cannot be hidden by the same one in the encoder. The numbers run from 0.5 to 11.5,
    // in the order of the keys.
    KeyedArchiver byHand;
    byHand.encodeObject(std::string("Landscape"), "strPresetTitle");
    for (int i = 0; i < 12; ++i) byHand.encodeObject(double(i) + 0.5, numberKeys[i]);
    CoreFilterObject read = CoreFilterObject::initWithCoder(roundTrip(byHand));
    EXPECT_EQ(read.strPresetTitle, std::optional<std::string>("Landscape"));
    BoxedFloat* const readNumbers[] = {&read.blurAmount,        &read.vignetteAmount,    &read.contrastAmount,
                                       &read.highlightsAmount,  &read.saturationAmount,  &read.motionBlurAmount,
                                       &read.motionRadialTwist, &read.motionLinearAngle, &read.inFocusBrightness,
                                       &read.inFocusSharpness,  &read.inFocusClarity,    &read.inFocusVividness};
    for (int i = 0; i < 12; ++i) EXPECT_EQ(readNumbers[i]->floatValue(), float(i) + 0.5f) << numberKeys[i];

    const char* const blendKeys[] = {"topExposureAmount",    "topContrastAmount",    "topVibranceAmount",
                                     "topWarmthAmount",      "bottomExposureAmount", "bottomContrastAmount",
                                     "bottomVibranceAmount", "bottomWarmthAmount"};
    KeyedArchiver blend;
    BlendObject{1, 2, 3, 4, 5, 6, 7, 8}.encodeWithCoder(blend);
    const KeyedUnarchiver blendWritten = roundTrip(blend);
    KeyedArchiver blendByHand;
    // One loop serves both directions: it expects 1 to 8 from the encoder and puts 10 to 17 under
    // the same keys for the decoder, which is checked after the loop.
    for (int i = 0; i < 8; ++i) {
        EXPECT_EQ(blendWritten.decodeObjectForKey(blendKeys[i]), platform::ArchiveValue(double(i + 1))) << blendKeys[i];
        blendByHand.encodeObject(double(10 + i), blendKeys[i]);
    }
    EXPECT_EQ(BlendObject::initWithCoder(roundTrip(blendByHand)), (BlendObject{10, 11, 12, 13, 14, 15, 16, 17}));

    KeyedArchiver crop;
    CropObject{7, 1, platform::Rect(10, 20, 300, 200), platform::Size(800, 600)}.encodeWithCoder(crop);
    const KeyedUnarchiver cropWritten = roundTrip(crop);
    // The indices are stored as doubles, though the record holds integers, while the rectangle and
    // the size keep their own types.
    EXPECT_EQ(cropWritten.decodeObjectForKey("cropRatioIndex"), platform::ArchiveValue(7.0));
    EXPECT_EQ(cropWritten.decodeObjectForKey("cropOrinetationIndex"), platform::ArchiveValue(1.0));
    EXPECT_EQ(cropWritten.decodeObjectForKey("cropRect"), platform::ArchiveValue(platform::Rect(10, 20, 300, 200)));
    EXPECT_EQ(cropWritten.decodeObjectForKey("cropContanerSize"), platform::ArchiveValue(platform::Size(800, 600)));
    KeyedArchiver cropByHand;
    cropByHand.encodeObject(4.0, "cropRatioIndex");
    // Portrait, as the absent key would read as landscape.
    cropByHand.encodeObject(1.0, "cropOrinetationIndex");
    cropByHand.encodeObject(platform::Rect(1, 2, 3, 4), "cropRect");
    cropByHand.encodeObject(platform::Size(5, 6), "cropContanerSize");
    // Comparing the whole record covers all four keys at once: one the decoder did not look for
    // would leave its field as in an empty archive.
    EXPECT_EQ(CropObject::initWithCoder(roundTrip(cropByHand)),
              (CropObject{4, 1, platform::Rect(1, 2, 3, 4), platform::Size(5, 6)}));
}
