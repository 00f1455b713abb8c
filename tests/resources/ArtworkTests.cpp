// Every picture the program asks for by name is drawn: a name without
// artwork would be a blank button on screen.

#include <gtest/gtest.h>

#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>

#include <set>
#include <string>
#include <vector>

#include "resources/ImageResources.h"
#include "tests/support/Fixtures.h"

namespace {

// Some ink that is not see-through, and nothing of it outside the picture.
void expectDrawn(const std::string& name) {
    platform::ImageRef picture = resources::imageNamed(name);
    ASSERT_NE(picture, nullptr) << name;
    EXPECT_FALSE(picture->size().isEmpty()) << name;
    const QImage& bits = picture->bitmap();
    int inked = 0;
    for (int y = 0; y < bits.height(); ++y)
        for (int x = 0; x < bits.width(); ++x) inked += qAlpha(bits.pixel(x, y)) > 128;
    EXPECT_GT(inked, 4) << name;
}

std::vector<std::string> namesTheScreensAskFor() {
    std::vector<std::string> names = {
        "close-normal", "close-press", "close-hover", "min-normal", "min-press", "min-hover",
        "max-normal", "max-press", "max-hover", "open_icon_normal", "open_icon_click", "open_icon_hover",
        "save_icon_normal", "save_icon_click", "save_icon_hover", "up_down_arrow.png", "text_left.png",
        "text_center.png", "text_right.png", "text_left_active.png", "text_center_active.png",
        "text_right_active.png", "landscape_active.png", "landscape_inactive.png", "flip_left.png",
        "flip_left_sel.png", "flip_right.png", "flip_right_sel.png", "header_bg_left", "header_bg_mid",
        "header_bg_right"};
    // The mode menu's rows, and the segment buttons by their titles.
    for (const char* mode : {"Border", "Custom", "Circular", "Horizontal", "Vertical"})
        for (const char* form : {"_normal.png", "_hover.png"}) names.push_back(std::string(mode) + form);
    for (const char* segment : {"Paint", "Erase", "Foreground", "Background"})
        for (const char* form : {"_icon_sel.png", "_icon_normal.png"}) names.push_back(std::string(segment) + form);
    for (int frame = 1; frame <= 55; ++frame) names.push_back("loader" + std::to_string(frame) + ".png");
    return names;
}

TEST(Artwork, EveryNameTheScreensAskForIsDrawn) {
    for (const std::string& name : namesTheScreensAskFor()) expectDrawn(name);
}

// Names written whole in the code where it looks pictures up. Names made of
// parts (a title and "_hover.png") are listed above; "testImage.png" is a
// photograph for timing, with a generated stand-in when it is missing.
TEST(Artwork, EveryNameWrittenWhereTheCodeLooksPicturesUpIsDrawn) {
    const QString root = QStringLiteral(VISTRANE_TEST_DATA "/../..");
    const QRegularExpression lookup(QStringLiteral("imageNamed|setButtonImages|setImg|ImageName"));
    const QRegularExpression literal(QStringLiteral("\"([A-Za-z][A-Za-z0-9_-]*(\\.png)?)\""));
    std::set<std::string> found;
    for (const char* folder : {"app", "screen", "tools", "controls"}) {
        QDirIterator files(root + "/" + folder, {"*.cpp", "*.h"}, QDir::Files, QDirIterator::Subdirectories);
        while (files.hasNext()) {
            QFile file(files.next());
            ASSERT_TRUE(file.open(QIODevice::ReadOnly));
            for (const QString& line : QString::fromUtf8(file.readAll()).split('\n')) {
                if (!line.contains(lookup)) continue;
                for (auto m = literal.globalMatch(line); m.hasNext();) found.insert(m.next().captured(1).toStdString());
            }
        }
    }
    found.erase("testImage.png");
    EXPECT_GE(found.size(), 15u);  // the scan sees the window buttons and the flips at least
    for (const std::string& name : found) expectDrawn(name);
}

TEST(Artwork, TheLoaderIsOneSpinnerTurnedAStepPerFrame) {
    platform::ImageRef first = resources::imageNamed("loader1.png"), second = resources::imageNamed("loader2.png");
    platform::ImageRef last = resources::imageNamed("loader55.png");
    ASSERT_TRUE(first && second && last);
    EXPECT_EQ(first->size(), second->size());
    EXPECT_NE(first->bitmap(), second->bitmap());
    EXPECT_NE(first->bitmap(), last->bitmap());
    for (const char* outside : {"loader0.png", "loader56.png", "loader01.png", "loader555.png", "loaderx.png"})
        EXPECT_EQ(resources::imageNamed(outside), nullptr) << outside;
}

// A caller that changes the size of the picture it got leaves the next
// caller's picture alone.
TEST(Artwork, EachLookupHandsOutAPictureOfItsOwn) {
    platform::ImageRef a = resources::imageNamed("close-normal");
    ASSERT_NE(a, nullptr);
    a->setSize(platform::Size(3, 3));
    EXPECT_EQ(resources::imageNamed("close-normal")->size(), platform::Size(20, 20));
}

}  // namespace
