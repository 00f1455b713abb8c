/*
 * Looks files up by name and type together; an unlisted pair, or a listed file absent from disk,
 * gives an empty string.
 */
#include <gtest/gtest.h>

#include "resources/BundleResources.h"

TEST(BundleResources, FindsListedFilesOnly) {
    // Needs OpenCV's cascade installed at this path.
    EXPECT_EQ(resources::pathForResource("haarcascade_frontalface_alt", "xml"),
              "/usr/share/opencv4/haarcascades/haarcascade_frontalface_alt.xml");
    EXPECT_EQ(resources::pathForResource("haarcascade_frontalface_alt", "png"), "");
    EXPECT_EQ(resources::pathForResource("unknown", "xml"), "");
    resources::setPathForResource("brush", "png", "/nonexistent/brush.png");
    EXPECT_EQ(resources::pathForResource("brush", "png"), "") << "a listed file that is not there";
}
