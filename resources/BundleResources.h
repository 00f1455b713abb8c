#pragma once
// The program's bundle resources, found by name and type as the system asks
// for them ("haarcascade_frontalface_alt" of type "xml"). Data files that
// Debian packages install are listed here under the names the code uses, and
// so are our own compiled-in ones (the object model "Vistrane" of type "momd").

#include <string>

namespace resources {

// The file's path, or an empty string when the resource is unknown or its
// file is not there.
std::string pathForResource(const std::string& name, const std::string& type);

// Points a name and type at a file, replacing what was listed (generated
// artwork, or a test that hides a resource).
void setPathForResource(const std::string& name, const std::string& type, const std::string& path);

}  // namespace resources
