#pragma once
// Named notifications, delivered synchronously on the posting thread to
// every observer of the name, in the order the observers registered.
//
// Observers register for a name with no object filter (every poster is
// heard). The object and the user info travel as std::any; an empty object
// is "nil". An observer stays registered while its Observation lives.

#include <any>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace platform::ui {

using UserInfo = std::map<std::string, std::any>;

struct Notification {
    std::string name;
    std::any object;
    UserInfo userInfo;

    // The user-info value under the key if it holds a T, else null.
    template <class T>
    const T* userInfoValue(const std::string& key) const {
        auto it = userInfo.find(key);
        return it == userInfo.end() ? nullptr : std::any_cast<T>(&it->second);
    }
};

class NotificationCenter;

// Keeps one observer registered; destroying it (or reset()) removes it.
class Observation {
public:
    Observation() = default;
    Observation(Observation&& o) noexcept : center_(o.center_), id_(o.id_) { o.center_ = nullptr; }
    Observation& operator=(Observation&& o) noexcept {
        if (this != &o) {
            reset();
            center_ = o.center_, id_ = o.id_;
            o.center_ = nullptr;
        }
        return *this;
    }
    Observation(const Observation&) = delete;
    Observation& operator=(const Observation&) = delete;
    ~Observation() { reset(); }
    void reset();

private:
    friend class NotificationCenter;
    Observation(NotificationCenter* center, uint64_t id) : center_(center), id_(id) {}
    NotificationCenter* center_ = nullptr;
    uint64_t id_ = 0;
};

class NotificationCenter {
public:
    using Handler = std::function<void(const Notification&)>;

    static NotificationCenter& defaultCenter();

    [[nodiscard]] Observation addObserver(const std::string& name, Handler handler);
    void postNotificationName(const std::string& name, std::any object = {}, UserInfo userInfo = {});

private:
    friend class Observation;
    void remove(uint64_t id);

    struct Entry {
        uint64_t id;
        std::string name;
        std::shared_ptr<Handler> handler;
    };
    std::mutex mutex_;
    std::vector<Entry> entries_;
    uint64_t nextId_ = 1;
};

}  // namespace platform::ui
