/*
 * Reads the serial number as the trimmed first line of a text file, turning a failed open, an
 * empty file and a blank line alike into no value.
 */
#include "controls/SystemInfo.h"

#include <fstream>

#include "controls/StringOperations.h"

namespace controls {

std::optional<std::string> SystemInfo::serialNumber() { return serialNumberFromFile(kProductSerialPath); }

std::optional<std::string> SystemInfo::serialNumberFromFile(const std::string& path) {
    std::ifstream in(path);
    std::string line;
    if (!in || !std::getline(in, line)) return std::nullopt;
    line = NSStringSWString::trim(line);
    if (line.empty()) return std::nullopt;
    return line;
}

}  // namespace controls
