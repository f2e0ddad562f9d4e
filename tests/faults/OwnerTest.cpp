// Run as root (under sudo, say) on a list of another account, a save keeps
// the list's owner, group and mode: the account is not locked out of it.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "FaultFiles.h"
#include "store/FileOps.h"

using namespace FaultFiles;

namespace {

struct stat StatOf(const fs::path& path) {
    struct stat st {};
    EXPECT_EQ(::stat(path.c_str(), &st), 0);
    return st;
}

}  // namespace

TEST(Owner, RootKeepsTheOwnerAndGroupOfAnotherAccountsList) {
    if (::geteuid() != 0) GTEST_SKIP() << "only root can give a file to another account";
    constexpr uid_t Owner = 4242;
    constexpr gid_t Group = 4343;
    AsAccount notRoot(Owner);
    struct Case {
        const char* what;
        FileOps& ops;
        uid_t owner;
        gid_t group;
    };
    const Case cases[] = {
        {"as root", FileOps::System(), Owner, Group},
        // The same process seen as another user gives nothing away: the new
        // file is whoever writes it.
        {"as a user", notRoot, ::geteuid(), ::getegid()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir home;
        TempDir scratch;
        const fs::path list = home.Path() / "RegeditX.dll";
        WriteFile(list, ListBytes(3, 10, 1));
        ASSERT_EQ(::chown(list.c_str(), Owner, Group), 0);
        ASSERT_EQ(::chmod(list.c_str(), 0640), 0);
        const ino_t before = StatOf(list).st_ino;

        auto tables = LoadedTables(scratch.Path(), ListBytes(4, 10, 2));
        ASSERT_TRUE(ListFile(list, c.ops).Rewrite(*tables));
        const struct stat after = StatOf(list);
        EXPECT_NE(after.st_ino, before) << "not rewritten";
        EXPECT_EQ(after.st_uid, c.owner);
        EXPECT_EQ(after.st_gid, c.group);
        EXPECT_EQ(after.st_mode & 07777, 0640u);
    }
}
