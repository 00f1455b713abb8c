/*
 * Registers lambdas on the process-wide default center, posts notes by name and checks which
 * lambdas ran, with what data and on which thread. A registration lasts as long as the Observation
 * that holds it, so a test's observers end with its locals. The center itself is shared by all the
 * tests, and each test therefore uses note names of its own.
 */
#include <gtest/gtest.h>

#include <thread>

#include "platform/ui/NotificationCenter.h"

using platform::ui::Notification;
using platform::ui::NotificationCenter;
using platform::ui::Observation;

namespace {

NotificationCenter& center() { return NotificationCenter::defaultCenter(); }

TEST(NotificationCenter, DeliversSynchronouslyToObserversOfTheNameInOrder) {
    std::vector<std::string> heard;
    Observation a = center().addObserver("testNote", [&](const Notification&) { heard.push_back("a"); });
    Observation other = center().addObserver("otherNote", [&](const Notification&) { heard.push_back("other"); });
    // Registered after the observer of the other name, so the expected a, b shows that order is
    // kept within one name.
    Observation b = center().addObserver("testNote", [&](const Notification&) { heard.push_back("b"); });
    center().postNotificationName("testNote");
    EXPECT_EQ(heard, (std::vector<std::string>{"a", "b"}));
}

TEST(NotificationCenter, CarriesObjectAndUserInfo) {
    std::string path;
    const int* window = nullptr;
    bool objectWasNil = false;
    Observation o = center().addObserver("testCarry", [&](const Notification& n) {
        if (n.object.has_value()) path = std::any_cast<std::string>(n.object);
        else objectWasNil = true;
        window = n.userInfoValue<int>("WINDOW_OBJECT");
    });
    // The value must be a std::string, not a char pointer, because any_cast in the observer asks
    // for that exact type.
    center().postNotificationName("testCarry", std::string("/tmp/a.png"));
    EXPECT_EQ(path, "/tmp/a.png");
    EXPECT_EQ(window, nullptr);
    // The empty braces make an any without a value, so the observer takes its else branch.
    center().postNotificationName("testCarry", {}, {{"WINDOW_OBJECT", 7}});
    EXPECT_TRUE(objectWasNil);
    ASSERT_NE(window, nullptr);
}

TEST(NotificationCenter, ObservationEndsWithItsOwnerAndMovesSafely) {
    int count = 0;
    {
        Observation first = center().addObserver("testLife", [&](const Notification&) { ++count; });
        Observation moved = std::move(first);
        first.reset();  // the moved-from one must not remove the live registration
        center().postNotificationName("testLife");
        EXPECT_EQ(count, 1);
    }
    center().postNotificationName("testLife");
    EXPECT_EQ(count, 1);
}

TEST(NotificationCenter, RunsOnThePostingThreadAndAllowsRegisteringDuringDelivery) {
    std::thread::id seen;
    // Lives outside the callback, since a local Observation there would end the new registration
    // on return.
    Observation late;
    int lateCount = 0;
    Observation o = center().addObserver("testThread", [&](const Notification&) {
        seen = std::this_thread::get_id();
        // The post-increment lets only the first delivery register. If the new observer also heard
        // this post, lateCount would end at 2.
        if (!lateCount++) late = center().addObserver("testThread", [&](const Notification&) { ++lateCount; });
    });
    std::thread poster([] { center().postNotificationName("testThread"); });
    // Read before join(), after which get_id() returns the id that stands for no thread.
    std::thread::id posterId = poster.get_id();
    poster.join();
    EXPECT_EQ(seen, posterId);
    EXPECT_EQ(lateCount, 1);  // added during the delivery: heard from the next post on
}

}  // namespace
