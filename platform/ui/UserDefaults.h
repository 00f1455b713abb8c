#pragma once
// The user's defaults: a few typed values by key, kept between runs in the
// user's settings file (QSettings, organisation and application "Vistrane").
// An absent key reads as NO / 0 / empty.

#include <QSettings>

#include <memory>
#include <string>

namespace platform::ui {

class UserDefaults {
public:
    static UserDefaults& standardUserDefaults();

    bool boolForKey(const std::string& key) const;
    void setBool(bool value, const std::string& key);
    long long integerForKey(const std::string& key) const;
    void setInteger(long long value, const std::string& key);
    std::string stringForKey(const std::string& key) const;
    void setString(const std::string& value, const std::string& key);
    bool hasKey(const std::string& key) const;
    void removeObjectForKey(const std::string& key);
    // Writes pending changes to the file now (they are written at exit anyway).
    void synchronize();

    // Keeps the defaults in the given INI file instead, so tests never touch
    // the user's own settings. An empty path goes back to the user's file.
    void useFileForTesting(const std::string& path);

private:
    UserDefaults();
    std::unique_ptr<QSettings> settings_;
};

}  // namespace platform::ui
