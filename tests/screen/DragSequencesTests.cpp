// Randomized sequences of real drags on every tool the user drags: the oval,
// the two bands, the crop frame, the auto rectangle, the blend band, the
// overlay shape and the text box, on canvases of every aspect from 1:20 to
// 20:1 and the sizes the editing screen gives its preview. A seeded
// generator draws 5 to 40 steps: drags that take a handle, a bar, a corner
// or the body and end anywhere (often far outside the canvas and the
// window), slow drags that stop a part right at its limit, clicks, values
// typed into the tool's own fields, and resizes of the window, after which
// the tool is laid again by the screen's own lay rules. After every step
// each part must take a real press and drag (the tool moved by its body
// first where the part lies off the canvas), and the tool's mask must be a
// mask of its shape; at the end the test brings the tool back by real drags
// and takes every part once more.
//
// A failure prints its seed and its steps. Set VISTRANE_DRAG_SEED to start
// every tool's sequences from that seed (with a filter, one tool's) and
// VISTRANE_DRAG_SEQUENCES to run more or fewer of them; a seed that failed
// once is kept in kKeptSeeds.

#include "tests/tools/ToolFixture.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <numeric>
#include <optional>
#include <random>
#include <sstream>

#include <QLineEdit>

#include "controls/ControlClasses.h"
#include "engine/AddOverlayObject.h"
#include "engine/ApplicationState.h"
#include "engine/CropObject.h"
#include "engine/FilterCustomization.h"
#include "platform/ui/Button.h"
#include "platform/ui/NotificationCenter.h"
#include "platform/ui/Slider.h"
#include "resources/OverlayShapes.h"
#include "resources/ui/ToolPanels.h"
#include "screen/ShapeLaying.h"
#include "tests/support/CaseNames.h"
#include "tests/support/Fixtures.h"
#include "tools/CropRectView.h"
#include "tools/ImageWatermarkView.h"
#include "tools/TextWatermarkView.h"
#include "tools/ToolClasses.h"

using namespace platform;
using tools_tests::CountingDelegate;

namespace {

// Checks once held back while a tool broke them, all on now: a check that
// must be held back again for a while is turned off here, with its reason.
// The text box's rotate handle and close cross in reach of a short view at
// large sizes.
constexpr bool kCheckRotateHandle = true;
// A typed size grows the text box about its centre, not its origin.
constexpr bool kCheckCentreAfterTypedSize = true;
// The overlay's marks leave a small shape's body a place to press.
constexpr bool kCheckBodyUnderMarks = true;
// A band's bars keep a place of their own to press where they would pile
// up (a band laid on a short canvas, a panorama).
constexpr bool kCheckBarsApart = true;
// The blend band's bars keep a place of their own at its lowest height.
constexpr bool kCheckBlendBarsApart = true;
// A corner rectangle laid under its least size (a crop frame on a
// panorama, an auto rectangle scaled by a smaller window) keeps its corners
// apart and can still be shaped.
constexpr bool kCheckFrameLaidUnderItsLeastSize = true;
// A crop frame scaled by a resize against the preview's edge keeps corners
// that take a step (one scaled a rounding past the edge took none).
constexpr bool kCheckFrameRelaidAgainstAnEdge = true;

// The preview sizes the editing screen gives, measured once on it (the
// preview container is the window less 240 x 110 points, the photo fitted
// into it): a 3:2 photo and an 8000 x 400 panorama in windows of 1220 x 700,
// 1728 x 972 and the test display's full 1920 x 1080, and the panorama
// turned upright in the two larger.
const Size kScreenPreviews[] = {{885, 590}, {1293, 862}, {1455, 970}, {980, 49},
                                {1488, 74.4}, {1680, 84}, {43.1, 862}, {48.5, 970}};
// The largest canvas the test display (1920 x 1080) holds whole, as tall as
// the full-screen preview.
constexpr double kWidest = 1900, kTallest = 970;

// ---- The generator

class Draw {
public:
    explicit Draw(uint64_t seed) : engine_(seed) {}
    int between(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(engine_); }
    double real(double lo, double hi) { return std::uniform_real_distribution<double>(lo, hi)(engine_); }
    bool chance(double p) { return real(0, 1) < p; }
    // A canvas size a user's window gives the preview: one the screen was
    // seen to give, or any aspect from 1:20 to 20:1 from 110 points on the
    // short side up to the full-screen preview.
    // Most are small, as drawing a large canvas is slow; the shorter side
    // goes under 110 points only where the display holds no taller one.
    Size canvasSize() {
        if (chance(0.15)) return kScreenPreviews[size_t(between(0, int(std::size(kScreenPreviews)) - 1))];
        const double aspect = std::exp(real(std::log(1.0 / 20), std::log(20.0)));  // width over height
        const double fit = std::min(kWidest / aspect, kTallest);                    // the tallest such canvas's height
        const double shortest = std::min(110.0, std::min(fit, fit * aspect));
        const double longestShort = std::min(fit, fit * aspect);
        const double shorter = std::exp(real(std::log(shortest), std::log(longestShort)));
        const double h = aspect >= 1 ? shorter : shorter / aspect;
        return Size(std::max(1.0, std::round(h * aspect)), std::max(1.0, std::round(h)));
    }

    // A size of the same shape as `was`, as a resize gives the preview of
    // one photo: larger or smaller, never past the full-screen preview.
    Size canvasSizeLike(Size was) {
        const double hi = std::min(kWidest / was.width, kTallest / was.height);
        const double lo = std::min({110.0 / std::min(was.width, was.height), hi, 1.0});
        const double scale = std::exp(real(std::log(lo), std::log(hi)));
        return Size(std::max(1.0, std::round(was.width * scale)), std::max(1.0, std::round(was.height * scale)));
    }

private:
    std::mt19937_64 engine_;
};

std::string text(Point p) {
    std::ostringstream out;
    out << "(" << p.x << ", " << p.y << ")";
    return out.str();
}

std::string text(const Rect& r) {
    std::ostringstream out;
    out << "(" << r.x() << ", " << r.y() << ", " << r.width() << ", " << r.height() << ")";
    return out.str();
}

// The rects agree to rounding: a move in many steps adds them one by one.
bool same(const Rect& a, const Rect& b) {
    auto close = [](double x, double y) { return std::abs(x - y) < 1e-6; };
    return close(a.x(), b.x()) && close(a.y(), b.y()) && close(a.width(), b.width()) && close(a.height(), b.height());
}

// ---- The canvas and the pointer

// A window whose content holds the tool's view at the canvas's size; the
// pointer goes in through the window system's entry, in the tool's points
// (y up), so Qt finds the part under it and grabs it for the drag.
class Canvas {
public:
    Canvas() : window_(Rect(0, 0, 640, 480), ui::BorderlessWindowMask) {}
    ui::Window& window() { return window_; }
    void show() {
        window_.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&window_));
    }
    // The view the tool lies in, and its size.
    void setView(ui::View* view) { view_ = view; }
    Size size() const { return size_; }
    // The window takes the canvas's size, as the screen's preview follows
    // the window's.
    void setSize(Size size) {
        size_ = size;
        const Rect f = window_.frame();
        window_.setFrame(Rect(f.x(), f.y(), size.width, size.height), true);
        if (view_) view_->setFrame(Rect(0, 0, size.width, size.height));
        const bool taken = testing_support::runEventsUntil(
            // To the pixel: a canvas a half point wide is laid on whole ones.
            [&] { return std::abs(window_.QWidget::width() - size.width) < 1 && std::abs(window_.QWidget::height() - size.height) < 1; },
            2000);
        EXPECT_TRUE(taken) << "the window did not take the size " << size.width << " x " << size.height;
    }
    Rect bounds() const { return Rect(0, 0, size_.width, size_.height); }

    QPoint at(Point p) const {
        const QPoint local(int(std::lround(p.x)), int(std::lround(size_.height - p.y)));
        return view_ ? view_->mapTo(view_->QWidget::window(), local) : local;
    }
    void press(Point p) { QTest::mousePress(window_.windowHandle(), Qt::LeftButton, {}, at(p)); }
    void moveTo(Point p) { QTest::mouseMove(window_.windowHandle(), at(p)); }
    void release(Point p) { QTest::mouseRelease(window_.windowHandle(), Qt::LeftButton, {}, at(p)); }
    void drag(Point from, const std::vector<Point>& through) {
        press(from);
        for (Point p : through) moveTo(p);
        release(through.empty() ? from : through.back());
    }
    // Whether a press at the point takes the part: a drag of `by` and
    // back, or the other way and back, changes what `shape` reads.
    template <class Shape>
    bool takes(Point at, Point by, Shape shape) {
        const auto before = shape();
        press(at);
        moveTo(at + by);
        bool taken = !(shape() == before);
        moveTo(at);
        if (!taken) {
            moveTo(at + by * -1);
            taken = !(shape() == before);
            moveTo(at);
        }
        release(at);
        return taken;
    }
    // A drag in steps of at most `step` points, as a hand moves.
    void dragSteadily(Point from, Point to, double step = 8) {
        const double d = std::hypot(to.x - from.x, to.y - from.y);
        const int n = std::max(1, int(std::ceil(d / step)));
        std::vector<Point> through;
        for (int i = 1; i <= n; ++i) through.push_back(from + (to - from) * (double(i) / n));
        drag(from, through);
    }

private:
    ui::Window window_;
    ui::View* view_ = nullptr;
    Size size_{400, 300};
};

// ---- Reach

// A part the pointer takes: its frame in the tool's points and the frames
// of the parts laid over it, which take the presses there.
struct Part {
    std::string name;
    Rect frame;
    std::vector<Rect> over;
};

// The moves of the tool's body that the tool would take, as ranges.
struct Moves {
    double xlo = 0, xhi = 0, ylo = 0, yhi = 0;
};

// A press point of the part on the canvas after a move the tool takes, and
// that move.
struct Reach {
    Point at, move;
};

// Whole points at least one point inside the part and the canvas, so the
// pointer, which moves by whole points, lands on them.
std::optional<Reach> reach(const Part& part, const Moves& moves, Size canvas) {
    const Rect f = part.frame;
    if (!(f.width() >= 2 && f.height() >= 2)) return std::nullopt;
    const double sx = f.width() > 40 ? 5 : 0.5, sy = f.height() > 40 ? 5 : 0.5;
    // A widget lies on whole pixels, its frame rounded: a press on a part
    // that large keeps clear of its rounded edges.
    const double mx = f.width() >= 10 ? 3 : 1, my = f.height() >= 10 ? 3 : 1;
    for (double y = f.y() + my; y <= f.maxY() - my; y += sy)
        for (double x = f.x() + mx; x <= f.maxX() - mx; x += sx) {
            const Point p(x, y);
            if (std::any_of(part.over.begin(), part.over.end(),
                            [&](const Rect& r) { return r.insetBy(-1, -1).contains(p); }))
                continue;
            // A move that puts p a point inside the canvas, on whole points.
            const double xlo = std::max(moves.xlo, 1 - p.x), xhi = std::min(moves.xhi, canvas.width - 1 - p.x);
            const double ylo = std::max(moves.ylo, 1 - p.y), yhi = std::min(moves.yhi, canvas.height - 1 - p.y);
            const double mx = std::clamp(0.0, std::ceil(xlo), std::floor(xhi)), my = std::clamp(0.0, std::ceil(ylo), std::floor(yhi));
            if (!(mx >= xlo && mx <= xhi && my >= ylo && my <= yhi)) continue;
            return Reach{Point(p.x + mx, p.y + my), Point(mx, my)};
        }
    return std::nullopt;
}

// The parts in their drawing order: each lies under the ones after it.
std::vector<Part> partsOf(const std::vector<ui::View*>& views, const std::vector<std::string>& names) {
    std::vector<Part> parts;
    for (size_t i = 0; i < views.size(); ++i) {
        Part p{i < names.size() ? names[i] : std::to_string(views[i]->tag()), views[i]->frame(), {}};
        for (size_t j = i + 1; j < views.size(); ++j) p.over.push_back(views[j]->frame());
        parts.push_back(p);
    }
    return parts;
}

