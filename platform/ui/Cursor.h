#pragma once
// Pointer shapes. set() shows the shape everywhere until another set();
// the arrow gives the views their own shapes back, and so does a view's
// cursor rect when the pointer enters it (View::addCursorRect).

namespace platform::ui {

class Cursor {
public:
    enum class Shape {
        Arrow,
        PointingHand,
        Crosshair,
        OpenHand,
        ClosedHand,
        IBeam,
        ResizeLeftRight,
        ResizeUpDown,
    };

    static Cursor arrowCursor() { return Cursor(Shape::Arrow); }
    static Cursor pointingHandCursor() { return Cursor(Shape::PointingHand); }
    static Cursor crosshairCursor() { return Cursor(Shape::Crosshair); }
    static Cursor openHandCursor() { return Cursor(Shape::OpenHand); }
    static Cursor closedHandCursor() { return Cursor(Shape::ClosedHand); }
    static Cursor resizeLeftRightCursor() { return Cursor(Shape::ResizeLeftRight); }
    static Cursor resizeUpDownCursor() { return Cursor(Shape::ResizeUpDown); }

    explicit Cursor(Shape shape) : shape_(shape) {}
    Shape shape() const { return shape_; }
    friend bool operator==(const Cursor&, const Cursor&) = default;
    void set() const;
    // The shape last set (or last shown by entering a cursor rect).
    static Shape current();

    // For views: a cursor rect was entered, so the shape of the last set()
    // gives way to the view's own, which becomes the current shape.
    static void yieldToView(Shape shown);

private:
    Shape shape_;
};

}  // namespace platform::ui
