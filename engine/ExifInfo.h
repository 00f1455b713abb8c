#pragma once
// The image properties of the first image of a file in 46 named fields, a
// few of them formatted as display texts. The loader reads `orientation`,
// `imageSize` and `colorModel`; the rest is carried for display.
//
// A plain record: every load makes its own on the thread that loads, so no
// field is shared between threads. Texts and dates may be absent; a
// PropertyValue field holds whatever the dictionary stores (a number or a
// text), none when absent.

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "platform/imageio/PropertyDictionary.h"

namespace engine {

struct ExifInfo {
    using Text = std::optional<std::string>;
    using Value = platform::imageio::PropertyValue;
    using Date = std::optional<std::chrono::system_clock::time_point>;
    using Dictionary = platform::imageio::PropertyDictionary;

    Text fileName;
    Text fileType;
    Text fileLabel;
    Text folderName;
    Value rating;
    Text keywords;
    Text imageSize;  // "W x H" of the stored pixels
    Text imageDPI;
    int32_t orientation = 0;
    Value editingSoftware;
    Text exposure;
    Text folcalLength;
    Text exposureBias;
    Text isoSpeedRating;
    Value exposureMode;
    Value exposureProgram;
    Value meteringMode;
    Value lightSource;
    Value sensingMethod;
    Value sceneCaptureType;
    Value cameraMaker;
    Value cameraModel;
    Value cameraLensModel;
    Text cameraFirmware;
    Value colorModel;
    Value colorSpace;
    Value profileName;
    Date fileCreated;
    Date fileModified;
    Date captureDate;
    uint64_t fileSize = 0;
    Value digitalZoomRatio;
    signed char flashFired = 0;  // 1 yes, 0 no; the display defaults set -1
    double gpsAltitude = 0;
    double gpsLatitude = 0;
    double gpsLongitude = 0;
    int32_t pixelWidth = 0;
    int32_t pixelHeight = 0;
    double dpiWidth = 0;
    double dpiHeight = 0;
    Value gpsLatitudeRef;
    Value gpsLongitudeRef;
    float imgWidth = 0;
    float imgHeight = 0;
    Value userComment;
    Text imageSizeToDisplay;  // "W x H" as shown, turned for orientations 5..8

    // A record of the file's properties (all absent or zero when it has none).
    static ExifInfo initWithFile(const std::string& path);
    static ExifInfo initWithDict(const Dictionary* dict);
    // A copy of the properties of image 0; none when the file gives no
    // image source or no properties.
    static std::shared_ptr<const Dictionary> exifForFile(const std::string& path);

    // Sets the fields from the dictionary: top level, DPI, "{Exif}",
    // "{TIFF}", "{GPS}", "{IPTC}", "{ExifAux}" in that order; a missing
    // sub-dictionary leaves its fields alone. A null dictionary changes
    // nothing.
    void resetAllWithDict(const Dictionary* dict);
    // The display defaults: empty texts, zero sizes, orientation and
    // flashFired -1, no capture date or metering mode.
    void commmonInit();
};

}  // namespace engine
