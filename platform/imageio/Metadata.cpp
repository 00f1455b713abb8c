/*
 * Carries metadata between encoded image bytes and a PropertyDictionary, using exiv2 for the
 * parsing and the writing. Reading opens the bytes (a PNG without its image data), turns Exif and
 * IPTC entries into the dictionary's groups, adds the ICC profile and XMP packet, and merges the
 * result without replacing keys already there. Writing goes the other way: new Exif, IPTC and XMP
 * sets are built from the dictionary, corrected for the new size and orientation, and attached to
 * a copy that replaces the caller's bytes on success. Both directions use the same name tables,
 * and both set up exiv2 before opening an image.
 */
#include "platform/imageio/Metadata.h"

#include <QString>

#include <exiv2/exiv2.hpp>
#include <zlib.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <memory>
#include <mutex>
#include <set>
#include <string_view>
#include <vector>

#include "platform/imageio/ByteReader.h"

namespace platform::imageio::metadata {
namespace {

// exiv2's XMP toolkit does not lock for itself; it takes this mutex through lockXmp, so that
// images can be handled on several threads.
std::mutex gXmpMutex;

// The callback given to exiv2: true takes the lock, false releases it. The unnamed pointer is the
// second argument of XmpParser::initialize, null here.
void lockXmp(void*, bool lock) {
    if (lock)
        gXmpMutex.lock();
    else
        gXmpMutex.unlock();
}

// Must run before an image is opened. call_once makes threads that arrive together wait until the
// lock callback is in place, and later calls cost almost nothing.
void initExiv2() {
    static std::once_flag once;
    std::call_once(once, [] {
        // Damaged metadata is expected input here, so exiv2's warnings are kept off the error
        // stream.
        Exiv2::LogMsg::setLevel(Exiv2::LogMsg::mute);
        Exiv2::XmpParser::initialize(lockXmp, nullptr);
    });
}

// exiv2 hands out auto_ptrs; ours are unique_ptrs.
std::unique_ptr<Exiv2::Image> openImage(const uint8_t* data, size_t size) {
    // exiv2 reads straight from the caller's memory until it has to write, so the bytes must
    // outlive the image returned.
    return std::unique_ptr<Exiv2::Image>(
        Exiv2::ImageFactory::open(reinterpret_cast<const Exiv2::byte*>(data), long(size)).release());
}

// Tags that describe one file's pixel layout or point inside it: never
// shown as properties nor carried into another file.
const std::set<std::string_view> kLayoutTags = {
    "Exif.Image.NewSubfileType", "Exif.Image.SubfileType", "Exif.Image.ImageWidth", "Exif.Image.ImageLength",
    "Exif.Image.BitsPerSample", "Exif.Image.Compression", "Exif.Image.PhotometricInterpretation",
    "Exif.Image.FillOrder", "Exif.Image.StripOffsets", "Exif.Image.SamplesPerPixel", "Exif.Image.RowsPerStrip",
    "Exif.Image.StripByteCounts", "Exif.Image.PlanarConfiguration", "Exif.Image.Predictor", "Exif.Image.TileWidth",
    "Exif.Image.TileLength", "Exif.Image.TileOffsets", "Exif.Image.TileByteCounts", "Exif.Image.SubIFDs",
    "Exif.Image.ExtraSamples", "Exif.Image.SampleFormat", "Exif.Image.JPEGInterchangeFormat",
    "Exif.Image.JPEGInterchangeFormatLength", "Exif.Image.YCbCrSubSampling", "Exif.Image.ExifTag",
    "Exif.Image.GPSTag", "Exif.Image.InterColorProfile", "Exif.Image.IPTCNAA", "Exif.Image.XMLPacket",
    "Exif.Image.ImageResources", "Exif.Photo.InteroperabilityTag", "Iptc.Application2.RecordVersion",
};

// Where the dictionary's names differ from exiv2's.
struct Rename {
    // Full exiv2 key, compared as a whole and not as a prefix.
    const char* exiv2;
    // Sub-dictionary that holds the value; it may differ from the one the key's family would give.
    const char* group;
    const char* key;
};
// Each row serves both directions, so an exiv2 key and a (group, key) pair may each appear once;
// the first match wins. Rating shows why the group is stated: it is an Exif.Image tag kept under
// "{Exif}", and without its row writing would build "Exif.Photo.Rating".
constexpr Rename kRenames[] = {
    {"Exif.Image.Rating", "{Exif}", "Rating"},
    {"Exif.Photo.SubSecTime", "{Exif}", "SubsecTime"},
    {"Exif.Photo.SubSecTimeOriginal", "{Exif}", "SubsecTimeOriginal"},
    {"Exif.Photo.SubSecTimeDigitized", "{Exif}", "SubsecTimeDigitized"},
    {"Exif.Photo.FlashpixVersion", "{Exif}", "FlashPixVersion"},
    {"Exif.Photo.FocalLengthIn35mmFilm", "{Exif}", "FocalLenIn35mmFilm"},
    {"Exif.Photo.SubjectDistanceRange", "{Exif}", "SubjectDistRange"},
    {"Exif.GPSInfo.GPSVersionID", "{GPS}", "GPSVersion"},
    {"Iptc.Application2.Caption", "{IPTC}", "Caption/Abstract"},
    {"Iptc.Application2.Byline", "{IPTC}", "By-line"},
    {"Iptc.Application2.BylineTitle", "{IPTC}", "By-lineTitle"},
    {"Iptc.Application2.SubLocation", "{IPTC}", "Sub-location"},
    {"Iptc.Application2.ProvinceState", "{IPTC}", "Province/State"},
    {"Iptc.Application2.CountryCode", "{IPTC}", "Country/PrimaryLocationCode"},
    {"Iptc.Application2.CountryName", "{IPTC}", "Country/PrimaryLocationName"},
    {"Iptc.Application2.Copyright", "{IPTC}", "CopyrightNotice"},
    {"Iptc.Application2.Writer", "{IPTC}", "Writer/Editor"},
    {"Iptc.Application2.DigitizationDate", "{IPTC}", "DigitalCreationDate"},
    {"Iptc.Application2.DigitizationTime", "{IPTC}", "DigitalCreationTime"},
    {"Iptc.Application2.Program", "{IPTC}", "OriginatingProgram"},
    {"Iptc.Application2.SuppCategory", "{IPTC}", "SupplementalCategory"},
    {"Iptc.Application2.FixtureId", "{IPTC}", "FixtureIdentifier"},
    {"Iptc.Application2.TransmissionReference", "{IPTC}", "OriginalTransmissionReference"},
    {"Iptc.Application2.Language", "{IPTC}", "LanguageIdentifier"},
};

// exiv2 families and the sub-dictionary each fills; GPS names lose their
// "GPS" prefix in the dictionary.
struct Family {
    // Start of the exiv2 keys in this family, with the closing dot, so that what follows is the
    // bare tag name.
    const char* prefix;
    const char* group;
    // Taken off the tag name when reading, if it is there, and put back when writing:
    // "Exif.GPSInfo.GPSLatitude" becomes "Latitude" in "{GPS}" and returns to the same key.
    const char* namePrefix;
};
constexpr Family kFamilies[] = {
    {"Exif.Image.", "{TIFF}", ""},
    {"Exif.Photo.", "{Exif}", ""},
    {"Exif.GPSInfo.", "{GPS}", "GPS"},
    {"Iptc.Application2.", "{IPTC}", ""},
};

// (sub-dictionary, key) of an exiv2 key; an empty group for keys that are
// not carried.
std::pair<std::string, std::string> dictionaryKey(const std::string& exiv2Key) {
    // Exact renames come before the families, since a renamed key also matches its family's prefix
    // and would otherwise get the plain name.
    for (const Rename& r : kRenames)
        if (exiv2Key == r.exiv2) return {r.group, r.key};
    for (const Family& f : kFamilies) {
        const std::string_view prefix = f.prefix, strip = f.namePrefix;
        if (exiv2Key.compare(0, prefix.size(), prefix) != 0) continue;
        std::string name = exiv2Key.substr(prefix.size());
        // An empty namePrefix compares equal and erases nothing, so the other families pass
        // through here unchanged.
        if (name.compare(0, strip.size(), strip) == 0) name.erase(0, strip.size());
        return {f.group, name};
    }
    // Keys outside the four families, such as those of the embedded thumbnail, end here, and the
    // readers skip them.
    return {};
}

// The inverse of dictionaryKey. The name itself is not checked: an unknown one still gives a key
// with the family's prefix, and exiv2's key constructor then throws, which the writers catch. An
// unknown group gives an empty string.
std::string exiv2Key(const std::string& group, const std::string& key) {
    for (const Rename& r : kRenames)
        if (group == r.group && key == r.key) return r.exiv2;
    for (const Family& f : kFamilies)
        if (group == f.group) return f.prefix + std::string(f.namePrefix) + key;
    return {};
}

bool isOneOf(const std::string& name, std::initializer_list<std::string_view> names) {
    for (std::string_view n : names)
        if (name == n) return true;
    return false;
}

// These are dictionary names, already without "GPS". Reading joins such positions into one number
// and writing splits them again, so both sides must use this one list.
bool isDegrees(const std::string& name) {
    return isOneOf(name, {"Latitude", "Longitude", "DestLatitude", "DestLongitude"});
}
bool isVersion(const std::string& name) { return isOneOf(name, {"ExifVersion", "FlashPixVersion"}); }
// Names whose value stays an array even when it holds a single number, so callers can rely on the
// shape: one ISO speed of 400 reads as [400], not 400.
bool isAlwaysArray(const std::string& name) {
    return isOneOf(name, {"ISOSpeedRatings", "SubjectArea", "SubjectLocation", "LensSpecification",
                          "ComponentsConfiguration", "GPSVersion"});
}

bool isRational(Exiv2::TypeId t) { return t == Exiv2::unsignedRational || t == Exiv2::signedRational; }
bool isInteger(Exiv2::TypeId t) {
    switch (t) {
        case Exiv2::unsignedByte: case Exiv2::unsignedShort: case Exiv2::unsignedLong: case Exiv2::signedByte:
        case Exiv2::signedShort: case Exiv2::signedLong: case Exiv2::tiffIfd: case Exiv2::unsignedLongLong:
        case Exiv2::signedLongLong: case Exiv2::tiffIfd8: return true;
        default: return false;
    }
}

// Component i of a value as a double; i must be below the value's count.
double numberAt(const Exiv2::Value& v, long i) {
    if (isRational(v.typeId())) {
        const Exiv2::Rational r = v.toRational(i);
        // A zero denominator, which files use for an unknown value, reads as 0 instead of dividing
        // by zero.
        return r.second ? double(r.first) / double(r.second) : 0.0;
    }
    if (isInteger(v.typeId())) return double(v.toLong(i));
    return double(v.toFloat(i));
}

// The raw bytes of a value. The byte order matters only for types wider than one byte; undefined
// data comes out as stored.
PropertyData bytesOf(const Exiv2::Value& v) {
    PropertyData d;
    d.bytes.resize(size_t(v.size()));
    if (!d.bytes.empty()) v.copy(d.bytes.data(), Exiv2::littleEndian);
    return d;
}

// A number from a file or a dictionary as an integer in [lo, hi]: NaN reads
// as lo, and out-of-range values as the nearest end, where the plain
// conversion would be undefined.
int clampedInt(double x, int lo, int hi) {
    // Written as a negation for NaN's sake: comparisons with NaN are false, so !(x > lo) catches
    // it, while x <= lo would let it through to the conversion.
    if (!(x > lo)) return lo;
    if (x >= hi) return hi;
    return int(x);
}

// The dictionary form of one EXIF value, shaped as the properties read it:
// degrees for GPS positions, a clock text for the GPS time, version digits
// as numbers, comments as texts, other undefined bytes as data.
PropertyValue exifProperty(const std::string& name, const Exiv2::Value& v) {
    const long n = v.count();
    // An empty value gives none, which readExif leaves out of the dictionary.
    if (n <= 0) return {};
    // Has to come before the switch: exiv2 reports comments as undefined data, so they would
    // otherwise end up as raw bytes, with the character set code in front.
    if (auto* comment = dynamic_cast<const Exiv2::CommentValue*>(&v)) return comment->comment();
    switch (v.typeId()) {
        case Exiv2::asciiString: {
            std::string s = v.toString();
            while (!s.empty() && s.back() == '\0') s.pop_back();
            return s;
        }
        case Exiv2::undefined: {
            PropertyData raw = bytesOf(v);
            // Four ASCII digits, the first two forming the major number: "0230" gives 2, 3, 0.
            // exifValue puts the same digits together again.
            if (isVersion(name) && raw.bytes.size() == 4) {
                PropertyValue::Array digits{double((raw.bytes[0] - '0') * 10 + (raw.bytes[1] - '0'))};
                for (size_t i = 2; i < 4; ++i) digits.push_back(double(raw.bytes[i] - '0'));
                return digits;
            }
            if (name == "ComponentsConfiguration") {
                PropertyValue::Array bytes;
                for (uint8_t b : raw.bytes) bytes.push_back(double(b));
                return bytes;
            }
            // A lone undefined byte is a small code and reads as a number; exifValue turns the
            // number back into one byte.
            if (raw.bytes.size() == 1) return double(raw.bytes[0]);
            return raw;
        }
        default: break;
    }
    // Degrees, minutes and seconds joined into decimal degrees: 48, 51, 30 gives 48 + 0.85 +
    // 0.00833 = 48.85833. The result carries no sign, as EXIF keeps the hemisphere in a separate
    // reference tag.
    if (isDegrees(name) && n >= 3) return numberAt(v, 0) + numberAt(v, 1) / 60 + numberAt(v, 2) / 3600;
    if (name == "TimeStamp" && n >= 3) {
        char buf[32];
        const double s = numberAt(v, 2);
        // Whole seconds print without decimals, others with two: 9, 5, 7 gives "09:05:07" and 9,
        // 5, 7.5 gives "09:05:07.50". Clamping keeps hours and minutes to three characters
        // whatever the file holds, and snprintf cuts off overlong seconds.
        std::snprintf(buf, sizeof buf, s == std::floor(s) ? "%02d:%02d:%02.0f" : "%02d:%02d:%05.2f",
                      clampedInt(numberAt(v, 0), -99, 999), clampedInt(numberAt(v, 1), -99, 999), s);
        return std::string(buf);
    }
    // One component becomes a plain number unless the name is listed as an array.
    if (n == 1 && !isAlwaysArray(name)) return numberAt(v, 0);
    PropertyValue::Array items;
    for (long i = 0; i < n; ++i) items.push_back(numberAt(v, i));
    return items;
}

// Numbers of a dictionary value: one number or an array of numbers.
std::vector<double> numbersOf(const PropertyValue& v) {
    if (v.isNumber()) return {v.number()};
    // Elements that are not numbers are skipped, and other kinds of value give an empty list,
    // which the rational, integer and floating branches of exifValue take as not fitting.
    std::vector<double> out;
    if (v.isArray())
        for (const PropertyValue& e : v.array())
            if (e.isNumber()) out.push_back(e.number());
    return out;
}

// A number as the "n/d" text exiv2 parses. Whole numbers go over 1 and others below 2000 over a
// million: 2.8 gives "2800000/1000000". Both limits keep the numerator within 2,000,000,000, which
// fits a signed 32-bit integer. Larger fractions are left to exiv2's approximation.
std::string rationalText(double x) {
    char buf[48];
    if (std::abs(x - std::round(x)) < 1e-9 && std::abs(x) < 2e9)
        std::snprintf(buf, sizeof buf, "%lld/1", (long long)std::llround(x));
    else if (std::abs(x) < 2000)
        std::snprintf(buf, sizeof buf, "%lld/1000000", (long long)std::llround(x * 1e6));
    else {
        const Exiv2::Rational r = Exiv2::floatToRationalCast(float(x));
        std::snprintf(buf, sizeof buf, "%d/%d", r.first, r.second);
    }
    return buf;
}

// Components separated by spaces, the form in which exiv2 reads a value of several parts from
// text.
std::string joined(const std::vector<double>& numbers, const std::function<std::string(double)>& text) {
    std::string out;
    for (double x : numbers) {
        if (!out.empty()) out += ' ';
        out += text(x);
    }
    return out;
}

bool isAscii(const std::string& s) {
    // The unsigned type matters: where char is signed, bytes from 0x80 up would be negative and
    // pass the test.
    for (unsigned char c : s)
        if (c >= 0x80) return false;
    return true;
}

// The exiv2 value of a dictionary value for a tag of the type; none when
// the value does not fit the tag.
std::unique_ptr<Exiv2::Value> exifValue(const std::string& name, Exiv2::TypeId type, const PropertyValue& v) {
    std::unique_ptr<Exiv2::Value> out(Exiv2::Value::create(type).release());
    // Starts as failed, so a branch that finds nothing usable, or a type without a branch, ends in
    // none. exiv2's read returns 0 on success.
    int failed = 1;
    if (type == Exiv2::comment) {
        // exiv2 takes the character set from this prefix and stores the matching code ahead of the
        // comment.
        if (v.isString()) failed = out->read((isAscii(v.string()) ? "charset=Ascii " : "charset=Unicode ") + v.string());
    } else if (type == Exiv2::asciiString) {
        if (v.isString() || v.isNumber()) failed = out->read(v.description());
    } else if (type == Exiv2::undefined) {
        std::vector<uint8_t> bytes;
        if (v.isData()) {
            bytes = v.data().bytes;
        } else if (v.isString()) {
            bytes.assign(v.string().begin(), v.string().end());
        } else if (isVersion(name)) {
            std::vector<double> d = numbersOf(v);
            // Missing parts count as zero: [2, 3] becomes [2, 3, 0] and is written as "0230". The
            // clamps below hold the text to exactly the four characters copied.
            d.resize(3, 0);
            char buf[16];
            std::snprintf(buf, sizeof buf, "%02d%d%d", clampedInt(d[0], 0, 99), clampedInt(d[1], 0, 9),
                          clampedInt(d[2], 0, 9));
            bytes.assign(buf, buf + 4);
        } else {
            for (double x : numbersOf(v)) bytes.push_back(uint8_t(clampedInt(x, 0, 255)));
        }
        if (!bytes.empty()) failed = out->read(bytes.data(), long(bytes.size()), Exiv2::littleEndian);
    } else if (isRational(type)) {
        std::vector<double> numbers = numbersOf(v);
        // A single number is decimal degrees and is split up; an array is taken as parts already
        // split. 12.51 gives 12, then 0.51 * 60 = 30.6, so 30 minutes, then 0.6 * 60 = 36 seconds.
        // The sign is dropped, as a position's parts are unsigned.
        if (isDegrees(name) && numbers.size() == 1) {
            const double deg = std::abs(numbers[0]), whole = std::floor(deg), minutes = std::floor((deg - whole) * 60);
            numbers = {whole, minutes, ((deg - whole) * 60 - minutes) * 60};
        } else if (name == "TimeStamp" && v.isString()) {
            int h = 0, m = 0;
            double s = 0;
            // All three parts must be found. Otherwise the list stays empty, since a text has no
            // numbers, and the tag is not written.
            if (std::sscanf(v.string().c_str(), "%d:%d:%lf", &h, &m, &s) == 3) numbers = {double(h), double(m), s};
        }
        if (!numbers.empty()) failed = out->read(joined(numbers, rationalText));
    } else if (isInteger(type)) {
        // Fractions are rounded to the nearest integer, so 2.6 is written as 3.
        std::vector<double> numbers = numbersOf(v);
        if (!numbers.empty())
            failed = out->read(joined(numbers, [](double x) { return std::to_string(std::llround(x)); }));
    } else if (type == Exiv2::tiffFloat || type == Exiv2::tiffDouble) {
        std::vector<double> numbers = numbersOf(v);
        if (!numbers.empty()) failed = out->read(joined(numbers, [](double x) { return std::to_string(x); }));
    }
    if (failed) out.reset();
    return out;
}

// Finds the profile's name through its tag table: a 128-byte header, a 4-byte tag count, then
// 12-byte entries of signature, offset and size. Empty when there is no description or it does not
// fit inside the profile.
std::string descriptionOfProfile(const std::vector<uint8_t>& icc) {
    const Bytes b{icc.data(), icc.size()};
    const uint32_t count = b.be(128, 4);
    // The count comes from the file; the cap stops a damaged one from running the loop billions of
    // times.
    for (uint32_t i = 0; i < count && i < 1024; ++i) {
        const size_t entry = 132 + 12 * size_t(i);
        if (b.be(entry, 4) != 0x64657363) continue;  // 'desc'
        const size_t at = b.be(entry + 4, 4), size = b.be(entry + 8, 4);
        // Twelve bytes hold the type, four reserved bytes and the text length. The test also keeps
        // size - 12 below from wrapping round.
        if (!b.has(at, size) || size < 12) return {};
        const uint32_t type = b.be(at, 4);
        if (type == 0x64657363) {  // 'desc': counted ASCII
            const size_t len = b.be(at + 8, 4);
            if (len > size - 12) return {};
            std::string s(reinterpret_cast<const char*>(icc.data() + at + 12), len);
            while (!s.empty() && s.back() == '\0') s.pop_back();
            return s;
        }
        // 28 bytes reach the end of the first record: 8 for type and reserved, 4 for the record
        // count, 4 for the record size, 12 for the record, whose length lies at 20 and offset at
        // 24.
        if (type == 0x6D6C7563 && size >= 28) {  // 'mluc': first record, UTF-16BE
            const size_t len = b.be(at + 20, 4), off = b.be(at + 24, 4);
            // The offset counts from the start of the tag, not of the profile. It is tested first
            // so that size - off cannot wrap round.
            if (off > size || len > size - off) return {};
            QString s;
            // k + 1 < len leaves out an odd last byte. Surrogate pairs arrive as two units and
            // join up in the QString.
            for (size_t k = 0; k + 1 < len; k += 2) s.append(QChar(char16_t(b.be(at + off + k, 2))));
            return s.toStdString();
        }
        return {};
    }
    return {};
}

// Fills the groups from the Exif entries, then derives the lens details and the resolution from
// them.
void readExif(const Exiv2::ExifData& exif, PropertyDictionary& into) {
    for (const Exiv2::Exifdatum& d : exif) {
        const std::string key = d.key();
        if (kLayoutTags.count(key)) continue;
        auto [group, name] = dictionaryKey(key);
        if (group.empty()) continue;
        PropertyValue value = exifProperty(name, d.value());
        if (value.isNone()) continue;
        // Orientation is stored twice, at the top level for callers and in "{TIFF}" with its
        // fellow tags.
        if (key == "Exif.Image.Orientation") into.set("Orientation", value);
        into.dictionaryForWriting(group).set(name, value);
    }
    // Lens and body details, where the properties keep them apart.
    const std::pair<const char*, const char*> aux[] = {{"LensModel", "LensModel"},
                                                       {"LensSpecification", "LensInfo"},
                                                       {"LensSerialNumber", "LensSerialNumber"},
                                                       {"BodySerialNumber", "SerialNumber"}};
    // Gathered first: adding "{ExifAux}" may move "{Exif}" in memory.
    std::vector<std::pair<const char*, PropertyValue>> details;
    if (const PropertyDictionary* e = into.dictionary("{Exif}"))
        for (auto [from, to] : aux)
            if (const PropertyValue* v = e->find(from)) details.emplace_back(to, *v);
    // These are copies; the originals stay in "{Exif}", which is where writeExif takes them from,
    // as it does not read "{ExifAux}".
    for (const auto& [to, v] : details) into.dictionaryForWriting("{ExifAux}").set(to, v);

    if (!into.contains("DPIWidth")) {
        auto x = exif.findKey(Exiv2::ExifKey("Exif.Image.XResolution"));
        auto y = exif.findKey(Exiv2::ExifKey("Exif.Image.YResolution"));
        auto unit = exif.findKey(Exiv2::ExifKey("Exif.Image.ResolutionUnit"));
        // TIFF's default unit is 2, inches; 3 is centimetres. Another unit, such as 1 for no
        // absolute unit, gives no DPI.
        const long u = unit != exif.end() ? unit->toLong() : 2;
        if (x != exif.end() && y != exif.end() && (u == 2 || u == 3)) {
            // Per centimetre to per inch: 100 pixels per centimetre gives 254 DPI.
            const double f = u == 3 ? 2.54 : 1.0, dx = numberAt(x->value(), 0) * f, dy = numberAt(y->value(), 0) * f;
            if (dx > 0 && dy > 0) {
                into.set("DPIWidth", dx);
                into.set("DPIHeight", dy);
            }
        }
    }
}

// The maker note and interoperability directories, which the dictionary's
// groups have no place for, kept whole as a small EXIF block of their own:
// exiv2 knows the layout of the maker notes it decodes and lays them out
// again when they are written, so their inner offsets stay true. A maker
// note exiv2 cannot decode is only raw bytes whose offsets may point
// anywhere once moved; it is not kept. The camera's make and model go with
// them, as exiv2 tells the maker notes apart by them.
bool isKeptDirectory(const Exiv2::Exifdatum& d) {
    const std::string group = d.groupName();
    if (group == "Iop") return true;
    // Of the general maker note entries only the byte order is kept, as exiv2 needs it to write
    // the decoded note the way the camera did.
    if (group == "MakerNote") return d.key() == "Exif.MakerNote.ByteOrder";
    return Exiv2::ExifTags::isMakerGroup(group);
}

void readKeptDirectories(const Exiv2::ExifData& exif, PropertyDictionary& into) {
    Exiv2::ExifData kept;
    bool any = false;
    for (const Exiv2::Exifdatum& d : exif) {
        if (isKeptDirectory(d)) {
            kept.add(d);
            // The byte order alone, or just the make and model, does not count: without a decoded
            // directory there is nothing worth storing.
            any |= d.groupName() != "MakerNote";
        } else if (d.key() == "Exif.Image.Make" || d.key() == "Exif.Image.Model") {
            kept.add(d);
        }
    }
    if (!any) return;
    Exiv2::Blob blob;
    Exiv2::ExifParser::encode(blob, Exiv2::littleEndian, kept);
    if (!blob.empty()) into.set(kMakerNoteAndInteropData, PropertyData{std::move(blob)});
}

// Puts the stored directories back among the tags to be written. Does nothing when the dictionary
// has no such block or an empty one.
void writeKeptDirectories(const PropertyDictionary& p, Exiv2::ExifData& exif) {
    const PropertyValue* kept = p.find(kMakerNoteAndInteropData);
    if (!kept || !kept->isData() || kept->data().bytes.empty()) return;
    const std::vector<uint8_t>& bytes = kept->data().bytes;
    Exiv2::ExifData decoded;
    Exiv2::ExifParser::decode(decoded, bytes.data(), uint32_t(bytes.size()));
    for (const Exiv2::Exifdatum& d : decoded)
        if (isKeptDirectory(d)) exif.add(d);
}

void readIptc(const Exiv2::IptcData& iptc, PropertyDictionary& into) {
    for (const Exiv2::Iptcdatum& d : iptc) {
        const std::string key = d.key();
        if (kLayoutTags.count(key)) continue;
        auto [group, name] = dictionaryKey(key);
        if (group.empty()) continue;
        PropertyDictionary& g = into.dictionaryForWriting(group);
        // A dataset that may occur once is a plain text. A repeatable one, such as keywords, is an
        // array even for a single entry.
        if (!Exiv2::IptcDataSets::dataSetRepeatable(d.tag(), d.record())) {
            g.set(name, d.toString());
            continue;
        }
        const PropertyValue* old = g.find(name);
        // The array is copied, extended and stored again, so repeated entries keep the file's
        // order.
        PropertyValue::Array items = old && old->isArray() ? old->array() : PropertyValue::Array{};
        items.push_back(d.toString());
        g.set(name, items);
    }
}

void writeExif(const PropertyDictionary& p, Exiv2::ExifData& exif) {
    for (const char* group : {"{TIFF}", "{Exif}", "{GPS}"}) {
        const PropertyDictionary* g = p.dictionary(group);
        if (!g) continue;
        for (const auto& [name, value] : *g) {
            const std::string key = exiv2Key(group, name);
            // The maker note's raw bytes would land at another offset than
            // the one their pointers count from.
            if (kLayoutTags.count(key) || key == "Exif.Photo.MakerNote") continue;
            // Inside the loop, so an entry that makes exiv2 throw costs itself and not the rest of
            // its group.
            try {
                Exiv2::ExifKey k(key);
                // exiv2 stores its own copy of the value, so v may be freed at the end of the
                // statement.
                if (auto v = exifValue(name, k.defaultTypeId(), value)) exif.add(k, v.get());
            } catch (const std::exception&) {
                // A name exiv2 does not know is not carried.
            }
        }
    }
}

void writeIptc(const PropertyDictionary& p, Exiv2::IptcData& iptc) {
    const PropertyDictionary* g = p.dictionary("{IPTC}");
    if (!g) return;
    bool unicode = false;
    for (const auto& [name, value] : *g) {
        // As in writeExif, a name that exiv2 rejects is passed over and the remaining entries
        // still go in.
        try {
            Exiv2::IptcKey k(exiv2Key("{IPTC}", name));
            const Exiv2::TypeId type = Exiv2::IptcDataSets::dataSetType(k.tag(), k.record());
            // A single value is handled as an array of one. Items of an array become separate
            // entries under the same key.
            PropertyValue::Array items = value.isArray() ? value.array() : PropertyValue::Array{value};
            for (const PropertyValue& item : items) {
                if (!item.isString() && !item.isNumber()) continue;
                std::unique_ptr<Exiv2::Value> v(Exiv2::Value::create(type).release());
                unicode |= !isAscii(item.description());
                if (v->read(item.description()) == 0) iptc.add(k, v.get());
            }
        } catch (const std::exception&) {
        }
    }
    // The escape sequence that declares UTF-8. Without it readers may take the texts for another
    // character set; plain ASCII needs no declaration.
    if (unicode) iptc["Iptc.Envelope.CharacterSet"] = "\x1b%G";
}

// The XMP packet with the picture's new size and orientation and without
// a thumbnail; none when it cannot be parsed.
bool updatedXmp(const std::string& packet, QSize pixels, int orientation, Exiv2::XmpData& xmp) {
    if (Exiv2::XmpParser::decode(xmp, packet) != 0) return false;
    // Matching the 18-character prefix also removes the entries nested below the thumbnails. erase
    // returns the next position, so the iterator moves on only when nothing was erased.
    for (auto it = xmp.begin(); it != xmp.end();)
        it = it->key().compare(0, 18, "Xmp.xmp.Thumbnails") == 0 ? xmp.erase(it) : it + 1;
    // Updates an entry the packet already has and adds none, so a packet without these fields
    // stays without them.
    auto replace = [&](const char* key, long value) {
        auto it = xmp.findKey(Exiv2::XmpKey(key));
        if (it != xmp.end()) it->setValue(std::to_string(value));
    };
    replace("Xmp.tiff.Orientation", orientation);
    replace("Xmp.tiff.ImageWidth", pixels.width());
    replace("Xmp.tiff.ImageLength", pixels.height());
    replace("Xmp.exif.PixelXDimension", pixels.width());
    replace("Xmp.exif.PixelYDimension", pixels.height());
    return true;
}

void appendBigEndian(QByteArray& b, uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8) b.append(char((v >> shift) & 0xFF));
}

// exiv2 writes the PNG profile chunk with an empty name, which PNG readers
// reject (and then drop the profile); the chunk gets a name.
void nameUnnamedPngProfile(QByteArray& png) {
    if (!png.startsWith("\x89PNG")) return;
    const Bytes b{reinterpret_cast<const uint8_t*>(png.constData()), size_t(png.size())};
    // Chunks start after the 8-byte signature. Each has 4 bytes of length, 4 of type, the data and
    // 4 of checksum, hence 12 + len to the next.
    for (size_t at = 8; b.has(at, 12);) {
        const size_t len = b.be(at, 4);
        if (!b.has(at + 12, len)) return;
        // The data starts with the name and its terminating NUL, so a NUL in first place means an
        // empty name.
        if (b.startsWith(at + 4, "iCCP") && len > 0 && b.p[at + 8] == '\0') {
            // The old data is kept from its NUL on, which now ends the new name. The chunk grows
            // by the name's 11 bytes.
            const QByteArray body = "iCCP" + QByteArray("ICC Profile") + png.mid(qsizetype(at + 8), qsizetype(len));
            QByteArray chunk;
            // The length field counts the data without the 4 type bytes, while the checksum below
            // covers both.
            appendBigEndian(chunk, uint32_t(body.size() - 4));
            chunk += body;
            appendBigEndian(chunk, uint32_t(crc32(0, reinterpret_cast<const Bytef*>(body.constData()), uInt(body.size()))));
            // The replacement may move the array's memory and leave b pointing at the old bytes,
            // so the function returns at once.
            png.replace(qsizetype(at), qsizetype(12 + len), chunk);
            return;
        }
        at += 12 + len;
    }
}

// exiv2 reads each chunk of a PNG whole, the image data's too, though the
// metadata lies in the other chunks: it is given those alone. Whatever
// follows a chunk that runs past the end is kept as it is.
std::vector<uint8_t> withoutImageData(const uint8_t* data, size_t size) {
    const Bytes b{data, size};
    // The signature, or less when the input is shorter than 8 bytes.
    std::vector<uint8_t> out(data, data + std::min<size_t>(size, 8));
    size_t at = 8;
    while (b.has(at, 12)) {
        const size_t length = b.be(at, 4);
        if (!b.has(at + 12, length)) break;
        if (!b.startsWith(at + 4, "IDAT")) out.insert(out.end(), data + at, data + at + 12 + length);
        at += 12 + length;
    }
    // Reached with bytes left over when the loop stopped at an incomplete chunk.
    if (at < size) out.insert(out.end(), data + at, data + size);
    return out;
}

// The file's metadata read by exiv2; none when it cannot be opened. A PNG
// goes without its image data (kept in `png`).
std::unique_ptr<Exiv2::Image> readMetadataOf(const uint8_t* data, size_t size, std::vector<uint8_t>& png) {
    initExiv2();
    if (Bytes{data, size}.startsWith(0, "\x89PNG\r\n\x1A\n")) {
        png = withoutImageData(data, size);
        // From here on the image reads from the caller's vector, which therefore has to live as
        // long as the image.
        data = png.data();
        size = png.size();
    }
    auto image = openImage(data, size);
    // Throws on metadata exiv2 cannot parse; orientation and read catch it.
    if (image) image->readMetadata();
    return image;
}

}  // namespace

