#pragma once
// Pointer shapes. set() shows the shape everywhere until another set();
// the arrow gives the views their own shapes back.

namespace platform::ui {

class Cursor {
public:
    enum class Shape { Arrow, PointingHand, Crosshair, OpenHand, ClosedHand, IBeam };

    static Cursor arrowCursor() { return Cursor(Shape::Arrow); }
    static Cursor pointingHandCursor() { return Cursor(Shape::PointingHand); }
    static Cursor crosshairCursor() { return Cursor(Shape::Crosshair); }

    explicit Cursor(Shape shape) : shape_(shape) {}
    Shape shape() const { return shape_; }
    void set() const;
    // The shape last set.
    static Shape current();

private:
    Shape shape_;
};

}  // namespace platform::ui
