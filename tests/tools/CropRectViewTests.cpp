#include "tests/tools/ToolFixture.h"

#include <algorithm>
#include <memory>

#include "engine/ApplicationState.h"
#include "engine/CropObject.h"
#include "engine/FilterCustomization.h"
#include "platform/ui/Cursor.h"

using namespace platform;
using namespace tools;
using tools_tests::ToolHost;

namespace {

const Rect kCrop(100, 80, 200, 140);

bool isLeft(int tag) { return tag == 1008 || tag == 1009; }
bool isBottom(int tag) { return tag == 1008 || tag == 1010; }
Point corner(const Rect& r, int tag) {
    return {isLeft(tag) ? r.minX() : r.maxX(), isBottom(tag) ? r.minY() : r.maxY()};
}
// The corner a handle's opposite one, which a corner drag leaves in place.
int opposite(int tag) { return 1008 + 1011 - tag; }

class CropTool : public ToolHost {
protected:
    void SetUp() override {
        ToolHost::SetUp();
        saved = engine::ApplicationState::shared().cropObject();
        setSettings(0, 0, kCrop, Size(kW, kH));
        host->drawCropRect(kCrop);
        ASSERT_TRUE(waitUntil([&] { return delegate.count("crop") == 1; }));  // the new frame's own report
        spin(60);  // past the host's own set-up step
        delegate.clear();
    }
    void TearDown() override {
        engine::ApplicationState::shared().setCropObject(saved);
        ToolHost::TearDown();
    }
    static void setSettings(int ratio, int orientation, const Rect& rect, Size container) {
        auto crop = std::make_shared<engine::CropObject>();
        crop->cropRatioIndex = ratio;
        crop->cropOrinetationIndex = orientation;
        crop->cropRect = rect;
        crop->cropContanerSize = container;
        engine::ApplicationState::shared().setCropObject(crop);
    }
    CropRectView* crop() const { return host->cropRectvw(); }
    // Puts the frame at the rect without the host's delayed set-up step.
    void place(const Rect& r) { crop()->setFrame(r, host->bounds()); }

    // Inside the preview and with the minimum size.
    static void expectInside(const Rect& r, const std::string& what) {
        EXPECT_GE(r.x(), 0) << what;
        EXPECT_GE(r.y(), 0) << what;
        EXPECT_LE(r.maxX(), kW) << what;
        EXPECT_LE(r.maxY(), kH) << what;
        EXPECT_GT(r.width(), CropRectView::kMinimumWidth) << what;
        EXPECT_GE(r.height(), CropRectView::kMinimumHeight) << what;
    }

    std::shared_ptr<engine::CropObject> saved;
};

}  // namespace

TEST_F(CropTool, CoversTheHostWithFourClearCornerHandles) {
    ASSERT_NE(crop(), nullptr);
    EXPECT_EQ(host->currentState(), 6);
    EXPECT_EQ(crop()->frame(), Rect(0, 0, kW, kH));
    EXPECT_EQ(crop()->containerFrame(), host->bounds());
    ASSERT_EQ(crop()->handles().size(), 4u);
    for (int i = 0; i < 4; ++i) {
        PointButton* handle = crop()->handles()[size_t(i)];
        EXPECT_EQ(handle->tag(), 1008 + i);
        const Point c = corner(kCrop, 1008 + i);
        EXPECT_EQ(handle->frame(), Rect(c.x - 15, c.y - 15, 30, 30)) << handle->tag();
        EXPECT_TRUE(handle->isTransparent());
        EXPECT_EQ(handle->cursorType().shape(), ui::Cursor::Shape::Crosshair);
    }
}

