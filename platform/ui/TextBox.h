#pragma once
// A box of text of several lines: Return starts a new line and Tab types a
// tab. Shown with full text attributes (font, fill and outline colours,
// alignment); while editable, the text is typed in a plain editor of the same
// font, colour and alignment (the outline shows again once editing ends).
// An empty box shows its placeholder. The opacity applies to the text's
// fill and outline alike.

#include <QPointer>

#include <string>

#include "platform/text/TextDrawing.h"
#include "platform/ui/Control.h"

class QPlainTextEdit;

namespace platform::ui {

class TextBox;

// Every call is optional; each carries the box.
class TextBoxDelegate {
public:
    virtual ~TextBoxDelegate() = default;
    // The editor took the keyboard focus.
    virtual void textBoxDidBeginEditing(TextBox&) {}
    // Each user edit that changed the text (not a change from code).
    virtual void textBoxDidChange(TextBox&) {}
    virtual void textBoxDidEndEditing(TextBox&) {}
};

class TextBox : public Control {
public:
    explicit TextBox(const Rect& frame = {});
    ~TextBox() override;

    std::string stringValue() const;
    void setStringValue(const std::string& text);

    const TextAttributes& textAttributes() const { return attributes_; }
    void setTextAttributes(const TextAttributes& attributes);
    const std::string& placeholderString() const { return placeholder_; }
    void setPlaceholderString(const std::string& text);
    const TextAttributes& placeholderAttributes() const { return placeholderAttributes_; }
    void setPlaceholderAttributes(const TextAttributes& attributes);
    // Opacity of the text, 0..1.
    double textAlpha() const { return textAlpha_; }
    void setTextAlpha(double alpha);

    bool isEditable() const { return !editor_.isNull(); }
    void setEditable(bool editable);
    bool isSelectable() const { return selectable_; }
    void setSelectable(bool selectable) { selectable_ = selectable; }

    // Keyboard focus within its window (only an editable box takes it).
    void becomeFirstResponder();
    void resignFirstResponder();
    bool hasKeyboardFocus() const;
    // Selects the whole text of an editable box.
    void selectText();

    TextBoxDelegate* delegate() const { return delegate_; }
    // Non-owning.
    void setDelegate(TextBoxDelegate* delegate) { delegate_ = delegate; }

    void drawRect(GraphicsContext& context, const Rect& dirtyRect) override;

protected:
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void styleEditor();

    QPointer<QPlainTextEdit> editor_;
    std::string text_;  // kept while not editable
    std::string placeholder_;
    TextAttributes attributes_;
    TextAttributes placeholderAttributes_;
    double textAlpha_ = 1;
    bool selectable_ = true;
    bool settingText_ = false;
    TextBoxDelegate* delegate_ = nullptr;
};

}  // namespace platform::ui
