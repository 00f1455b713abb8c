/*
 * Checks which paths count as trashed, where the trash folders for a file lie and how image files
 * are recognised, using real files in a temporary directory. The fixture points XDG_DATA_HOME into
 * that directory before each test, so the home trash is the one it built, with lookalike folders
 * beside it. The volume folders are checked against device numbers read with stat, so the tests
 * hold wherever the temporary directory is mounted.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/ui/Workspace.h"

using platform::ui::Workspace;

namespace {

class TrashTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        // This has to precede the Workspace calls, and it holds for the whole process until
        // TearDown.
        qputenv("XDG_DATA_HOME", dir.filePath("data").toUtf8());
        // One decoy differs from the trash only in case, the other only by a longer name, which
        // would catch a case-blind or a bare prefix comparison.
        for (const char* d : {"data/Trash/files", "data/trash/files", "data/TrashBin", "photos"})
            QDir().mkpath(dir.filePath(d));
        for (const char* f : {"data/Trash/files/a.png", "data/trash/files/b.png", "data/TrashBin/c.png",
                              "photos/d.png"})
            touch(f);
        QFile::link(dir.filePath("data/Trash/files/a.png"), dir.filePath("photos/link.png"));
    }
    void TearDown() override { qunsetenv("XDG_DATA_HOME"); }
    void touch(const char* f) {
        QFile file(dir.filePath(f));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    std::string at(const char* f) { return dir.filePath(f).toStdString(); }
    // Removes the whole tree when the fixture is destroyed, which is after TearDown.
    QTemporaryDir dir;
};

TEST_F(TrashTest, ComparesCanonicalPathsAgainstTheRealTrashCaseCorrect) {
    EXPECT_TRUE(Workspace::isInTrash(at("data/Trash/files/a.png")));
    EXPECT_TRUE(Workspace::isInTrash(at("photos/../data/Trash/files/a.png")));
    EXPECT_TRUE(Workspace::isInTrash(at("photos/link.png")));          // a link into the trash
    EXPECT_TRUE(Workspace::isInTrash(at("data/Trash/files/gone.png")));  // no longer there
    EXPECT_FALSE(Workspace::isInTrash(at("data/trash/files/b.png")));   // another folder on this system
    EXPECT_FALSE(Workspace::isInTrash(at("data/TrashBin/c.png")));
    EXPECT_FALSE(Workspace::isInTrash(at("photos/d.png")));
    // The text starts with the trash folder, but the path resolves to data/photos/d.png, outside
    // it.
    EXPECT_FALSE(Workspace::isInTrash(at("data/Trash/../photos/d.png")));
}

TEST_F(TrashTest, ListsTheVolumeTrashFoldersToo) {
    auto folders = Workspace::trashFolders(at("photos/d.png"));
    ASSERT_EQ(folders.size(), 3u);
    // The temporary path may itself run through links, so the expected value is made canonical
    // too.
    EXPECT_EQ(folders[0], QDir(dir.filePath("data/Trash")).canonicalPath().toStdString());
    EXPECT_NE(folders[2].find("/.Trash-"), std::string::npos);
}

// The desktop trash convention: the volume's top is the highest folder above
// the file on the same device, whatever the mount table says (a chroot's or a
// container's does not match its tree).
TEST_F(TrashTest, TheVolumeTopIsTheHighestFolderOnTheFilesDevice) {
    const std::string uid = std::to_string(getuid());
    // The second file's folders do not exist, so its device has to be found from an ancestor that
    // does.
    for (const char* file : {"photos/d.png", "photos/gone/deeper/e.png"}) {
        const auto folders = Workspace::trashFolders(at(file));
        ASSERT_EQ(folders.size(), 3u);
        const std::string suffix = "/.Trash/" + uid;
        ASSERT_GE(folders[1].size(), suffix.size());
        ASSERT_EQ(folders[1].substr(folders[1].size() - suffix.size()), suffix) << folders[1];
        std::string top = folders[1].substr(0, folders[1].size() - suffix.size());
        // At the root, "/.Trash/1000" less its suffix leaves an empty string.
        if (top.empty()) top = "/";
        EXPECT_EQ(folders[2], (top == "/" ? "" : top) + "/.Trash-" + uid);

        struct stat photos {}, atTop {}, aboveTop {};
        ASSERT_EQ(::stat(at("photos").c_str(), &photos), 0);
        ASSERT_EQ(::stat(top.c_str(), &atTop), 0);
        EXPECT_EQ(atTop.st_dev, photos.st_dev) << top;
        // rfind from position 0 tests for a prefix; the added slash keeps "/tmp" from matching
        // "/tmp2".
        EXPECT_EQ(QDir(dir.filePath("photos")).canonicalPath().toStdString().rfind(top == "/" ? "/" : top + "/", 0), 0u);
        // A parent on another device proves that no higher folder would do; the root has no parent
        // to compare.
        if (top != "/") {
            ASSERT_EQ(::stat(QFileInfo(QString::fromStdString(top)).path().toUtf8().constData(), &aboveTop), 0);
            EXPECT_NE(aboveTop.st_dev, photos.st_dev) << top;
        }
    }
}

TEST(Workspace, TellsImagesByTypeNotByHope) {
    QTemporaryDir dir;
    QFile text(dir.filePath("notes.txt"));
    ASSERT_TRUE(text.open(QIODevice::WriteOnly));
    text.write("hello\n");
    // Closing writes the buffered text out, so the check meets a file with real content.
    text.close();
    EXPECT_FALSE(Workspace::isImageFile(text.fileName().toStdString()));
    EXPECT_TRUE(Workspace::isImageFile(dir.filePath("missing.jpg").toStdString()));
    EXPECT_TRUE(Workspace::isImageFile(dir.filePath("photo.TIFF").toStdString()));
}

}  // namespace