// Every preset in both orientations, every corner: a drag out, a drag in and
// a drag to the preview's edge keep the preset's ratio, leave the opposite
// corner where it was and never take the frame off the preview.
TEST_F(CropTool, CornerDragsUnderEveryRatioKeepTheRatioAndStayInsideThePreview) {
    auto& shapes = engine::FilterCustomization::sharedInstance();
    for (int ratio = 0; ratio <= 11; ++ratio) {
        for (int orientation = 0; orientation <= 1; ++orientation) {
            const Rect box = shapes.getExtendRectForSelectedCropRatio(ratio, orientation, Size(kW, kH));
            const float m = shapes.getHeightMultiplierRatioForCropRatio(ratio, orientation, box.size);
            for (int tag = 1008; tag <= 1011; ++tag) {
                const std::string what = "ratio " + std::to_string(ratio) + " orientation " +
                                         std::to_string(orientation) + " corner " + std::to_string(tag);
                setSettings(ratio, orientation, box, Size(kW, kH));
                place(box);
                const Point fixed = corner(box, opposite(tag));
                const double out = isLeft(tag) ? -1 : 1, down = isBottom(tag) ? -1 : 1;
                Point p = corner(box, tag);
                p = Point(std::round(p.x), std::round(p.y));
                press(p);
                const Point steps[] = {{12 * out, 6 * down}, {-24 * out, -3 * down}, {400 * out, 400 * down}};
                bool moved = false;
                for (const Point& step : steps) {
                    p = p + step;  // the last one to the window's edge
                    p = Point(std::clamp(p.x, 1.0, kW - 1), std::clamp(p.y, 1.0, kH - 1));
                    moveTo(p);
                    const Rect r = host->getCropRect();
                    moved = moved || r != box;
                    expectInside(r, what);
                    EXPECT_NEAR(corner(r, opposite(tag)).x, fixed.x, 1e-3) << what;
                    EXPECT_NEAR(corner(r, opposite(tag)).y, fixed.y, 1e-3) << what;
                    if (ratio > 0) {
                        EXPECT_NEAR(r.height() / r.width(), m, 2e-3 * m) << what;
                    }
                }
                release(p);
                EXPECT_TRUE(moved) << what;
            }
        }
    }
}

TEST_F(CropTool, AFreeCornerFollowsThePointerInBothAxesAndReportsEveryStepTaken) {
    setSettings(0, 0, kCrop, Size(350, 300));  // a preview narrower than the view
    press({300, 220});  // top right
    moveTo({310, 200});
    EXPECT_EQ(host->getCropRect(), Rect(100, 80, 210, 120));
    EXPECT_EQ(delegate.count("crop"), 1);  // at once, no delay
    moveTo({360, 200});  // past the preview's right edge: refused, not reported
    EXPECT_EQ(host->getCropRect(), Rect(100, 80, 210, 120));
    EXPECT_EQ(delegate.count("crop"), 1);
    moveTo({320, 190});  // measured from the last point taken
    EXPECT_EQ(host->getCropRect(), Rect(100, 80, 220, 110));
    release({320, 190});
    EXPECT_EQ(delegate.count("crop"), 3);
}

// Without a floor of its own a free drag could fold the frame over: a top
// corner pulled below the bottom edge left a height of 0 or less.
TEST_F(CropTool, AFreeDragCannotBringTheHeightBelowTheMinimum) {
    struct Case {
        int tag;
        double dy;  // pointer movement, one step
        double height;
    };
    const Case cases[] = {
        {1011, -160, 140}, {1009, -140, 140}, {1008, 140, 140}, {1010, 125, 140},  // past the far edge or to 0..15
        {1011, -120, 20},  {1008, 110, 30},                                        // still the minimum or more
    };
    for (const Case& c : cases) {
        place(kCrop);
        const Point from = corner(kCrop, c.tag);
        drag(from, from + Point(0, c.dy));
        const Rect r = host->getCropRect();
        EXPECT_EQ(r.height(), c.height) << c.tag << " by " << c.dy;
        EXPECT_EQ(r.width(), kCrop.width()) << c.tag;
        expectInside(r, std::to_string(c.tag));
    }
}

// With no crop settings, or settings that name no preview or a larger one,
// the frame is still dragged freely, and only inside the view.
TEST_F(CropTool, WithoutUsableSettingsTheFrameIsDraggedFreelyInsideTheView) {
    const std::function<void()> settings[] = {
        [] { engine::ApplicationState::shared().setCropObject(nullptr); },
        [] { setSettings(0, 0, kCrop, Size(0, 0)); },
        [] { setSettings(3, 0, Rect(), Size(0, 0)); },
        [] { setSettings(0, 0, kCrop, Size(2 * kW, 2 * kH)); },
    };
    int n = 0;
    for (const auto& set : settings) {
        set();
        place(kCrop);
        drag({300, 80}, {330, 60});  // bottom right: wider and taller
        EXPECT_EQ(host->getCropRect(), Rect(100, 60, 230, 160)) << n;
        drag({200, 150}, {320, 150});  // the body, its right edge to 450: refused
        EXPECT_EQ(host->getCropRect(), Rect(100, 60, 230, 160)) << n;
        drag({200, 150}, {250, 170});
        EXPECT_EQ(host->getCropRect(), Rect(150, 80, 230, 160)) << n;
        ++n;
    }
}

