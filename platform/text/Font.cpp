#include "platform/text/Font.h"

#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <mutex>

namespace platform {
namespace {

// The installed family fontconfig matches for a name ("" when fontconfig
// finds nothing at all, and Qt then picks its own default).
std::string matchFamily(const std::string& name) {
    std::string family;
    FcPattern* pattern = FcPatternCreate();
    if (!pattern) return family;
    if (!name.empty()) FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(name.c_str()));
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    if (FcPattern* match = FcFontMatch(nullptr, pattern, &result)) {
        FcChar8* value = nullptr;
        if (FcPatternGetString(match, FC_FAMILY, 0, &value) == FcResultMatch && value)
            family = reinterpret_cast<const char*>(value);
        FcPatternDestroy(match);
    }
    FcPatternDestroy(pattern);
    return family;
}

// A desktop may also have other look-alikes of these (Nimbus Sans, TeX Gyre
// Heros), which fontconfig would prefer; pinning them to the faces the
// project installs keeps burnt-in text the same on every machine.
QString pinnedFace(const std::string& name) {
    static const std::map<QString, QString> faces = {
        {"helvetica", "Liberation Sans"}, {"helvetica neue", "Liberation Sans"}, {"arial", "Liberation Sans"},
        {"times", "Liberation Serif"},    {"times new roman", "Liberation Serif"},
        {"courier", "Liberation Mono"},   {"courier new", "Liberation Mono"}};
    auto it = faces.find(QString::fromStdString(name).trimmed().toLower());
    return it == faces.end() ? QString() : it->second;
}

std::string resolve(const std::string& name) {
    const std::string matched = matchFamily(name);
    if (QString::fromStdString(matched).compare(QString::fromStdString(name), Qt::CaseInsensitive) == 0)
        return matched;  // installed under its own name
    const QString pinned = pinnedFace(name);
    if (!pinned.isEmpty() && matchFamily(pinned.toStdString()) == pinned.toStdString()) return pinned.toStdString();
    return matched;
}

// Fonts are made on the export's background queue as well as the main thread.
std::string resolvedFamily(const std::string& name) {
    static std::mutex mutex;
    static std::map<std::string, std::string> known;
    std::lock_guard lock(mutex);
    auto it = known.find(name);
    if (it == known.end()) it = known.emplace(name, resolve(name)).first;
    return it->second;
}

double validSize(double pointSize) {
    return std::isfinite(pointSize) && pointSize >= Font::kMinimumPointSize ? pointSize : Font::kMinimumPointSize;
}

}  // namespace

Font::Font() : Font(named("Helvetica", 12)) {}

std::vector<std::string> Font::availableFontFamilies() {
    std::vector<std::string> families;
    FcPattern* pattern = FcPatternCreate();
    FcObjectSet* fields = FcObjectSetBuild(FC_FAMILY, nullptr);
    FcFontSet* fonts = pattern && fields ? FcFontList(nullptr, pattern, fields) : nullptr;
    for (int i = 0; fonts && i < fonts->nfont; ++i) {
        FcChar8* value = nullptr;
        if (FcPatternGetString(fonts->fonts[i], FC_FAMILY, 0, &value) == FcResultMatch && value)
            families.emplace_back(reinterpret_cast<const char*>(value));
    }
    if (fonts) FcFontSetDestroy(fonts);
    if (fields) FcObjectSetDestroy(fields);
    if (pattern) FcPatternDestroy(pattern);
    std::sort(families.begin(), families.end());
    families.erase(std::unique(families.begin(), families.end()), families.end());
    return families;
}

bool Font::isFamilyInstalled(const std::string& family) {
    return !family.empty() &&
           QString::fromStdString(matchFamily(family)).compare(QString::fromStdString(family), Qt::CaseInsensitive) == 0;
}

bool Font::exists(const std::string& name) {
    if (isFamilyInstalled(name)) return true;
    const QString pinned = pinnedFace(name);
    return !pinned.isEmpty() && resolvedFamily(name) == pinned.toStdString();
}

Font Font::named(const std::string& name, double pointSize) {
    QFont qfont(QString::fromStdString(resolvedFamily(name)));
    // Unhinted outlines scale linearly, so measuring and drawing agree at
    // every size and on every machine.
    qfont.setHintingPreference(QFont::PreferNoHinting);
    qfont.setStyleStrategy(QFont::ForceOutline);
    qfont.setPointSizeF(validSize(pointSize));
    return Font(name, std::move(qfont));
}

Font Font::withSize(double pointSize) const {
    QFont qfont = qfont_;
    qfont.setPointSizeF(validSize(pointSize));
    return Font(name_, std::move(qfont));
}

Font Font::bold() const {
    QFont qfont = qfont_;
    qfont.setBold(true);
    return Font(name_, std::move(qfont));
}

}  // namespace platform
