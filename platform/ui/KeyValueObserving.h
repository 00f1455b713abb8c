#pragma once
// Observers of an object's named values, told after a value has changed.
// The object says which of its keys changed; observers register by key and
// stay registered while the token they were given lives. Main thread only.

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace platform::ui {

class KeyValueObservable {
public:
    using Handler = std::function<void()>;
    // Dropping the token ends the observation.
    using Token = std::shared_ptr<Handler>;

    [[nodiscard]] Token addObserverForKeyPath(const std::string& key, Handler handler) {
        auto token = std::make_shared<Handler>(std::move(handler));
        observers_.push_back({key, token});
        return token;
    }

protected:
    ~KeyValueObservable() = default;

    // Tells the observers of the key, in the order they registered. An
    // observer may drop its own or another token meanwhile.
    void didChangeValueForKey(const std::string& key) {
        std::erase_if(observers_, [](const Entry& e) { return e.handler.expired(); });
        std::vector<Token> told;
        for (const Entry& e : observers_)
            if (e.key == key)
                if (Token t = e.handler.lock()) told.push_back(std::move(t));
        for (const Token& t : told) (*t)();
    }

private:
    struct Entry {
        std::string key;
        std::weak_ptr<Handler> handler;
    };
    std::vector<Entry> observers_;
};

}  // namespace platform::ui