// A point of the canvas, a point inside it, that no part takes and that
// passes the test; none when a few hundred tries find none.
std::optional<Point> bodyPoint(const std::vector<Part>& parts, Size canvas, Draw& draw,
                               const std::function<bool(Point)>& inBody, std::optional<Rect> within = std::nullopt) {
    Rect area(2, 2, canvas.width - 4, canvas.height - 4);
    if (within) area = area.intersection(*within);
    if (!(area.width() > 0 && area.height() > 0)) return std::nullopt;
    for (int tries = 0; tries < 400; ++tries) {
        const Point p(std::round(draw.real(area.x(), area.maxX())), std::round(draw.real(area.y(), area.maxY())));
        if (!inBody(p)) continue;
        if (std::any_of(parts.begin(), parts.end(), [&](const Part& part) { return part.frame.insetBy(-2, -2).contains(p); }))
            continue;
        return p;
    }
    return std::nullopt;
}

// ---- The mask oracle

// Light of a mask at a point of the tool (y up), 0 black to 255 white.
int lightAt(const Image& mask, Point p, Size canvas) {
    const int column = int(std::floor(p.x * mask.pixelsWide() / canvas.width));
    const int row = int(std::floor((canvas.height - p.y) * mask.pixelsHigh() / canvas.height));
    return testing_support::pixelAt(mask, std::clamp(column, 0, mask.pixelsWide() - 1),
                                    std::clamp(row, 0, mask.pixelsHigh() - 1))
        .r;
}

// What a tool is to show at a point of its mask.
enum class Focus { Sharp, Background, Either };

// The mask against what the shape says at points across the canvas: dark
// where the region stays sharp, white where the background effect is full.
std::string maskAgrees(const ImageRef& mask, Size canvas, const std::function<Focus(Point)>& expected,
                       const char* what) {
    if (!mask) return std::string("no ") + what;
    for (double y = 3.5; y < canvas.height; y += 9)
        for (double x = 3.5; x < canvas.width; x += 11) {
            const Point p(x, y);
            const Focus f = expected(p);
            if (f == Focus::Either) continue;
            const int light = lightAt(*mask, p, canvas);
            if (f == Focus::Sharp && light > 60)
                return std::string(what) + " is not dark at " + text(p) + " (" + std::to_string(light) + ")";
            if (f == Focus::Background && light < 225)
                return std::string(what) + " is not white at " + text(p) + " (" + std::to_string(light) + ")";
        }
    return {};
}

// ---- The tools

struct Grip {
    std::string name;
    Point at;
};

// A press on each part that lies on the canvas now.
std::vector<Grip> gripsOn(const std::vector<Part>& parts, Size canvas) {
    std::vector<Grip> g;
    for (const Part& p : parts)
        if (auto r = reach(p, {}, canvas)) g.push_back({p.name, r->at});
    return g;
}

// One tool on the canvas as a driver of the sequences sees it.
class Driver {
public:
    explicit Driver(Canvas& canvas) : canvas_(canvas) {}
    virtual ~Driver() { canvas_.setView(nullptr); }
    // Puts the tool up at the canvas's size.
    virtual void lay(Draw& draw) = 0;
    // Lays the tool again after the canvas went from `was` to its size, as
    // the editing screen does at the end of a window resize.
    virtual void relay(Size was) = 0;
    // Whether a resize keeps the canvas's shape, as the screen's preview of
    // one photo does; the other tools take any shape.
    virtual bool keepsShape() const { return false; }
    // What a press may take now: points on the canvas, each on a part or
    // on the body.
    virtual std::vector<Grip> grips(Draw& draw) = 0;
    // A drag or a click is about to begin.
    virtual void aboutToDrag() {}
    // The pointer's steps in a slow drag: a point or two, or more where each
    // step redraws a costly picture.
    virtual double slowStep(Draw& draw) { return draw.between(1, 2); }
    // Types a value into one of the tool's fields, as the user does; what
    // was typed where, or nothing when the tool has no fields.
    virtual std::string type(Draw&) { return {}; }
    // Where the checks write the drags they make.
    void setLog(std::ostringstream* log) { log_ = log; }
    // What is wrong now, or nothing.
    // What is wrong now, or nothing: each part must take a real drag, the
    // tool moved by its body first where the part lies off the canvas.
    virtual std::string check(Draw& draw) = 0;
    // Brings the tool back and takes every part once more, by drags alone;
    // what failed, or nothing.
    virtual std::string recover(Draw& draw) = 0;
    // The shape in words.
    virtual std::string shape() const = 0;

protected:
    void note(const std::string& what) {
        if (log_) *log_ << "     (" << what << ")\n";
    }
    Canvas& canvas_;
    std::ostringstream* log_ = nullptr;
};

// The drivers of the tools that the tool host carries.
class HostDriver : public Driver {
public:
    explicit HostDriver(Canvas& canvas) : Driver(canvas) {
        host_ = new tools::TouchDrawView(canvas.bounds());
        canvas.window().contentView()->addSubview(host_);
        canvas.setView(host_);
        host_->setDelegate(&delegate_);
    }
    ~HostDriver() override {
        host_->setDelegate(nullptr);
        host_->removeFromSuperview();
        delete host_;
    }

protected:
    // The mask is drawn and read only when the shape or the canvas changed
    // since it was last found true: drawing it is the costly part of a step.
    bool maskChecked(const std::string& shape) {
        std::ostringstream key;
        key << shape << " on " << canvas_.size().width << " x " << canvas_.size().height;
        if (key.str() == checkedMask_) return true;
        checkedMask_ = key.str();
        return false;
    }
    // Waits for the report a new overlay makes of itself and for the host's
    // own set-up steps, which would set the shape again under a drag.
    void settleNew(const char* report) {
        const int before = report ? delegate_.count(report) : 0;
        testing_support::runEventsUntil(
            [&] { return (!report || delegate_.count(report) > before) && host_->setUpStepsPending() == 0; }, 5000);
    }
    tools::TouchDrawView* host_ = nullptr;
    CountingDelegate delegate_;
    std::string checkedMask_;
};

// The drag a step makes, printed as it is made.
struct Stroke {
    std::string grip;
    Point from;
    std::vector<Point> through;
};

// The oval of the circular mode.
class OvalDriver : public HostDriver {
public:
    using HostDriver::HostDriver;
    void lay(Draw&) override { place(screen::defaultOvalFrame(canvas_.size())); }
    void relay(Size was) override {
        const Rect r = host_->getOvalRect();
        host_->setFrame(canvas_.bounds());
        place(screen::frameOnPreview(r, was, canvas_.size()));
    }
    std::vector<Grip> grips(Draw& draw) override {
        const std::vector<Part> ps = parts();
        std::vector<Grip> g = gripsOn(ps, canvas_.size());
        const Rect r = host_->getOvalRect();
        if (auto p = bodyPoint(ps, canvas_.size(), draw, [&](Point q) { return r.contains(q); })) g.push_back({"body", *p});
        if (auto p = bodyPoint(ps, canvas_.size(), draw, [&](Point q) { return !r.contains(q); }))
            g.push_back({"outside the oval", *p});
        return g;
    }
    std::string check(Draw& draw) override {
        const Rect r = host_->getOvalRect();
        if (!canvas_.bounds().contains(r.center())) return "the oval's centre " + text(r.center()) + " is off the canvas";
        // Every handle on the canvas takes a drag; an axis with none there
        // has one that a move of the oval brings onto it (the oval may grow
        // to four canvases, so not every handle can come back).
        for (bool wide : {true, false}) {
            bool onCanvas = false;
            for (size_t k = 0; k < parts().size(); ++k) {
                const Part p = parts()[k];
                if (isWide(p) != wide) continue;
                if (!reach(p, {}, canvas_.size())) continue;
                onCanvas = true;
                if (std::string wrong = probe(k, draw); !wrong.empty()) return wrong;
            }
            if (onCanvas) continue;
            std::optional<size_t> handle;
            for (size_t k = 0; k < parts().size() && !handle; ++k)
                if (isWide(parts()[k]) == wide && reach(parts()[k], moves(), canvas_.size())) handle = k;
            if (!handle) return std::string("no ") + (wide ? "horizontal" : "vertical") + " handle is within reach";
            if (std::string wrong = probe(*handle, draw); !wrong.empty()) return wrong;
        }
        if (maskChecked(shape())) return {};
        const Rect s = tools::smallOvalFrameFor(host_->getOvalRect());  // as the checks left it
        const Point c = s.center();
        const double a = s.width() / 2, b = s.height() / 2;
        return maskAgrees(host_->maskImageWithOval(), canvas_.size(),
                          [&](Point p) {
                              const double inside = std::pow((p.x - c.x) / a, 2) + std::pow((p.y - c.y) / b, 2);
                              const double halo = std::pow((p.x - c.x) / (a + 32), 2) + std::pow((p.y - c.y) / (b + 32), 2);
                              return inside < 0.8 ? Focus::Sharp : halo > 1 ? Focus::Background : Focus::Either;
                          },
                          "the oval's mask");
    }
    std::string recover(Draw& draw) override {
        const Size s = canvas_.size();
        for (bool wide : {true, false}) {
            // A handle of the axis, the centre moved until it is on the canvas.
            std::optional<Reach> found = axisReach(wide);
            if (!found) return "no handle to take";
            if (std::string wrong = moveBody(found->move, draw); !wrong.empty()) return wrong;
            const Rect before = host_->getOvalRect();
            const double size = wide ? before.width() : before.height(), wanted = (wide ? s.width : s.height) / 2;
            // No smaller than the oval's least size allows.
            const double least = 50 + 6;
            if (size > wanted && size > least + 2) {
                // Inward, towards the centre: each edge moves by the pointer's step.
                std::optional<Reach> grip = axisReach(wide);
                if (!grip || grip->move != Point(0, 0)) return "the handle went out of reach again";
                const Point c = host_->getOvalRect().center();
                const bool lowSide = wide ? grip->at.x < c.x : grip->at.y < c.y;
                const double by = std::round((size - std::max(wanted, least)) / 2) * (lowSide ? 1 : -1);
                canvas_.dragSteadily(grip->at, grip->at + (wide ? Point(by, 0) : Point(0, by)), 40);
                const Rect after = host_->getOvalRect();
                if (!((wide ? after.width() : after.height()) < size - 1))
                    return std::string("the ") + (wide ? "width " : "height ") + "could not be made smaller";
            }
            // The centre back to the middle of the canvas.
            const Point c = host_->getOvalRect().center();
            if (std::string wrong = moveBody(Point(std::round(s.width / 2 - c.x), std::round(s.height / 2 - c.y)), draw);
                !wrong.empty())
                return wrong;
        }
        // Every handle is taken: 4 points out and back.
        for (size_t k = 0; k < parts().size(); ++k) {
            if (std::optional<Reach> m = reach(parts()[k], moves(), s); m && m->move != Point(0, 0))
                if (std::string wrong = moveBody(m->move, draw); !wrong.empty()) return wrong;
            const Part p = parts()[k];
            std::optional<Reach> r = reach(p, {}, s);
            if (!r) return p.name + " is out of reach";
            const int tag = std::stoi(p.name.substr(7));
            const bool wide = (tag - 1000) % 2 == 0;
            const Rect before = host_->getOvalRect();
            const Point out = wide ? Point(r->at.x < before.center().x ? -4 : 4, 0) : Point(0, r->at.y < before.center().y ? -4 : 4);
            canvas_.press(r->at);
            canvas_.moveTo(r->at + out);
            const Rect moved = host_->getOvalRect();
            canvas_.moveTo(r->at);
            canvas_.release(r->at);
            if (moved == before) return p.name + " did not take the drag";
        }
        return {};
    }
    std::string shape() const override { return "oval " + text(host_->getOvalRect()); }

private:
    void place(const Rect& r) {
        host_->drawOval(r);
        settleNew("oval");
    }
    std::vector<Part> parts() const {
        std::vector<ui::View*> views;
        std::vector<std::string> names;
        for (tools::PointButton* b : host_->oval()->arrOvalPoints()) {
            views.push_back(b);
            names.push_back("handle " + std::to_string(b->tag()));
        }
        return partsOf(views, names);
    }
    // The centre can go anywhere on the canvas.
    Moves moves() const {
        const Point c = host_->getOvalRect().center();
        const Size s = canvas_.size();
        return {0.5 - c.x, s.width - 0.5 - c.x, 0.5 - c.y, s.height - 0.5 - c.y};
    }
    std::optional<Reach> axisReach(bool wide) const {
        for (const Part& p : parts()) {
            if (isWide(p) != wide) continue;
            if (auto r = reach(p, moves(), canvas_.size())) return r;
        }
        return std::nullopt;
    }
    static bool isWide(const Part& p) { return (std::stoi(p.name.substr(7)) - 1000) % 2 == 0; }
    // The handle takes a drag out and back, the oval moved by its body
    // first when the handle lies off the canvas, and back after.
    std::string probe(size_t k, Draw& draw) {
        std::optional<Reach> r = reach(parts()[k], moves(), canvas_.size());
        if (!r) return parts()[k].name + " is out of reach";
        const Point moved = r->move;
        if (moved != Point(0, 0)) {
            note("the oval moved by " + text(moved) + " to take " + parts()[k].name);
            if (std::string wrong = moveBody(moved, draw); !wrong.empty()) return wrong;
            r = reach(parts()[k], {}, canvas_.size());
            if (!r) return parts()[k].name + " is not on the canvas after the move";
        }
        const Part p = parts()[k];
        const Rect o = host_->getOvalRect();
        const double out = 4;
        const Point by = isWide(p) ? Point(r->at.x < o.center().x ? -out : out, 0) : Point(0, r->at.y < o.center().y ? -out : out);
        if (!canvas_.takes(r->at, by, [&] { return host_->getOvalRect(); }))
            return p.name + " did not take a drag, oval " + text(o);
        if (moved != Point(0, 0)) return moveBody(moved * -1, draw);
        return {};
    }
    // Each step of a body drag must end inside the oval's rect as it is, so
    // the press lies well inside it and the steps are shorter than that.
    std::string moveBody(Point by, Draw& draw) {
        if (by == Point(0, 0)) return {};
        const Rect r = host_->getOvalRect();
        const double least = std::max(1.0, std::floor(std::min(r.width(), r.height()) / 4));
        for (double step : {40.0, 8.0, least}) {
            // A rect inset past its size would turn inside out.
            if (std::min(r.width(), r.height()) <= 2 * (step + 2)) continue;
            std::optional<Point> from = bodyPoint(
                parts(), canvas_.size(), draw, [&](Point q) { return r.insetBy(step + 2, step + 2).contains(q); }, r);
            if (!from) continue;
            canvas_.dragSteadily(*from, *from + by, step);
            break;
        }
        if (!same(host_->getOvalRect(), r.offsetBy(by.x, by.y))) return "the oval did not move by " + text(by);
        return {};
    }
};

