#include "platform/ui/EventMonitor.h"

#include <QApplication>
#include <QMouseEvent>
#include <QWidget>

#include <algorithm>
#include <vector>

#include "platform/QtBridge.h"
#include "platform/ui/Screen.h"
#include "platform/ui/Window.h"

namespace platform::ui {
namespace {

struct Monitor {
    EventMonitorHandler handler;
};

// One application-wide filter serves every monitor. A press is offered to
// each widget up the parent chain until one takes it (views pass it on as
// a copy); the filter hears each offer, so it knows a press by its time,
// place and button and reports it once.
class MouseDownFilter : public QObject {
public:
    static MouseDownFilter& shared() {
        static MouseDownFilter* filter = new MouseDownFilter();
        return *filter;
    }
    void add(const std::shared_ptr<Monitor>& m) {
        if (monitors_.empty()) qApp->installEventFilter(this);
        monitors_.push_back(m);
    }
    void remove(const Monitor* m) {
        std::erase_if(monitors_, [m](const std::weak_ptr<Monitor>& w) {
            auto s = w.lock();
            return !s || s.get() == m;
        });
        if (monitors_.empty() && qApp) qApp->removeEventFilter(this);
    }

protected:
    bool eventFilter(QObject* receiver, QEvent* qtEvent) override {
        if (qtEvent->type() != QEvent::MouseButtonPress && qtEvent->type() != QEvent::MouseButtonDblClick)
            return false;
        auto* widget = qobject_cast<QWidget*>(receiver);
        if (!widget || !widget->isWidgetType()) return false;
        auto* e = static_cast<QMouseEvent*>(qtEvent);
        const QPointF global = e->globalPosition();
        if (seenAny_ && e->timestamp() == lastTime_ && global == lastGlobal_ && e->button() == lastButton_)
            return heldBack_;
        seenAny_ = true, lastTime_ = e->timestamp(), lastGlobal_ = global, lastButton_ = e->button();
        QWidget* top = widget->window();
        Event event;
        event.type = e->button() == Qt::LeftButton    ? EventType::LeftMouseDown
                     : e->button() == Qt::RightButton ? EventType::RightMouseDown
                                                      : EventType::OtherMouseDown;
        event.window = dynamic_cast<Window*>(top);
        event.locationInWindow = fromQtTopLeft(widget->mapTo(top, e->position()), top->height());
        event.locationOnScreen = Screen::fromQtGlobal(global);
        event.clickCount = qtEvent->type() == QEvent::MouseButtonDblClick ? 2 : 1;
        // Handlers may add or remove monitors while they run.
        std::vector<std::shared_ptr<Monitor>> now;
        for (auto& w : monitors_)
            if (auto s = w.lock()) now.push_back(s);
        bool goesOn = true;
        for (auto& m : now)
            if (m->handler && !m->handler(event)) goesOn = false;
        heldBack_ = !goesOn;
        return heldBack_;
    }

private:
    std::vector<std::weak_ptr<Monitor>> monitors_;
    bool seenAny_ = false;
    Qt::MouseButton lastButton_ = Qt::NoButton;
    quint64 lastTime_ = 0;
    QPointF lastGlobal_;
    bool heldBack_ = false;  // the last press was held back
};

}  // namespace

std::shared_ptr<void> EventMonitor::addLocalMonitorForMouseDownEvents(EventMonitorHandler handler) {
    auto monitor = std::shared_ptr<Monitor>(new Monitor{std::move(handler)}, [](Monitor* m) {
        MouseDownFilter::shared().remove(m);
        delete m;
    });
    MouseDownFilter::shared().add(monitor);
    return monitor;
}

void EventMonitor::removeMonitor(const std::shared_ptr<void>& token) {
    if (!token) return;
    auto* m = static_cast<Monitor*>(token.get());
    MouseDownFilter::shared().remove(m);
    m->handler = nullptr;
}

}  // namespace platform::ui
