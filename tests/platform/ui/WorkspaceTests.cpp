#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "platform/ui/Workspace.h"

using platform::ui::Workspace;

namespace {

class TrashTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        qputenv("XDG_DATA_HOME", dir.filePath("data").toUtf8());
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
    EXPECT_FALSE(Workspace::isInTrash(at("data/Trash/../photos/d.png")));
}

TEST_F(TrashTest, ListsTheVolumeTrashFoldersToo) {
    auto folders = Workspace::trashFolders(at("photos/d.png"));
    ASSERT_EQ(folders.size(), 3u);
    EXPECT_EQ(folders[0], QDir(dir.filePath("data/Trash")).canonicalPath().toStdString());
    EXPECT_NE(folders[2].find("/.Trash-"), std::string::npos);
}

TEST(Workspace, TellsImagesByTypeNotByHope) {
    QTemporaryDir dir;
    QFile text(dir.filePath("notes.txt"));
    ASSERT_TRUE(text.open(QIODevice::WriteOnly));
    text.write("hello\n");
    text.close();
    EXPECT_FALSE(Workspace::isImageFile(text.fileName().toStdString()));
    EXPECT_TRUE(Workspace::isImageFile(dir.filePath("missing.jpg").toStdString()));
    EXPECT_TRUE(Workspace::isImageFile(dir.filePath("photo.TIFF").toStdString()));
}

}  // namespace
