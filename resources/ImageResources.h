#pragma once
// Images among the program's resources, by the names the code uses
// ("close-normal", "Border_normal.png"); a name without an extension is a
// PNG. None when the resource is not there.

#include <string>

#include "platform/Image.h"

namespace resources {

platform::ImageRef imageNamed(const std::string& name);

}  // namespace resources
