/*
 * Shows text in one of two ways: drawn by the box itself, or edited in a child QPlainTextEdit that
 * exists while the box is editable. text_ carries the text across the switch and follows the
 * editor as the user types. setStringValue() updates both, and settingText_ keeps changes made
 * from code from being reported to the delegate as typing. Keys and focus changes reach the box
 * through an event filter on the editor; command() offers Return and Tab to the delegate before
 * acting on them.
 */
#include "platform/ui/TextBox.h"

#include <QEvent>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QTextDocument>
#include <QTextOption>

#include <algorithm>
#include <cmath>

#include "platform/QtBridge.h"
#include "platform/graphics/GraphicsContext.h"

namespace platform::ui {
namespace {

Qt::Alignment qtAlignment(TextAlignment a) {
    switch (a) {
        case TextAlignment::Right: return Qt::AlignRight;
        case TextAlignment::Center: return Qt::AlignHCenter;
        case TextAlignment::Justified: return Qt::AlignJustify;
        default: return Qt::AlignLeft;
    }
}

// Scales the alpha instead of replacing it: a colour at 0.8 faded by 0.5 comes out at 0.4.
TextAttributes faded(TextAttributes a, double alpha) {
    a.foregroundColor = a.foregroundColor.withAlpha(a.foregroundColor.alpha * alpha);
    if (a.strokeColor) a.strokeColor = a.strokeColor->withAlpha(a.strokeColor->alpha * alpha);
    return a;
}

}  // namespace

TextBox::TextBox(const Rect& frame) : Control(frame) {}

TextBox::~TextBox() = default;

std::string TextBox::stringValue() const { return editor_ ? editor_->toPlainText().toStdString() : text_; }

void TextBox::setStringValue(const std::string& text) {
    text_ = text;
    // Setting equal text again would reset the cursor and the undo history.
    if (editor_ && editor_->toPlainText().toStdString() != text) {
        settingText_ = true;
        editor_->setPlainText(QString::fromStdString(text));
        settingText_ = false;
    }
    setNeedsDisplay();
}

void TextBox::setTextAttributes(const TextAttributes& attributes) {
    attributes_ = attributes;
    Control::setFont(attributes.font);
    styleEditor();
}

void TextBox::setPlaceholderString(const std::string& text) {
    placeholder_ = text;
    if (editor_) editor_->setPlaceholderText(QString::fromStdString(text));
    setNeedsDisplay();
}

void TextBox::setPlaceholderAttributes(const TextAttributes& attributes) {
    placeholderAttributes_ = attributes;
    setNeedsDisplay();
}

void TextBox::setTextAlpha(double alpha) {
    // std::clamp would let NaN through.
    if (std::isnan(alpha)) return;
    textAlpha_ = std::clamp(alpha, 0.0, 1.0);
    styleEditor();
}

void TextBox::setEditable(bool editable) {
    if (editable == isEditable()) return;
    if (!editable) {
        // Must be read while the editor still exists.
        text_ = stringValue();
        // Deleting a focused editor mid-event is unsafe; let the loop do it.
        editor_->hide();
        editor_->deleteLater();
        // Cleared now, though deletion comes later, so that the box draws itself again and ignores
        // the old editor's events.
        editor_ = nullptr;
        setNeedsDisplay();
        return;
    }
    editor_ = new QPlainTextEdit(this);
    editor_->setFrameShape(QFrame::NoFrame);
    editor_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    editor_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    editor_->setTabChangesFocus(true);
    // Without wrapping or scroll bars, long lines scroll sideways as the cursor moves.
    editor_->setLineWrapMode(QPlainTextEdit::NoWrap);
    editor_->document()->setDocumentMargin(0);
    editor_->setContentsMargins(0, 0, 0, 0);
    editor_->viewport()->setAutoFillBackground(false);
    editor_->setPlaceholderText(QString::fromStdString(placeholder_));
    settingText_ = true;
    editor_->setPlainText(QString::fromStdString(text_));
    settingText_ = false;
    editor_->setGeometry(rect());
    editor_->installEventFilter(this);
    QObject::connect(editor_, &QPlainTextEdit::textChanged, this, [this] {
        if (settingText_) return;
        text_ = editor_->toPlainText().toStdString();
        if (delegate_) delegate_->controlTextDidChange(notice(kControlTextDidChangeNotification));
    });
    styleEditor();
    editor_->show();
    setNeedsDisplay();
}

void TextView::insertText(const std::string& text) {
    if (editor_) editor_->insertPlainText(QString::fromStdString(text));
}

bool TextBox::eventFilter(QObject* watched, QEvent* event) {
    if (editor_ && watched == editor_.data()) {
        if (delegate_ && event->type() == QEvent::FocusIn)
            delegate_->controlTextDidBeginEditing(notice(kControlTextDidBeginEditingNotification));
        if (delegate_ && event->type() == QEvent::FocusOut)
            delegate_->controlTextDidEndEditing(notice(kControlTextDidEndEditingNotification));
        if (event->type() == QEvent::KeyPress) {
            const auto* key = static_cast<QKeyEvent*>(event);
            if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) return command(kInsertNewlineCommand);
            // Tab with a modifier is left to the editor's own handling.
            if (key->key() == Qt::Key_Tab && key->modifiers() == Qt::NoModifier) return command(kInsertTabCommand);
        }
    }
    return Control::eventFilter(watched, event);
}

