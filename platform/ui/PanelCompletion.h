#pragma once
// How the open and save panels hand back their result: on a later turn of
// the event loop, not from inside the closing dialog (a completion that runs
// a modal alert would let the dialog be deleted under its own feet), and
// only while the panel still exists.

#include <QCoreApplication>
#include <QMetaObject>

#include <functional>
#include <memory>

namespace platform::ui {

inline void completePanelLater(std::weak_ptr<int> alive, std::function<void(int)> completion, int code) {
    QMetaObject::invokeMethod(
        QCoreApplication::instance(),
        [alive = std::move(alive), completion = std::move(completion), code] {
            if (!alive.expired() && completion) completion(code);
        },
        Qt::QueuedConnection);
}

}  // namespace platform::ui
