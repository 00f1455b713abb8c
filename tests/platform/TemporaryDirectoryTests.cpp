/*
 * Checks that the temporary folder keeps one path, is open to its owner alone and survives being
 * emptied, and that unusable file names give an empty path.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <fstream>

#include "platform/TemporaryDirectory.h"

using namespace platform;
namespace fs = std::filesystem;

TEST(TemporaryDirectory, PrivateFolderAndEmptying) {
    std::string dir = temporaryDirectory();
    ASSERT_FALSE(dir.empty());
    EXPECT_EQ(dir, temporaryDirectory());  // one folder per program
    struct stat st {};
    ASSERT_EQ(stat(dir.c_str(), &st), 0);
    // The mask drops the file-type bits that st_mode also carries.
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    EXPECT_EQ(st.st_uid, getuid());

    std::string file = temporaryFilePath("inputImg.png");
    EXPECT_EQ(fs::path(file).parent_path(), fs::path(dir));
    // The unnamed stream closes as this statement ends, so the file is written before the
    // emptying.
    std::ofstream(file) << "x";
    fs::create_directory(dir + "/sub");
    EXPECT_TRUE(emptyTemporaryDirectory());
    EXPECT_TRUE(fs::exists(dir));
    EXPECT_TRUE(fs::is_empty(dir));

    // Names cannot reach outside the folder.
    EXPECT_TRUE(temporaryFilePath("../escape").empty());
    EXPECT_TRUE(temporaryFilePath("").empty());
}
