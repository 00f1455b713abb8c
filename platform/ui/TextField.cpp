/*
 * Runs a one-line text control that is either a live QLineEdit child or text painted by drawRect,
 * with editor_ being non-null as the switch between the two. While the editor exists it holds the
 * current text; when it is removed, the text moves back to text_. Appearance setters store their
 * value and go through styleEditor, which restyles the editor if there is one and requests a
 * repaint for the label form. Edits, end of editing and Return come in as Qt signals and go out as
 * delegate notices or the control's action.
 */
#include "platform/ui/TextField.h"

#include <QLineEdit>
#include <QValidator>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <sstream>

#include "platform/QtBridge.h"
#include "platform/graphics/GraphicsContext.h"
#include "platform/ui/ControlText.h"
#include "platform/ui/Formatter.h"

namespace platform::ui {
namespace {

// Hands each keystroke's result to the field's formatter.
class FormatterValidator final : public QValidator {
public:
    FormatterValidator(std::shared_ptr<Formatter> formatter, QObject* parent)
        : QValidator(parent), formatter_(std::move(formatter)) {}
    State validate(QString& input, int&) const override {
        // Invalid makes QLineEdit refuse the keystroke. Intermediate is never returned, so text
        // that passes as partial also counts as complete, and Return and end of editing are still
        // signalled for it.
        return formatter_->isPartialStringValid(input.toStdString()) ? Acceptable : Invalid;
    }

private:
    std::shared_ptr<Formatter> formatter_;
};

Qt::Alignment qtAlignment(TextAlignment a) {
    switch (a) {
        case TextAlignment::Right: return Qt::AlignRight | Qt::AlignVCenter;
        case TextAlignment::Center: return Qt::AlignHCenter | Qt::AlignVCenter;
        default: return Qt::AlignLeft | Qt::AlignVCenter;
    }
}

}  // namespace

TextField::TextField(const Rect& frame, const std::string& text) : Control(frame) {
    setEditable(true);
    setStringValue(text);
}

// The constructor makes every field editable, so setEditable(false) drops that editor and carries
// the text over into text_.
TextField* TextField::labelWithString(const std::string& text, const Rect& frame) {
    auto* label = new TextField(frame, text);
    label->setEditable(false);
    label->setBordered(false);
    return label;
}

TextField::~TextField() = default;

// Typed text is not copied into text_ as it changes, so text_ can be stale while the editor
// exists.
std::string TextField::stringValue() const { return editor_ ? editor_->text().toStdString() : text_; }

// QLineEdit does not emit textEdited for setText, so a value set here sends no change notice to
// the delegate.
void TextField::setStringValue(const std::string& text) {
    text_ = text;
    if (editor_) editor_->setText(QString::fromStdString(text));
    setNeedsDisplay();
}

double TextField::doubleValue() const {
    std::string s = stringValue();
    return std::strtod(s.c_str(), nullptr);
}

// A cast of a double past int's range is undefined (and gives INT_MIN on
// x86, so "99999999999" read as a size would clamp to the smallest).
int TextField::intValue() const {
    const double v = doubleValue();
    // strtod reads "nan" as NaN, which std::clamp would pass through to the undefined cast.
    if (std::isnan(v)) return 0;
    // The cast drops the fraction: "-2.9" gives -2, and "99999999999" stops at 2147483647.
    return int(std::clamp(v, double(std::numeric_limits<int>::min()), double(std::numeric_limits<int>::max())));
}

void TextField::setDoubleValue(double value) {
    std::ostringstream out;
    out << value;
    setStringValue(out.str());
}

bool TextField::isEditable() const { return !editor_.isNull(); }

void TextField::setEditable(bool editable) {
    if (editable == isEditable()) return;
    if (!editable) {
        // Must come before the delete, as stringValue reads from the editor. The delete then
        // clears the QPointer, which makes isEditable false.
        text_ = stringValue();
        delete editor_.data();
        setNeedsDisplay();
        return;
    }
    editor_ = new QLineEdit(QString::fromStdString(text_), this);
    editor_->setGeometry(rect());
    editor_->setEnabled(isEnabled());
    editor_->show();
    QObject::connect(editor_, &QLineEdit::textEdited, this, [this] {
        if (delegate_) delegate_->controlTextDidChange(notice(kControlTextDidChangeNotification));
    });
    QObject::connect(editor_, &QLineEdit::editingFinished, this, [this] {
        if (delegate_) delegate_->controlTextDidEndEditing(notice(kControlTextDidEndEditingNotification));
    });
    QObject::connect(editor_, &QLineEdit::returnPressed, this, [this] { sendAction(); });
    // A new editor has no validator, so the stored formatter is applied to it again.
    setFormatter(formatter_);
    styleEditor();
}

Notification TextField::notice(const char* name) { return Notification{name, this, {}}; }

void TextField::setBordered(bool bordered) {
    bordered_ = bordered;
    styleEditor();
}

void TextField::setTextColor(const Color& color) {
    textColor_ = color;
    styleEditor();
}

void TextField::setAlignment(TextAlignment alignment) {
    alignment_ = alignment;
    styleEditor();
}

// The base must store the font first, since styleEditor reads it back through font().
void TextField::setFont(const Font& font) {
    Control::setFont(font);
    styleEditor();
}

void TextField::setEnabled(bool enabled) {
    Control::setEnabled(enabled);
    if (editor_) editor_->setEnabled(enabled);
}

void TextField::setFormatter(std::shared_ptr<Formatter> formatter) {
    formatter_ = std::move(formatter);
    if (!editor_) return;
    // QLineEdit does not own its validator, so the old one is deleted here; the new one has the
    // editor as parent and goes with it.
    delete editor_->validator();
    editor_->setValidator(formatter_ ? new FormatterValidator(formatter_, editor_) : nullptr);
}

void TextField::styleEditor() {
    setNeedsDisplay();
    if (!editor_) return;
    editor_->setAlignment(qtAlignment(alignment_));
    // Points are pixels on screen, as everywhere else in the views.
    QFont f = font().qtFont();
    // Rounds to the nearest pixel, 12.5 giving 13. The lower bound of 1 is needed because Qt
    // rejects pixel sizes of zero or less.
    f.setPixelSize(std::max(1, int(font().pointSize() + 0.5)));
    editor_->setFont(f);
    QString selection;
    if (selectedTextBackground_)
        selection = QString(" selection-background-color: %1;").arg(toCssColor(*selectedTextBackground_));
    editor_->setStyleSheet(QString("QLineEdit { background: %1; color: %2; border: %3; padding: 0 2px;%4 }")
                               .arg(bordered_ ? "rgba(0,0,0,0.35)" : "transparent", toCssColor(textColor_),
                                    bordered_ ? "1px solid rgba(120,120,120,0.8)" : "none", selection));
}

void TextField::setSelectedTextBackgroundColor(std::optional<Color> color) {
    selectedTextBackground_ = color;
    styleEditor();
}

void TextField::resizeEvent(QResizeEvent* event) {
    Control::resizeEvent(event);
    if (editor_) editor_->setGeometry(rect());
}

Rect TextField::titleRectForBounds(const Rect& b) const { return b.insetBy(2, 0); }

void TextField::drawRect(GraphicsContext& context, const Rect&) {
    if (editor_) return;
    // Multiplies rather than replaces the alpha, so a translucent text colour keeps its share of
    // transparency when the control's enabled state changes.
    Color c = textColor_.withAlpha(textColor_.alpha * enabledAlpha());
    drawControlText(context, text_, titleRectForBounds(bounds()), font(), c, alignment_);
}

}  // namespace platform::ui
