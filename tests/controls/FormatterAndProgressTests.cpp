/*
 * Checks number entry, drawn widths, scroll centring and version comparison against fixed values.
 * The formatters and the slider are asked directly for their answers, while the progress bar is
 * shown in a window and its filled width is counted from the pixels of a grabbed image. Empty
 * ranges, NaN and a document of no size recur, since they could lead to results that are not
 * finite. The tests share no state, and each builds its own controls.
 */
#include <gtest/gtest.h>

#include <QTest>

#include <cmath>

#include "controls/AYProgressIndicator.h"
#include "controls/OnlyDecimalNumberFormatter.h"
#include "controls/StyledViews.h"
#include "controls/WindowClasses.h"
#include "platform/ui/Window.h"
#include "tests/support/Fixtures.h"

using namespace platform;
using namespace platform::ui;
using namespace controls;
using testing_support::pixelAt;
using testing_support::Rgba;

namespace {

// What a keystroke may leave in a number field: a whole number, the
// beginning of one (partial), or nothing of the kind (refused).
enum class Entry { Accepted, Partial, Refused };

struct FormatterCase {
    const char* text;
    Entry decimal;
    Entry integer;
};

constexpr Entry A = Entry::Accepted, P = Entry::Partial, R = Entry::Refused;

// Only the decimal column takes a point or an exponent; "1e" is partial there because a digit can
// still follow. A lone "-" may start either kind, but a lone "+" only a decimal, although both
// accept "+4".
const FormatterCase kEntries[] = {
    {"", A, A},       {"35", A, A},      {"10", A, A},     {"-12", A, A},    {"2.5", A, R},
    {"-", P, P},      {"-.", P, R},      {".", P, R},      {"0.", A, R},     {".5", A, R},
    {"1e3", A, R},    {"1e", P, R},      {"1e-", P, R},    {"+4", A, A},     {"-abc", R, R},
    {" 7", R, R},     {"7 ", R, R},      {"3a", R, R},     {"1.5", A, R},    {"2.5x", R, R},
    {"a", R, R},      {"1.2.3", R, R},   {"--1", R, R},    {"e3", R, R},     {"-e", R, R},
    {"1-", R, R},     {"٣", R, R},       {"+", P, R},      {"+-4", R, R},    {"-+4", R, R},
};

TEST(NumberFormatters, EachKeepsToItsGrammarWithPartialEntriesAccepted) {
    OnlyDecimalNumberFormatter decimal;
    OnlyIntegerValueFormatter integer;
    for (const FormatterCase& c : kEntries) {
        EXPECT_EQ(decimal.isPartialStringValid(c.text), c.decimal != R) << "decimal \"" << c.text << '"';
        EXPECT_EQ(integer.isPartialStringValid(c.text), c.integer != R) << "integer \"" << c.text << '"';
    }
}

TEST(NumberFormatters, LengthAndValueLimitsBind) {
    OnlyDecimalNumberFormatter decimal;
    decimal.setMaximumLength(3);
    EXPECT_TRUE(decimal.isPartialStringValid("100"));
    EXPECT_FALSE(decimal.isPartialStringValid("1000"));
    OnlyIntegerValueFormatter integer;
    integer.setMaximumValue(500);
    // The limit is only an upper one, so -9000 passes; the last number is too large for 64 bits
    // and must be refused rather than wrap round.
    for (auto [text, valid] : {std::pair{"500", true}, std::pair{"501", false}, std::pair{"-9000", true},
                               std::pair{"99999999999999999999", false}})
        EXPECT_EQ(integer.isPartialStringValid(text), valid) << text;
    // The sign counts towards the length: "-1" is two characters and "-12" three, though its value
    // is within the limit.
    integer.setMaximumLength(2);
    EXPECT_TRUE(integer.isPartialStringValid("-1"));
    EXPECT_FALSE(integer.isPartialStringValid("-12"));
}

class ProgressBar : public ::testing::Test {
protected:
    QImage shotOf(double minValue, double maxValue, double value) {
        Window window(Rect(0, 0, 200, 20), BorderlessWindowMask);
        window.setBackgroundColor(Color::black());
        auto* bar = new AYProgressIndicator(Rect(0, 0, 200, 3), kAmber, Color::clear(), minValue, maxValue, value);
        window.contentView()->addSubview(bar);
        window.show();
        // A fatal ASSERT needs a function returning void, so this helper records a failure and
        // goes on.
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&window));
        return bar->grab().toImage();
    }
    // The filled width: the last column in the progress colour, plus one.
    int filled(const QImage& shot) {
        // Row 1 is the middle of the bar's three, and alpha alone tells the parts apart, as the
        // empty colour is clear.
        int n = 0;
        while (n < shot.width() && pixelAt(shot, n, 1).a == 255) ++n;
        return n;
    }
    const Color kAmber = Color(250 / 255.0, 186 / 255.0, 26 / 255.0);
};

