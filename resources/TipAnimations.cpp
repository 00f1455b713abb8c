/*
 * Draws short looping-style demonstrations of editing gestures as lists of frames with delays.
 * animationNamed() maps a resource name to a scene function, and draw() runs that scene once per
 * frame over a fresh photo, passing a time t from 0 to 1. Scenes keep no state between frames:
 * each works out its whole picture from t, so any frame can be drawn alone. Finished animations
 * stay in a map guarded by a mutex.
 */
#include "resources/TipAnimations.h"

#include <QImage>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <mutex>

namespace resources {
namespace {

// The size of the tip panel's picture, in points; drawn at twice the pixels.
constexpr int kWidth = 268, kHeight = 104, kScale = 2;
constexpr int kFrames = 24;
constexpr double kFrameTime = 0.1;

const QColor kBackdrop(37, 36, 40), kPhotoSky(78, 92, 112), kPhotoGround(64, 74, 58), kSubject(168, 168, 173),
    kAccent(0xFA, 0xBA, 0x1A), kHighlight(90, 200, 110, 120), kPointer(240, 240, 240);

// The stylised photo every animation starts from: sky, ground, a round subject.
void drawPhoto(QPainter& p, const QRectF& r) {
    p.fillRect(r, kPhotoSky);
    // The ground starts 10 points below the middle, and its height is what remains down to the
    // photo's bottom edge.
    p.fillRect(QRectF(r.left(), r.center().y() + 10, r.width(), r.bottom() - r.center().y() - 10), kPhotoGround);
    p.setPen(Qt::NoPen);
    p.setBrush(kSubject);
    p.drawEllipse(r.center() + QPointF(0, -2), 22, 26);
    p.drawRoundedRect(QRectF(r.center().x() - 26, r.center().y() + 18, 52, 20), 8, 8);
}

// A pointer arrow with its tip at the point.
void drawPointer(QPainter& p, QPointF tip) {
    QPainterPath arrow;
    arrow.moveTo(tip);
    arrow.lineTo(tip + QPointF(0, 16));
    arrow.lineTo(tip + QPointF(4.5, 12));
    arrow.lineTo(tip + QPointF(8, 19));
    arrow.lineTo(tip + QPointF(10.5, 18));
    arrow.lineTo(tip + QPointF(7, 11));
    arrow.lineTo(tip + QPointF(12, 11));
    arrow.closeSubpath();
    p.setPen(QPen(QColor(20, 20, 20), 1));
    p.setBrush(kPointer);
    p.drawPath(arrow);
}

double eased(double t) { return 0.5 - 0.5 * std::cos(M_PI * std::clamp(t, 0.0, 1.0)); }

using Scene = std::function<void(QPainter&, const QRectF& photo, double t)>;

// Border: a stroke traced round the subject's edge, then the edge lights up.
void edgeScene(QPainter& p, const QRectF& photo, double t) {
    const QPointF c = photo.center() + QPointF(0, -2);
    // The trace takes the first 80% of the time, leaving the rest for the highlight.
    const double sweep = std::min(1.0, t / 0.8);
    QPainterPath stroke;
    const int steps = 48;
    QPointF tip = c + QPointF(24, 0);
    // The outline is cut into 48 chords, and later frames draw more of them: at t = 0.4 the sweep
    // is 0.5, so i runs to 24 and half the oval is traced. At t = 0 only the starting point
    // exists.
    for (int i = 0; i <= int(steps * sweep); ++i) {
        const double a = 2 * M_PI * i / steps;
        // The radii are 2 points larger than the subject's 22 by 26, so the stroke runs just
        // outside it. Since y grows downwards, the minus sign makes the trace go anticlockwise on
        // screen.
        const QPointF q = c + QPointF(24 * std::cos(a), -28 * std::sin(a));
        if (i == 0)
            stroke.moveTo(q);
        else
            stroke.lineTo(q);
        tip = q;
    }
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(kAccent, 5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawPath(stroke);
    if (t > 0.8) {
        p.setPen(Qt::NoPen);
        p.setBrush(kHighlight);
        p.drawEllipse(c, 22, 26);
    }
    drawPointer(p, tip);
}

// Custom: a brush paints over the subject in rows.
void customScene(QPainter& p, const QRectF& photo, double t) {
    const QPointF c = photo.center();
    const double rows = 3;
    // The whole part counts finished rows and the fraction is how far the current row has got. At
    // t = 0.5 progress is 1.5: row 0 is complete and row 1 is half painted.
    const double progress = eased(t) * rows;
    p.setPen(QPen(kHighlight, 14, Qt::SolidLine, Qt::RoundCap));
    QPointF tip;
    // Row 0 passes this test even at t = 0, so tip is set before the brush ring is drawn at it.
    for (int row = 0; row < rows && row <= progress; ++row) {
        const double y = c.y() - 18 + row * 18;
        const double along = std::min(1.0, progress - row);
        const double x0 = c.x() - 24, x1 = c.x() + 24;
        // Odd rows run right to left, so the brush starts each row on the side where the last one
        // ended.
        const double x = row % 2 == 0 ? x0 + (x1 - x0) * along : x1 - (x1 - x0) * along;
        p.drawLine(QPointF(row % 2 == 0 ? x0 : x1, y), QPointF(x, y));
        tip = QPointF(x, y);
    }
    p.setPen(QPen(kAccent, 1.5));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(tip, 7, 7);
    drawPointer(p, tip + QPointF(3, 3));
}

// Circular: the oval is dragged onto the subject.
void circularScene(QPainter& p, const QRectF& photo, double t) {
    const QPointF from = photo.topLeft() + QPointF(44, 30), to = photo.center() + QPointF(0, -2);
    // The oval arrives at t = 0.85 and rests on the subject for the remaining frames.
    const QPointF c = from + (to - from) * eased(t / 0.85);
    p.setPen(QPen(kAccent, 2));
    p.setBrush(kHighlight);
    p.drawEllipse(c, 30, 34);
    p.setBrush(kAccent);
    p.setPen(Qt::NoPen);
    // Handles sit at the ends of the oval's axes, so these offsets must match its radii of 30 and
    // 34.
    for (QPointF h : {QPointF(30, 0), QPointF(-30, 0), QPointF(0, 34), QPointF(0, -34)}) p.drawEllipse(c + h, 3, 3);
    drawPointer(p, c);
}

// Horizontal and vertical: the band slides onto the subject.
void bandScene(QPainter& p, const QRectF& photo, double t, bool horizontal) {
    const double e = eased(t / 0.85);
    p.setPen(Qt::NoPen);
    if (horizontal) {
        // The band's centre moves from 18 points below the photo's top to its middle. With the
        // photo from 4 to 100, that is from 22 to 52, passing 37 when e is 0.5.
        const double y = photo.top() + 18 + (photo.center().y() - photo.top() - 18) * e;
        p.fillRect(QRectF(photo.left(), y - 26, photo.width(), 52), QColor(90, 200, 110, 60));
        // Painted over the wider, fainter band, so the middle looks stronger than the margins, and
        // the accent lines mark where the two meet.
        p.fillRect(QRectF(photo.left(), y - 14, photo.width(), 28), kHighlight);
        p.setPen(QPen(kAccent, 2));
        p.drawLine(QPointF(photo.left(), y - 14), QPointF(photo.right(), y - 14));
        p.drawLine(QPointF(photo.left(), y + 14), QPointF(photo.right(), y + 14));
        drawPointer(p, QPointF(photo.center().x() + 40, y));
    } else {
        const double x = photo.left() + 24 + (photo.center().x() - photo.left() - 24) * e;
        p.fillRect(QRectF(x - 30, photo.top(), 60, photo.height()), QColor(90, 200, 110, 60));
        p.fillRect(QRectF(x - 16, photo.top(), 32, photo.height()), kHighlight);
        p.setPen(QPen(kAccent, 2));
        p.drawLine(QPointF(x - 16, photo.top()), QPointF(x - 16, photo.bottom()));
        p.drawLine(QPointF(x + 16, photo.top()), QPointF(x + 16, photo.bottom()));
        drawPointer(p, QPointF(x, photo.top() + 16));
    }
}

// Overlay: a design is placed over the subject and fades to its opacity.
void overlayScene(QPainter& p, const QRectF& photo, double t) {
    const QPointF from = photo.bottomRight() + QPointF(-30, -24), to = photo.center() + QPointF(0, -2);
    const QPointF c = from + (to - from) * eased(t / 0.7);
    // Opacity holds at 0.9 while the shape moves, then drops evenly to 0.4: at t = 0.85 it is
    // 0.65. The fade starts just as the movement ends.
    const double opacity = t < 0.7 ? 0.9 : 0.9 - 0.5 * (t - 0.7) / 0.3;
    QPainterPath heart;
    // Two mirrored curves meet at the lower point and at the notch above, closing the heart.
    heart.moveTo(c + QPointF(0, 14));
    heart.cubicTo(c + QPointF(-34, -8), c + QPointF(-14, -34), c + QPointF(0, -14));
    heart.cubicTo(c + QPointF(14, -34), c + QPointF(34, -8), c + QPointF(0, 14));
    QColor tint = kAccent;
    tint.setAlphaF(float(opacity));
    p.setPen(Qt::NoPen);
    p.setBrush(tint);
    p.drawPath(heart);
    drawPointer(p, c);
}

// Renders every frame of a scene up front; the result always holds a value, which animationNamed()
// relies on when it dereferences it.
std::optional<Animation> draw(const Scene& scene) {
    Animation animation;
    for (int i = 0; i < kFrames; ++i) {
        QImage pixels(kWidth * kScale, kHeight * kScale, QImage::Format_RGBA8888_Premultiplied);
        pixels.fill(kBackdrop);
        QPainter p(&pixels);
        p.setRenderHint(QPainter::Antialiasing);
        // Set before the clip and the drawing, so scenes work in points while the image holds
        // twice as many pixels each way.
        p.scale(kScale, kScale);
        const QRectF photo((kWidth - 150) / 2.0, 4, 150, kHeight - 8);
        p.save();
        // Keeps shapes that overrun the photo, such as a pointer near its edge, off the backdrop.
        p.setClipRect(photo);
        drawPhoto(p, photo);
        // Dividing by kFrames - 1 makes the first frame exactly 0 and the last exactly 1, so each
        // gesture is seen complete.
        scene(p, photo, double(i) / (kFrames - 1));
        p.restore();
        p.end();
        animation.frames.push_back(platform::Image::fromQImage(pixels, platform::Size(kWidth, kHeight)));
        // The last frame stays a little, so the gesture's end is seen.
        animation.delays.push_back(i == kFrames - 1 ? 0.6 : kFrameTime);
    }
    return animation;
}

}  // namespace

std::optional<Animation> animationNamed(const std::string& name) {
    static const std::map<std::string, Scene> scenes = {
        {"gif_edge_ani.gif", edgeScene},
        {"gif_custom_ani.gif", customScene},
        {"gif_circular_ani.gif", circularScene},
        {"gif_horizontal_ani.gif", [](QPainter& p, const QRectF& r, double t) { bandScene(p, r, t, true); }},
        {"gif_vertical_ani.gif", [](QPainter& p, const QRectF& r, double t) { bandScene(p, r, t, false); }},
        {"gif_overlay_ani.gif", overlayScene},
    };
    auto scene = scenes.find(name);
    if (scene == scenes.end()) return std::nullopt;
    static std::mutex mutex;
    static std::map<std::string, Animation> drawn;
    // Held while drawing too, so a second caller asking for the same name waits for the frames
    // instead of drawing them again.
    std::lock_guard lock(mutex);
    auto known = drawn.find(name);
    if (known == drawn.end()) known = drawn.emplace(name, *draw(scene->second)).first;
    // The caller gets its own lists, but their entries refer to the kept images.
    return known->second;
}

}  // namespace resources
