// Files, controls inside views, the progress overlay, addresses, time
// stamps, window centring and JSON text. Views and windows are real widgets.

#include <gtest/gtest.h>

#include <QApplication>

#include <filesystem>

#include "engine/ProgressHud.h"
#include "engine/Utils.h"
#include "platform/TemporaryDirectory.h"
#include "platform/ui/Button.h"
#include "platform/ui/Window.h"
#include "tests/support/ImageFiles.h"

using namespace engine;
using namespace platform;
using namespace platform::ui;
namespace fs = std::filesystem;

namespace {

// Checks the shared Utils object and its static helpers by what they leave behind: files on disk,
// enabled or attached widgets, and returned strings. The file, control and overlay tests go
// through the object from sharedUtils(), while the address, time, centring and JSON tests call
// static functions that depend on their inputs alone. The shared object remembers the overlay it
// has shown between calls, so the order of show and hide matters there, and that test ends with
// nothing remembered. The address and JSON tests run tables of inputs against expected results.
Utils& U() { return Utils::sharedUtils(); }

// Looks at direct children only, in subview order; an overlay nested deeper would not be found.
std::vector<ProgressHud*> hudsOn(View& view) {
    std::vector<ProgressHud*> huds;
    for (View* sub : view.subviews())
        if (auto* hud = dynamic_cast<ProgressHud*>(sub)) huds.push_back(hud);
    return huds;
}

}  // namespace

TEST(ViewUtilities, DeleteOneFileOnly) {
    const std::string folder = temporaryDirectory();
    const std::string file = testing_support::writeTempFile("doomed.txt", "x");
    const std::string dir = folder + "/keep-dir";
    fs::create_directory(dir);
    testing_support::writeFile(dir + "/inside.txt", "y");
    EXPECT_TRUE(U().deleteFileAtPath(file));
    EXPECT_FALSE(fs::exists(file));
    EXPECT_FALSE(U().deleteFileAtPath(file));  // already gone
    EXPECT_FALSE(U().deleteFileAtPath(dir));   // a folder is not a file
    // The refusal must also leave the contents alone, so a partial recursive delete would show up
    // here.
    EXPECT_TRUE(fs::exists(dir + "/inside.txt"));
    const std::string empty = folder + "/empty-dir";  // not even an empty one
    fs::create_directory(empty);
    EXPECT_FALSE(U().deleteFileAtPath(empty));
    EXPECT_TRUE(fs::is_directory(empty));
    fs::remove(empty);
    EXPECT_FALSE(U().deleteFileAtPath(""));
    // A link goes, what it points at stays.
    const std::string link = folder + "/link";
    fs::create_symlink(dir + "/inside.txt", link);
    EXPECT_TRUE(U().deleteFileAtPath(link));
    EXPECT_TRUE(fs::exists(dir + "/inside.txt"));
    // Needs remove_all because inside.txt is still there, and fs::remove throws on a folder that
    // is not empty.
    fs::remove_all(dir);
}

TEST(ViewUtilities, EmptyingTouchesOnlyThePrivateFolder) {
    const std::string folder = temporaryDirectory();
    // With an empty path the names below would start at the file system root, "/sub" for instance,
    // so the test stops here.
    ASSERT_FALSE(folder.empty());
    // A neighbour beside the private folder, in its parent.
    const std::string neighbour = fs::path(folder).parent_path() / ("vistrane-neighbour-" + std::to_string(getpid()));
    // The process id in the name keeps test processes running side by side from removing each
    // other's neighbour.
    testing_support::writeFile(neighbour, "mine");
    testing_support::writeTempFile("one.png", "1");
    fs::create_directory(folder + "/sub");
    // A filled subfolder means that emptying has to go down the tree, not just unlink top-level
    // files.
    testing_support::writeFile(folder + "/sub/two.png", "2");
    EXPECT_TRUE(U().cleanAllFilesFromTempDirectory());
    EXPECT_TRUE(fs::is_empty(folder));
    EXPECT_TRUE(fs::exists(folder));
    EXPECT_TRUE(fs::exists(neighbour));
    fs::remove(neighbour);
}