TEST_F(CropTool, TheBodyMovesOnlyWithThePointerInsideAndReportsEveryEventInside) {
    press({120, 100});
    moveTo({130, 110});
    EXPECT_EQ(host->getCropRect(), Rect(110, 90, 200, 140));
    moveTo({130, 300});  // outside the frame: ignored, not reported
    EXPECT_EQ(delegate.count("crop"), 1);
    moveTo({140, 200});  // the top edge would reach 320: refused, yet reported
    EXPECT_EQ(host->getCropRect(), Rect(110, 90, 200, 140));
    EXPECT_EQ(delegate.count("crop"), 2);
    moveTo({150, 150});  // measured from the last point taken
    EXPECT_EQ(host->getCropRect(), Rect(130, 130, 200, 140));
    release({150, 150});
    EXPECT_EQ(delegate.count("crop"), 4);
    EXPECT_EQ(delegate.count("began"), 0);  // the frame takes the presses, not the host
}

// A drag pressed outside the frame does nothing until the pointer enters
// it; the first step inside is measured from the press.
TEST_F(CropTool, ADragFromOutsideTheFrameMovesItOnlyOnceInsideFromThePress) {
    const Rect start = host->getCropRect();
    press({60, 40});
    moveTo({70, 50});  // still outside: nothing, no report
    EXPECT_EQ(host->getCropRect(), start);
    EXPECT_EQ(delegate.count("crop"), 0);
    moveTo({start.x() + 10, start.y() + 10});  // inside: the whole way from the press
    EXPECT_EQ(host->getCropRect(), start.offsetBy(start.x() + 10 - 60, start.y() + 10 - 40));
    EXPECT_EQ(delegate.count("crop"), 1);
    release({start.x() + 10, start.y() + 10});
}

// A frame laid narrower than the minimum, as the first frame of some
// ratios is or as a smaller window scales one, still moves and widens; only
// a step that narrows it further is refused.
TEST_F(CropTool, AFrameLaidNarrowerThanTheMinimumStillMovesAndWidens) {
    place(Rect(150, 80, 40, 140));
    drag({170, 150}, {175, 155});
    EXPECT_EQ(host->getCropRect(), Rect(155, 85, 40, 140)) << "the body moves";
    const Point right = corner(host->getCropRect(), 1010) + Point(-5, 5);  // inside its handle
    drag(right, right + Point(4, 0));
    EXPECT_EQ(host->getCropRect(), Rect(155, 85, 44, 140)) << "wider";
    drag(right + Point(4, 0), right + Point(2, 0));
    EXPECT_EQ(host->getCropRect(), Rect(155, 85, 44, 140)) << "narrower is refused";
}

// A frame laid or typed on the preview's edge (the first frame of a tall
// ratio on a wide preview lies at y 0; the fields allow x 0) moves: each
// corner dragged inward takes the drag.
TEST_F(CropTool, AFrameOnTheEdgeTakesACornerDragInward) {
    const Rect frames[] = {Rect(0, 80, 200, 140), Rect(100, 0, 200, 140), Rect(0, 0, kW, kH), Rect(200, 160, 200, 140)};
    for (const Rect& box : frames) {
        for (int tag = 1008; tag <= 1011; ++tag) {
            setSettings(0, 0, box, Size(kW, kH));
            place(box);
            const double in = isLeft(tag) ? 1 : -1, up = isBottom(tag) ? 1 : -1;
            // Inside the handle and the window, however near the edge the corner lies.
            const Point from = corner(box, tag) + Point(5 * in, 5 * up);
            press(from);
            moveTo(from + Point(4 * in, 4 * up));
            moveTo(from + Point(12 * in, 12 * up));
            release(from + Point(12 * in, 12 * up));
            const Rect r = host->getCropRect();
            EXPECT_NE(r, box) << "frame " << box.x() << "," << box.y() << " " << box.width() << "x" << box.height()
                              << ": corner " << tag << " took no drag";
            EXPECT_NEAR(corner(r, opposite(tag)).x, corner(box, opposite(tag)).x, 1e-3) << tag;
            EXPECT_NEAR(corner(r, opposite(tag)).y, corner(box, opposite(tag)).y, 1e-3) << tag;
        }
    }
}

