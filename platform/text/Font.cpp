#include "platform/text/Font.h"

#include <fontconfig/fontconfig.h>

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

// Fonts are made on the export's background queue as well as the main thread.
std::string resolvedFamily(const std::string& name) {
    static std::mutex mutex;
    static std::map<std::string, std::string> known;
    std::lock_guard lock(mutex);
    auto it = known.find(name);
    if (it == known.end()) it = known.emplace(name, matchFamily(name)).first;
    return it->second;
}

double validSize(double pointSize) {
    return std::isfinite(pointSize) && pointSize >= Font::kMinimumPointSize ? pointSize : Font::kMinimumPointSize;
}

}  // namespace

Font::Font() : Font(named("Helvetica", 12)) {}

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

}  // namespace platform