// The band of the horizontal (3) and vertical (4) modes.
class BandDriver : public HostDriver {
public:
    BandDriver(Canvas& canvas, int type) : HostDriver(canvas), type_(type) {}
    void lay(Draw&) override {
        const screen::BandRects b =
            horizontal() ? screen::defaultHorizontalBand(canvas_.size()) : screen::defaultVerticalBand(canvas_.size());
        place(b.outer, b.inner);
    }
    // In fractions of the old canvas, as the screen keeps the band.
    void relay(Size was) override {
        auto fraction = [&](const Rect& r) {
            return Rect(r.x() / was.width, r.y() / was.height, r.width() / was.width, r.height() / was.height);
        };
        const screen::BandRects b = screen::relaidBand(fraction(host_->getLineRectOuterRect()),
                                                       fraction(host_->getLineRectInnerRect()), horizontal(), canvas_.size());
        host_->setFrame(canvas_.bounds());
        place(b.outer, b.inner);
    }
    std::vector<Grip> grips(Draw& draw) override {
        const std::vector<Part> ps = parts();
        std::vector<Grip> g = gripsOn(ps, canvas_.size());
        if (auto p = bodyPoint(ps, canvas_.size(), draw, [](Point) { return true; })) g.push_back({"body", *p});
        if (ui::View* marker = band()->viewWithTag(tools::LineRectView::kArrowTag)) {
            const Rect m = marker->frame().intersection(canvas_.bounds());
            if (m.width() > 4 && m.height() > 4) g.push_back({"arrow marker", Point(std::round(m.midX()), std::round(m.midY()))});
        }
        return g;
    }
    std::string check(Draw& draw) override {
        {
            const Rect o = host_->getLineRectOuterRect(), i = host_->getLineRectInnerRect();
            if (!(low(o) <= low(i) + 1e-6 && high(i) <= high(o) + 1e-6))
                return "the sharp band " + text(i) + " is not inside the feather band " + text(o);
        }
        // The inner bars where they are, or else from the middle of the
        // canvas, where they have room both ways; the band goes back after.
        for (const char* name : {"inner bar 1002", "inner bar 1003"}) {
            if (std::optional<Reach> r = reachOf(name); r && r->move == Point(0, 0))
                if (canvas_.takes(r->at, axisPoint(5), [&] { return std::pair(host_->getLineRectOuterRect(), host_->getLineRectInnerRect()); }))
                    continue;
            const Rect now = host_->getLineRectInnerRect();
            const Point toMiddle = axisPoint(std::round(extentOf(canvas_.size()) / 2 - (low(now) + high(now)) / 2));
            if (std::string wrong = probe(name, toMiddle, draw); !wrong.empty()) return wrong;
        }
        // The outer bars may lie off the canvas while the sharp band is
        // wide; one then comes back once it is narrowed, and that one
        // narrows the feather band until the other comes back too.
        int outerTaken = 0;
        for (const char* name : {"outer bar 1000", "outer bar 1001"}) {
            std::optional<Reach> r = reachOf(name);
            if (!r) continue;
            if (std::string wrong = probe(name, r->move, draw); !wrong.empty()) return wrong;
            ++outerTaken;
        }
        if (outerTaken == 0) {
            note("neither outer bar is within reach of a move: the sharp band narrowed");
            if (std::string wrong = narrowTheSharpBand(draw); !wrong.empty()) return wrong;
            for (const char* name : {"outer bar 1000", "outer bar 1001"})
                if (std::optional<Reach> r = reachOf(name)) {
                    if (std::string wrong = probe(name, r->move, draw); !wrong.empty()) return wrong;
                    ++outerTaken;
                }
            if (outerTaken == 0 && !kCheckBarsApart && extentOf(canvas_.size()) < 110) return {};
            if (outerTaken == 0 && !kCheckBarsApart) {
                // The inner bars may lie over both of a narrow band's outer bars.
                bool piled = false;
                for (const Part& p : parts())
                    if (p.name.find("outer") != std::string::npos)
                        piled = piled || reach(Part{p.name, p.frame, {}}, moves(host_->getLineRectInnerRect()), canvas_.size()).has_value();
                if (piled) return {};
            }
            if (outerTaken == 0)
                return "neither outer bar comes within reach, feather " + text(host_->getLineRectOuterRect()) + " sharp " +
                       text(host_->getLineRectInnerRect());
        }
        if (maskChecked(shape())) return {};
        const Rect o = host_->getLineRectOuterRect(), i = host_->getLineRectInnerRect();  // as the checks left them
        const double g = (low(i) - low(o)) / 3, fade = std::max(2 * g, 5 + g) + 3;
        const double mid = lengthOf(canvas_.size()) / 2;
        return maskAgrees(host_->maskImageWithLineRect(), canvas_.size(),
                          [&](Point p) {
                              // One line across the band's middle.
                              if (std::abs(alongOf(p) - mid) > 6) return Focus::Either;
                              const double t = acrossOf(p);
                              if (t > low(i) + 1 && t < high(i) - 1) return Focus::Sharp;
                              if (t < low(i) - fade || t > high(i) + fade) return Focus::Background;
                              return Focus::Either;
                          },
                          "the band's mask");
    }
    std::string recover(Draw& draw) override {
        if (std::string wrong = narrowTheSharpBand(draw); !wrong.empty()) return wrong;
        return recoverTheRest(draw);
    }
    // The sharp band narrowed by one of its bars, a few points at a time.
    // Wide, by long steps to a little over its least width; narrower than
    // that, a point at a time as far as it goes (the width it was laid at).
    std::string narrowTheSharpBand(Draw& draw) {
        for (const char* name : {"inner bar 1002", "inner bar 1003"}) {
            const Rect i = host_->getLineRectInnerRect();
            const double least = tools::LineRectView::kMinimumInnerExtent;
            std::optional<Reach> r = reachOf(name);
            if (!r) continue;
            if (std::string wrong = moveBody(r->move, draw); !wrong.empty()) return wrong;
            r = reachOf(name);
            if (!r || r->move != Point(0, 0)) return std::string(name) + " went out of reach after the move";
            const double sign = std::string(name) == "inner bar 1002" ? 1 : -1;
            Point at = r->at;
            if (extent(i) > least + 10) {
                canvas_.dragSteadily(at, at + axisPoint(sign * std::round((extent(i) - least - 6) / 2)), 20);
                if (!(extent(host_->getLineRectInnerRect()) < extent(i))) return std::string(name) + " did not narrow the band";
                r = reachOf(name);
                if (!r || r->move != Point(0, 0)) break;
                at = r->at;
            }
            // The rest a point at a time, down to the least width or the width it was laid at.
            const double rest = std::floor(extent(host_->getLineRectInnerRect()) / 2);
            canvas_.dragSteadily(at, at + axisPoint(sign * rest), 1);
            break;
        }
        return {};
    }
    std::string recoverTheRest(Draw& draw) {
        const double e = extentOf(canvas_.size());
        // An outer bar still off the canvas: the other one narrows the
        // feather band until it is back.
        for (auto [missing, other] : {std::pair{"outer bar 1000", "outer bar 1001"}, std::pair{"outer bar 1001", "outer bar 1000"}}) {
            if (reachOf(missing)) continue;
            std::optional<Reach> r = reachOf(other);
            if (!r) return std::string("neither outer bar is within reach, feather ") + text(host_->getLineRectOuterRect()) +
                           " sharp " + text(host_->getLineRectInnerRect());
            if (std::string wrong = moveBody(r->move, draw); !wrong.empty()) return wrong;
            r = reachOf(other);
            if (!r || r->move != Point(0, 0)) return std::string(other) + " went out of reach after the move";
            const Rect o = host_->getLineRectOuterRect(), i = host_->getLineRectInnerRect();
            const double gap = low(i) - low(o), inward = (std::string(other) == "outer bar 1000" ? 1 : -1) * (gap - 34);
            canvas_.dragSteadily(r->at, r->at + axisPoint(std::round(inward)), 20);
            if (!(extent(host_->getLineRectOuterRect()) < extent(o))) return std::string(other) + " did not narrow the feather band";
        }
        // Every bar taken, from the band in the middle or moved until the
        // bar is on the canvas: a few points one way, then the other, and
        // the rects must have changed.
        for (const char* name : {"outer bar 1000", "outer bar 1001", "inner bar 1002", "inner bar 1003"}) {
            const Rect i = host_->getLineRectInnerRect();
            if (std::string wrong = moveBody(axisPoint(std::round(e / 2 - (low(i) + high(i)) / 2)), draw); !wrong.empty())
                return wrong;
            std::optional<Reach> r = reachOf(name);
            if (!r) return std::string(name) + " is out of reach, feather " + text(host_->getLineRectOuterRect()) +
                           " sharp " + text(host_->getLineRectInnerRect());
            if (std::string wrong = moveBody(r->move, draw); !wrong.empty()) return wrong;
            r = reachOf(name);
            if (!r || r->move != Point(0, 0)) return std::string(name) + " went out of reach after the move";
            // Out and back, or the other way and back, so the band ends much as it was.
            const Rect o0 = host_->getLineRectOuterRect(), i0 = host_->getLineRectInnerRect();
            auto changed = [&] { return host_->getLineRectOuterRect() != o0 || host_->getLineRectInnerRect() != i0; };
            canvas_.press(r->at);
            canvas_.moveTo(r->at + axisPoint(5));
            bool taken = changed();
            canvas_.moveTo(r->at);
            if (!taken) {
                canvas_.moveTo(r->at + axisPoint(-5));
                taken = changed();
                canvas_.moveTo(r->at);
            }
            canvas_.release(r->at);
            if (!taken) return std::string(name) + " did not take the drag";
        }
        return {};
    }
    std::string shape() const override {
        return std::string(horizontal() ? "horizontal" : "vertical") + " band, feather " +
               text(host_->getLineRectOuterRect()) + " sharp " + text(host_->getLineRectInnerRect());
    }

private:
    bool horizontal() const { return type_ == 3; }
    tools::LineRectView* band() const { return host_->lineRectvw(); }
    double low(const Rect& r) const { return horizontal() ? r.y() : r.x(); }
    double high(const Rect& r) const { return horizontal() ? r.maxY() : r.maxX(); }
    double extent(const Rect& r) const { return horizontal() ? r.height() : r.width(); }
    double extentOf(Size s) const { return horizontal() ? s.height : s.width; }
    double lengthOf(Size s) const { return horizontal() ? s.width : s.height; }
    double acrossOf(Point p) const { return horizontal() ? p.y : p.x; }
    double alongOf(Point p) const { return horizontal() ? p.x : p.y; }
    Point axisPoint(double across) const { return horizontal() ? Point(0, across) : Point(across, 0); }
    Rect axisRect(double alongStart, double alongLength, double acrossStart, double acrossLength) const {
        return horizontal() ? Rect(alongStart, acrossStart, alongLength, acrossLength)
                            : Rect(acrossStart, alongStart, acrossLength, alongLength);
    }
    void place(const Rect& outer, const Rect& inner) {
        host_->updateLineRectOuterFrame(outer, inner, type_);
        settleNew("band");
    }
    std::vector<Part> parts() const {
        std::vector<ui::View*> bars;
        std::vector<std::string> names;
        for (ui::View* v : band()->handles())
            if (v->tag() >= 1000 && v->tag() <= 1003) {
                bars.push_back(v);
                names.push_back(std::string(v->tag() < 1002 ? "outer bar " : "inner bar ") + std::to_string(v->tag()));
            }
        return partsOf(bars, names);
    }
    // Body moves keep the sharp band strictly inside the canvas.
    Moves moves(const Rect& i) const {
        const double lo = -low(i) + 0.5, hi = extentOf(canvas_.size()) - high(i) - 0.5;
        return horizontal() ? Moves{0, 0, lo, hi} : Moves{lo, hi, 0, 0};
    }
    std::optional<Reach> reachOf(const std::string& name) const {
        for (const Part& p : parts())
            if (p.name == name) return reach(p, moves(host_->getLineRectInnerRect()), canvas_.size());
        return std::nullopt;
    }
    // The bar takes a drag a few points across and back, the band moved by
    // its body first and back after.
    std::string probe(const std::string& name, Point move, Draw& draw) {
        if (move != Point(0, 0)) {
            note("the band moved by " + text(move) + " to take " + name);
            if (std::string wrong = moveBody(move, draw); !wrong.empty()) return wrong;
        }
        std::optional<Reach> r = reachOf(name);
        if (!r || r->move != Point(0, 0))
            return name + " is out of reach, feather " + text(host_->getLineRectOuterRect()) + " sharp " +
                   text(host_->getLineRectInnerRect());
        // Across a canvas shorter than the least preview (a panorama's) an
        // outer bar may have no step left that its rules take.
        if (!canvas_.takes(r->at, axisPoint(5), [&] { return std::pair(host_->getLineRectOuterRect(), host_->getLineRectInnerRect()); }) &&
            !(extentOf(canvas_.size()) < 110 && !kCheckBarsApart))
            return name + " did not take a drag, feather " + text(host_->getLineRectOuterRect()) + " sharp " +
                   text(host_->getLineRectInnerRect());
        if (move != Point(0, 0)) return moveBody(move * -1, draw);
        return {};
    }
    std::string moveBody(Point by, Draw& draw) {
        if (by == Point(0, 0)) return {};
        const Rect o = host_->getLineRectOuterRect(), i = host_->getLineRectInnerRect();
        std::optional<Point> from = bodyPoint(parts(), canvas_.size(), draw, [](Point) { return true; });
        if (!from) return "no point of the band's body to press";
        canvas_.drag(*from, {*from + by});  // the band takes a move of any length
        if (!same(host_->getLineRectInnerRect(), i.offsetBy(by.x, by.y)) || !same(host_->getLineRectOuterRect(), o.offsetBy(by.x, by.y)))
            return "the band did not move by " + text(by);
        return {};
    }