TEST(ViewUtilities, EnableAndDisableControls) {
    View outer(Rect(0, 0, 200, 200));
    auto* box = new View(Rect(10, 10, 100, 100));
    auto* button = new Button(Rect(5, 5, 50, 20));
    auto* direct = new Button(Rect(120, 10, 50, 20));
    outer.addSubview(box);
    box->addSubview(button);
    outer.addSubview(direct);
    // One call has to reach both depths: button sits two levels below outer, direct only one.
    U().setSubViewsDisabledOfView(&outer);
    EXPECT_FALSE(button->isEnabled());
    EXPECT_FALSE(direct->isEnabled());
    // In Qt a disabled parent makes its children report disabled too. Box and outer still being
    // enabled proves that the buttons were switched off themselves.
    EXPECT_TRUE(box->QWidget::isEnabled());  // no enabled state of its own
    EXPECT_TRUE(outer.QWidget::isEnabled());
    U().enableSubViewsForView(&outer);
    EXPECT_TRUE(button->isEnabled());
    EXPECT_TRUE(direct->isEnabled());
    // Starting from box reaches button but must leave direct, which is a sibling of box, enabled.
    U().disableSubViewsForView(box);
    EXPECT_FALSE(button->isEnabled());
    EXPECT_TRUE(direct->isEnabled());
    U().setSubViewsEnabledOfView(nullptr);
}

TEST(ViewUtilities, OneProgressOverlayAtATime) {
    Window window(Rect(0, 0, 300, 200), BorderlessWindowMask);
    View* host = window.contentView();
    window.orderFront();
    U().hideProgressHud();  // nothing shown yet: nothing happens
    U().showProgressHudOnView(host);
    ProgressHud* first = U().progressHud();
    // Stops on null, because the checks below dereference the pointer.
    ASSERT_TRUE(first);
    EXPECT_EQ(first->superview(), host);
    EXPECT_FALSE(first->dimBackground());
    EXPECT_EQ(first->color(), Color::clear());
    EXPECT_EQ(first->frame(), host->bounds());
    U().showProgressHudOnView(host);
    ProgressHud* second = U().progressHud();
    EXPECT_NE(second, first);
    // The list must hold the second overlay alone, so showing again replaces the first instead of
    // stacking on it.
    EXPECT_EQ(hudsOn(*host), std::vector<ProgressHud*>{second});
    U().hideProgressHud();
    EXPECT_TRUE(hudsOn(*host).empty());
    EXPECT_EQ(U().progressHud(), nullptr);
    U().hideProgressHud();

    // Hide all on the host removes the overlay shown, and the shared object forgets it.
    U().showProgressHudOnView(host);
    U().hideAllProgressHudOfView(host);
    EXPECT_TRUE(hudsOn(*host).empty());
    EXPECT_EQ(U().progressHud(), nullptr);
    // Runs pending events while the window and its content view still exist; both are gone once
    // the test returns.
    QApplication::processEvents();
}

TEST(ViewUtilities, EmailAddresses) {
    struct Case {
        const char* text;
        bool valid;
    } cases[] = {
        {"first.last-name@example.com", true},
        {"First.Last@Example.com", true},
        {"a@b", false},                     // one label
        {"user@[192.168.0.1]", true},
        {"user@[256.1.1.1]", false},
        {"\"quoted.text\"@example.org", true},
        {"\"quoted text\"@example.org", false},  // no space in the quoted set
        {"", false},
        {"no-at-sign.example.com", false},
        {"two@@example.com", false},
        {"user@example.com trailing", false},
        {"user@[1.2.3.tag:abc]", true},
        {"user@[1.2.3.tag:a[b]", false},    // '[' is no literal text
        {"user@[1.2.3.tag:a\\]", false},    // nor a bare backslash
        {"user@[1.2.3.tag:a]b]", false},
        {"user@[1.2.3.tag:a\\]b]", true},   // escaped it is
        {".dot@example.com", false},
        {"o'brien+tag@example.co.uk", true},
    };
    for (const Case& c : cases) EXPECT_EQ(Utils::validateEmail(c.text), c.valid) << c.text;
    // A local part of 100000 letters has to give a plain false; a matcher that recurses for each
    // character could exhaust the stack on it.
    EXPECT_FALSE(Utils::validateEmail(std::string(100000, 'a') + "@example.com"));
}

