/*
 * Draws round brush images on demand and keeps one bitmap per hardness percent. brushImage() turns
 * the name into a percent, looks that up in a map shared by all callers under a mutex, and calls
 * drawnBrush() only on a miss. drawnBrush() in turn samples brushAlpha() across each pixel.
 */
#include "resources/BrushImages.h"

#include <charconv>
#include <cmath>
#include <map>
#include <mutex>

namespace resources {
namespace {

constexpr const char* kPrefix = "Brush_hardness_";

// The percent a name stands for, or -1: only the names "%d" writes for 0..100.
int percentOfName(const std::string& name) {
    const std::string prefix = kPrefix;
    if (name.compare(0, prefix.size(), prefix) != 0) return -1;
    const std::string digits = name.substr(prefix.size());
    int value = -1;
    auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    if (error != std::errc() || end != digits.data() + digits.size()) return -1;
    // Writing the number back must give the same digits, which rejects padded forms: "05" parses
    // to 5 but prints as "5".
    if (value < 0 || value > 100 || std::to_string(value) != digits) return -1;
    return value;
}

QImage drawnBrush(int percent) {
    const int n = kBrushImagePixels;
    const double h = percent / 100.0, radius = n / 2.0;
    constexpr int kSamples = 4;
    QImage bitmap(n, n, platform::Image::kFormat);
    for (int y = 0; y < n; ++y) {
        uchar* row = bitmap.scanLine(y);
        for (int x = 0; x < n; ++x) {
            double sum = 0;
            for (int sy = 0; sy < kSamples; ++sy)
                for (int sx = 0; sx < kSamples; ++sx) {
                    // Samples sit at the centres of a 4 by 4 grid, at offsets 0.125, 0.375, 0.625
                    // and 0.875 within the pixel.
                    double dx = x + (sx + 0.5) / kSamples - radius, dy = y + (sy + 0.5) / kSamples - radius;
                    sum += brushAlpha(h, std::sqrt(dx * dx + dy * dy) / radius);
                }
            // White, premultiplied: all four bytes carry the alpha.
            const uchar a = uchar(std::lround(sum / (kSamples * kSamples) * 255));
            row[4 * x] = row[4 * x + 1] = row[4 * x + 2] = row[4 * x + 3] = a;
        }
    }
    return bitmap;
}

}  // namespace

double brushAlpha(double hardness, double r) {
    // Tested first, so at hardness 1 nothing reaches the division by zero below; the negated form
    // also sends NaN here.
    if (!(r < 1)) return 0;
    if (r <= hardness) return 1;
    // With hardness 0.5 and r 0.75, t is 0.5 and the alpha comes out as 0.5.
    const double t = (r - hardness) / (1 - hardness);
    return 1 - t * t * (3 - 2 * t);
}

platform::ImageRef brushImage(const std::string& name, const std::string& type) {
    const int percent = type == "png" ? percentOfName(name) : -1;
    if (percent < 0) return nullptr;
    static std::mutex mutex;
    static std::map<int, QImage> made;
    QImage bitmap;
    {
        std::lock_guard lock(mutex);
        auto it = made.find(percent);
        if (it == made.end()) it = made.emplace(percent, drawnBrush(percent)).first;
        bitmap = it->second;
    }
    return std::make_shared<platform::Image>(bitmap, platform::Size(kBrushImagePixels, kBrushImagePixels));
}

}  // namespace resources