    int type_;
};

// The corner rectangles: the crop frame (its ratio read from the crop
// settings) and the auto rectangle.
class CornerRectDriver : public HostDriver {
public:
    CornerRectDriver(Canvas& canvas, bool crop) : HostDriver(canvas), crop_(crop) {}
    double slowStep(Draw& draw) override { return draw.between(2, 5); }
    // A kept ratio would be stretched by a preview of another shape, which
    // the screen never gives one photo.
    bool keepsShape() const override { return crop_; }
    ~CornerRectDriver() override {
        if (crop_) engine::ApplicationState::shared().setCropObject(saved_);
    }
    void lay(Draw& draw) override {
        const Size s = canvas_.size();
        if (crop_) {
            saved_ = engine::ApplicationState::shared().cropObject();
            settings_ = std::make_shared<engine::CropObject>();
            settings_->cropRatioIndex = draw.chance(0.4) ? 0 : draw.between(1, 11);
            settings_->cropOrinetationIndex = draw.between(0, 1);
            const Rect box = engine::FilterCustomization::sharedInstance().getExtendRectForSelectedCropRatio(
                settings_->cropRatioIndex, settings_->cropOrinetationIndex, s);
            settings_->cropRect = box;
            settings_->cropContanerSize = s;
            engine::ApplicationState::shared().setCropObject(settings_);
            place(box);
        } else {
            // As the mode's entry lays it: 20 points in from every edge.
            place(Rect(20, 20, s.width - 40, s.height - 40));
        }
    }
    // The crop fields typed: a position of 0, negative or past the far
    // edge, a size past the limit or within it, each brought to the
    // nearest that fits as the screen brings a typed field; the tool then
    // lays the frame the fields give.
    std::string type(Draw& draw) override {
        if (!crop_) return {};
        const Size s = canvas_.size();
        const double W = std::max(1.0, std::floor(s.width)), H = std::max(1.0, std::floor(s.height));
        auto size = [&](double most, double room) {
            return draw.chance(0.4) ? room : std::min(room, double(draw.between(int(std::min(60.0, most)), int(most))));
        };
        auto place = [&](double extent, double length) {
            switch (draw.between(0, 3)) {
                case 0:
                case 1: return 0.0;                                   // typed 0, or negative
                case 2: return std::max(0.0, extent - length);        // typed past the far edge
                default: return double(draw.between(0, int(std::max(0.0, extent - length))));
            }
        };
        double w = size(W, W), h = size(H, H);
        if (settings_->cropRatioIndex > 0) {
            // A size typed under a ratio brings its partner along, held inside too.
            const double m = engine::FilterCustomization::sharedInstance().getHeightMultiplierRatioForCropRatio(
                settings_->cropRatioIndex, settings_->cropOrinetationIndex, settings_->cropRect.size);
            h = std::max(1.0, std::floor(w * m));
            if (h > H) h = H, w = std::max(1.0, std::floor(H / m));
        }
        const double x = place(W, w), y = place(H, h);
        const Rect r(x, y, std::max(1.0, std::min(w, W - x)), std::max(1.0, std::min(h, H - y)));
        settings_->cropRect = r;
        this->place(r);
        return "type the frame " + text(r);
    }
    void relay(Size was) override {
        const Rect r = screen::frameOnPreview(rect(), was, canvas_.size());
        host_->setFrame(canvas_.bounds());
        if (crop_) {
            settings_->cropRect = r;
            settings_->cropContanerSize = canvas_.size();
        }
        place(r);
    }
    std::vector<Grip> grips(Draw& draw) override {
        const std::vector<Part> ps = parts();
        std::vector<Grip> g = gripsOn(ps, canvas_.size());
        const Rect r = rect();
        if (auto p = bodyPoint(ps, canvas_.size(), draw, [&](Point q) { return r.contains(q); })) g.push_back({"body", *p});
        if (auto p = bodyPoint(ps, canvas_.size(), draw, [&](Point q) { return !r.contains(q); }))
            g.push_back({"outside the rectangle", *p});
        return g;
    }
    std::string check(Draw& draw) override {
        const Rect r = rect();
        const Size s = canvas_.size();
        // The crop frame is laid in single precision.
        if (!(r.x() >= -1e-4 && r.y() >= -1e-4 && r.maxX() <= s.width + 1e-4 && r.maxY() <= s.height + 1e-4))
            return "the rectangle " + text(r) + " left the canvas";
        // Each corner takes a drag, outward and back or inward and back; the
        // corners off the edges first, as the frame lies, before a corner on
        // an edge may move the frame off them.
        std::vector<size_t> order(parts().size());
        std::iota(order.begin(), order.end(), size_t(0));
        std::stable_partition(order.begin(), order.end(), [&](size_t k) { return !onAnEdge(parts()[k]); });
        bool movedOff = false;
        for (size_t i = 0; i < order.size(); ++i) {
            const size_t k = order[i];
            Part p = parts()[k];
            // A round handle takes presses near its centre only.
            p.frame = p.frame.insetBy(p.frame.width() * 0.3, p.frame.height() * 0.3);
            std::optional<Reach> at = reach(p, {}, s);
            const Rect now = rect();
            const bool laidUnder = now.width() <= tools::CropRectView::kMinimumWidth + 5 || now.height() <= tools::CropRectView::kMinimumHeight + 5;
            if (!at && laidUnder && !kCheckFrameLaidUnderItsLeastSize) return {};
            if (!at) return p.name + " is out of reach";
            // Diagonally, or along one edge where the other is held at its limit.
            const Point by(at->at.x < now.center().x ? -5 : 5, at->at.y < now.center().y ? -5 : 5);
            bool taken = false;
            // A step the corner's bounds refuse whole at 5 points may be taken at 1.
            for (Point way : {by, Point(by.x, 0), Point(0, by.y), by * 0.2, Point(by.x * 0.2, 0), Point(0, by.y * 0.2)})
                if (!taken) taken = canvas_.takes(at->at, way, [&] { return rect(); });
            // A frame laid under the corners' least size with no room to grow takes no step at all.
            if (!taken && laidUnder && !kCheckFrameLaidUnderItsLeastSize) return {};
            const bool againstAnEdge = std::abs(now.maxX() - s.width) < 1e-3 || std::abs(now.maxY() - s.height) < 1e-3 ||
                                       std::abs(now.x()) < 1e-3 || std::abs(now.y()) < 1e-3;
            if (!taken && againstAnEdge && !kCheckFrameRelaidAgainstAnEdge) return {};
            // A corner on the canvas's edge, of a frame at its least size,
            // has no way left to go: the frame is moved off the edges once,
            // and tried again. A corner off the edges, or of a frame that
            // spans the canvas and so cannot move off, must go as it is.
            const bool cornerOnAnEdge = onAnEdge(p);
            const bool spans = (now.x() < 1e-3 && now.maxX() > s.width - 1e-3) || (now.y() < 1e-3 && now.maxY() > s.height - 1e-3);
            if (!taken && cornerOnAnEdge && !spans && !movedOff) {
                movedOff = true;
                if (std::string wrong = toTheMiddle(draw); !wrong.empty()) return wrong;
                --i;
                continue;
            }
            if (!taken) return p.name + " did not take a drag at " + text(at->at) + " frame " + text(p.frame) + ", rectangle " + text(now);
        }
        return {};
    }
    std::string recover(Draw& draw) override {
        // Every corner takes a drag, the rectangle first moved to the middle
        // (against an edge a corner may have no way left to go): inward
        // when the rectangle is large, outward otherwise.
        if (std::string wrong = toTheMiddle(draw); !wrong.empty()) return wrong;
        if (std::string wrong = check(draw); !wrong.empty()) return wrong;
        // The body takes a move as well: a few points and back.
        if (std::string wrong = toTheMiddle(draw); !wrong.empty()) return wrong;
        const Rect r = rect();
        // Whole points: the pointer moves by them.
        const double step = std::max(1.0, std::floor(std::min({5.0, r.width() / 4, r.height() / 4})));
        std::optional<Point> from =
            bodyPoint(parts(), canvas_.size(), draw, [&](Point q) { return r.insetBy(step + 1, step + 1).contains(q); });
        // Towards a side with room: a rectangle that fills the canvas has none.
        const Size c = canvas_.size();
        const double bx = c.width - r.maxX() > step + 1 ? step : r.x() > step + 1 ? -step : 0;
        const double by = c.height - r.maxY() > step + 1 ? step : r.y() > step + 1 ? -step : 0;
        if (from && (bx != 0 || by != 0)) {
            canvas_.press(*from);
            canvas_.moveTo(*from + Point(bx, by));
            const Rect moved = rect();
            canvas_.moveTo(*from);
            canvas_.release(*from);
            const bool laidUnder = r.width() <= tools::CropRectView::kMinimumWidth + 5 || r.height() <= tools::CropRectView::kMinimumHeight + 5;
            if (!same(moved, r.offsetBy(bx, by)) && !(laidUnder && !kCheckFrameLaidUnderItsLeastSize))
                return "the body did not take a move from " + text(r);
        }
        return {};
    }
    std::string shape() const override {
        std::string s = (crop_ ? "crop frame " : "auto rectangle ") + text(rect());
        if (crop_ && settings_)
            s += ", ratio " + std::to_string(settings_->cropRatioIndex) + " orientation " +
                 std::to_string(settings_->cropOrinetationIndex);
        return s;
    }

private:
    Rect rect() const { return crop_ ? host_->getCropRect() : host_->getAutoRect(); }
    bool onAnEdge(const Part& corner) const {
        const Rect r = rect();
        const Size s = canvas_.size();
        const int tag = std::stoi(corner.name.substr(corner.name.rfind(' ') + 1));
        const Point c(tools::isLeftCornerTag(tag) ? r.x() : r.maxX(), tools::isBottomCornerTag(tag) ? r.y() : r.maxY());
        return std::abs(c.x) < 1e-3 || std::abs(c.x - s.width) < 1e-3 || std::abs(c.y) < 1e-3 || std::abs(c.y - s.height) < 1e-3;
    }
    // Each step of a body drag must end inside the rectangle as it is:
    // short steps from a press well inside it.
    std::string toTheMiddle(Draw& draw) {
        const Rect r = rect();
        const Point by(std::round(canvas_.size().width / 2 - r.center().x), std::round(canvas_.size().height / 2 - r.center().y));
        if (std::abs(by.x) < 2 && std::abs(by.y) < 2) return {};
        const double step = std::max(1.0, std::min({30.0, r.width() / 4, r.height() / 4}));
        if (step < 4) return {};  // too thin to move in steps a hand would make: the corners alone must do
        std::optional<Point> from =
            bodyPoint(parts(), canvas_.size(), draw, [&](Point q) { return r.insetBy(step + 1, step + 1).contains(q); }, r);
        if (!from) return {};  // too small to hold a press: the corners alone must do
        canvas_.dragSteadily(*from, *from + by, step);
        if (!same(rect(), r.offsetBy(by.x, by.y))) return "the body did not move by " + text(by) + " from " + text(r);
        return {};
    }
    void place(const Rect& r) {
        if (crop_) {
            host_->drawCropRect(r);
            settleNew("crop");
        } else {
            host_->drawAutoRect(r);
            settleNew(nullptr);  // its report reaches the host's delegate only 0.2 s later
        }
    }
    std::vector<Part> parts() const {
        std::vector<ui::View*> views;
        std::vector<std::string> names;
        if (crop_) {
            for (tools::PointButton* b : host_->cropRectvw()->handles()) views.push_back(b);
        } else {
            for (tools::PointButton* b : host_->autoRectvw()->arrOvalPoints()) views.push_back(b);
        }
        for (ui::View* v : views) names.push_back("corner " + std::to_string(v->tag()));
        return partsOf(views, names);
    }