// Corners laid closer together than a handle (a tall frame on a panorama's
// preview, a frame at its least height) each keep a place of their own: a
// press beside a corner, outside the frame, takes that corner and no other.
TEST_F(CropTool, CornersLaidCloseTogetherEachTakeTheirOwnPress) {
    const Rect frames[] = {Rect(150, 20, 4, 260), Rect(60, 140, 280, 6), Rect(190, 140, 5, 5), Rect(150, 0, 3.72f, kH)};
    for (const Rect& box : frames) {
        for (int tag = 1008; tag <= 1011; ++tag) {
            setSettings(0, 0, box, Size(kW, kH));
            place(box);
            const double out = isLeft(tag) ? -1 : 1, down = isBottom(tag) ? -1 : 1;
            // Outward on a short side, along the edge on a long one.
            const Point c = corner(box, tag);
            const Point from(c.x + (box.width() < 30 ? 6 * out : -3 * out), c.y + (box.height() < 30 ? 6 * down : -3 * down));
            if (from.y < 1 || from.y > kH - 1) continue;  // no room past an edge the frame lies on
            drag(from, from + Point(3 * out, 0));  // outward: a frame under its least width may only widen
            const Rect r = host->getCropRect();
            const std::string what = "frame " + std::to_string(box.x()) + "," + std::to_string(box.y()) + " " +
                                     std::to_string(box.width()) + "x" + std::to_string(box.height()) + ", corner " +
                                     std::to_string(tag);
            EXPECT_NE(r, box) << what << " took no press";
            EXPECT_NEAR(corner(r, opposite(tag)).x, corner(box, opposite(tag)).x, 1e-3) << what << ": another corner moved";
            EXPECT_NEAR(corner(r, opposite(tag)).y, corner(box, opposite(tag)).y, 1e-3) << what << ": another corner moved";
        }
    }
}

// A frame a resize scaled a rounding past the preview's far edges (the
// frame is kept in single precision) still takes the steps that leave
// those edges where they are.
TEST_F(CropTool, AFrameARoundingPastTheFarEdgesTakesTheStepsThatKeepThem) {
    const Rect box(kW - 164.587, kH - 81.8673, 164.587 + 2e-5, 81.8673 + 2e-5);
    setSettings(0, 0, box, Size(kW, kH));
    place(box);
    const Point from = corner(box, 1008) + Point(-4, -4);
    drag(from, from + Point(-5, -5));
    const Rect r = host->getCropRect();
    EXPECT_NEAR(r.x(), box.x() - 5, 1e-3);
    EXPECT_NEAR(r.y(), box.y() - 5, 1e-3);
    EXPECT_NEAR(r.maxX(), box.maxX(), 1e-3);
    EXPECT_NEAR(r.maxY(), box.maxY(), 1e-3);
}

// On a preview too short for the least size at a tall ratio (a panorama's),
// the frame the screen lays is under 50 points wide; each corner still
// shrinks it, keeping the ratio, and it grows back.
TEST_F(CropTool, ATallRatioLaidOnAShortPreviewShrinksAndGrowsFromEachCorner) {
    const Size preview(kW, 40);
    for (int tag = 1008; tag <= 1011; ++tag) {
        setSettings(5, 1, Rect(), preview);
        const Rect box = engine::FilterCustomization::sharedInstance().getExtendRectForSelectedCropRatio(5, 1, preview);
        ASSERT_LT(box.width(), CropRectView::kMinimumWidth);
        setSettings(5, 1, box, preview);
        place(box);
        const double in = isLeft(tag) ? 1 : -1, up = isBottom(tag) ? 1 : -1;
        // Outside the frame, beside the corner and within the preview.
        const Point from = corner(box, tag) + Point(-4 * in, -up * std::min(4.0, isBottom(tag) ? box.y() - 1 : 39 - box.maxY()));
        press(from);
        moveTo(from + Point(2 * in, 0));
        moveTo(from + Point(4 * in, 0));
        const Rect shrunk = host->getCropRect();
        // Short of where it was laid: a moved edge stays off the preview's low edges.
        moveTo(from + Point(1 * in, 0));
        release(from + Point(1 * in, 0));
        const std::string what = "corner " + std::to_string(tag);
        EXPECT_LT(shrunk.width(), box.width()) << what;
        EXPECT_NEAR(shrunk.height() / shrunk.width(), box.height() / box.width(), 1e-3) << what;
        EXPECT_NEAR(host->getCropRect().width(), shrunk.width() + 3, 1e-3) << what << " grew back";
    }
}
