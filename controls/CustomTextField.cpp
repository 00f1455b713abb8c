/*
 * Listens in on the line editor inside the text field and turns its arrow key releases into
 * delegate calls. The event filter sees the editor's events first, builds a platform event from a
 * key release and passes it to keyUp, which picks the delegate method.
 */
#include "controls/CustomTextField.h"

#include <QChildEvent>
#include <QKeyEvent>
#include <QLineEdit>

namespace controls {

using namespace platform::ui;

CustomTextField::CustomTextField(const platform::Rect& frame, const std::string& text) : TextField(frame, text) {
    setCornerRadius(8);
    // An editor made by the base constructor was added before this class's childEvent could be
    // called, so it gets its filter here.
    for (QLineEdit* editor : findChildren<QLineEdit*>(Qt::FindDirectChildrenOnly)) editor->installEventFilter(this);
}

void CustomTextField::childEvent(QChildEvent* event) {
    TextField::childEvent(event);
    if (event->added())
        if (auto* editor = qobject_cast<QLineEdit*>(event->child())) editor->installEventFilter(this);
}

bool CustomTextField::eventFilter(QObject* watched, QEvent* event) {
    if ((event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut) && qobject_cast<QLineEdit*>(watched))
        setSelectedTextBackgroundColor(kSelectedTextBackground);
    if (event->type() == QEvent::KeyRelease && qobject_cast<QLineEdit*>(watched)) {
        Event up;
        up.type = EventType::KeyUp;
        switch (static_cast<QKeyEvent*>(event)->key()) {
            case Qt::Key_Left: up.keyCode = KeyCodeLeftArrow; break;
            case Qt::Key_Right: up.keyCode = KeyCodeRightArrow; break;
            case Qt::Key_Down: up.keyCode = KeyCodeDownArrow; break;
            case Qt::Key_Up: up.keyCode = KeyCodeUpArrow; break;
            default: break;
        }
        keyUp(up);
        // Returning true ends the release here, before the editor sees it. Key presses still go on
        // to the base class, so typing and caret movement are not affected.
        return true;
    }
    return TextField::eventFilter(watched, event);
}

void CustomTextField::keyUp(const Event& event) {
    // A delegate that is not also a CustomTextFieldDelegate gives null, and the key is then
    // dropped.
    auto* listener = dynamic_cast<CustomTextFieldDelegate*>(delegate());
    if (!listener) return;
    if (event.keyCode == KeyCodeRightArrow || event.keyCode == KeyCodeUpArrow)
        listener->upArrowKeyOnTextField(*this);
    else if (event.keyCode == KeyCodeLeftArrow || event.keyCode == KeyCodeDownArrow)
        listener->downArrowKeyOnTextField(*this);
}

}  // namespace controls
