#pragma once
// The five ways out of an open photo: the close button, File > Close, Quit,
// the window manager's close and another photo dropped. Each is taken as
// the user takes it; what follows (the question, the window) is the test's.

#include <QApplication>
#include <QTest>

#include <string>

#include "platform/ui/NotificationCenter.h"
#include "screen/ShellNotifications.h"
#include "tests/screen/SavingFixture.h"

namespace screen_tests::endings {

enum Kind { kCloseButton, kFileClose, kQuit, kWindowManager, kAnotherPhoto };
inline constexpr int kKinds = 5;

inline const char* nameOf(int kind) {
    static const char* names[] = {"close-button", "file-close", "quit", "window-manager", "another-photo"};
    return kind >= 0 && kind < kKinds ? names[kind] : "?";
}

class WithEndings : public Saving {
protected:
    bool questionShown() const { return o().windowSaveChanges->isVisible(); }
    // Takes the way out; `two` is the photo dropped by the last one, and
    // `proceeded` counts Quit's going on.
    void endBy(int kind, const std::string& two, int& proceeded) {
        switch (kind) {
            case kCloseButton: ASSERT_NO_FATAL_FAILURE(clickClose()); break;
            case kFileClose:
                window->activateWindow();
                ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
                platform::ui::NotificationCenter::defaultCenter().postNotificationName(
                    screen::kNotificationClosePhotoFromMenuTapped);
                break;
            case kQuit:
                if (screen().applicationShouldQuit([&] { ++proceeded; })) ++proceeded;
                break;
            case kWindowManager: screen().closeAskedByWindowManager(); break;
            case kAnotherPhoto: ASSERT_NO_FATAL_FAILURE(drop(two)); break;
        }
        QApplication::processEvents();
    }
};

}  // namespace screen_tests::endings
