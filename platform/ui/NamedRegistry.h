#pragma once
// Values by name behind a lock, for the registries interface files rely on.
// Lookups hand out a copy, so a caller may run it outside the lock (and so
// register or look up again from inside).

#include <map>
#include <mutex>
#include <optional>
#include <string>

namespace platform::ui {

template <class Value>
class NamedRegistry {
public:
    // Registering a name again replaces its value.
    void set(const std::string& name, Value value) {
        std::lock_guard lock(mutex_);
        values_[name] = std::move(value);
    }
    void erase(const std::string& name) {
        std::lock_guard lock(mutex_);
        values_.erase(name);
    }
    std::optional<Value> find(const std::string& name) const {
        std::lock_guard lock(mutex_);
        auto it = values_.find(name);
        if (it == values_.end()) return std::nullopt;
        return it->second;
    }

private:
    mutable std::mutex mutex_;
    std::map<std::string, Value> values_;
};

}  // namespace platform::ui
