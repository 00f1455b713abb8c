#pragma once
// The machine's serial number, from where Linux keeps the firmware's
// (DMI) product serial; only root may read it there. It is handed to the
// caller alone: never logged, stored or sent.

#include <optional>
#include <string>

namespace controls {

class SystemInfo {
public:
    static constexpr const char* kProductSerialPath = "/sys/class/dmi/id/product_serial";

    // None when it cannot be read or is blank.
    static std::optional<std::string> serialNumber();
    // The serial number in a file of that form: its first line without
    // surrounding blanks; none when the file cannot be read or holds none.
    static std::optional<std::string> serialNumberFromFile(const std::string& path);
};

}  // namespace controls
