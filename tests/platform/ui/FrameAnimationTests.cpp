// Frames moved over a time along a timing curve, ending on their targets.

#include <gtest/gtest.h>

#include "platform/ui/FrameAnimation.h"
#include "platform/ui/View.h"
#include "tests/support/EventLoop.h"

using namespace platform;
using namespace platform::ui;

namespace {

TEST(FrameAnimation, EaseInEaseOutStartsAndEndsSlowly) {
    struct Case {
        double t, low, high;
    };
    for (Case c : {Case{0, 0, 0}, Case{1, 1, 1}, Case{0.5, 0.49, 0.51}, Case{0.1, 0.0, 0.05}, Case{0.9, 0.95, 1.0}})
        EXPECT_TRUE(animationProgress(AnimationTiming::EaseInEaseOut, c.t) >= c.low &&
                    animationProgress(AnimationTiming::EaseInEaseOut, c.t) <= c.high)
            << c.t << ": " << animationProgress(AnimationTiming::EaseInEaseOut, c.t);
    // Symmetric about the middle, and never ahead of a straight line early on.
    EXPECT_NEAR(animationProgress(AnimationTiming::EaseInEaseOut, 0.3) +
                    animationProgress(AnimationTiming::EaseInEaseOut, 0.7),
                1, 1e-3);
    EXPECT_LT(animationProgress(AnimationTiming::EaseInEaseOut, 0.25), 0.25);
    EXPECT_DOUBLE_EQ(animationProgress(AnimationTiming::Linear, 0.25), 0.25);
    EXPECT_EQ(animationProgress(AnimationTiming::EaseInEaseOut, 2), 1);
}

TEST(FrameAnimation, EveryViewEndsOnItsTargetBeforeTheCompletionRuns) {
    View parent(Rect(0, 0, 400, 300));
    auto* a = new View(Rect(0, 0, 100, 100));
    auto* b = new View(Rect(300, 0, 100, 300));
    auto* gone = new View(Rect(0, 0, 10, 10));
    parent.addSubview(a);
    parent.addSubview(b);
    parent.addSubview(gone);
    bool done = false;
    Rect seenA, seenB;
    std::vector<Rect> stepsOfB;
    animateFrames({{a, Rect(50, 20, 200, 100)}, {b, Rect(400, 0, 162, 300)}, {gone, Rect(1, 1, 1, 1)}}, 0.33,
                  AnimationTiming::EaseInEaseOut, [&] {
                      done = true;
                      seenA = a->frame(), seenB = b->frame();
                  });
    delete gone;  // a view that goes away meanwhile is left out
    EXPECT_FALSE(done);
    ASSERT_TRUE(testing_support::runEventsUntil([&] { return done; }, 5000));
    EXPECT_EQ(seenA, Rect(50, 20, 200, 100));
    EXPECT_EQ(seenB, Rect(400, 0, 162, 300));

    // No time at all: the frames are set and the completion runs at once.
    bool now = false;
    animateFrames({{a, Rect(0, 0, 5, 5)}}, 0, AnimationTiming::EaseInEaseOut, [&] { now = true; });
    EXPECT_TRUE(now);
    EXPECT_EQ(a->frame(), Rect(0, 0, 5, 5));
}

}  // namespace