TEST(ViewUtilities, TimeStamp) {
    std::tm local{};
    // tm_year counts from 1900 and tm_mon from 0, so month 2 is March and prints as 03.
    local.tm_year = 2016 - 1900, local.tm_mon = 2, local.tm_mday = 5;
    local.tm_hour = 9, local.tm_min = 7, local.tm_sec = 59, local.tm_isdst = -1;
    // The 59 seconds are dropped, not rounded up to 0908. Since mktime reads local time, the text
    // matches in any zone only if it is formatted as local time too.
    EXPECT_EQ(Utils::getDateInFormatNEW(std::mktime(&local)), "20160305T0907");
    // mktime normalises the struct and fills in tm_isdst, so it is cleared before the second date,
    // and tm_isdst goes back to -1 to let mktime work out daylight saving.
    local = {};
    local.tm_year = 1999 - 1900, local.tm_mon = 11, local.tm_mday = 31, local.tm_hour = 23, local.tm_min = 59;
    local.tm_isdst = -1;
    EXPECT_EQ(Utils::getDateInFormatNEW(std::mktime(&local)), "19991231T2359");
}

TEST(ViewUtilities, CentreWindowOverParent) {
    Window parent(Rect(100, 100, 800, 600), BorderlessWindowMask);
    Window child(Rect(0, 0, 400, 300), BorderlessWindowMask);
    parent.setFrame(Rect(100, 100, 800, 600), false);
    child.setFrame(Rect(0, 0, 400, 300), false);
    Utils::setWindow(&child, &parent);
    // The spare room is halved on each axis: 100 + (800 - 400) / 2 = 300 and 100 + (600 - 300) / 2
    // = 250. The child keeps its size.
    EXPECT_EQ(child.frame(), Rect(300, 250, 400, 300));
    // Nothing in the test showed the child before, so setWindow itself has to.
    EXPECT_TRUE(child.isVisible());
    Utils::setWindow(nullptr, &parent);
    Utils::setWindow(&child, nullptr);
}

TEST(ViewUtilities, JsonText) {
    struct Case {
        Utils::JSONDictionary dict;
        const char* want;
    } cases[] = {
        {{}, "{}"},
        {{{"a", 3.0}, {"b", std::string("hi")}}, R"({"a":3,"b":"hi"})"},
        {{{"q", std::string("say \"hi\"\\\n")}}, R"({"q":"say \"hi\"\\\n"})"},
        {{{"k\"ey", 0.5}, {"tab", std::string("\t\x01")}}, R"({"k\"ey":0.5,"tab":"\t\u0001"})"},
        {{{"n", std::numeric_limits<double>::quiet_NaN()}, {"big", 1e30}}, R"({"n":null,"big":1e+30})"},
        // UTF-8 passes as it is; each byte of no well-formed sequence is replaced.
        {{{"caf\xc3\xa9", std::string("\xe2\x82\xac \xf0\x9f\x99\x82")}}, "{\"caf\xc3\xa9\":\"\xe2\x82\xac \xf0\x9f\x99\x82\"}"},
        {{{"latin1", std::string("caf\xe9")}}, R"({"latin1":"caf\ufffd"})"},
        {{{"cut", std::string("a\xc3")}, {"stray", std::string("\x80" "b")}}, R"({"cut":"a\ufffd","stray":"\ufffdb"})"},
        {{{"overlong", std::string("\xc0\xaf")}, {"surrogate", std::string("\xed\xa0\x80")}},
         R"({"overlong":"\ufffd\ufffd","surrogate":"\ufffd\ufffd\ufffd"})"},
        {{{"past", std::string("\xf4\x90\x80\x80")}, {"\xff", 1.0}}, R"({"past":"\ufffd\ufffd\ufffd\ufffd","\ufffd":1})"},
    };
    for (const Case& c : cases) EXPECT_EQ(Utils::getJSONFromDict(c.dict), c.want);
}
