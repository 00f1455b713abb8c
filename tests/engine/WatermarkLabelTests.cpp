// The watermark as a plain label on a view.

#include <gtest/gtest.h>

#include <memory>

#include "engine/Utils.h"
#include "platform/ui/TextField.h"

using namespace platform;
using engine::AddWatermarkObject;
using engine::Utils;

namespace {

// Puts a watermark record on a view as a text label and reads the result back from the view's
// subviews. The tests share one base record, returned by value, so a test can change a field
// without affecting the others. Its box and font size are fractions that the view's size turns
// into points. The subview count and type are asserted before the label is read, since a missing
// label would make the later checks invalid.
AddWatermarkObject sample() {
    AddWatermarkObject w = AddWatermarkObject::initWithId(3, Rect(0.1, 0.1, 0.5, 0.1));
    w.fontSize = 0.05f;
    w.txtStr = "Label";
    w.fontName = "DejaVu Sans";
    w.alpha = 0.5f;
    w.alignment = 2;
    // The colour's own opacity, 0.2, differs from the record's 0.5, so the checks can tell which
    // one reached the label.
    w.color = Color(0, 0, 1, 0.2);
    return w;
}

TEST(WatermarkLabel, PlacedOnTheViewWithTheRecordsLooks) {
    // At this size the record's box becomes 200, 100, 1000 by 100, which puts the label at 200 - 8
    // = 192 with a width of 1000 - 16 = 984.
    ui::View view(Rect(0, 0, 2000, 1000));
    Utils::sharedUtils().addWatermarksLabelOnView(&view, sample());
    ASSERT_EQ(view.subviews().size(), 1u);
    auto* label = dynamic_cast<ui::TextField*>(view.subviews()[0]);
    ASSERT_NE(label, nullptr);
    // 8 points left and 16 narrower than the record's box on the view.
    EXPECT_EQ(label->frame(), Rect(192, 100, 984, 100));
    EXPECT_EQ(label->stringValue(), "Label");
    // The size is a fraction of the view's height: 0.05 of 1000.
    EXPECT_DOUBLE_EQ(label->font().pointSize(), 50);
    // The record's opacity replaces the colour's own, and fades the label again.
    EXPECT_EQ(label->textColor(), Color(0, 0, 1, 0.5));
    EXPECT_DOUBLE_EQ(label->alphaValue(), 0.5);
    EXPECT_EQ(label->alignment(), TextAlignment::Center);
    EXPECT_FALSE(label->isEditable());
    EXPECT_FALSE(label->isBordered());
    EXPECT_DOUBLE_EQ(label->frameCenterRotation(), 0);
}

// A name no font has keeps the label's own font; a name drawn by a pinned
// face is a font that exists.
TEST(WatermarkLabel, AnUnknownFontKeepsTheLabelsOwnFont) {
    // The temporary unique_ptr frees the label at the end of this statement; the font lives on as
    // a copy.
    const Font own = std::unique_ptr<ui::TextField>(ui::TextField::labelWithString("x", Rect(0, 0, 10, 10)))->font();
    struct Case {
        const char* name;
        bool exists;
    };
    for (const Case& c : {Case{"No Such Face Vistrane", false}, Case{"", false}, Case{"DejaVu Sans", true},
                          Case{"Helvetica", true}}) {
        ui::View view(Rect(0, 0, 2000, 1000));
        AddWatermarkObject w = sample();
        w.fontName = c.name;
        Utils::sharedUtils().addWatermarksLabelOnView(&view, w);
        ASSERT_EQ(view.subviews().size(), 1u) << c.name;
        auto* label = dynamic_cast<ui::TextField*>(view.subviews()[0]);
        ASSERT_NE(label, nullptr) << c.name;
        if (c.exists) {
            EXPECT_DOUBLE_EQ(label->font().pointSize(), 50) << c.name;
            // Compares with the family that Font::named resolves, as a pinned face may carry
            // another family name than the one asked for.
            EXPECT_EQ(label->font().family(), Font::named(c.name, 50).family()) << c.name;
        } else {
            // The fallback keeps the label's own size as well, so the record's 50 points are not
            // applied.
            EXPECT_DOUBLE_EQ(label->font().pointSize(), own.pointSize()) << c.name;
            EXPECT_EQ(label->font().family(), own.family()) << c.name;
            EXPECT_EQ(label->font().name(), own.name()) << c.name;
        }
    }
}

TEST(WatermarkLabel, NothingForNoViewOrAnEmptyOne) {
    Utils::sharedUtils().addWatermarksLabelOnView(nullptr, sample());
    // One side at a time is zero or negative while the other is 100, so either side alone must be
    // enough to stop the label.
    for (Size size : {Size(0, 100), Size(100, 0), Size(-5, 100)}) {
        ui::View view(Rect(Point(), size));
        Utils::sharedUtils().addWatermarksLabelOnView(&view, sample());
        EXPECT_TRUE(view.subviews().empty()) << size.width << " x " << size.height;
    }
}

}  // namespace