// The result tells the event filter whether the key is used up.
bool TextBox::command(const char* name) {
    QPointer<TextBox> self(this);
    TextView textView(editor_);
    if (delegate_ && delegate_->control(*this, textView, name)) return true;
    // The delegate may have deleted the box or made it non-editable; self is tested first because
    // editor_ belongs to the box.
    if (!self || !editor_) return true;
    // Returning false passes Tab to the editor, which setTabChangesFocus(true) makes move the
    // focus.
    if (std::string(name) == kInsertTabCommand) return false;  // the focus moves on
    // Losing the focus first lets the delegate hear of the end of editing before the action goes
    // out.
    editor_->clearFocus();
    sendAction();
    return true;
}

void TextBox::becomeFirstResponder() {
    if (!editor_) return;
    editor_->setFocus(Qt::OtherFocusReason);
    // Typing goes on after the text unless something is selected.
    if (!editor_->textCursor().hasSelection()) editor_->moveCursor(QTextCursor::End);
}

void TextBox::resignFirstResponder() {
    // A true answer implies that editor_ is set.
    if (hasKeyboardFocus()) editor_->clearFocus();
}

// The window's focus, whether or not the window is the active one now.
bool TextBox::hasKeyboardFocus() const { return editor_ && editor_->window()->focusWidget() == editor_.data(); }

void TextBox::selectText() {
    if (editor_) editor_->selectAll();
}

void TextBox::styleEditor() {
    setNeedsDisplay();
    if (!editor_) return;
    // Points are pixels on screen, as everywhere else in the views.
    QFont f = attributes_.font.qtFont();
    // A size of 12.5 becomes 13; the minimum of 1 is there because Qt rejects sizes of zero or
    // less.
    f.setPixelSize(std::max(1, int(std::lround(attributes_.font.pointSize()))));
    editor_->setFont(f);
    editor_->document()->setDefaultFont(f);
    // Starts from the current option so that the other text settings stay.
    QTextOption option = editor_->document()->defaultTextOption();
    option.setAlignment(qtAlignment(attributes_.alignment));
    editor_->document()->setDefaultTextOption(option);
    const Color c = attributes_.foregroundColor.withAlpha(attributes_.foregroundColor.alpha * textAlpha_);
    editor_->setStyleSheet(QString("QPlainTextEdit { background: transparent; color: %1; border: none; }")
                               .arg(toCssColor(c)));
}

void TextBox::resizeEvent(QResizeEvent* event) {
    Control::resizeEvent(event);
    if (editor_) editor_->setGeometry(rect());
}

void TextBox::drawRect(GraphicsContext& context, const Rect&) {
    // The editor paints text and placeholder itself; drawing here too would double them.
    if (editor_) return;
    if (!text_.empty())
        drawText(context, text_, bounds(), faded(attributes_, textAlpha_ * enabledAlpha()));
    else if (!placeholder_.empty())
        drawText(context, placeholder_, bounds(), faded(placeholderAttributes_, 0.5 * enabledAlpha()));
}

}  // namespace platform::ui