std::optional<int> orientation(const uint8_t* data, size_t size) {
    try {
        std::vector<uint8_t> png;
        auto image = readMetadataOf(data, size, png);
        if (!image) return std::nullopt;
        const auto it = image->exifData().findKey(Exiv2::ExifKey("Exif.Image.Orientation"));
        if (it == image->exifData().end()) return std::nullopt;
        // Goes through the same conversion as read, so both report the same number; a tag holding
        // text or several values counts as none.
        const PropertyValue value = exifProperty("Orientation", it->value());
        if (!value.isNumber()) return std::nullopt;
        return int(value.number());
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

void read(const uint8_t* data, size_t size, PropertyDictionary& into) {
    try {
        std::vector<uint8_t> png;
        auto image = readMetadataOf(data, size, png);
        if (!image) return;
        // Collected apart from the caller's dictionary, so an exception while the Exif or IPTC
        // entries are read leaves that dictionary untouched.
        PropertyDictionary found;
        readExif(image->exifData(), found);
        readKeptDirectories(image->exifData(), found);
        readIptc(image->iptcData(), found);

        std::vector<uint8_t> icc;
        if (image->iccProfileDefined()) {
            const Exiv2::DataBuf* buf = image->iccProfile();
            icc.assign(buf->pData_, buf->pData_ + buf->size_);
        } else {
            // Some files hold the profile in this tag instead, which readExif skips as a layout
            // tag.
            auto it = image->exifData().findKey(Exiv2::ExifKey("Exif.Image.InterColorProfile"));
            if (it != image->exifData().end()) icc = bytesOf(it->value()).bytes;
        }
        if (!icc.empty()) {
            // The name has to be read before the bytes are moved into the dictionary below.
            const std::string name = descriptionOfProfile(icc);
            if (!name.empty()) into.set("ProfileName", name);
            into.set("ICCProfileData", PropertyData{std::move(icc)});
        }
        if (!image->xmpPacket().empty()) into.set("XMPPacket", image->xmpPacket());
        // Keys the caller has already set win, and a group is taken over whole or not at all: an
        // existing "{TIFF}" is not filled up from the one found.
        for (const auto& [key, value] : found)
            if (!into.contains(key)) into.set(key, value);
    } catch (const std::exception&) {
        // Damaged metadata: the properties go without it.
    }
}

namespace {

// One attempt at writing, with or without the maker note block. It may throw; encoded is replaced
// only after exiv2 has written the result.
bool writeWith(QByteArray& encoded, const PropertyDictionary& p, QSize pixels, int orientation, bool keptDirectories) {
    auto image = openImage(reinterpret_cast<const uint8_t*>(encoded.constData()), size_t(encoded.size()));
    if (!image) return false;
    // Loads what the encoder put there; a profile or XMP packet not replaced below stays as it was
    // read.
    image->readMetadata();

    Exiv2::ExifData exif;
    writeExif(p, exif);
    if (keptDirectories) writeKeptDirectories(p, exif);
    // Replaces an orientation carried over from "{TIFF}". Values below 1 become 1, and an upright
    // picture without other tags gets no Exif block just for this.
    if (!exif.empty() || orientation > 1) exif["Exif.Image.Orientation"] = uint16_t(std::max(1, orientation));
    if (p.dictionary("{Exif}")) {
        // The dictionary's dimensions may describe another size, so the real ones overwrite them.
        exif["Exif.Photo.PixelXDimension"] = uint32_t(pixels.width());
        exif["Exif.Photo.PixelYDimension"] = uint32_t(pixels.height());
    }
    Exiv2::ExifThumb(exif).erase();
    // exiv2 copies the data here, so changes to exif have to come before.
    image->setExifData(exif);

    Exiv2::IptcData iptc;
    writeIptc(p, iptc);
    image->setIptcData(iptc);

    Exiv2::XmpData xmp;
    if (auto packet = p.string("XMPPacket"); packet && updatedXmp(*packet, pixels, std::max(1, orientation), xmp))
        image->setXmpData(xmp);

    const PropertyValue* icc = p.find("ICCProfileData");
    // Bytes 16 to 19 of an ICC header name the colour space. Only RGB profiles are attached; a
    // Gray or CMYK one from the dictionary is left out.
    if (icc && icc->isData() && icc->data().bytes.size() > 20 &&
        std::string_view(reinterpret_cast<const char*>(icc->data().bytes.data()) + 16, 4) == "RGB ") {
        Exiv2::DataBuf buf(icc->data().bytes.data(), long(icc->data().bytes.size()));
        image->setIccProfile(buf, false);
    }
    image->writeMetadata();

    Exiv2::BasicIo& io = image->io();
    // Back to the start, as reading goes on from the current position, and the whole file is
    // wanted.
    io.seek(0, Exiv2::BasicIo::beg);
    Exiv2::DataBuf out = io.read(io.size());
    if (out.size_ <= 0) return false;
    encoded = QByteArray(reinterpret_cast<const char*>(out.pData_), out.size_);
    nameUnnamedPngProfile(encoded);
    return true;
}

}  // namespace

// Tries with the maker note block first and then without it. On false the caller's bytes are as
// they were.
bool write(QByteArray& encoded, const PropertyDictionary& p, QSize pixels, int orientation) {
    initExiv2();
    // A maker note too large for the file's EXIF segment is left out rather
    // than everything with it.
    for (bool kept : {true, false}) {
        // With no block in the dictionary the second attempt would repeat the first.
        if (!kept && !p.contains(kMakerNoteAndInteropData)) break;
        try {
            // Each attempt starts from the untouched input, so a failed one leaves nothing behind
            // for the next.
            QByteArray attempt = encoded;
            if (!writeWith(attempt, p, pixels, orientation, kept)) continue;
            encoded = std::move(attempt);
            return true;
        } catch (const std::exception&) {
        }
    }
    return false;
}

}  // namespace platform::imageio::metadata
