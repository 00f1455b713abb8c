#pragma once
// One segment of a painted stroke, and the ordered list of them.
//
// A step is immutable once made, so a list handed to another thread can be
// read there while the canvas keeps painting. Its ends are fractions of the
// canvas (x / width, y / height) from the top-left corner, so a list replays
// proportionally on a canvas of another size; point size and spacing are
// view points and do not scale.

#include <memory>
#include <string>
#include <variant>
#include <vector>

#include "platform/Color.h"
#include "platform/Geometry.h"

namespace tools {

class AKPaintStep;
using AKPaintSteps = std::vector<std::shared_ptr<AKPaintStep>>;

// An element of a step's array form: a point as text, a number or a flag.
using PaintStepValue = std::variant<std::string, double, bool>;
using PaintStepData = std::vector<PaintStepValue>;

class AKPaintStep {
public:
    static std::shared_ptr<AKPaintStep> initWithColor(const platform::Color& color, platform::Point start,
                                                      platform::Point end, float pointSize, float hardness,
                                                      bool eraser, float alpha, float brushPixelStep);
    // From the array form (data()); none unless it has the 11 elements in
    // order, each of its kind.
    static std::shared_ptr<AKPaintStep> initWithData(const PaintStepData& data);

    const platform::Color& color() const { return color_; }
    platform::Point start() const { return start_; }
    platform::Point end() const { return end_; }
    bool eraser() const { return eraser_; }
    float pointSize() const { return pointSize_; }
    float hardness() const { return hardness_; }
    float alpha() const { return alpha_; }
    float brushPixelStep() const { return brushPixelStep_; }

    // The array form: start and end as text ("{x, y}"), the colour's red,
    // green, blue and alpha, point size, hardness, eraser (a flag), alpha
    // and pixel step.
    PaintStepData data() const;

    friend bool operator==(const AKPaintStep&, const AKPaintStep&) = default;

private:
    AKPaintStep() = default;
    platform::Color color_;
    platform::Point start_, end_;
    bool eraser_ = false;
    float pointSize_ = 0, hardness_ = 0, alpha_ = 0, brushPixelStep_ = 0;
};

// A point as text, "{x, y}", and back; none for text of another form.
std::string stringFromPoint(platform::Point p);
bool pointFromString(const std::string& text, platform::Point& p);

// The canvas's steps in recording order.
class AKPaintSession {
public:
    AKPaintSession() = default;
    // init followed by setDataArray.
    static std::unique_ptr<AKPaintSession> initWithDataArray(const std::vector<PaintStepData>& dataArray);

    const AKPaintSteps& steps() const { return steps_; }
    void setSteps(AKPaintSteps steps) { steps_ = std::move(steps); }
    void addStep(std::shared_ptr<AKPaintStep> step);
    void clear() { steps_.clear(); }

    // Clears, then appends a step made from each element in order; an
    // element that is not a step's array form is left out.
    void setDataArray(const std::vector<PaintStepData>& dataArray);
    std::vector<PaintStepData> dataArray() const;

private:
    AKPaintSteps steps_;
};

}  // namespace tools
