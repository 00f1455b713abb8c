/*
 * Turns stroke segments into a flat list of values and back, and keeps them in order. A session
 * writes each step with data() and rebuilds it through initWithData, which checks count and kinds
 * before it makes a step. Points travel as text through stringFromPoint and pointFromString, so
 * these two must agree on the form.
 */
#include "tools/AKPaintStep.h"

#include <charconv>
#include <cmath>

namespace tools {

using platform::Color;
using platform::Point;

std::shared_ptr<AKPaintStep> AKPaintStep::initWithColor(const Color& color, Point start, Point end, float pointSize,
                                                        float hardness, bool eraser, float alpha,
                                                        float brushPixelStep) {
    // The constructor is private, so std::make_shared could not reach it.
    std::shared_ptr<AKPaintStep> step(new AKPaintStep());
    step->color_ = color;
    step->start_ = start, step->end_ = end;
    step->pointSize_ = pointSize, step->hardness_ = hardness;
    step->eraser_ = eraser, step->alpha_ = alpha;
    step->brushPixelStep_ = brushPixelStep;
    return step;
}

// The positions are a contract with initWithData, so a change of order must be made in both.
// Floats are widened to double, which is exact, so they read back equal.
PaintStepData AKPaintStep::data() const {
    return {stringFromPoint(start_), stringFromPoint(end_), color_.red, color_.green, color_.blue, color_.alpha,
            double(pointSize_), double(hardness_), eraser_, double(alpha_), double(brushPixelStep_)};
}

std::shared_ptr<AKPaintStep> AKPaintStep::initWithData(const PaintStepData& data) {
    if (data.size() != 11) return nullptr;
    const auto* startText = std::get_if<std::string>(&data[0]);
    const auto* endText = std::get_if<std::string>(&data[1]);
    Point start, end;
    // The null checks come first, since a wrong kind yields a null pointer that must not be read.
    if (!startText || !endText || !pointFromString(*startText, start) || !pointFromString(*endText, end))
        return nullptr;
    double number[11];
    for (size_t i = 2; i < 11; ++i) {
        // Element 8 is the eraser flag and not a number; it is read separately below.
        if (i == 8) continue;
        const auto* value = std::get_if<double>(&data[i]);
        if (!value) return nullptr;
        number[i] = *value;
    }
    const auto* eraser = std::get_if<bool>(&data[8]);
    if (!eraser) return nullptr;
    return initWithColor(Color(number[2], number[3], number[4], number[5]), start, end, float(number[6]),
                         float(number[7]), *eraser, float(number[9]), float(number[10]));
}

std::string stringFromPoint(Point p) {
    // Shortest text that reads back to the same doubles.
    char buffer[64];
    // The shortest form of a double takes at most 24 characters, so two of them and the four marks
    // need 52 of the 64.
    char* at = buffer;
    char* const last = buffer + sizeof buffer;
    *at++ = '{';
    at = std::to_chars(at, last, p.x).ptr;
    *at++ = ',', *at++ = ' ';
    at = std::to_chars(at, last, p.y).ptr;
    *at++ = '}';
    return std::string(buffer, at);
}

bool pointFromString(const std::string& text, Point& p) {
    // Locale-free, as the text must read back the same everywhere.
    const char* s = text.data();
    const char* const last = s + text.size();
    auto skipSpaces = [&] {
        while (s < last && *s == ' ') ++s;
    };
    auto expect = [&](char c) {
        skipSpaces();
        if (s == last || *s != c) return false;
        ++s;
        return true;
    };
    auto number = [&](double& v) {
        skipSpaces();
        // from_chars skips no spaces itself, hence the call before it, and it reports an error for
        // a value out of double's range.
        auto [after, error] = std::from_chars(s, last, v);
        if (error != std::errc()) return false;
        s = after;
        return true;
    };
    double x = 0, y = 0;
    if (!expect('{') || !number(x) || !expect(',') || !number(y) || !expect('}')) return false;
    // Written only after the whole form has matched, so a failed read leaves the caller's point as
    // it was.
    p = Point(x, y);
    return true;
}

std::unique_ptr<AKPaintSession> AKPaintSession::initWithDataArray(const std::vector<PaintStepData>& dataArray) {
    auto session = std::make_unique<AKPaintSession>();
    session->setDataArray(dataArray);
    return session;
}

void AKPaintSession::addStep(std::shared_ptr<AKPaintStep> step) {
    // Ignoring null is what lets setDataArray pass on the result for a malformed element without
    // checking it.
    if (step) steps_.push_back(std::move(step));
}

void AKPaintSession::setDataArray(const std::vector<PaintStepData>& dataArray) {
    clear();
    for (const PaintStepData& data : dataArray) addStep(AKPaintStep::initWithData(data));
}

std::vector<PaintStepData> AKPaintSession::dataArray() const {
    std::vector<PaintStepData> out;
    out.reserve(steps_.size());
    for (const auto& step : steps_) out.push_back(step->data());
    return out;
}

}  // namespace tools
