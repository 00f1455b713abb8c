#include "platform/ui/VisualEffectView.h"

#include <QEvent>
#include <QTimer>
#include <QVariant>

#include "platform/ui/BlurBehind.h"
#include "platform/ui/Window.h"

namespace platform::ui {

namespace {

// Dynamic properties of the top-level widget: a request already queued,
// and the rectangles last asked for.
constexpr const char* kPending = "vistraneBlurPending";
constexpr const char* kAsked = "vistraneBlurAsked";

QVariantList asVariants(const std::vector<QRect>& rects) {
    QVariantList list;
    for (const QRect& r : rects) list.push_back(r);
    return list;
}

void askForBlur(QWidget& window) {
    window.setProperty(kPending, false);
    const std::vector<QRect> rects = VisualEffectView::blurBehindRects(window);
    const QVariantList asked = asVariants(rects);
    if (!window.internalWinId() || window.property(kAsked).toList() == asked) return;
    if (setBlurBehindRegion(window, rects)) window.setProperty(kAsked, asked);
}

void scheduleAsk(QWidget* window) {
    if (!window || window->property(kPending).toBool()) return;
    window->setProperty(kPending, true);
    QTimer::singleShot(0, window, [window] { askForBlur(*window); });
}

}  // namespace

VisualEffectView::VisualEffectView(const Rect& frame) : View(frame) { setBackgroundColor(darkMaterialColor()); }

std::vector<QRect> VisualEffectView::blurBehindRects(QWidget& window) {
    std::vector<QRect> rects;
    // Not a QObject class of its own, so it is told apart by its C++ type.
    for (QWidget* child : window.findChildren<QWidget*>()) {
        auto* view = dynamic_cast<VisualEffectView*>(child);
        if (!view || !view->isVisibleTo(&window)) continue;
        QRect r(view->mapTo(&window, QPoint()), view->size());
        for (QWidget* holder = view->parentWidget(); holder && holder != &window; holder = holder->parentWidget())
            r &= QRect(holder->mapTo(&window, QPoint()), holder->size());
        r &= window.rect();
        if (!r.isEmpty()) rects.push_back(r);
    }
    return rects;
}

// A window that is not opaque is made to let the blur through before it
// first shows, where the desktop blurs at all.
void VisualEffectView::viewDidMoveToWindow() {
    View::viewDidMoveToWindow();
    Window* w = window();
    if (w && !w->isOpaque() && !w->internalWinId() && isBlurBehindOffered())
        w->setAttribute(Qt::WA_TranslucentBackground);
    windowShouldAskForBlur();
}

bool VisualEffectView::event(QEvent* e) {
    const bool handled = View::event(e);
    switch (e->type()) {
        case QEvent::Show:
        case QEvent::Hide:
        case QEvent::Move:
        case QEvent::Resize:
        case QEvent::ParentChange:
        case QEvent::Paint: windowShouldAskForBlur(); break;
        default: break;
    }
    return handled;
}

void VisualEffectView::windowShouldAskForBlur() {
    if (QWidget* top = QWidget::window(); top != this) scheduleAsk(top);
}

}  // namespace platform::ui
