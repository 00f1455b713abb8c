#pragma once
// A box of text: while editable, the text is typed in a plain editor of
// the box's font, colour and alignment; shown with full text attributes
// (font, fill and outline colours, alignment) otherwise (the outline shows
// again once editing ends). An empty box shows its placeholder. The opacity
// applies to the text's fill and outline alike.
//
// The editor behaves as a one-line field unless the delegate takes its
// commands: Return ends editing and sends the action, Tab moves the focus
// on. The delegate hears begin, change and end of editing as notices whose
// object is the box (a TextBox*).

#include <QPointer>

#include <string>

#include "platform/text/TextDrawing.h"
#include "platform/ui/Control.h"
#include "platform/ui/TextField.h"

class QPlainTextEdit;

namespace platform::ui {

// The editor in which a box's text is being typed, as a delegate's command
// handling sees it. Insertions are edits like typed ones.
class TextView {
public:
    explicit TextView(QPlainTextEdit* editor) : editor_(editor) {}
    void insertText(const std::string& text);
    void insertNewlineIgnoringFieldEditor() { insertText("\n"); }
    void insertTabIgnoringFieldEditor() { insertText("\t"); }

private:
    QPlainTextEdit* editor_;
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

    TextFieldDelegate* delegate() const { return delegate_; }
    // Non-owning.
    void setDelegate(TextFieldDelegate* delegate) { delegate_ = delegate; }

    void drawRect(GraphicsContext& context, const Rect& dirtyRect) override;

protected:
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void styleEditor();
    Notification notice(const char* name) { return Notification{name, this, {}}; }
    // A key the editor turns into a command: asks the delegate, else does
    // the one-line default. True when the key is used up.
    bool command(const char* name);

    QPointer<QPlainTextEdit> editor_;
    std::string text_;  // kept while not editable
    std::string placeholder_;
    TextAttributes attributes_;
    TextAttributes placeholderAttributes_;
    double textAlpha_ = 1;
    bool selectable_ = true;
    bool settingText_ = false;
    TextFieldDelegate* delegate_ = nullptr;
};

}  // namespace platform::ui
