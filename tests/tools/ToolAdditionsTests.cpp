// What the tool overlays offer besides their drags: paths for the 2-D
// drawing, handles put back on a rect's edges, the focus oval, turning the
// band's bars, the handles' double click, and the image additions that the
// painting canvas brings.

#include "tests/tools/ToolFixture.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <string>

#include "platform/imageio/ImageSource.h"
#include "tests/support/CaseNames.h"
#include "tests/support/Fixtures.h"
#include "tools/NSImageAKAdditions.h"
#include "tools/VMBrushImageView.h"

using namespace platform;
using namespace tools;
using testing_support::pixelAt;
using tools_tests::ToolHost;

namespace {

using testing_support::PrintTo;

// Spans x 100 to 300 and y 75 to 225 with its centre at (200, 150). The centres in the re-centring
// table that stay put are worked out from these numbers, so changing the rect means changing those
// rows too.
const Rect kOval(100, 75, 200, 150);

// Gives one letter per path element, in order. The element type is the index into "MLCZ", so the
// enum has to keep the order move, line, curve, close. A null path gives an empty string, which
// matches none of the expected shapes.
std::string shape(const GraphicsPathRef& path) {
    std::string s;
    if (path)
        for (const PathElement& e : path->elements()) s += "MLCZ"[int(e.type)];
    return s;
}

TEST_F(ToolHost, AnEdgeStrokeBecomesAClosedPathForTheDrawing) {
    ImageRef preview = Image::make(Size(kW, kH), Color::white());
    host->setToolType(8);
    host->initForgroundBackgroundSetup(*preview);
    press({100, 100});
    for (Point p : {Point{110, 100}, Point{120, 105}, Point{130, 110}, Point{140, 120}}) moveTo(p);
    release({140, 120});
    // Only the kinds of element are compared, not their coordinates: the five points of the stroke
    // come back as one move, one curve and a close.
    EXPECT_EQ(shape(TouchDrawView::cgPathFromBeizerPath(host->minusPath())), "MCZ");
    EXPECT_EQ(TouchDrawView::cgPathFromBeizerPath(host->plusPath()), nullptr);  // nothing painted there
    // Every tool that offers the conversion gives the same path.
    const BezierPath oval = BezierPath::oval(kOval);
    for (const GraphicsPathRef& p :
         {OvelView::cgPathWithBezierPath(oval), AutoRectView::cgPathWithBezierPath(oval),
          CropRectView::cgPathWithBezierPath(oval), VMBrushImageView::cgPathWithBezierPath(oval)})
        EXPECT_EQ(shape(p), "MCCCCZ");
}

struct RecentringCase {
    const char* name;
    // Tag of the handle passed in. With y up, 1000 is the left handle, 1001 the bottom, 1002 the
    // right and 1003 the top.
    int given;
    Point centres[4];  // of handles 1000 to 1003 afterwards
};

// The oval's handles as laid out for kOval, then re-centred on (50, 40, 300, 200).
const RecentringCase kRecentrings[] = {
    {"LeftOrRightMovesBothSideHandles", 1000, {{50, 150}, {200, 75}, {350, 150}, {200, 225}}},
    {"TheRightHandleDoesTheSame", 1002, {{50, 150}, {200, 75}, {350, 150}, {200, 225}}},
    {"BottomOrTopMovesBothEndHandles", 1003, {{100, 150}, {200, 40}, {300, 150}, {200, 240}}},
    {"AnInnerHandleMovesNothing", 1004, {{100, 150}, {200, 75}, {300, 150}, {200, 225}}},
};

class HandleRecentring : public ToolHost, public ::testing::WithParamInterface<RecentringCase> {};

TEST_P(HandleRecentring, CentresTheHandlesOfOneAxisOnTheRectsEdges) {
    host->drawOval(kOval);
    OvelView* oval = host->oval();
    ASSERT_NE(oval, nullptr);
    const RecentringCase& c = GetParam();
    // The new rect spans x 50 to 350 and y 40 to 240. A handle takes only the coordinate across
    // its edge: the left one goes from (100, 150) to (50, 150) and keeps y 150, although the new
    // rect's middle is at y 140.
    oval->updateButtonsFrame(oval->viewWithTag(c.given), Rect(50, 40, 300, 200));
    for (int i = 0; i < 4; ++i) {
        const Rect f = oval->viewWithTag(1000 + i)->frame();
        EXPECT_EQ(f.center(), c.centres[i]) << 1000 + i;
        // Moving a centre must not resize the handle, so a centre at (50, 150) means an origin at
        // (42.5, 142.5).
        EXPECT_EQ(f.size, Size(15, 15));
    }
}

INSTANTIATE_TEST_SUITE_P(Table, HandleRecentring, ::testing::ValuesIn(kRecentrings),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ToolHost, TheFocusOvalCanBeSetAndFollowsTheOvalWhenItChanges) {
    host->drawOval(kOval);
    OvelView* oval = host->oval();
    EXPECT_EQ(oval->smallOvalFrame(), smallOvalFrameFor(kOval));
    oval->setSmallOvalFrame(Rect(1, 2, 3, 4));
    EXPECT_EQ(oval->smallOvalFrame(), Rect(1, 2, 3, 4));
    // A new frame replaces the value set by hand. The result is inset by a sixth on each side: 90
    // / 6 = 15 and 60 / 6 = 10, leaving 60 by 40.
    oval->setFrame(Rect(0, 0, 90, 60));
    EXPECT_EQ(oval->smallOvalFrame(), Rect(15, 10, 60, 40));

    host->drawAutoRect(kOval);
    AutoRectView* rect = host->autoRectvw();
    rect->setSmallOvalFrame(Rect(1, 2, 3, 4));
    EXPECT_EQ(rect->smallOvalFrame(), Rect(1, 2, 3, 4));
    // The same insets, now added to an origin that is not zero: 30 + 15 = 45 and 30 + 10 = 40.
    rect->setFrame(Rect(30, 30, 90, 60));
    EXPECT_EQ(rect->smallOvalFrame(), Rect(45, 40, 60, 40));
}

TEST_F(ToolHost, TurningTheBandTurnsItsFourBarsAndShiftsTheFirstOnesDrawing) {
    host->updateLineRectOuterFrame(Rect(0, 40, 400, 220), Rect(0, 90, 400, 120), 3);
    LineRectView* band = host->lineRectvw();
    ASSERT_NE(band, nullptr);
    band->rotateViewWithAngle(30);
    for (int tag = 1000; tag <= 1003; ++tag) EXPECT_EQ(band->viewWithTag(tag)->frameCenterRotation(), 30) << tag;
    EXPECT_EQ(band->viewWithTag(1007)->frameCenterRotation(), 0);  // the marker stays
    // The shift of the bounds belongs to bar 1000 alone of the two compared here; bar 1001 turns
    // as well but keeps its origin at 0.
    EXPECT_EQ(band->viewWithTag(1000)->bounds().origin.x, 500);
    EXPECT_EQ(band->viewWithTag(1001)->bounds().origin.x, 0);

    // The turn about a point leaves the point where it is.
    struct Case {
        double degrees;
        Point from, to;
    };
    const Point centre(10, 20);
    // At 90 degrees the offset (1, 0) from the centre becomes (0, 1), so (11, 20) lands on (10,
    // 21) and a positive angle turns from +x towards +y. The last case turns the centre itself.
    for (Case c : {Case{90, {11, 20}, {10, 21}}, Case{180, {11, 20}, {9, 20}}, Case{0, {3, 4}, {3, 4}},
                   Case{45, {10, 20}, {10, 20}}}) {
        const Point p = rotationTransformAboutPoint(c.degrees * M_PI / 180, centre).apply(c.from);
        // A tolerance is needed because the cosine of a rounded pi / 2 is not exactly zero.
        EXPECT_NEAR(p.x, c.to.x, 1e-9) << c.degrees;
        EXPECT_NEAR(p.y, c.to.y, 1e-9) << c.degrees;
    }
}

// Counts what a handle hands on.
struct HandleEvents : PointBtnDelegate {
    int downs = 0, drags = 0, ups = 0;
    void mouseDownOnPointWithEvent(const ui::Event&, PointButton*) override { ++downs; }
    void mouseDragOnPointWithEvent(const ui::Event&, PointButton*) override { ++drags; }
    void mouseUpOnPointWithEvent(const ui::Event&, PointButton*) override { ++ups; }
};

TEST_F(ToolHost, AHandlesDoubleClickHandsOnNoSecondPressButItsDragsAndReleases) {
    HandleEvents events;
    auto* handle = new PointButton(Rect(100, 100, 15, 15));
    host->addSubview(handle);
    handle->setDelegate(&events);
    // Sends press, release, press, release at a point inside the 15-point handle. The second press
    // is the one held back, hence one down but two ups.
    QTest::mouseDClick(window.windowHandle(), Qt::LeftButton, {}, at({107, 107}));
    EXPECT_EQ(events.downs, 1);
    EXPECT_EQ(events.ups, 2);
    // The second press of a double click, held and moved.
    ui::Event second;
    second.type = ui::EventType::LeftMouseDown;
    second.clickCount = 2;
    // Calls the handle directly, since the click above has already released the button. The click
    // count stays 2 throughout, yet only the press is swallowed: downs stay at 1, drags reach 1
    // and ups go from 2 to 3.
    handle->mouseDown(second);
    second.type = ui::EventType::LeftMouseDragged;
    handle->mouseDragged(second);
    second.type = ui::EventType::LeftMouseUp;
    handle->mouseUp(second);
    EXPECT_EQ(events.downs, 1);
    EXPECT_EQ(events.drags, 1);
    EXPECT_EQ(events.ups, 3);
    // The counter is a local that dies with this test body, while the handle stays in the host and
    // the fixture still runs the event loop in its teardown.
    handle->setDelegate(nullptr);
}

struct FileTypeCase {
    const char* name;
    const char* file;
    NSImageAKAdditions::BitmapFileType type;
};

using FT = NSImageAKAdditions::BitmapFileType;
const FileTypeCase kFileTypes[] = {
    {"Png", "a.png", FT::PNG},          {"Gif", "b.gif", FT::GIF},          {"Jpg", "c.jpg", FT::JPEG},
    {"Jpeg", "d.jpeg", FT::JPEG},       {"CapitalJpeg", "E.JPEG", FT::JPEG}, {"MixedCasePng", "f.PnG", FT::PNG},
    {"BmpIsTiff", "g.bmp", FT::TIFF},   {"TiffIsTiff", "h.tiff", FT::TIFF},  {"NoExtension", "photo", FT::TIFF},
    {"TheLastExtension", "i.png.gif", FT::GIF}, {"AFolderWithADot", "/tmp/a.png/photo", FT::TIFF},
};

class FileTypeForFile : public ::testing::TestWithParam<FileTypeCase> {};

// The test creates none of these files, so the name alone decides. Only the part after the last
// dot of the last path component counts, and whatever is not png, gif, jpg or jpeg falls back to
// TIFF.
TEST_P(FileTypeForFile, GoesByTheLowerCasedExtension) {
    EXPECT_EQ(NSImageAKAdditions::fileTypeForFile(GetParam().file), GetParam().type);
}

INSTANTIATE_TEST_SUITE_P(Table, FileTypeForFile, ::testing::ValuesIn(kFileTypes),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ImageAdditions, TheDrawingsImageAFadedCopyAndWritingByName) {
    ImageRef red = Image::make(Size(8, 6), Color(1, 0, 0, 1));
    BitmapImageRef cg = NSImageAKAdditions::CGImage(*red);
    ASSERT_NE(cg, nullptr);
    EXPECT_EQ(cg->width(), 8);
    EXPECT_EQ(cg->height(), 6);
    EXPECT_EQ(NSImageAKAdditions::CGImage(Image()), nullptr);
    int calls = 0;
    // Adds nothing for a null image, so a total of 1 means exactly one call with a real image,
    // made before the function returned.
    NSImageAKAdditions::useCGImageWithBlock(*red, [&](const BitmapImageRef& image) { calls += image ? 1 : 0; });
    EXPECT_EQ(calls, 1);

    ImageRef faded = NSImageAKAdditions::imageWithAlpha(*red, 0.5f);
    ASSERT_NE(faded, nullptr);
    EXPECT_EQ(faded->size(), red->size());
    // Half of 255 is 127.5, so rounding either way passes. Red has to stay near 255: a value still
    // multiplied by alpha would read about 128.
    EXPECT_NEAR(pixelAt(*faded, 3, 3).a, 128, 1);
    EXPECT_NEAR(pixelAt(*faded, 3, 3).r, 255, 1);  // the same colour, half there

    QTemporaryDir dir;
    // The capital extension makes the write depend on the lower-casing too; without it the name
    // would fall back to TIFF and the type check below would fail.
    const std::string png = QDir(dir.path()).filePath("mask.PNG").toStdString();
    ASSERT_TRUE(NSImageAKAdditions::writeToFile(*red, png));
    auto source = imageio::ImageSource::createWithFile(png);
    ASSERT_NE(source, nullptr);
    EXPECT_EQ(source->typeIdentifier(), "public.png");
    // A folder that is not there takes nothing, and says so.
    EXPECT_FALSE(NSImageAKAdditions::writeToFile(*red, QDir(dir.path()).filePath("none/x.png").toStdString()));
    // Aimed at the file already written, so that a refusal which removed it first would show in
    // the next check.
    EXPECT_FALSE(NSImageAKAdditions::writeToFile(Image(), png));
    EXPECT_TRUE(QFile::exists(QString::fromStdString(png)));  // the earlier file is untouched
}

}  // namespace
