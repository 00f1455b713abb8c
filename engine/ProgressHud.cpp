/*
 * An overlay with a spinner: a timer advances step_ and asks for a redraw, and drawRect shades the
 * spokes from that step. The object serves until its first effective hide, which stops the timer,
 * tells the delegate, detaches the view and schedules its deletion, so it must not be kept
 * afterwards.
 */
#include "engine/ProgressHud.h"

#include <cmath>

#include "platform/graphics/GraphicsContext.h"

namespace engine {

using platform::Color;
using platform::Rect;

namespace {
constexpr int kSpokes = 12;
constexpr double kBox = 80;
}  // namespace

// The host only lends its bounds; adding the view to it is left to the caller.
ProgressHud::ProgressHud(platform::ui::View* host) : View(host ? host->bounds() : Rect()) {
    setAutoresizingMask(platform::ui::ViewWidthSizable | platform::ui::ViewHeightSizable);
    setHidden(true);
    spin_.setInterval(80);
    QObject::connect(&spin_, &QTimer::timeout, [this] {
        // Twelve steps of 80 ms make a full turn in about a second.
        step_ = (step_ + 1) % kSpokes;
        setNeedsDisplay();
    });
}

void ProgressHud::show(bool animated) {
    showing_ = true;
    setAlphaValue(animated ? 0.0 : 1.0);
    setHidden(false);
    spin_.start();
    if (animated) {
        // A short fade in four steps; the overlay may be hidden before it ends.
        for (int i = 1; i <= 4; ++i)
            QTimer::singleShot(40 * i, this, [this, i] {
                // The timer's context object drops pending steps once the view is destroyed;
                // showing_ covers the time between hiding and that deletion.
                if (showing_) setAlphaValue(i / 4.0);
            });
    }
}

void ProgressHud::hide(bool) {
    // A second call stops here, so the delegate hears of the hiding once.
    if (!showing_) return;
    showing_ = false;
    spin_.stop();
    setHidden(true);
    if (delegate_) delegate_->hudWasHidden(this);
    removeFromSuperview();
    // Deletion waits for the event loop, so the object outlives this call and the delegate's.
    deleteLater();
}

// Looks at direct subviews only and counts those it hid.
int ProgressHud::hideAllHUDsForView(platform::ui::View* view, bool animated) {
    if (!view) return 0;
    int count = 0;
    for (platform::ui::View* sub : view->subviews())
        if (auto* hud = dynamic_cast<ProgressHud*>(sub); hud && hud->isShowing()) {
            hud->hide(animated);
            ++count;
        }
    return count;
}

void ProgressHud::drawRect(platform::GraphicsContext& ctx, const Rect&) {
    const Rect all = bounds();
    if (dimBackground_) {
        ctx.setFillColor(Color::black(0.5));
        ctx.fillRect(all);
    }
    const Rect box(all.midX() - kBox / 2, all.midY() - kBox / 2, kBox, kBox);
    ctx.setFillColor(color_);
    ctx.fillPath(platform::BezierPath::roundedRect(box, 10, 10));
    ctx.setLineWidth(3);
    ctx.setLineCap(platform::LineCap::Round);
    for (int i = 0; i < kSpokes; ++i) {
        const double angle = -2 * M_PI * i / kSpokes + M_PI / 2;
        // Adding kSpokes keeps the remainder from going negative: at step 2, spoke 5 has age 9 and
        // gets 0.37, while the current spoke has age 0 and gets 1.0.
        const int age = (step_ - i + kSpokes) % kSpokes;
        ctx.setStrokeColor(Color::white(1.0 - 0.07 * age));
        platform::BezierPath spoke;
        spoke.moveTo({box.midX() + 12 * std::cos(angle), box.midY() + 12 * std::sin(angle)});
        spoke.lineTo({box.midX() + 24 * std::cos(angle), box.midY() + 24 * std::sin(angle)});
        ctx.strokePath(spoke);
    }
}

}  // namespace engine
