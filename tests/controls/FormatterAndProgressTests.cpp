#include <gtest/gtest.h>

#include <QTest>

#include "controls/AYProgressIndicator.h"
#include "controls/OnlyDecimalNumberFormatter.h"
#include "platform/ui/Window.h"
#include "tests/support/Fixtures.h"

using namespace platform;
using namespace platform::ui;
using namespace controls;
using testing_support::pixelAt;
using testing_support::Rgba;

namespace {

TEST(OnlyDecimalNumberFormatter, AcceptsOnlyAWholeDecimalNumber) {
    OnlyDecimalNumberFormatter f;
    struct Case {
        const char* text;
        bool valid;
    };
    for (Case c : {Case{"", true}, Case{"2.5", true}, Case{"10", true}, Case{"-3", true}, Case{"0.", true},
                   Case{".5", true}, Case{"1e3", true}, Case{"2.5x", false}, Case{"a", false}, Case{" 7", false},
                   Case{"-", false}, Case{"1.2.3", false}, Case{"1e", false}}) {
        EXPECT_EQ(f.isPartialStringValid(c.text), c.valid) << '"' << c.text << '"';
    }
    f.setMaximumLength(3);
    EXPECT_TRUE(f.isPartialStringValid("100"));
    EXPECT_FALSE(f.isPartialStringValid("1000"));
}

TEST(AYProgressIndicator, FillsValueOverMaximumOfItsWidth) {
    Window window(Rect(0, 0, 200, 20), BorderlessWindowMask);
    window.setBackgroundColor(Color::black());
    auto* bar = new AYProgressIndicator(Rect(0, 0, 200, 3), Color(250 / 255.0, 186 / 255.0, 26 / 255.0),
                                        Color::clear(), 10, 60, 30);
    window.contentView()->addSubview(bar);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    QImage shot = bar->grab().toImage();
    EXPECT_EQ(pixelAt(shot, 99, 1), (Rgba{250, 186, 26, 255}));
    // The minimum is not subtracted, and the empty part shows what is beneath.
    EXPECT_EQ(pixelAt(shot, 100, 1).a, 0);
}

}  // namespace