TEST_F(ProgressBar, FillsTheValuesShareOfItsRange) {
    QImage shot = shotOf(0, 60, 30);
    EXPECT_EQ(pixelAt(shot, 99, 1), (Rgba{250, 186, 26, 255}));
    EXPECT_EQ(pixelAt(shot, 100, 1).a, 0);  // the empty part shows what is beneath
    struct Case {
        double minValue, maxValue, value;
        int width;
    };
    // For 10..60 at 30 the share is 20/50, so 80 of the 200 columns; 250 in 0..100 is held to the
    // full 200. An empty range or NaN fills nothing.
    for (Case c : {Case{10, 60, 30, 80}, Case{0, 0, 5, 0}, Case{5, 5, 5, 0}, Case{0, 100, NAN, 0},
                   Case{0, 100, 250, 200}, Case{-50, 50, 0, 100}})
        EXPECT_EQ(filled(shotOf(c.minValue, c.maxValue, c.value)), c.width)
            << c.minValue << ".." << c.maxValue << " at " << c.value;
}

TEST(GradientSliderCell, FillsUpToItsValueAndNothingForAnEmptyRange) {
    struct Case {
        double minValue, maxValue, value, width;
    };
    // A full slider fills 92 of its 100 points, so half the range gives 46.
    for (Case c : {Case{0, 100, 50, 46}, Case{-100, 100, 100, 92}, Case{5, 5, 5, 0}, Case{0, 100, 0, 0}}) {
        GradientSliderCell slider(Rect(0, 0, 100, 20));
        slider.setMinValue(c.minValue);
        slider.setMaxValue(c.maxValue);
        slider.setDoubleValue(c.value);
        EXPECT_DOUBLE_EQ(slider.filledWidth(), c.width) << c.minValue << ".." << c.maxValue;
    }
}

TEST(VMCenteringClipView, CentresASmallDocumentAndSurvivesAnEmptyOne) {
    auto* clip = new VMCenteringClipView(Rect(0, 0, 400, 300));
    std::unique_ptr<View> owner(clip);
    clip->setDocumentView(new View(Rect(0, 0, 200, 600)));
    Point p = clip->constrainScrollPoint(Point(0, 100));
    EXPECT_EQ(p, Point(-100, 100));  // minus a quarter of the clip view's width
    // The middle of the visible height as a share of the document: (100 + 300/2) / 600.
    EXPECT_DOUBLE_EQ(clip->lookingAt().y, 250.0 / 600);
    clip->documentView()->setFrame(Rect(0, 0, 0, 0));
    p = clip->constrainScrollPoint(Point(10, 10));
    EXPECT_TRUE(std::isfinite(clip->lookingAt().x) && std::isfinite(clip->lookingAt().y));
    // With no document size, half the clip view lies on each side: (0 - 400)/2 and (0 - 300)/2,
    // whatever point was asked for.
    EXPECT_EQ(p, Point(-200, -150));
    clip->setFrame(Rect(0, 0, 500, 300));  // centring on a resize stays finite
    EXPECT_TRUE(std::isfinite(clip->bounds().origin.x));
}

TEST(CustomWindowNag, MinorVersionsCompareAsNumbers) {
    // Compared as text, "10.10" would come before "10.9"; as numbers 10 is above 9, and "10.09" is
    // just 9. "12" and "10." have no minor number, and the one in "11.2" is 2.
    for (auto [version, above] :
         {std::pair{"10.10", true}, std::pair{"10.9", false}, std::pair{"10.15.7", true}, std::pair{"10.09", false},
          std::pair{"12", false}, std::pair{"", false}, std::pair{"10.", false}, std::pair{"11.2", false}})
        EXPECT_EQ(CustomWindowNag::isMinorVersionAboveNine(version), above) << version;
    EXPECT_EQ(CustomWindowNag(Rect(0, 0, 100, 100), "10.10").styleMask(), unsigned(BorderlessWindowMask));
    EXPECT_EQ(CustomWindowNag(Rect(0, 0, 100, 100), "10.9").styleMask(), unsigned(TitledWindowMask));
}

}  // namespace
