#include "controls/SystemInfo.h"

#include <fstream>

namespace controls {

std::optional<std::string> SystemInfo::serialNumber() { return serialNumberFromFile(kProductSerialPath); }

std::optional<std::string> SystemInfo::serialNumberFromFile(const std::string& path) {
    std::ifstream in(path);
    std::string line;
    if (!in || !std::getline(in, line)) return std::nullopt;
    const char* blanks = " \t\r\n";
    const size_t first = line.find_first_not_of(blanks);
    if (first == std::string::npos) return std::nullopt;
    return line.substr(first, line.find_last_not_of(blanks) - first + 1);
}

}  // namespace controls
