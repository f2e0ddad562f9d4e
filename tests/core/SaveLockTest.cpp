// The lock of a save where the file system keeps no locks: a lock file made
// exclusively, with its holder's host and process in it. One whose holder
// is gone is taken over; a live holder's is waited for, and not forever.

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <string>
#include <vector>

#include "ChildProcess.h"
#include "CoreTestSupport.h"
#include "FakeFiles.h"
#include "store/SaveLock.h"

namespace fs = std::filesystem;
using testsupport::TempDir;
using testsupport::WriteBytes;

namespace {

// No kernel locks, a private runtime directory of the test's own, and a
// clock that waits take no time from.
struct NoLocks : FakeFiles {
    explicit NoLocks(const fs::path& runtime) {
        Fail(Call::TryLock, ENOLCK);
        environment["XDG_RUNTIME_DIR"] = runtime.string();
        fastClock = true;
    }
};

// A process that has ended: the saver, without its arguments.
long DeadProcess() {
    ChildProcess child(ChildProcess::Beside("list_saver"), {});
    EXPECT_TRUE(child.Started());
    child.Wait();
    return child.Pid();
}

std::vector<fs::path> LockFiles(const fs::path& folder) {
    std::vector<fs::path> files;
    for (const auto& entry : fs::directory_iterator(folder)) files.push_back(entry.path());
    return files;
}

}  // namespace

TEST(SaveLock, WithoutKernelLocksALockFileOfAGoneHolderIsTakenOver) {
    TempDir runtime;
    TempDir list;
    NoLocks ops(runtime.Path());
    const fs::path folder = runtime.Path() / "riegelkammer";

    // Held: the lock file names this process; released, it is gone.
    fs::path lockFile;
    {
        SaveLock lock(ops);
        ASSERT_EQ(lock.Acquire(list.Path(), "RegeditX.dll", {}), SaveLock::Outcome::Held);
        const std::vector<fs::path> files = LockFiles(folder);
        ASSERT_EQ(files.size(), 1u);
        lockFile = files[0];
        EXPECT_EQ(testsupport::ReadBytes(lockFile),
                  ops.HostName() + " " + std::to_string(FileOps::System().ProcessId()) + "\n");
        // A second save of the account waits, and gives up at the limit.
        SaveLock second(ops);
        int pumped = 0;
        EXPECT_EQ(second.Acquire(list.Path(), "RegeditX.dll", [&] { ++pumped; }),
                  SaveLock::Outcome::Busy);
        EXPECT_GT(pumped, 0);
    }
    EXPECT_FALSE(fs::exists(lockFile));

    const std::string host = ops.HostName();
    struct Case {
        const char* what;
        std::string content;
        bool old;  // last changed longer ago than any save takes
        SaveLock::Outcome expected;
    };
    const std::vector<Case> cases = {
        {"a holder on this host that has ended", host + " " + std::to_string(DeadProcess()) + "\n",
         false, SaveLock::Outcome::Held},
        {"a holder on this host that runs",
         host + " " + std::to_string(FileOps::System().ProcessId()) + "\n", false,
         SaveLock::Outcome::Busy},
        {"a holder on another host", "anderer-rechner 1\n", false, SaveLock::Outcome::Busy},
        {"a holder on another host, long ago", "anderer-rechner 1\n", true,
         SaveLock::Outcome::Held},
        {"a holder still writing its name", "", false, SaveLock::Outcome::Busy},
        {"a holder that never wrote its name", "", true, SaveLock::Outcome::Held},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WriteBytes(lockFile, c.content);
        if (c.old) {
            fs::last_write_time(lockFile, fs::file_time_type::clock::now() - std::chrono::hours(1));
        }
        SaveLock lock(ops);
        EXPECT_EQ(lock.Acquire(list.Path(), "RegeditX.dll", {}), c.expected);
        lock.Release();
        fs::remove(lockFile);
    }
}

TEST(SaveLock, EveryPathToTheListFindsTheSameLock) {
    SKIP_ON_WINDOWS("symbolic links");
    TempDir runtime;
    TempDir base;
    NoLocks ops(runtime.Path());  // the lock file stays visible while held
    const fs::path real = base.Path() / "real";
    fs::create_directory(real);
    fs::create_directory_symlink(real, base.Path() / "link");

    SaveLock lock(ops);
    ASSERT_EQ(lock.Acquire(real, "RegeditX.dll", {}), SaveLock::Outcome::Held);
    SaveLock throughLink(ops);
    EXPECT_EQ(throughLink.Acquire(base.Path() / "link" / ".", "RegeditX.dll", {}),
              SaveLock::Outcome::Busy);
    SaveLock otherList(ops);
    EXPECT_EQ(otherList.Acquire(real, "Andere.dll", {}), SaveLock::Outcome::Held);
}

// However the list's folder is spelled, its lock is the same.
TEST(SaveLock, EverySpellingOfTheFolderFindsTheSameLock) {
    TempDir runtime;
    TempDir base;
    NoLocks ops(runtime.Path());
    const fs::path real = base.Path() / "real";
    fs::create_directory(real);
    SaveLock lock(ops);
    ASSERT_EQ(lock.Acquire(real, "RegeditX.dll", {}), SaveLock::Outcome::Held);
    std::vector<fs::path> spellings = {real / ".", real / "",
                                       base.Path() / "." / "real" / ".." / "real"};
#ifdef _WIN32
    spellings.push_back(base.Path() / "REAL");  // Windows does not tell letter cases apart
#endif
    for (const fs::path& spelling : spellings) {
        SCOPED_TRACE(spelling.string());
        SaveLock other(ops);
        EXPECT_EQ(other.Acquire(spelling, "RegeditX.dll", {}), SaveLock::Outcome::Busy);
    }
}

TEST(SaveLock, NoFolderOfTheAccountsOwnNoLock) {
    SKIP_ON_WINDOWS("symbolic links");
    // The runtime directory's folder for the locks is another account's, or
    // open to others, or a link: no lock is kept there.
    TempDir runtime;
    TempDir list;
    NoLocks ops(runtime.Path());
    const fs::path folder = runtime.Path() / "riegelkammer";
    fs::create_directory_symlink(list.Path(), folder);
    SaveLock lock(ops);
    EXPECT_EQ(lock.Acquire(list.Path(), "RegeditX.dll", {}), SaveLock::Outcome::Unavailable);
    EXPECT_TRUE(LockFiles(list.Path()).empty());
}