    bool crop_;
    std::shared_ptr<engine::CropObject> settings_, saved_;
};

// The blend band of the top/bottom blend.
class BlendDriver : public HostDriver {
public:
    using HostDriver::HostDriver;
    void lay(Draw&) override {
        const Size s = canvas_.size();
        place(Rect(-10, s.height / 3, s.width + 20, s.height / 3));
    }
    void relay(Size was) override {
        const Rect r = screen::relaidBlendBand(band()->outerRectFrame(), was, canvas_.size());
        host_->setFrame(canvas_.bounds());
        host_->clear();
        place(r);
    }
    std::vector<Grip> grips(Draw& draw) override {
        const std::vector<Part> ps = parts();
        std::vector<Grip> g = gripsOn(ps, canvas_.size());
        if (auto p = bodyPoint(ps, canvas_.size(), draw, [](Point) { return true; })) g.push_back({"body", *p});
        return g;
    }
    std::string check(Draw& draw) override {
        // Each edge bar takes a drag, the band moved by its body first where
        // the bar lies off the canvas, and back after.
        for (const char* name : {"bottom bar", "top bar"}) {
            std::optional<Reach> r = reachOf(name);
            if (!r) {
                // At its lowest height the band's bars lie over each other.
                const std::vector<Part> all = parts();
                Part alone = *std::find_if(all.begin(), all.end(), [&](const Part& p) { return p.name == name; });
                alone.over.clear();
                const bool piled = reach(alone, moves(), canvas_.size()).has_value();
                if (piled && !kCheckBlendBarsApart) continue;
                return std::string(name) + (piled ? " lies under the other bar" : " is out of reach") + ", band " +
                       text(band()->outerRectFrame());
            }
            const Point moved = r->move;
            if (moved != Point(0, 0)) {
                note("the blend band moved by " + text(moved) + " to take the " + name);
                if (std::string wrong = moveBody(moved, draw); !wrong.empty()) return wrong;
                r = reachOf(name);
                if (!r || r->move != Point(0, 0)) return std::string(name) + " went out of reach after the move";
            }
            const Rect before = band()->outerRectFrame();
            if (!canvas_.takes(r->at, Point(0, 3), [&] { return band()->outerRectFrame(); }))
                return std::string(name) + " did not take a drag, band " + text(before);
            if (moved != Point(0, 0))
                if (std::string wrong = moveBody(moved * -1, draw); !wrong.empty()) return wrong;
        }
        const Rect b = band()->outerRectFrame();
        if (maskChecked(shape())) return {};
        return maskAgrees(host_->maskImageWithBlendRect(), canvas_.size(),
                          [&](Point p) {
                              if (p.y < b.y() - 1) return Focus::Sharp;
                              // Black to 5 points into the band, or to its ramp's end.
                              if (p.y > std::max(b.y() + b.height() * 2 / 3, b.y() + 5) + 1) return Focus::Background;
                              return Focus::Either;
                          },
                          "the blend mask");
    }
    std::string recover(Draw& draw) override {
        // Bars lying over each other: the top one widens the band first.
        if (!kCheckBlendBarsApart && band()->outerRectFrame().height() < 3 * tools::BlendRectView::kBarThickness)
            if (std::optional<Reach> top = reachOf("top bar"); top && top->move == Point(0, 0)) {
                canvas_.dragSteadily(top->at, top->at + Point(0, top->at.y > canvas_.size().height / 2 ? -12 : 12), 2);
                note("the top bar widened the band");
            }
        for (const char* name : {"bottom bar", "top bar"}) {
            std::optional<Reach> r = reachOf(name);
            if (!r && !kCheckBlendBarsApart && band()->outerRectFrame().height() < 3 * tools::BlendRectView::kBarThickness) continue;
            if (!r) return std::string(name) + " is out of reach, band " + text(band()->outerRectFrame());
            if (r->move != Point(0, 0)) {
                const Rect b = band()->outerRectFrame();
                std::optional<Point> from = bodyPoint(parts(), canvas_.size(), draw, [](Point) { return true; });
                if (!from) return "no point of the band's body to press";
                canvas_.drag(*from, {*from + r->move});
                if (!same(band()->outerRectFrame(), b.offsetBy(0, r->move.y))) return "the band did not move by " + text(r->move);
                r = reachOf(name);
                if (!r || r->move != Point(0, 0)) return std::string(name) + " went out of reach after the move";
            }
            const Rect before = band()->outerRectFrame();
            canvas_.press(r->at);
            canvas_.moveTo(r->at + Point(0, 3));
            const Rect moved = band()->outerRectFrame();
            canvas_.moveTo(r->at + Point(0, -3));
            const Rect movedBack = band()->outerRectFrame();
            canvas_.release(r->at + Point(0, -3));
            if (moved == before && movedBack == before) return std::string(name) + " did not take the drag";
        }
        return {};
    }
    std::string shape() const override { return "blend band " + text(band()->outerRectFrame()); }

private:
    tools::BlendRectView* band() const { return host_->blendRectvw(); }
    void place(const Rect& r) {
        host_->drawBlendRect(r, tools::TouchDrawView::kStateBlend);
        settleNew("blend");
    }
    std::vector<Part> parts() const {
        std::vector<ui::View*> bars;
        std::vector<std::string> names;
        for (ui::View* v : band()->handles()) {
            bars.push_back(v);
            names.push_back(v->tag() == tools::BlendRectView::kBottomBarTag ? "bottom bar"
                            : v->tag() == tools::BlendRectView::kTopBarTag  ? "top bar"
                                                                            : "middle bar");
        }
        std::vector<Part> all = partsOf(bars, names);
        // The middle bar changes nothing: only the edge bars count.
        all.erase(std::remove_if(all.begin(), all.end(), [](const Part& p) { return p.name == "middle bar"; }), all.end());
        return all;
    }
    Moves moves() const {
        const Rect b = band()->outerRectFrame();
        return {0, 0, -b.y() + 0.5, canvas_.size().height - b.maxY() - 0.5};
    }
    std::string moveBody(Point by, Draw& draw) {
        const Rect b = band()->outerRectFrame();
        std::vector<Part> bars;  // the middle bar too: it takes a press and moves nothing
        for (ui::View* v : band()->handles()) bars.push_back({"", v->frame(), {}});
        std::optional<Point> from = bodyPoint(bars, canvas_.size(), draw, [](Point) { return true; });
        if (!from) return "no point of the band's body to press";
        canvas_.drag(*from, {*from + by});
        if (!same(band()->outerRectFrame(), b.offsetBy(0, by.y))) return "the band did not move by " + text(by);
        return {};
    }
    std::optional<Reach> reachOf(const std::string& name) const {
        for (const Part& p : parts())
            if (p.name == name) return reach(p, moves(), canvas_.size());
        return std::nullopt;
    }
};

// A tool's view on the canvas at its size, its parts and panel built as
// the interface file builds them.
template <class ToolView, class Build>
ToolView* laidWithPanel(Canvas& canvas, ui::TopLevelObjects& panels, Build build) {
    controls::registerControlClasses();
    tools::registerToolClasses();
    auto* tool = new ToolView(canvas.bounds());
    canvas.window().contentView()->addSubview(tool);
    canvas.setView(tool);
    resources::interface::Builder screen(nullptr);
    build(screen, tool);
    panels = screen.take();
    return tool;
}

