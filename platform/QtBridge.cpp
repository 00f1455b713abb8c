/*
 * Converts colours to and from QColor and to style sheet text.
 */
#include "platform/QtBridge.h"

namespace platform {

QColor toQt(const Color& c) {
    return QColor::fromRgbF(float(std::clamp(c.red, 0.0, 1.0)), float(std::clamp(c.green, 0.0, 1.0)),
                            float(std::clamp(c.blue, 0.0, 1.0)), float(std::clamp(c.alpha, 0.0, 1.0)));
}

Color fromQt(const QColor& c) {
    // Colours held in another model, such as HSV, become RGB before their components are read.
    QColor rgb = c.toRgb();
    return {rgb.redF(), rgb.greenF(), rgb.blueF(), rgb.alphaF()};
}

QString toCssColor(const Color& c) {
    // Channels are written as bytes but alpha as a fraction: rgba(255,0,0,0.5).
    return QString("rgba(%1,%2,%3,%4)")
        .arg(Color::toByte(c.red))
        .arg(Color::toByte(c.green))
        .arg(Color::toByte(c.blue))
        .arg(c.alpha);
}

}  // namespace platform
