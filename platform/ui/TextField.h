#pragma once
// A text field: an editable box of one line, or (not editable) a label.
// User edits reach the delegate as text-change notices; Return sends the
// action. Values read as numbers take the text's leading number, and text
// that is no number reads as 0; read as an integer, a number past int's
// range gives the nearest end of it.

#include <QPointer>

#include <memory>
#include <optional>
#include <string>

#include "platform/text/TextDrawing.h"
#include "platform/ui/Control.h"
#include "platform/ui/NotificationCenter.h"

class QLineEdit;

namespace platform::ui {

class Formatter;
class TextField;

inline constexpr const char* kControlTextDidChangeNotification = "NSControlTextDidChangeNotification";
inline constexpr const char* kControlTextDidEndEditingNotification = "NSControlTextDidEndEditingNotification";

inline constexpr const char* kControlTextDidBeginEditingNotification = "NSControlTextDidBeginEditingNotification";

// The commands a control's editor asks its delegate about first.
inline constexpr const char* kInsertNewlineCommand = "insertNewline:";
inline constexpr const char* kInsertTabCommand = "insertTab:";

class TextView;

// The delegate of a text control (a field or a box). Notices carry the
// control as their object (a TextField* or a TextBox*). Every call is
// optional.
class TextFieldDelegate {
public:
    virtual ~TextFieldDelegate() = default;
    // The control's editor took the keyboard focus (sent by a text box).
    virtual void controlTextDidBeginEditing(const Notification&) {}
    // Each user edit that changed the text.
    virtual void controlTextDidChange(const Notification&) {}
    virtual void controlTextDidEndEditing(const Notification&) {}
    // A command of the editor (kInsertNewlineCommand, kInsertTabCommand);
    // true when the delegate has done it, false to leave it to the control
    // (asked by a text box).
    virtual bool control(Control& control, TextView& textView, const std::string& command) {
        (void)control, (void)textView, (void)command;
        return false;
    }
};

class TextField : public Control {
public:
    explicit TextField(const Rect& frame = {}, const std::string& text = {});
    // A label: not editable, not bordered, no background.
    static TextField* labelWithString(const std::string& text, const Rect& frame = {});
    ~TextField() override;

    std::string stringValue() const;
    void setStringValue(const std::string& text);
    double doubleValue() const;
    float floatValue() const { return float(doubleValue()); }
    int intValue() const;
    // Writes the value as the shortest text that reads back the same.
    void setDoubleValue(double value);

    bool isEditable() const;
    void setEditable(bool editable);
    bool isBordered() const { return bordered_; }
    void setBordered(bool bordered);
    const Color& textColor() const { return textColor_; }
    void setTextColor(const Color& color);
    TextAlignment alignment() const { return alignment_; }
    void setAlignment(TextAlignment alignment);
    // The background of selected text while the field is edited; none
    // leaves it to the system.
    const std::optional<Color>& selectedTextBackgroundColor() const { return selectedTextBackground_; }
    void setSelectedTextBackgroundColor(std::optional<Color> color);
    void setFont(const Font& font) override;
    void setEnabled(bool enabled) override;

    // Shared: one formatter may serve several fields. None accepts anything.
    const std::shared_ptr<Formatter>& formatter() const { return formatter_; }
    void setFormatter(std::shared_ptr<Formatter> formatter);
    TextFieldDelegate* delegate() const { return delegate_; }
    // Non-owning.
    void setDelegate(TextFieldDelegate* delegate) { delegate_ = delegate; }

    // Where a label draws its text within the bounds: the bounds less 2
    // points at each side.
    virtual Rect titleRectForBounds(const Rect& bounds) const;
    void drawRect(GraphicsContext& context, const Rect& dirtyRect) override;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void styleEditor();
    Notification notice(const char* name);

    QPointer<QLineEdit> editor_;
    std::string text_;  // the label's text; an editable field keeps its own
    bool bordered_ = true;
    Color textColor_ = controlTextColor();
    TextAlignment alignment_ = TextAlignment::Left;
    std::optional<Color> selectedTextBackground_;
    std::shared_ptr<Formatter> formatter_;
    TextFieldDelegate* delegate_ = nullptr;
};

}  // namespace platform::ui
