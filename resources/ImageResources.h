#pragma once
// Images among the program's resources, by the names the code uses
// ("close-normal", "Border_normal.png"); a name without an extension is a
// PNG. A file listed among the bundle resources comes first; otherwise a
// name whose SVG source is among our artwork (resources/art/<base>.svg) is
// rendered from it, at the source's own size in points and twice as many
// pixels. The loader's frames "loader1.png" to "loader55.png" are one
// spinner source turned a step further for each. None when neither is there.

#include <string>

#include "platform/Image.h"

namespace resources {

platform::ImageRef imageNamed(const std::string& name);

}  // namespace resources
