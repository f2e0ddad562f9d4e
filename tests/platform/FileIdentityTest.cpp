// Which file a path leads to: the same for every name of one file, another
// for another file.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "TempDir.h"
#include "platform/FileIdentity.h"

namespace fs = std::filesystem;
using platform::IdentityOf;

namespace {

bool Same(const fs::path& a, const fs::path& b) {
    const auto first = IdentityOf(a);
    const auto second = IdentityOf(b);
    return first && second && first->device == second->device && first->inode == second->inode;
}

}  // namespace

TEST(FileIdentity, EveryNameOfOneFileGivesTheSame) {
    TempDir dir;
    fs::create_directory(dir / "folder");
    std::ofstream(dir / "folder" / "RegeditX.dll") << "list";
    fs::create_hard_link(dir / "folder" / "RegeditX.dll", dir / "hard link");
    EXPECT_TRUE(Same(dir / "folder" / "RegeditX.dll", dir / "hard link"));
    EXPECT_TRUE(Same(dir / "folder" / "RegeditX.dll", dir / "folder" / ".." / "hard link"));
    EXPECT_TRUE(Same(dir / "folder", dir / "folder" / "."));
}

TEST(FileIdentity, LinkFollowed) {
#ifdef _WIN32
    GTEST_SKIP() << "POSIX only: making a symbolic link takes a privilege on Windows";
#endif
    TempDir dir;
    std::ofstream(dir / "RegeditX.dll") << "list";
    fs::create_symlink(dir / "RegeditX.dll", dir / "link");
    fs::create_directory_symlink(dir.Path(), dir / "folder link");
    EXPECT_TRUE(Same(dir / "RegeditX.dll", dir / "link"));
    EXPECT_TRUE(Same(dir.Path(), dir / "folder link"));
}

TEST(FileIdentity, OtherFilesDiffer) {
    TempDir dir;
    std::ofstream(dir / "one") << "list";
    std::ofstream(dir / "two") << "list";  // the same bytes
    EXPECT_FALSE(Same(dir / "one", dir / "two"));
    EXPECT_FALSE(Same(dir / "one", dir.Path()));
    fs::copy_file(dir / "one", dir / "copy");
    EXPECT_FALSE(Same(dir / "one", dir / "copy"));
}

TEST(FileIdentity, NothingWhereThereIsNoFile) {
    TempDir dir;
    EXPECT_FALSE(IdentityOf(dir / "missing"));
    EXPECT_FALSE(IdentityOf(dir / "missing" / "RegeditX.dll"));
    EXPECT_TRUE(IdentityOf(dir.Path()));
}
