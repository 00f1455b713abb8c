#pragma once
// The pieces the interface files are built from: a builder that adds views,
// connects its owner's outlets and aims controls at the owner, and the
// shared measures and colours of the settings panels. A tool whose controls
// live in a panel is built with a builder of its own, owned by the tool.

#include <memory>
#include <span>
#include <string>

#include "platform/ui/Button.h"
#include "platform/ui/ClassRegistry.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/InterfaceFile.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/Slider.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TextField.h"

namespace resources::interface {

using namespace platform;
using namespace platform::ui;

constexpr double kPanelWidth = 288, kRowHeight = 30, kPanelTitle = 30;

// One slider row: its panel, label, outlets, range and first value, and the
// action it sends.
struct SliderRow {
    const char* panel;
    const char* label;
    const char* slider;
    const char* field;  // null: no text field
    double minValue, maxValue, value;
    const char* action;
};

inline const Color kText = Color::gray(0.85);
inline const Color kDimText = Color::gray(147 / 255.0);

// An object of a class named by the file, or its base where no layer has
// registered the class (or none is named).
template <class Base>
Base* instance(const char* className, const Rect& frame) {
    std::unique_ptr<Base> made = className ? ClassRegistry::makeAs<Base>(className) : nullptr;
    Base* view = made ? made.release() : new Base();
    view->setFrame(frame);
    return view;
}

// A styled button takes its look from its tag when loaded; the tag is set
// after it is made, so it is loaded again.
inline void restyle(Button* button) { button->tryToPerform("awakeFromNib", nullptr); }

class Builder {
public:
    explicit Builder(Object* owner) : owner_(owner) {}

    template <class T>
    T* outlet(const char* name, T* object) {
        if (owner_ && name) owner_->setOutlet(name, object);
        return object;
    }
    Object* owner() const { return owner_; }
    template <class T>
    T* topLevel(const char* name, T* object) {
        objects_.emplace_back(object);
        return outlet(name, object);
    }
    template <class T>
    T* add(View* parent, const char* name, T* view, unsigned autoresizing = ViewNotSizable) {
        view->setAutoresizingMask(autoresizing);
        parent->addSubview(view);
        return outlet(name, view);
    }
    template <class T>
    T* action(T* control, const char* selector) {
        control->setTarget(owner_);
        control->setAction(selector);
        return control;
    }
    Button* button(View* parent, const char* name, const Rect& frame, const char* title, const char* selector,
                   unsigned autoresizing = ViewNotSizable, const char* className = nullptr) {
        Button* b = instance<Button>(className, frame);
        b->setTitle(title);
        if (selector) action(b, selector);
        return add(parent, name, b, autoresizing);
    }
    TextField* label(View* parent, const char* name, const Rect& frame, const std::string& text,
                     unsigned autoresizing = ViewNotSizable, double size = 12) {
        TextField* l = TextField::labelWithString(text, frame);
        l->setTextColor(kText);
        l->setFont(Control::systemFontOfSize(size));
        return add(parent, name, l, autoresizing);
    }
    // An editable field whose edits the screen hears.
    TextField* field(View* parent, const char* name, const Rect& frame) {
        auto* f = new TextField(frame);
        f->setAlignment(TextAlignment::Center);
        f->setFont(Control::systemFontOfSize(11));
        f->setDelegate(dynamic_cast<TextFieldDelegate*>(owner_));
        return add(parent, name, f);
    }
    View* panel(const char* name, double height, const char* title, int resetTag = -1) {
        View* p = topLevel(name, new View(Rect(0, 0, kPanelWidth, height)));
        label(p, nullptr, Rect(10, height - kPanelTitle + 6, 180, 18), title, ViewNotSizable, 11)
            ->setTextColor(kDimText);
        if (resetTag >= 0)
            button(p, nullptr, Rect(kPanelWidth - 60, height - kPanelTitle + 3, 50, 24), "Reset",
                   "btnResetSliderSettingsTapped:", ViewNotSizable, "IMGButton")
                ->setTag(resetTag);
        return p;
    }
    // The panel's rows of the table, top down below its title.
    double sliderRows(View* p, std::span<const SliderRow> rows, const char* name, double top) {
        double y = top;
        for (const SliderRow& row : rows) {
            if (std::string(row.panel) != name) continue;
            y -= kRowHeight;
            label(p, nullptr, Rect(10, y + 6, 88, 18), row.label);
            // The field ends short of the scroller laid over the column's right edge.
            auto* s = instance<Slider>("GradientSliderCell", Rect(98, y + 5, row.field ? 132 : 180, 20));
            s->setMinValue(row.minValue);
            s->setMaxValue(row.maxValue);
            s->setDoubleValue(row.value);
            if (row.action) action(s, row.action);
            add(p, row.slider, s);
            if (row.field) field(p, row.field, Rect(236, y + 5, 40, 20));
        }
        return y;
    }
    TableView* table(View* parent, const char* scrollName, const char* tableName, const Rect& frame,
                     unsigned autoresizing) {
        auto* scroll = add(parent, scrollName, new ScrollView(frame), autoresizing);
        auto* t = new TableView(Rect(0, 0, frame.width(), frame.height()));
        t->setAutoresizingMask(ViewWidthSizable);
        t->setDataSource(dynamic_cast<TableViewDataSource*>(owner_));
        t->setDelegate(dynamic_cast<TableViewDelegate*>(owner_));
        scroll->setDocumentView(t);
        return outlet(tableName, t);
    }

    TopLevelObjects take() { return std::move(objects_); }

private:
    Object* owner_;
    TopLevelObjects objects_;
};


}  // namespace resources::interface
