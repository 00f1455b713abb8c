/*
 * Shows a pointer shape across the whole application through Qt's override cursor and remembers
 * which shape is current. The arrow is expressed as no override at all, which lets each widget's
 * own cursor show.
 */
#include "platform/ui/Cursor.h"

#include <QCursor>
#include <QGuiApplication>

namespace platform::ui {
namespace {

Cursor::Shape currentShape = Cursor::Shape::Arrow;

Qt::CursorShape toQt(Cursor::Shape shape) {
    switch (shape) {
        case Cursor::Shape::PointingHand: return Qt::PointingHandCursor;
        case Cursor::Shape::Crosshair: return Qt::CrossCursor;
        case Cursor::Shape::OpenHand: return Qt::OpenHandCursor;
        case Cursor::Shape::ClosedHand: return Qt::ClosedHandCursor;
        case Cursor::Shape::IBeam: return Qt::IBeamCursor;
        case Cursor::Shape::ResizeLeftRight: return Qt::SizeHorCursor;
        case Cursor::Shape::ResizeUpDown: return Qt::SizeVerCursor;
        case Cursor::Shape::Arrow: break;
    }
    return Qt::ArrowCursor;
}

}  // namespace

Qt::CursorShape qtCursorShape(Cursor::Shape shape) { return toQt(shape); }

void Cursor::set() const {
    currentShape = shape_;
    // Without an application object the shape is only remembered. Otherwise the whole override
    // stack is emptied first, since setOverrideCursor pushes and repeated calls would pile up.
    if (!qGuiApp) return;
    while (QGuiApplication::overrideCursor()) QGuiApplication::restoreOverrideCursor();
    if (shape_ != Shape::Arrow) QGuiApplication::setOverrideCursor(QCursor(toQt(shape_)));
}

Cursor::Shape Cursor::current() { return currentShape; }

void Cursor::yieldToView(Shape shown) {
    // The view's shape is recorded but not pushed as an override, which would hide the widget's
    // own cursor.
    currentShape = shown;
    if (!qGuiApp) return;
    while (QGuiApplication::overrideCursor()) QGuiApplication::restoreOverrideCursor();
}

}  // namespace platform::ui
