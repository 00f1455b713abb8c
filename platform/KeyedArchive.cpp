/*
 * Writes the keyed values as one CBOR map and reads them back. Each value becomes a small array
 * headed by its Kind tag; decode switches on that tag and checks the types behind it before
 * building a value. Reading is all or nothing: a parse error, a key that isn't a string or one bad
 * value makes fromData return none.
 */
#include "platform/KeyedArchive.h"

#include <QByteArray>
#include <QCborArray>
#include <QCborMap>
#include <QCborValue>

namespace platform {
namespace {

// Each value is an array: a kind tag and its numbers or text.
enum Kind { kAbsent = 0, kNumber, kBool, kString, kPoint, kSize, kRect };

// Point{3, 4} becomes [4, 3.0, 4.0]. The tags are stored as plain numbers, so reordering Kind
// would change the meaning of archives already written. A new ArchiveValue type needs an overload
// here as well as a tag and a case in decode.
QCborValue encode(const ArchiveValue& v) {
    struct Visitor {
        QCborArray operator()(ArchiveAbsent) const { return {kAbsent}; }
        QCborArray operator()(double d) const { return {kNumber, d}; }
        QCborArray operator()(bool b) const { return {kBool, b}; }
        QCborArray operator()(const std::string& s) const { return {kString, QString::fromStdString(s)}; }
        QCborArray operator()(Point p) const { return {kPoint, p.x, p.y}; }
        QCborArray operator()(Size s) const { return {kSize, s.width, s.height}; }
        QCborArray operator()(const Rect& r) const { return {kRect, r.x(), r.y(), r.width(), r.height()}; }
    };
    return std::visit(Visitor{}, v);
}

std::optional<ArchiveValue> decode(const QCborValue& v) {
    if (!v.isArray()) return std::nullopt;
    QCborArray a = v.toArray();
    if (a.isEmpty() || !a.at(0).isInteger()) return std::nullopt;
    auto num = [&](qsizetype i) { return a.at(i).toDouble(); };
    // True when elements 1 to n exist and are numbers, integers included. Elements beyond n are
    // ignored, so [4, 1, 2, 9] still decodes as a point.
    auto needs = [&](qsizetype n) {
        for (qsizetype i = 1; i <= n; ++i)
            if (i >= a.size() || !(a.at(i).isDouble() || a.at(i).isInteger())) return false;
        return true;
    };
    switch (a.at(0).toInteger()) {
        case kAbsent: return ArchiveValue{ArchiveAbsent{}};
        case kNumber: if (needs(1)) return ArchiveValue{num(1)}; break;
        case kBool: if (a.size() > 1 && a.at(1).isBool()) return ArchiveValue{a.at(1).toBool()}; break;
        case kString: if (a.size() > 1 && a.at(1).isString()) return ArchiveValue{a.at(1).toString().toStdString()}; break;
        case kPoint: if (needs(2)) return ArchiveValue{Point{num(1), num(2)}}; break;
        case kSize: if (needs(2)) return ArchiveValue{Size{num(1), num(2)}}; break;
        case kRect: if (needs(4)) return ArchiveValue{Rect{num(1), num(2), num(3), num(4)}}; break;
    }
    return std::nullopt;
}

}  // namespace

std::vector<unsigned char> KeyedArchiver::encodedData() const {
    QCborMap map;
    // values_ is sorted by key, so the order of the encodeObject calls doesn't affect the bytes.
    for (const auto& [key, value] : values_) map.insert(QString::fromStdString(key), encode(value));
    QByteArray bytes = map.toCborValue().toCbor();
    return {bytes.begin(), bytes.end()};
}

std::optional<KeyedUnarchiver> KeyedUnarchiver::fromData(const std::vector<unsigned char>& data) {
    QCborParserError error;
    QCborValue root = QCborValue::fromCbor(
        QByteArray(reinterpret_cast<const char*>(data.data()), qsizetype(data.size())), &error);
    if (error.error != QCborError::NoError || !root.isMap()) return std::nullopt;
    KeyedUnarchiver out;
    for (auto it : root.toMap()) {
        if (!it.first.isString()) return std::nullopt;
        auto value = decode(it.second);
        if (!value) return std::nullopt;
        // Assignment rather than insertion: if a key repeats, the value met last stays.
        out.values_[it.first.toString().toStdString()] = *value;
    }
    return out;
}

ArchiveValue KeyedUnarchiver::decodeObjectForKey(const std::string& key) const {
    auto it = values_.find(key);
    // A caller that must tell a missing key from one written absent has to ask
    // containsValueForKey.
    return it == values_.end() ? ArchiveValue{ArchiveAbsent{}} : it->second;
}

}  // namespace platform
