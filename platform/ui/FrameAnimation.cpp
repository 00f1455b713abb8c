/*
 * Every view's starting frame is captured when the call is made, and one Qt animation running from
 * 0 to 1 then drives all of them from the same progress value. Qt applies the timing curve to that
 * value, so each tick only has to interpolate linearly. Callbacks hold their own copies of the
 * steps, and the animation deletes itself when it stops.
 */
#include "platform/ui/FrameAnimation.h"

#include <QEasingCurve>
#include <QVariantAnimation>

#include <algorithm>
#include <cmath>

#include "platform/ui/View.h"

namespace platform::ui {

namespace {

QEasingCurve curve(AnimationTiming timing) {
    if (timing == AnimationTiming::Linear) return QEasingCurve(QEasingCurve::Linear);
    QEasingCurve c(QEasingCurve::BezierSpline);
    c.addCubicBezierSegment(QPointF(0.42, 0), QPointF(0.58, 1), QPointF(1, 1));
    return c;
}

// At t = 0.25, going from 10 to 30 gives 15.
double between(double a, double b, double t) { return a + (b - a) * t; }

}  // namespace

double animationProgress(AnimationTiming timing, double t) {
    // NaN has to be caught here, because std::clamp would let it through.
    if (!std::isfinite(t)) return 0;
    return curve(timing).valueForProgress(std::clamp(t, 0.0, 1.0));
}

void animateFrames(std::vector<FrameChange> changes, double durationSeconds, AnimationTiming timing,
                   std::function<void()> completion) {
    struct Step {
        QPointer<View> view;
        Rect from, to;
    };
    std::vector<Step> steps;
    for (const FrameChange& c : changes)
        if (c.view) steps.push_back({c.view, c.view->frame(), c.target});
    // Shared by the immediate and the animated path, so both end on the exact target frames before
    // the completion runs.
    auto finish = [steps, completion] {
        for (const Step& s : steps)
            if (s.view) s.view->setFrame(s.to);
        if (completion) completion();
    };
    // Written as a negated comparison so that NaN also lands here; the completion then runs before
    // animateFrames returns.
    if (!(durationSeconds > 0) || !std::isfinite(durationSeconds)) return finish();
    auto* animation = new QVariantAnimation();
    animation->setStartValue(0.0);
    animation->setEndValue(1.0);
    // A duration such as 0.0004 s rounds to 0 ms and is raised to 1.
    animation->setDuration(std::max(1, int(std::lround(durationSeconds * 1000))));
    animation->setEasingCurve(curve(timing));
    QObject::connect(animation, &QVariantAnimation::valueChanged, animation, [steps](const QVariant& value) {
        const double t = value.toDouble();
        for (const Step& s : steps)
            if (s.view)
                s.view->setFrame(Rect(between(s.from.x(), s.to.x(), t), between(s.from.y(), s.to.y(), t),
                                      between(s.from.width(), s.to.width(), t),
                                      between(s.from.height(), s.to.height(), t)));
    });
    QObject::connect(animation, &QVariantAnimation::finished, animation, finish);
    animation->start(QAbstractAnimation::DeleteWhenStopped);
}

}  // namespace platform::ui
