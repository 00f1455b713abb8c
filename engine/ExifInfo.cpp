/*
 * Turns an image file's property dictionary into a flat record. A path is opened as an image
 * source, its properties are copied, and resetAllWithDict walks them group by group. Small helpers
 * turn each entry into a number or a text and accept missing keys, so incomplete metadata still
 * gives a usable record.
 */
#include "engine/ExifInfo.h"

#include <cstdio>
#include <cstdlib>

#include "platform/imageio/ImageSource.h"

namespace engine {

using platform::imageio::PropertyValue;

namespace {

// The value under a key, none when missing.
PropertyValue valueOf(const ExifInfo::Dictionary& d, const std::string& key) {
    const PropertyValue* v = d.find(key);
    return v ? *v : PropertyValue();
}

// A value read as a number, the way a number or a numeric text gives one.
double doubleValue(const PropertyValue& v) {
    if (v.isNumber()) return v.number();
    // strtod reads the leading number and ignores the rest, so "72 dpi" gives 72; a text that
    // starts with no number gives 0.
    if (v.isString()) return std::strtod(v.string().c_str(), nullptr);
    return 0;
}

int32_t intValue(const PropertyValue& v) {
    const double d = doubleValue(v);
    // Converting a double outside the 32-bit range would be undefined, so such values become 0.
    // NaN fails both comparisons and ends up there too.
    return d >= -2147483648.0 && d <= 2147483647.0 ? int32_t(d) : 0;
}

// The texts of an array's elements joined by ","; a single value is its
// own text.
std::string joinedTexts(const PropertyValue& v) {
    // An array holding 100 and 200 gives "100,200"; an empty array gives an empty text.
    if (!v.isArray()) return v.description();
    std::string out;
    for (size_t i = 0; i < v.array().size(); ++i) {
        if (i) out += ',';
        out += v.array()[i].description();
    }
    return out;
}

// Both numbers are passed on even when the format uses one, as for the exposure bias; printf
// functions ignore surplus arguments. Output longer than the buffer is cut, not overrun.
std::string formatted(const char* format, double a, double b) {
    char buf[96];
    std::snprintf(buf, sizeof buf, format, a, b);
    return buf;
}

}  // namespace

// The temporary shared pointer lives until the end of this full expression, so the raw pointer
// stays valid throughout the call.
ExifInfo ExifInfo::initWithFile(const std::string& path) { return initWithDict(exifForFile(path).get()); }

ExifInfo ExifInfo::initWithDict(const Dictionary* dict) {
    ExifInfo info;
    // Starts from a fresh record, so whatever the dictionary does not supply keeps its default
    // from the header.
    info.resetAllWithDict(dict);
    return info;
}

std::shared_ptr<const ExifInfo::Dictionary> ExifInfo::exifForFile(const std::string& path) {
    auto source = platform::imageio::ImageSource::createWithFile(path);
    return source ? source->copyProperties() : nullptr;
}

void ExifInfo::resetAllWithDict(const Dictionary* dict) {
    if (!dict) return;
    const Dictionary& top = *dict;

    const PropertyValue* w = top.find("PixelWidth");
    const PropertyValue* h = top.find("PixelHeight");
    imageSize = w && h ? Text(w->description() + " x " + h->description()) : std::nullopt;
    colorModel = valueOf(top, "ColorModel");
    profileName = valueOf(top, "ProfileName");
    pixelWidth = w ? intValue(*w) : 0;
    pixelHeight = h ? intValue(*h) : 0;
    if (w && h) {
        const int o = intValue(valueOf(top, "Orientation"));
        // Orientations 5 to 8 include a quarter turn, so width and height trade places: 4000 by
        // 3000 stored pixels with orientation 6 are shown as "3000 x 4000". A missing orientation
        // reads as 0 and swaps nothing.
        const bool turned = o >= 5 && o <= 8;
        char buf[48];
        std::snprintf(buf, sizeof buf, "%d x %d", turned ? pixelHeight : pixelWidth, turned ? pixelWidth : pixelHeight);
        imageSizeToDisplay = buf;
    } else {
        imageSizeToDisplay.reset();
    }

    const PropertyValue* dpiX = top.find("DPIWidth");
    const PropertyValue* dpiY = top.find("DPIHeight");
    // Both values are needed; with only one present, the two numbers are set to 0.
    if (dpiX && dpiY) {
        dpiWidth = doubleValue(*dpiX);
        dpiHeight = doubleValue(*dpiY);
        imageDPI = formatted("%.1f x %.1f", dpiWidth, dpiHeight);
    } else {
        dpiWidth = dpiHeight = 0;
    }

    if (const Dictionary* exif = top.dictionary("{Exif}")) {
        rating = valueOf(*exif, "Rating");
        const PropertyValue* focal = exif->find("FocalLength");
        folcalLength = focal ? Text(focal->description() + " mm") : std::nullopt;
        const PropertyValue* bias = exif->find("ExposureBiasValue");
        exposureBias = bias ? Text(formatted("%.2f EV", doubleValue(*bias), 0)) : std::nullopt;
        if (const PropertyValue* iso = exif->find("ISOSpeedRatings")) isoSpeedRating = joinedTexts(*iso);
        exposureMode = valueOf(*exif, "ExposureMode");
        exposureProgram = valueOf(*exif, "ExposureProgram");
        meteringMode = valueOf(*exif, "MeteringMode");
        lightSource = valueOf(*exif, "LightSource");
        sensingMethod = valueOf(*exif, "SensingMethod");
        sceneCaptureType = valueOf(*exif, "SceneCaptureType");
        colorSpace = valueOf(*exif, "ColorSpace");
        digitalZoomRatio = valueOf(*exif, "DigitalZoomRatio");
        flashFired = doubleValue(valueOf(*exif, "Flash")) != 0 ? 1 : 0;
        userComment = valueOf(*exif, "UserComment");
    }
    if (const Dictionary* tiff = top.dictionary("{TIFF}")) {
        // Comes from the "{TIFF}" group, unlike the top-level value used for the display size
        // above, so the two can differ. It is 0 when the group lacks the key.
        orientation = intValue(valueOf(*tiff, "Orientation"));
        editingSoftware = valueOf(*tiff, "Software");
        cameraMaker = valueOf(*tiff, "Make");
        cameraModel = valueOf(*tiff, "Model");
    }
    if (const Dictionary* gps = top.dictionary("{GPS}")) {
        gpsAltitude = doubleValue(valueOf(*gps, "Altitude"));
        // Coordinates are kept as stored, with no sign applied; the hemisphere is in the reference
        // fields beside them.
        gpsLatitude = doubleValue(valueOf(*gps, "Latitude"));
        gpsLongitude = doubleValue(valueOf(*gps, "Longitude"));
        gpsLatitudeRef = valueOf(*gps, "LatitudeRef");
        gpsLongitudeRef = valueOf(*gps, "LongitudeRef");
    }
    if (const Dictionary* iptc = top.dictionary("{IPTC}"))
        if (const PropertyValue* k = iptc->find("Keywords")) keywords = joinedTexts(*k);
    if (const Dictionary* aux = top.dictionary("{ExifAux}")) cameraLensModel = valueOf(*aux, "LensModel");
}

// Overwrites loaded values, so it belongs before resetAllWithDict, not after. Fields it does not
// name, such as the file names and GPS numbers, keep what they had.
void ExifInfo::commmonInit() {
    for (Text* t : {&imageSize, &imageDPI, &folcalLength, &exposureBias, &isoSpeedRating, &keywords, &imageSizeToDisplay})
        *t = "";
    // These become empty texts, which differ from the none that valueOf gives for a missing key.
    for (Value* v : {&profileName, &colorModel, &rating, &exposureMode, &exposureProgram, &lightSource, &sensingMethod,
                     &sceneCaptureType, &digitalZoomRatio, &colorSpace, &cameraMaker, &cameraModel, &editingSoftware,
                     &gpsLatitudeRef, &gpsLongitudeRef, &cameraLensModel, &userComment})
        *v = "";
    pixelWidth = pixelHeight = 0;
    dpiWidth = dpiHeight = 0;
    captureDate.reset();
    meteringMode = Value();
    orientation = -1;
    flashFired = -1;
}

}  // namespace engine