// The overlay shape: its box moves by its body, its marks take presses and
// no drags; every release reports the shape mask, from the global queue.
class OverlayDriver : public Driver, tools::ImageWatermarkViewDelegate {
public:
    explicit OverlayDriver(Canvas& canvas) : Driver(canvas) {
        tool_ = laidWithPanel<tools::ImageWatermarkView>(
            canvas, panels_, [](resources::interface::Builder& b, ui::View* t) { resources::interface::buildOverlayTool(b, t); });
        tool_->setDelegate(this);
    }
    ~OverlayDriver() override {
        tool_->setDelegate(nullptr);
        testing_support::runEventsFor(20);  // renders still on their way find no delegate
        tool_->removeFromSuperview();
        delete tool_;
    }
    void overlayViewUpdated(const engine::AddOverlayObject& record, const ImageRef& mask, const ImageRef&) override {
        ++reports_;
        record_ = record;
        mask_ = mask;
    }
    void lay(Draw& draw) override {
        const std::vector<resources::OverlayShape> shapes = resources::overlayShapes();
        const Size s = canvas_.size();
        const Rect box = screen::defaultOverlayFrame(s);
        engine::AddOverlayObject o = engine::AddOverlayObject::initWithId(
            0, Rect(box.x() / s.width, box.y() / s.height, box.width() / s.width, box.height() / s.height));
        o.imgName = shapes[size_t(draw.between(0, int(shapes.size()) - 1))].imgName;
        o.percentSize = float(draw.chance(0.3) ? 10 : draw.between(10, 100));
        o.angle = float(draw.between(0, 359));
        o.alpha = 100;
        o.bgcolor = Color::white();
        load(o);
    }
    void relay(Size) override {
        tool_->setFrame(canvas_.bounds());
        load(record_);
    }
    // Each release asks for the pictures, which may come while the release
    // is still being handled; a later update outdates those of an earlier
    // one, so the one awaited is the first after the press that shows the
    // box where it is now.
    void aboutToDrag() override { awaited_ = reports_ + 1; }
    double slowStep(Draw& draw) override { return draw.between(3, 6); }
    // A size (10 to 100 percent, typed past both ends too) or an angle.
    std::string type(Draw& draw) override {
        const bool size = draw.chance(0.6);
        const char* sizes[] = {"10", "5", "0", "12", "25", "50", "100", "150"};
        const char* angles[] = {"0", "45", "90", "-30", "180", "359", "500", "271"};
        const std::string typed = size ? sizes[draw.between(0, 7)] : angles[draw.between(0, 7)];
        ui::TextField* field = size ? tool_->txtSizeImage() : tool_->txtRotateAngle();
        auto* editor = field->findChild<QLineEdit*>();
        if (!editor) return {};
        awaited_ = reports_ + 1;
        editor->setFocus();
        editor->selectAll();
        QTest::keyClicks(editor, QString::fromStdString(typed));
        tool_->applyTypedValues();  // as the field's delay would, now
        return "type " + typed + (size ? " into the size" : " into the angle");
    }
    std::vector<Grip> grips(Draw& draw) override {
        std::vector<Grip> g = gripsOn(parts(), canvas_.size());
        const Rect box = tool_->vwImageContainer()->frame();
        if (auto p = bodyPoint({}, canvas_.size(), draw, [&](Point q) { return !box.contains(q); }))
            g.push_back({"outside the shape", *p});
        return g;
    }
    std::string check(Draw& draw) override {
        const Rect box = tool_->vwImageContainer()->frame();
        if (!canvas_.bounds().contains(box.center())) return "the shape's centre " + text(box.center()) + " left the canvas";
        auto current = [&] {
            // The record's box is found from the box's centre mark, placed on whole points.
            const Size s = canvas_.size();
            const Rect r = record_.boundedRect;
            const bool here = std::abs(r.x() * s.width - box.x()) < 2 && std::abs(r.y() * s.height - box.y()) < 2 &&
                              std::abs(r.width() * s.width - box.width()) < 2 && std::abs(r.height() * s.height - box.height()) < 2;
            return reports_ >= awaited_ && here;
        };
        if (!testing_support::runEventsUntil(current, 20000))
            return "no report of the box where it is came, the last was of " + text(record_.boundedRect);
        (void)draw;
        // The mask is white away from the box and holds the shape inside it.
        const ImageRef mask = mask_;
        const Rect inset = box.insetBy(tools::ImageWatermarkView::kShapeInset, tools::ImageWatermarkView::kShapeInset);
        if (std::string wrong = maskAgrees(mask, canvas_.size(),
                                           [&](Point p) { return box.insetBy(-2, -2).contains(p) ? Focus::Either : Focus::Background; },
                                           "the shape mask");
            !wrong.empty())
            return wrong;
        if (inset.width() <= 0 || inset.height() <= 0) return takeTheBody();  // a box under twice the margin
        const Rect seen = inset.intersection(canvas_.bounds());
        if (seen.width() * seen.height() < 900) return takeTheBody();
        for (double y = seen.y() + 0.5; y < seen.maxY(); y += 2)
            for (double x = seen.x() + 0.5; x < seen.maxX(); x += 2)
                if (lightAt(*mask, Point(x, y), canvas_.size()) < 60) return takeTheBody();
        return "the shape mask shows no shape in " + text(seen);
    }
    std::string recover(Draw&) override {
        std::optional<Reach> r;
        for (const Part& p : parts())
            if (p.name == "shape") r = reach(p, {}, canvas_.size());
        if (!r) return takeTheBody();
        const Rect before = tool_->vwImageContainer()->frame();
        const Point middle(std::round(canvas_.size().width / 2), std::round(canvas_.size().height / 2));
        const Point by(r->at.x < middle.x ? 5 : -5, r->at.y < middle.y ? 5 : -5);
        canvas_.drag(r->at, {r->at + by});
        if (!same(tool_->vwImageContainer()->frame(), before.offsetBy(by.x, by.y))) return "the shape did not move by " + text(by);
        return {};
    }
    std::string shape() const override {
        return "shape " + record_.imgName.value_or("") + " box " + text(tool_->vwImageContainer()->frame()) + " at " +
               std::to_string(int(record_.angle)) + " degrees";
    }

private:
    // The body takes a drag a few points towards the middle and back.
    std::string takeTheBody() {
        const std::vector<Part> ps = parts();
        std::optional<Reach> r = reach(ps[0], {}, canvas_.size());
        if (!r) {
            // Its marks may cover all of a small shape's box.
            const bool underMarks = reach(Part{ps[0].name, ps[0].frame, {}}, {}, canvas_.size()).has_value();
            if (underMarks && !kCheckBodyUnderMarks) return {};
            return underMarks ? "the shape's body lies all under its marks" : "the shape's body is out of reach";
        }
        const Point middle(std::round(canvas_.size().width / 2), std::round(canvas_.size().height / 2));
        const Point by(r->at.x < middle.x ? 5 : -5, r->at.y < middle.y ? 5 : -5);
        const int before = reports_;
        if (!canvas_.takes(r->at, by, [&] { return tool_->vwImageContainer()->frame(); }))
            return "the shape's body did not take a drag";
        // Its release's report, so that none comes late for a later step.
        testing_support::runEventsUntil([&] { return reports_ > before; }, 20000);
        return {};
    }
    void load(const engine::AddOverlayObject& o) {
        awaited_ = reports_ + 1;
        tool_->initSetupWithObject(o);
        testing_support::runEventsUntil([&] { return reports_ >= awaited_; }, 20000);
    }
    // The body and the two marks over it, in the tool's points.
    std::vector<Part> parts() const {
        ui::View* box = tool_->vwImageContainer();
        std::vector<Part> ps;
        std::vector<Rect> marks;
        for (ui::View* mark : {tool_->btnScale(), tool_->btnRotate()})
            if (mark) marks.push_back(mark->convertRectToView(mark->bounds(), tool_));
        for (ui::View* v : box->subviews())
            if (dynamic_cast<ui::Button*>(v)) marks.push_back(v->convertRectToView(v->bounds(), tool_));
        ps.push_back({"shape", box->frame(), marks});
        // A mark takes the presses the marks laid after it leave it.
        ps.push_back({"scale mark", marks[0], std::vector<Rect>(marks.begin() + 1, marks.end())});
        ps.push_back({"rotate mark", marks[1], std::vector<Rect>(marks.begin() + 2, marks.end())});
        return ps;
    }

    tools::ImageWatermarkView* tool_ = nullptr;
    ui::TopLevelObjects panels_;
    engine::AddOverlayObject record_;
    ImageRef mask_;
    int reports_ = 0, awaited_ = 0;
};

