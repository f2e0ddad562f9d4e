// What other accounts and stray files can do to a save: hold locks on the
// list's directory and file, plant something at the temporary file's name.
// None of it holds up, blocks or redirects a save.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <string>
#include <vector>

#include "FaultFiles.h"

using namespace FaultFiles;

namespace {

constexpr uid_t Nobody = 65534;
const std::string Fixed = "RegeditX.dll.tmp.0";

struct stat LinkStatOf(const fs::path& path) {
    struct stat st {};
    EXPECT_EQ(::lstat(path.c_str(), &st), 0) << path;
    return st;
}

}  // namespace

TEST(OtherWriters, LocksHeldByAnotherAccountDelayNoSave) {
    if (::geteuid() != 0) GTEST_SKIP() << "another account's process can only be made by root";
    TempDir home;
    TempDir scratch;
    ::chmod(home.Path().c_str(), 0755);  // others may look in, as in many homes
    const fs::path list = home.Path() / "RegeditX.dll";
    WriteFile(list, ListBytes(3, 10, 1));
    ::chmod(list.c_str(), 0644);

    // Another account takes every lock it can get near the list, and holds
    // them until it is ended.
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    const pid_t other = ::fork();
    ASSERT_GE(other, 0);
    if (other == 0) {
        ::close(ready[0]);
        if (::setgid(Nobody) != 0 || ::setuid(Nobody) != 0) ::_exit(2);
        int held = 0;
        for (const fs::path& path : {home.Path(), list}) {
            const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
            if (fd >= 0 && ::flock(fd, LOCK_EX | LOCK_NB) == 0) ++held;
        }
        const char count = static_cast<char>('0' + held);
        if (::write(ready[1], &count, 1) != 1) ::_exit(3);
        for (;;) ::pause();
    }
    ::close(ready[1]);
    char held = 0;
    ASSERT_EQ(::read(ready[0], &held, 1), 1);
    ::close(ready[0]);
    EXPECT_EQ(held, '2') << "the other account could not take the locks it should be able to";

    auto tables = LoadedTables(scratch.Path(), ListBytes(4, 10, 2));
    const ListFile::RewriteResult result = ListFile(list).Rewrite(*tables);
    ::kill(other, SIGKILL);
    ::waitpid(other, nullptr, 0);
    ASSERT_TRUE(result.ok) << result.reason;
    EXPECT_EQ(ReadFile(list), ListBytes(4, 10, 2));
}

// Whatever stands at the temporary file's fixed name and is not a file of
// our own stays as it is; the save writes under a fresh name instead and
// never follows a link there. A leftover of our own goes.
TEST(OtherWriters, SomethingNotOursAtTheTemporaryNameNeitherBlocksNorRedirects) {
    const bool root = ::geteuid() == 0;
    struct Case {
        const char* what;
        bool needsRoot;
        std::function<void(const fs::path& planted, const fs::path& outside)> plant;
        bool stays;
    };
    auto give = [](const fs::path& path) {
        ASSERT_EQ(::lchown(path.c_str(), Nobody, static_cast<gid_t>(-1)), 0);
    };
    const std::vector<Case> cases = {
        {"a link to a file elsewhere", false,
         [](const fs::path& planted, const fs::path& outside) {
             fs::create_symlink(outside, planted);
         },
         true},
        {"a FIFO", false,
         [](const fs::path& planted, const fs::path&) {
             ASSERT_EQ(::mkfifo(planted.c_str(), 0666), 0);
         },
         true},
        {"a directory", false,
         [](const fs::path& planted, const fs::path&) { fs::create_directory(planted); }, true},
        {"a leftover of our own", false,
         [](const fs::path& planted, const fs::path&) { WriteFile(planted, "half a list"); },
         false},
        {"another account's file", true,
         [&](const fs::path& planted, const fs::path&) {
             WriteFile(planted, "theirs");
             give(planted);
         },
         true},
        {"another account's link", true,
         [&](const fs::path& planted, const fs::path& outside) {
             fs::create_symlink(outside, planted);
             give(planted);
         },
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.needsRoot && !root) continue;  // files of another account need root
        TempDir base;
        TempDir scratch;
        const fs::path shared = base.Path() / "shared";
        fs::create_directory(shared);
        ::chmod(shared.c_str(), 01777);  // sticky and open to all, as /tmp
        const fs::path list = shared / "RegeditX.dll";
        WriteFile(list, ListBytes(3, 10, 1));
        const fs::path outside = base.Path() / "outside";
        WriteFile(outside, "not a list");
        const fs::path planted = shared / Fixed;
        c.plant(planted, outside);
        const struct stat before = LinkStatOf(planted);

        for (int save = 0; save < 2; ++save) {  // the fixed name is no better the next time
            auto tables = LoadedTables(scratch.Path(), ListBytes(4 + save, 10, 2));
            const ListFile::RewriteResult result = ListFile(list).Rewrite(*tables);
            ASSERT_TRUE(result.ok) << result.reason;
            EXPECT_EQ(ReadFile(list), ListBytes(4 + save, 10, 2));
        }
        EXPECT_EQ(ReadFile(outside), "not a list");
        if (c.stays) {
            const struct stat after = LinkStatOf(planted);
            EXPECT_EQ(after.st_ino, before.st_ino);
            EXPECT_EQ(after.st_mode, before.st_mode);
            EXPECT_EQ(after.st_uid, before.st_uid);
            EXPECT_EQ(CountFilesStartingWith(shared, "RegeditX.dll.tmp."), 1);
        } else {
            EXPECT_EQ(CountFilesStartingWith(shared, "RegeditX.dll.tmp."), 0);
        }
    }
}
