#pragma once
// Fonts by family name, sized in points of the drawing context.
//
// A name is resolved through fontconfig to an installed family: an
// installed family draws as itself; "Helvetica" (and "Helvetica Neue") and
// "Arial" draw with Liberation Sans, "Times" with Liberation Serif, "Courier"
// with Liberation Mono (metric-compatible free faces, preferred over other
// look-alikes so that every machine draws the same); other names with
// fontconfig's substitute, and an unknown or empty one with its default face.

#include <QFont>

#include <string>
#include <vector>

namespace platform {

class Font {
public:
    // Helvetica at 12 points, the text system's default font.
    Font();
    // The face fontconfig gives for the name. A size below kMinimumPointSize
    // (or not a number) becomes kMinimumPointSize.
    static Font named(const std::string& name, double pointSize);

    // The same face at another size (clamped as above).
    Font withSize(double pointSize) const;
    // The bold face of the same family, at the same size.
    Font bold() const;
    bool isBold() const { return qfont_.bold(); }

    // The name asked for, and the installed family that draws it.
    const std::string& name() const { return name_; }
    std::string family() const { return qfont_.family().toStdString(); }
    double pointSize() const { return qfont_.pointSizeF(); }

    // For platform/text: the face at the size, to be laid out at 72 dots per
    // inch so one point is one unit of the drawing context.
    const QFont& qtFont() const { return qfont_; }

    static constexpr double kMinimumPointSize = 1;

    // The installed families fontconfig knows, sorted, each once.
    static std::vector<std::string> availableFontFamilies();
    // The family is installed under that very name (not drawn by a substitute).
    static bool isFamilyInstalled(const std::string& family);
    // A font of the name is at hand: its family is installed, or the name is
    // one drawn by a pinned face above and that face is installed. Other
    // names get fontconfig's substitute from named().
    static bool exists(const std::string& name);

private:
    Font(std::string name, QFont qfont) : name_(std::move(name)), qfont_(std::move(qfont)) {}

    std::string name_;
    QFont qfont_;
};

}  // namespace platform