// The text box: its drag cover moves it, its handle turns it, a click on a
// rendered record opens that record and a click elsewhere applies the look.
class TextDriver : public Driver {
public:
    explicit TextDriver(Canvas& canvas) : Driver(canvas) {
        tool_ = laidWithPanel<tools::TextWatermarkView>(
            canvas, panels_, [](resources::interface::Builder& b, ui::View* t) { resources::interface::buildTextTool(b, t); });
    }
    ~TextDriver() override {
        tool_->removeFromSuperview();
        delete tool_;
    }
    void lay(Draw& draw) override {
        tool_->setIsSetTextFieldEditable(true);
        tool_->enableTextEvents();
        const char* words[] = {"Hi", "Hello there", "A longer line of text", "Wide"};
        const int records = draw.between(1, 3);
        for (int k = 0; k <= records; ++k) {
            tool_->btnAddTextWatermarkTapped();
            tool_->textField()->setStringValue(words[draw.between(0, 3)]);
            tool_->sizeTextContainerFieldToFit();
            // Somewhere on the canvas, at some angle.
            const Rect box = tool_->vwTextContainer()->frame();
            const Size s = canvas_.size();
            tool_->vwTextContainer()->setFrameOrigin(
                Point(std::round(draw.real(10, s.width - 10) - box.width() / 2), std::round(draw.real(10, s.height - 10) - box.height() / 2)));
            tool_->sliderRotateAngle()->setDoubleValue(draw.chance(0.5) ? 0 : draw.between(0, 359));
            tool_->handleSliderRotationAngle();
            tool_->updateCenterValues();
            if (k < records) tool_->btnApplyTextWatermarkTapped();  // the last stays open
        }
    }
    void relay(Size) override {
        tool_->setFrame(canvas_.bounds());
        ui::NotificationCenter::defaultCenter().postNotificationName(tools::kNotificationWindowEndResizing);
    }
    double slowStep(Draw& draw) override { return draw.between(5, 10); }
    // A size up to 300 points (and past it) or an angle.
    std::string type(Draw& draw) override {
        if (!tool_->isEditorBoxShown()) return {};
        const bool size = draw.chance(0.6);
        const char* sizes[] = {"300", "250", "120", "40", "12", "1", "0", "400"};
        const char* angles[] = {"0", "90", "45", "180", "270", "359", "-20", "720"};
        const std::string typed = size ? sizes[draw.between(0, 7)] : angles[draw.between(0, 7)];
        ui::TextField* field = size ? tool_->txtFontSize() : tool_->txtRotateAngle();
        auto* editor = field->findChild<QLineEdit*>();
        if (!editor) return {};
        editor->setFocus();
        editor->selectAll();
        QTest::keyClicks(editor, QString::fromStdString(typed));
        tool_->applyTypedValues();  // as the field's delay would, now
        typedSize_ = size;
        sizeTyped_ = sizeTyped_ || size;
        return "type " + typed + (size ? " into the size" : " into the angle");
    }
    std::vector<Grip> grips(Draw& draw) override {
        std::vector<Grip> g;
        if (tool_->isEditorBoxShown()) {
            if (auto p = textGrip()) g.push_back({"the text", *p});
            if (auto p = onCanvas(shownCentreOf(tool_->vwRotate()))) g.push_back({"the rotate handle", *p});
            if (draw.chance(0.2))
                if (auto p = onCanvas(shownCentreOf(tool_->btnCross()))) g.push_back({"the close cross", *p});
        }
        const std::vector<tools::WatermarkRef> records = tool_->arrWatermarkObjects();
        for (size_t k = 0; k < records.size(); ++k)
            if (auto p = onCanvas(tool_->convertedRectToFrameBase(records[k]->boundedRect).center()))
                g.push_back({"record " + std::to_string(k), *p});
        if (auto p = bodyPoint({}, canvas_.size(), draw, [&](Point q) { return !occupied(q); }))
            g.push_back({"empty space", *p});
        return g;
    }
    std::string check(Draw& draw) override {
        const Size s = canvas_.size();
        if (tool_->isEditorBoxShown()) {
            const Point c = tool_->vwTextContainer()->frame().center();
            const bool on = c.x > 0 && c.x <= s.width && c.y > 0 && c.y <= s.height;
            // A typed size leaves the box's centre off the view until a drag brings it back.
            offAfterTypedSize_ = !on && (typedSize_ || offAfterTypedSize_);
            typedSize_ = false;
            if (!on && !(offAfterTypedSize_ && !kCheckCentreAfterTypedSize))
                return "the box's centre " + text(c) + " left the canvas";
            if (std::string wrong = takeTheBox(draw); !wrong.empty()) return wrong;
        }
        const std::vector<tools::WatermarkRef> records = tool_->arrWatermarkObjects();
        for (size_t k = 0; k <= records.size(); ++k) {
            ui::View* shown = tool_->renderedTextAt(k);
            if (k == records.size()) {
                if (shown) return "a rendered text without its record";
                break;
            }
            if (!shown || !tool_->renderedBackgroundAt(k)) return "record " + std::to_string(k) + " has no rendered box";
            const Rect r = tool_->convertedRectToFrameBase(records[k]->boundedRect);
            if (!(r.center().x > 0 && r.center().x <= s.width && r.center().y > 0 && r.center().y <= s.height) &&
                !(sizeTyped_ && !kCheckCentreAfterTypedSize))
                return "record " + std::to_string(k) + " lies off the canvas at " + text(r);
        }
        return {};
    }
    std::string recover(Draw&) override {
        if (!tool_->isEditorBoxShown()) {
            const std::vector<tools::WatermarkRef> records = tool_->arrWatermarkObjects();
            if (records.empty()) return {};
            std::optional<Point> p = onCanvas(tool_->convertedRectToFrameBase(records[0]->boundedRect).center());
            if (!p) return "record 0 is out of reach";
            canvas_.drag(*p, {});
            if (!tool_->isEditorBoxShown()) return "a click on record 0 opened no box";
        }
        // The text moves the box towards the middle.
        const Size s = canvas_.size();
        const Point middle(std::round(s.width / 2), std::round(s.height / 2));
        std::optional<Point> grip = textGrip();
        if (!grip && sizeTyped_ && !kCheckCentreAfterTypedSize) return {};
        if (!grip) return "the text is out of reach";
        const Point by = middle - tool_->vwTextContainer()->frame().center();
        Rect before = tool_->vwTextContainer()->frame();
        canvas_.dragSteadily(*grip, *grip + by, 30);
        if (std::hypot(by.x, by.y) >= 1 && tool_->vwTextContainer()->frame().origin == before.origin)
            return "the box did not move";
        // The handle turns it: a quarter turn from where it points.
        std::optional<Point> handle = onCanvas(shownCentreOf(tool_->vwRotate()));
        if (!handle && !kCheckRotateHandle) return {};
        if (!handle) return "the rotate handle is out of reach";
        const double turn = tool_->rotateAngle();
        const Point c = tool_->vwTextContainer()->frame().center();
        const Point v = *handle - c;
        const Point to = c + Point(-v.y, v.x);  // a quarter turn counter-clockwise
        canvas_.dragSteadily(*handle, to, 30);
        if (std::abs(tool_->rotateAngle() - turn) < 45) return "the handle did not turn the box";
        return {};
    }
    std::string shape() const override {
        std::string s = std::to_string(tool_->arrWatermarkObjects().size()) + " records";
        if (tool_->isEditorBoxShown())
            s += ", box " + text(tool_->vwTextContainer()->frame()) + " at " + std::to_string(int(tool_->shownBoxTurn())) +
                 " degrees";
        return s;
    }

private:
    // The text moves the box, the rotate handle turns it and the close
    // cross takes a press, each by a real press.
    std::string takeTheBox(Draw&) {
        ui::View* box = tool_->vwTextContainer();
        const Size s = canvas_.size();
        const Point middle(std::round(s.width / 2), std::round(s.height / 2));
        // While the text is edited its drag cover is away and a press edits the text.
        std::optional<Point> at = textGrip();
        if (!at && !tool_->vwTransparent()->isHidden() && kCheckRotateHandle)
            return "no point of the text is free of the parts over it, box " + text(box->frame()) + " handle " +
                   text(tool_->vwRotate()->frame()) + " cross " + text(tool_->btnCross()->frame());
        if (at) {
            const Point by(at->x < middle.x ? 5 : -5, at->y < middle.y ? 5 : -5);
            if (!canvas_.takes(*at, by, [&] { return box->frame(); }))
                return "the text did not take a drag at " + text(*at) + ", box " + text(box->frame()) + " cover " +
                       text(tool_->vwTransparent()->frame());
        }
        std::optional<Point> handle = onCanvas(shownCentreOf(tool_->vwRotate()));
        if (!handle && kCheckRotateHandle) {
            if (std::string wrong = bringIntoReach("the rotate handle"); !wrong.empty()) return wrong;
            handle = onCanvas(shownCentreOf(tool_->vwRotate()));
            if (!handle) return "the rotate handle lies off the canvas at " + text(shownCentreOf(tool_->vwRotate()));
        }
        if (handle) {
            // A short way across the line from the centre: a small turn and back.
            const Point c = box->frame().center(), v = *handle - c;
            const double d = std::max(1.0, std::hypot(v.x, v.y));
            const Point by(std::round(-v.y / d * 12), std::round(v.x / d * 12));
            if (!canvas_.takes(*handle, by, [&] { return tool_->rotateAngle(); }))
                return "the rotate handle did not take a drag at " + text(*handle);
        }
        // A turned box is a picture of itself and clicks whatever part a
        // press began on: its cross is clicked only by a step.
        if (tool_->shownBoxTurn() != 0) return {};
        std::optional<Point> cross = onCanvas(shownCentreOf(tool_->btnCross()));
        if (!cross) {
            if (!kCheckRotateHandle) return {};
            if (std::string wrong = bringIntoReach("the close cross"); !wrong.empty()) return wrong;
            cross = onCanvas(shownCentreOf(tool_->btnCross()));
            if (!cross) return "the close cross lies off the canvas at " + text(shownCentreOf(tool_->btnCross()));
        }
        canvas_.press(*cross);
        const bool taken = tool_->btnCross()->isHighlighted();
        const Point away = *cross + (cross->x < middle.x ? Point(60, 0) : Point(-60, 0));
        canvas_.moveTo(away);
        canvas_.release(away);
        if (!taken) return "the close cross did not take a press at " + text(*cross);
        if (!tool_->isEditorBoxShown()) return "a press on the close cross released away from it closed the box";
        return {};
    }
    // A part lies off the canvas: the box is moved by its text, with its
    // centre to the canvas's middle, as a user brings a part into view.
    std::string bringIntoReach(const std::string& part) {
        ui::View* box = tool_->vwTextContainer();
        const Size s = canvas_.size();
        const Point middle(std::round(s.width / 2), std::round(s.height / 2));
        // While the text is edited a press on it edits it: a click away
        // ends the editing first, as a user's does.
        if (tool_->vwTransparent()->isHidden()) {
            Draw away(uint64_t(box->frame().x() * 7 + box->frame().y() * 13 + s.width));
            std::optional<Point> p = bodyPoint({}, s, away, [&](Point q) { return !underTheTool(q); });
            if (!p) return part + " lies off the canvas and no place is left to click to end the editing";
            note("a click at " + text(*p) + " ends the editing, " + part + " off the canvas");
            canvas_.drag(*p, {});
        }
        std::optional<Point> grip = textGrip();
        if (!grip) return part + " lies off the canvas and the text is out of reach";
        const Point by = middle - box->frame().center();
        note("the text at " + text(*grip) + " moves the box by " + text(by) + ", " + part + " off the canvas");
        const Rect before = box->frame();
        canvas_.dragSteadily(*grip, *grip + by, 30);
        if (std::hypot(by.x, by.y) >= 1 && box->frame().origin == before.origin) return "the text did not move the box";
        return {};
    }
    // A press point of the text as shown on the canvas, clear of the parts
    // drawn over it (which take the presses there); the nearest the text's
    // centre, or none while the text is edited.
    std::optional<Point> textGrip() const {
        ui::View* box = tool_->vwTextContainer();
        ui::View* cover = tool_->vwTransparent();
        if (cover->isHidden()) return std::nullopt;
        const std::vector<ui::View*> parts = box->subviews();
        std::vector<Rect> over;
        for (auto it = std::find(parts.begin(), parts.end(), cover); it != parts.end(); ++it)
            if (*it != cover && !(*it)->isHidden()) over.push_back((*it)->frame().insetBy(-3, -3));
        const Rect f = cover->frame().insetBy(3, 3);
        const Rect b = box->frame();
        const Point c = b.center();
        const double a = tool_->shownBoxTurn() * M_PI / 180, ca = std::cos(a), sa = std::sin(a);
        const double step = std::max(1.0, std::min(f.width(), f.height()) / 20);
        const Size s = canvas_.size();
        std::optional<Point> best;
        double nearest = 0;
        for (double y = f.y(); y <= f.maxY(); y += step)
            for (double x = f.x(); x <= f.maxX(); x += step) {
                if (std::any_of(over.begin(), over.end(), [&](const Rect& r) { return r.contains(Point(x, y)); })) continue;
                const double dx = b.x() + x - c.x, dy = b.y() + y - c.y;
                const Point p(c.x + dx * ca - dy * sa, c.y + dx * sa + dy * ca);
                if (!(p.x >= 2 && p.x <= s.width - 2 && p.y >= 2 && p.y <= s.height - 2)) continue;
                const double d = std::hypot(x - cover->frame().midX(), y - cover->frame().midY());
                if (best && d >= nearest) continue;
                best = Point(std::round(p.x), std::round(p.y));
                nearest = d;
            }
        return best;
    }
    // A part's centre as shown: turned with the box about its centre.
    Point shownCentreOf(const ui::View* part) const {
        const Rect box = tool_->vwTextContainer()->frame(), h = part->frame();
        const Point c = box.center(), p(box.x() + h.midX(), box.y() + h.midY());
        const double a = tool_->shownBoxTurn() * M_PI / 180;
        return Point(c.x + (p.x - c.x) * std::cos(a) - (p.y - c.y) * std::sin(a),
                     c.y + (p.x - c.x) * std::sin(a) + (p.y - c.y) * std::cos(a));
    }
    // The point on whole points, pulled a point inside the canvas when it lies on its edge.
    std::optional<Point> onCanvas(Point p) const {
        const Size s = canvas_.size();
        if (!(p.x > -0.5 && p.x < s.width + 0.5 && p.y > -0.5 && p.y < s.height + 0.5)) return std::nullopt;
        return Point(std::clamp(std::round(p.x), 1.0, s.width - 1), std::clamp(std::round(p.y), 1.0, s.height - 1));
    }
    // On the box as shown or on a record's rendered box, with a margin.
    bool underTheTool(Point p) const {
        if (tool_->isEditorBoxShown()) {
            const Rect b = tool_->vwTextContainer()->frame();
            const Point c = b.center();
            const double a = -tool_->shownBoxTurn() * M_PI / 180, dx = p.x - c.x, dy = p.y - c.y;
            const Point local(c.x + dx * std::cos(a) - dy * std::sin(a), c.y + dx * std::sin(a) + dy * std::cos(a));
            if (b.insetBy(-4, -4).contains(local)) return true;
        }
        for (const tools::WatermarkRef& r : tool_->arrWatermarkObjects()) {
            const Rect f = tool_->convertedRectToFrameBase(r->boundedRect);
            const Rect turned = tools::TextWatermarkView::getRotatedRectForImageByDegrees(r->angle, f.size).offsetBy(f.x(), f.y());
            if (f.insetBy(-12, -6).contains(p) || turned.insetBy(-12, -6).contains(p)) return true;
        }
        return false;
    }
    bool occupied(Point p) const {
        if (tool_->isEditorBoxShown()) {
            const Rect box = tool_->vwTextContainer()->frame();
            const double reachOut = std::hypot(box.width(), box.height()) / 2 + 4;
            if (std::hypot(p.x - box.center().x, p.y - box.center().y) < reachOut) return true;
        }
        for (const tools::WatermarkRef& r : tool_->arrWatermarkObjects()) {
            const Rect f = tool_->convertedRectToFrameBase(r->boundedRect);
            if (std::hypot(p.x - f.center().x, p.y - f.center().y) < std::hypot(f.width(), f.height()) / 2 + 4) return true;
        }
        return false;
    }

    tools::TextWatermarkView* tool_ = nullptr;
    ui::TopLevelObjects panels_;
    bool typedSize_ = false, offAfterTypedSize_ = false, sizeTyped_ = false;
};

// ---- The sequences

