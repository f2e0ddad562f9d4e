// A list file that is a symbolic link stays a link: the rewrite replaces the
// file it points to.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "FaultFiles.h"

using namespace FaultFiles;

TEST(SymlinkedList, TheTargetIsReplacedAndTheLinkKept) {
    TempDir scratch;
    TempDir home;
    TempDir elsewhere;
    const fs::path target = elsewhere.Path() / "real-list";
    const fs::path list = home.Path() / "RegeditX.dll";
    WriteFile(target, ListBytes(3, 5, 1));
    ::chmod(target.c_str(), 0640);
    fs::create_symlink(fs::relative(target, home.Path()), list);

    auto tables = LoadedTables(scratch.Path(), ListBytes(5, 8, 2));
    ASSERT_TRUE(ListFile(list).Rewrite(*tables));

    EXPECT_TRUE(fs::is_symlink(list));
    EXPECT_EQ(fs::read_symlink(list), fs::relative(target, home.Path()));
    EXPECT_EQ(ReadFile(target), ListBytes(5, 8, 2));
    EXPECT_EQ(fs::status(target).permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    EXPECT_EQ(std::distance(fs::directory_iterator(elsewhere.Path()), {}), 1);
    EXPECT_EQ(std::distance(fs::directory_iterator(home.Path()), {}), 1);
}
