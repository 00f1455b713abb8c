/*
 * Looks artwork up by name, checks its size and sampled pixels, and expects null for names that
 * match none.
 */
#include <gtest/gtest.h>

#include "resources/ImageResources.h"
#include "tests/support/Fixtures.h"

using testing_support::pixelAt;

TEST(ImageResources, ArtworkIsRenderedFromItsSvgSourceAtTwiceItsPoints) {
    platform::ImageRef arrow = resources::imageNamed("up_down_arrow.png");
    ASSERT_NE(arrow, nullptr);
    EXPECT_EQ(arrow->size(), platform::Size(40, 60));
    // Two pixels per point turn 40 x 60 into 80 x 120, so (40, 60) is the centre.
    EXPECT_EQ(arrow->pixelsWide(), 80);
    EXPECT_EQ(arrow->pixelsHigh(), 120);
    // Amber in the shaft, clear in the corners.
    testing_support::Rgba middle = pixelAt(*arrow, 40, 60);
    EXPECT_EQ(middle.a, 255);
    EXPECT_GT(middle.r, 200);
    EXPECT_EQ(pixelAt(*arrow, 2, 2).a, 0);
    EXPECT_NE(resources::imageNamed("up_down_arrow"), nullptr);  // a bare name is a PNG
}

TEST(ImageResources, UnknownNamesGiveNone) {
    // The last name has a real picture's file name behind a step out of the folder.
    for (const char* name : {"no_such_art.png", "", ".png", "../up_down_arrow.png"})
        EXPECT_EQ(resources::imageNamed(name), nullptr) << name;
}