enum class Tool { Oval, HorizontalBand, VerticalBand, CropFrame, AutoRectangle, BlendBand, OverlayShape, TextBox };

std::unique_ptr<Driver> driverFor(Tool tool, Canvas& canvas) {
    switch (tool) {
        case Tool::Oval: return std::make_unique<OvalDriver>(canvas);
        case Tool::HorizontalBand: return std::make_unique<BandDriver>(canvas, 3);
        case Tool::VerticalBand: return std::make_unique<BandDriver>(canvas, 4);
        case Tool::CropFrame: return std::make_unique<CornerRectDriver>(canvas, true);
        case Tool::AutoRectangle: return std::make_unique<CornerRectDriver>(canvas, false);
        case Tool::BlendBand: return std::make_unique<BlendDriver>(canvas);
        case Tool::OverlayShape: return std::make_unique<OverlayDriver>(canvas);
        case Tool::TextBox: return std::make_unique<TextDriver>(canvas);
    }
    return nullptr;
}

// Where a drag goes next from where it is: close by, anywhere on the
// canvas, onto an edge, far outside the canvas and the window, or a long
// way along one axis.
Point target(Draw& draw, Point from, Size s) {
    const double r = draw.real(0, 1);
    Point p;
    if (r < 0.3) {
        p = from + Point(draw.real(-40, 40), draw.real(-40, 40));
    } else if (r < 0.5) {
        p = Point(draw.real(0, s.width), draw.real(0, s.height));
    } else if (r < 0.65) {
        p = Point(draw.real(0, s.width), draw.real(0, s.height));
        const double e = draw.real(-3, 3);
        switch (draw.between(0, 3)) {
            case 0: p.x = e; break;
            case 1: p.x = s.width + e; break;
            case 2: p.y = e; break;
            default: p.y = s.height + e; break;
        }
    } else if (r < 0.85) {
        auto far = [&](double extent) {
            return draw.chance(0.5) ? draw.real(-2500, -20) : draw.real(extent + 20, extent + 2500);
        };
        p = Point(draw.chance(0.7) ? far(s.width) : draw.real(0, s.width), draw.chance(0.7) ? far(s.height) : draw.real(0, s.height));
    } else {
        const double by = (draw.chance(0.5) ? 1 : -1) * draw.real(50, 1500);
        p = draw.chance(0.5) ? from + Point(by, 0) : from + Point(0, by);
    }
    return Point(std::round(p.x), std::round(p.y));
}

// One sequence from its seed: what went wrong, with every step made, or nothing.
std::string runSequence(Tool tool, uint64_t seed, Canvas& canvas) {
    Draw draw(seed);
    canvas.setSize(draw.canvasSize());
    std::unique_ptr<Driver> driver = driverFor(tool, canvas);
    canvas.setSize(canvas.size());
    driver->lay(draw);
    std::ostringstream log;
    driver->setLog(&log);
    log << "seed " << seed << ", canvas " << canvas.size().width << " x " << canvas.size().height << ", "
        << driver->shape() << "\n";
    auto failed = [&](const std::string& wrong) { return log.str() + "  -> " + wrong + "\n     (now " + driver->shape() + ")"; };
    if (std::string wrong = driver->check(draw); !wrong.empty()) return failed(wrong);
    const int steps = draw.between(5, 40);
    for (int k = 1; k <= steps; ++k) {
        log << "  " << k << ". ";
        const double kind = draw.real(0, 1);
        std::string typed;
        if (k > 1 && kind < 0.12) {
            const Size was = canvas.size();
            canvas.setSize(driver->keepsShape() ? draw.canvasSizeLike(was) : draw.canvasSize());
            driver->relay(was);
            log << "resize to " << canvas.size().width << " x " << canvas.size().height;
        } else if (kind < 0.24 && !(typed = driver->type(draw)).empty()) {
            log << typed;
        } else if (kind < 0.36) {
            // A slow drag, a point or two at a time, far along one axis: a
            // part pressed against its limit stops right at it.
            const std::vector<Grip> grips = driver->grips(draw);
            if (grips.empty()) return failed("nothing left to take");
            const Grip& g = grips[size_t(draw.between(0, int(grips.size()) - 1))];
            const double by = (draw.chance(0.5) ? 1 : -1) * draw.between(20, 150);
            const Point to = draw.chance(0.5) ? g.at + Point(by, 0) : g.at + Point(0, by);
            driver->aboutToDrag();
            canvas.dragSteadily(g.at, to, driver->slowStep(draw));
            log << "slow drag " << g.name << " at " << text(g.at) << " to " << text(to);
        } else {
            const std::vector<Grip> grips = driver->grips(draw);
            if (grips.empty()) return failed("nothing left to take");
            const Grip& g = grips[size_t(draw.between(0, int(grips.size()) - 1))];
            std::vector<Point> through;
            const int moves = draw.chance(0.1) ? 0 : draw.between(1, 4);
            for (int m = 0; m < moves; ++m) through.push_back(target(draw, through.empty() ? g.at : through.back(), canvas.size()));
            driver->aboutToDrag();
            canvas.drag(g.at, through);
            log << (moves ? "drag " : "click ") << g.name << " at " << text(g.at);
            for (Point p : through) log << " to " << text(p);
        }
        log << ": " << driver->shape() << "\n";
        if (std::string wrong = driver->check(draw); !wrong.empty()) return failed(wrong);
    }
    log << "  recovery: " << driver->shape() << "\n";
    if (std::string wrong = driver->recover(draw); !wrong.empty()) return failed("recovery: " + wrong);
    return {};
}

uint64_t envNumber(const char* name, uint64_t otherwise) {
    const char* v = std::getenv(name);
    return v && *v ? std::strtoull(v, nullptr, 10) : otherwise;
}

struct Batch {
    const char* name;
    Tool tool;
    int sequences;
    int shard = 0;  // each shard draws its own seeds
};
using testing_support::PrintTo;

// Each tool's sequences in two shards of a minute or so each (a large
// canvas is slow to draw, and every step takes every part by real drags).
const Batch kBatches[] = {
    {"Oval", Tool::Oval, 5, 0},           {"Oval2", Tool::Oval, 5, 1},
    {"HorizontalBand", Tool::HorizontalBand, 14, 0}, {"HorizontalBand2", Tool::HorizontalBand, 14, 1},
    {"VerticalBand", Tool::VerticalBand, 14, 0},     {"VerticalBand2", Tool::VerticalBand, 14, 1},
    {"CropFrame", Tool::CropFrame, 8, 0}, {"CropFrame2", Tool::CropFrame, 8, 1},
    {"AutoRectangle", Tool::AutoRectangle, 6, 0}, {"AutoRectangle2", Tool::AutoRectangle, 6, 1},
    {"BlendBand", Tool::BlendBand, 6, 0}, {"BlendBand2", Tool::BlendBand, 6, 1},
    {"OverlayShape", Tool::OverlayShape, 5, 0}, {"OverlayShape2", Tool::OverlayShape, 5, 1},
    {"TextBox", Tool::TextBox, 5, 0},     {"TextBox2", Tool::TextBox, 5, 1},
};

// Seeds that once failed, kept as they were found.
struct Kept {
    const char* name;
    Tool tool;
    uint64_t seed;
};

const Kept kKeptSeeds[] = {
    // A smaller window left the sharp band under 70 points: no bar took a step.
    {"SharpBandScaledUnderTheMinimum", Tool::HorizontalBand, 610015},
    // One long step of an inner bar carried the feather band inside the sharp one.
    {"FeatherBandCarriedPastTheSharpBand", Tool::VerticalBand, 710029},
    // A feather gap left under 30 points could not be widened step by step.
    {"FeatherGapUnderThirty", Tool::HorizontalBand, 610031},
    // A box open at a resize was committed against the new size.
    {"BoxCommittedAgainstTheNewSize", Tool::TextBox, 1210002},
    // A record reopened at another size had its box's centre off the view.
    {"BoxReopenedOffTheView", Tool::TextBox, 1210001},
    // On a box of small text at the top of a strip the cross lay over all the text.
    {"CrossOverSmallText", Tool::TextBox, 1260002},
    // A box turned towards the edge its centre lay on had its handle left at the centre, off the view.
    {"HandleLeftAtTheCentreOfABoxTurnedToAnEdge", Tool::TextBox, 1270000},
    // A record reopened with its centre in the view's corner had its handle off the view either way along its axis.
    {"HandleOffABoxCentredInACorner", Tool::TextBox, 1260021},
    // These five were found before the canvases took every aspect and
    // size; the same seeds draw other sequences now. The ones below failed
    // with their switch turned on, before the mends.
    // kCheckRotateHandle: on a view 71 points wide the box's rotate handle lay off it.
    {"RotateHandleOffANarrowView", Tool::TextBox, 1210006},
    // kCheckCentreAfterTypedSize: a typed size grew the box about its origin, its centre off the view.
    {"TypedSizeCarriesTheBoxOffTheView", Tool::TextBox, 1210003},
    // kCheckBodyUnderMarks: an overlay at 12 percent lay all under its marks.
    {"OverlayBodyUnderItsMarks", Tool::OverlayShape, 1110001},
    // kCheckBarsApart: a band laid on a canvas 109 points wide had its outer bars under the inner ones.
    {"OuterBarsUnderTheInnerBars", Tool::VerticalBand, 710005},
    // kCheckBarsApart: on a canvas 59 points wide an outer bar had no step its rules took.
    {"OuterBarWithNoStepOnANarrowCanvas", Tool::VerticalBand, 711011},
    // kCheckBlendBarsApart: a slow drag left the blend band 2.8 points high, one bar under the other.
    {"BlendBarsPiledAtTheLeastHeight", Tool::BlendBand, 1010004},
    // kCheckFrameLaidUnderItsLeastSize: a portrait crop frame on a panorama preview laid 3.72 points wide.
    {"CropFrameLaidUnderItsLeastSize", Tool::CropFrame, 810000},
    // kCheckFrameRelaidAgainstAnEdge: a crop frame scaled against the preview's edges took no corner step.
    {"CropFrameScaledAgainstTheEdges", Tool::CropFrame, 811005},
};

constexpr uint64_t kFirstSeed = 510000;

class DragSequences : public ::testing::TestWithParam<Batch> {};
class DragSequencesKept : public ::testing::TestWithParam<Kept> {};

// Qt's test library warns of every event it sends outside the window, and
// the drags go there often.
class QuietOutsideEvents {
public:
    QuietOutsideEvents() { previous_ = qInstallMessageHandler(&QuietOutsideEvents::handle); }
    ~QuietOutsideEvents() { qInstallMessageHandler(previous_); }

private:
    static void handle(QtMsgType type, const QMessageLogContext& context, const QString& message) {
        if (message.startsWith("Mouse event at") && message.contains("outside target window")) return;
        if (previous_) previous_(type, context, message);
    }
    static inline QtMessageHandler previous_ = nullptr;
};

}  // namespace

TEST_P(DragSequences, KeepEveryPartWithinReachAndTheMaskTrue) {
    const Batch& b = GetParam();
    QuietOutsideEvents quiet;
    Canvas canvas;
    canvas.show();
    const uint64_t first = envNumber("VISTRANE_DRAG_SEED", kFirstSeed + uint64_t(b.tool) * 100000 + uint64_t(b.shard) * 1000);
    const int count = int(envNumber("VISTRANE_DRAG_SEQUENCES", uint64_t(b.sequences)));
    for (int n = 0; n < count; ++n) {
        const std::string wrong = runSequence(b.tool, first + uint64_t(n), canvas);
        if (!wrong.empty()) {
            ADD_FAILURE() << b.name << ", sequence " << n << " of " << count << ":\n" << wrong;
            return;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Random, DragSequences, ::testing::ValuesIn(kBatches),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_P(DragSequencesKept, StayMended) {
    const Kept& k = GetParam();
    QuietOutsideEvents quiet;
    Canvas canvas;
    canvas.show();
    const std::string wrong = runSequence(k.tool, k.seed, canvas);
    EXPECT_TRUE(wrong.empty()) << wrong;
}

INSTANTIATE_TEST_SUITE_P(Seeds, DragSequencesKept, ::testing::ValuesIn(kKeptSeeds),
                         [](const auto& info) { return std::string(info.param.name); });
