#pragma once
// The progress overlay laid over a host view while work runs: a box with a
// turning wheel in the middle of the host, optionally dimming what lies
// under it, in a colour of its own. It tells a delegate when it has been
// hidden. Main thread only.

#include <QTimer>

#include "platform/Color.h"
#include "platform/ui/View.h"

namespace engine {

class ProgressHud;

class ProgressHudDelegate {
public:
    virtual ~ProgressHudDelegate() = default;
    virtual void hudWasHidden(ProgressHud*) {}
};

class ProgressHud : public platform::ui::View {
public:
    // Covers the host's bounds; not yet added to it.
    explicit ProgressHud(platform::ui::View* host);

    bool dimBackground() const { return dimBackground_; }
    void setDimBackground(bool dim) { dimBackground_ = dim; }
    platform::Color color() const { return color_; }
    void setColor(const platform::Color& color) { color_ = color; }
    ProgressHudDelegate* delegate() const { return delegate_; }
    void setDelegate(ProgressHudDelegate* delegate) { delegate_ = delegate; }

    // Shows the overlay (fading in when animated) and starts the wheel.
    void show(bool animated);
    // Hides it, takes it off its superview and deletes it soon after; the
    // delegate hears of it first.
    void hide(bool animated);
    bool isShowing() const { return showing_; }

    // Hides every overlay directly on the view; how many there were.
    static int hideAllHUDsForView(platform::ui::View* view, bool animated);

    void drawRect(platform::GraphicsContext& context, const platform::Rect& dirtyRect) override;

private:
    bool dimBackground_ = false;
    platform::Color color_ = platform::Color::black(0.8);
    ProgressHudDelegate* delegate_ = nullptr;
    bool showing_ = false;
    int step_ = 0;
    QTimer spin_;
};

}  // namespace engine
