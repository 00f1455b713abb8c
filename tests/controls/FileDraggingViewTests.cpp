/*
 * Drives a file-dropping view over real files in a temporary folder, first by direct calls on its
 * dragging methods and then through Qt events. The fixture writes the images, a text file and an
 * image in a trash folder; the table rows name these files, and path() turns the names into full
 * paths. Entering and dropping are judged apart: a mix of text and image is refused on entering,
 * yet its drop still delivers the image. A receiver set as the delegate records the paths handed
 * over.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QImage>
#include <QMimeData>
#include <QTemporaryDir>
#include <QUrl>

#include "controls/FileDraggingView.h"
#include "platform/ui/Window.h"
#include "tests/support/CaseNames.h"

using namespace platform;
using namespace platform::ui;
using namespace controls;

namespace {

struct Receiver : FileDraggingViewDelegate {
    std::vector<std::string> paths;
    void photoDraggedWithPath(const std::string& path) override { paths.push_back(path); }
};

using testing_support::PrintTo;

// One drag: the files offered and what entering, dropping and the delegate should each show. Both
// lists hold names relative to the temporary folder, and their order matters.
struct Case {
    const char* name;
    std::vector<std::string> files;  // names in the temporary folder
    bool multiple;
    bool enterAccepted;
    bool dropAccepted;
    std::vector<std::string> delivered;
};

class FileDraggingViewDrops : public ::testing::TestWithParam<Case> {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        for (const char* name : {"a.png", "b.jpg", "c.png"}) {
            QImage img(4, 4, QImage::Format_RGB32);
            img.fill(Qt::green);
            ASSERT_TRUE(img.save(dir.filePath(name)));
        }
        QFile text(dir.filePath("notes.txt"));
        ASSERT_TRUE(text.open(QIODevice::WriteOnly));
        text.write("not a picture\n");
        // The home trash under a private data folder.
        qputenv("XDG_DATA_HOME", dir.filePath("data").toUtf8());
        // QImage::save creates no folders, so the whole path has to exist before the old image is
        // written.
        QDir().mkpath(dir.filePath("data/Trash/files"));
        QImage(4, 4, QImage::Format_RGB32).save(dir.filePath("data/Trash/files/old.png"));
        view = new FileDraggingView(Rect(0, 0, 100, 100));
        window.contentView()->addSubview(view);
        view->setDelegate(&receiver);
    }
    // The variable belongs to the whole process, and the folder it names is deleted with the
    // fixture, so later tests must not see it.
    void TearDown() override { qunsetenv("XDG_DATA_HOME"); }

    std::string path(const std::string& name) { return dir.filePath(QString::fromStdString(name)).toStdString(); }
    // The caller owns the result; the drag events only point to it, so it has to outlive them.
    QMimeData* mimeFor(const std::vector<std::string>& names) {
        auto* mime = new QMimeData;
        QList<QUrl> urls;
        for (const auto& n : names) urls << QUrl::fromLocalFile(QString::fromStdString(path(n)));
        if (urls.isEmpty())
            mime->setText("plain text");
        else
            mime->setUrls(urls);
        return mime;
    }

    // Declared before the window and so destroyed after it, which keeps the files in place as long
    // as the window lives.
    QTemporaryDir dir;
    Window window{Rect(0, 0, 100, 100), BorderlessWindowMask};
    FileDraggingView* view = nullptr;
    Receiver receiver;
};

TEST_P(FileDraggingViewDrops, EnterAndDrop) {
    const Case& c = GetParam();
    view->setCanChooseMultipleFiles(c.multiple);
    DraggingInfo info;
    for (const auto& n : c.files) info.filenames.push_back(path(n));
    EXPECT_EQ(view->draggingEntered(info) != DragOperation::None, c.enterAccepted);
    // Called even when entering was refused, so the drop's own choice of files is tested:
    // notes.txt with a.png gives None above but true here, with a.png alone delivered.
    EXPECT_EQ(view->performDragOperation(info), c.dropAccepted);
    std::vector<std::string> expected;
    for (const auto& n : c.delivered) expected.push_back(path(n));
    EXPECT_EQ(receiver.paths, expected);
    EXPECT_FALSE(view->isHighlighted());
}

// The same through Qt's drag events, as a file manager sends them.
TEST_F(FileDraggingViewDrops, RealDragEventsTakeImagesAndRefuseOthers) {
    std::unique_ptr<QMimeData> images(mimeFor({"a.png", "c.png"}));
    QDragEnterEvent enter(QPoint(50, 50), Qt::CopyAction, images.get(), Qt::LeftButton, {});
    QApplication::sendEvent(view, &enter);
    EXPECT_TRUE(enter.isAccepted());
    QDropEvent drop(QPointF(50, 50), Qt::CopyAction, images.get(), Qt::LeftButton, {});
    QApplication::sendEvent(view, &drop);
    EXPECT_TRUE(drop.isAccepted());
    // The setting for several files is left at its default here, so only the first of the two
    // images arrives.
    EXPECT_EQ(receiver.paths, std::vector<std::string>{path("a.png")});

    std::unique_ptr<QMimeData> mixed(mimeFor({"notes.txt", "a.png"}));
    QDragEnterEvent refused(QPoint(50, 50), Qt::CopyAction, mixed.get(), Qt::LeftButton, {});
    QApplication::sendEvent(view, &refused);
    EXPECT_FALSE(refused.isAccepted());
}

INSTANTIATE_TEST_SUITE_P(
    Table, FileDraggingViewDrops,
    ::testing::Values(Case{"OneImage", {"a.png"}, false, true, true, {"a.png"}},
                      Case{"ThreeImagesGiveTheFirst", {"b.jpg", "a.png", "c.png"}, false, true, true, {"b.jpg"}},
                      Case{"ThreeImagesWhenSeveralMayBeChosen", {"b.jpg", "a.png", "c.png"}, true, true, true,
                           {"b.jpg", "a.png", "c.png"}},
                      Case{"TextPlusImageIsRefusedOnEntering", {"notes.txt", "a.png"}, false, false, true, {"a.png"}},
                      Case{"NoImageIsRefusedAndNotAccepted", {"notes.txt"}, false, false, false, {}},
                      Case{"NoFilesAtAll", {}, false, false, false, {}},
                      // The delegate says why it refuses it.
                      Case{"ImageInTheTrashGoesToTheDelegate", {"data/Trash/files/old.png"}, false, true, true,
                           {"data/Trash/files/old.png"}}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
