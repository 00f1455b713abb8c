/*
 * Reads and writes typed settings through one QSettings store, converting strings to and from Qt's
 * at the boundary. The constructor opens the store, so settings_ is set before any access. A
 * missing key reads as false, 0 or an empty string; hasKey tells it apart from a stored one.
 */
#include "platform/ui/UserDefaults.h"

namespace platform::ui {
namespace {
QString key(const std::string& k) { return QString::fromStdString(k); }
}  // namespace

UserDefaults::UserDefaults() { useFileForTesting({}); }

UserDefaults& UserDefaults::standardUserDefaults() {
    // Never deleted, so it stays usable while other static objects are destroyed at exit.
    static UserDefaults* defaults = new UserDefaults();
    return *defaults;
}

bool UserDefaults::boolForKey(const std::string& k) const { return settings_->value(key(k), false).toBool(); }
void UserDefaults::setBool(bool value, const std::string& k) { settings_->setValue(key(k), value); }
long long UserDefaults::integerForKey(const std::string& k) const {
    return settings_->value(key(k), 0).toLongLong();
}
void UserDefaults::setInteger(long long value, const std::string& k) { settings_->setValue(key(k), value); }
std::string UserDefaults::stringForKey(const std::string& k) const {
    return settings_->value(key(k)).toString().toStdString();
}
void UserDefaults::setString(const std::string& value, const std::string& k) {
    settings_->setValue(key(k), QString::fromStdString(value));
}
bool UserDefaults::hasKey(const std::string& k) const { return settings_->contains(key(k)); }
void UserDefaults::removeObjectForKey(const std::string& k) { settings_->remove(key(k)); }
void UserDefaults::synchronize() { settings_->sync(); }

// An empty path selects the user's native store. The replaced QSettings writes its pending changes
// as it is destroyed.
void UserDefaults::useFileForTesting(const std::string& path) {
    if (path.empty())
        settings_ = std::make_unique<QSettings>(QSettings::NativeFormat, QSettings::UserScope, "Vistrane", "Vistrane");
    else
        settings_ = std::make_unique<QSettings>(QString::fromStdString(path), QSettings::IniFormat);
}

}  // namespace platform::ui
