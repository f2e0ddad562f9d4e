// The claim on a list's name, as the system holds it: one holder at a time,
// in one process or two, free again once the holder gives it up or ends,
// and no second holder however starts race.

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <thread>
#include <vector>

#include "ChildProcess.h"
#include "TempDir.h"
#include "platform/ClaimLock.h"
#include "store/Utf8Path.h"

namespace fs = std::filesystem;
using platform::ClaimLock;
using Outcome = platform::ClaimLock::Outcome;

namespace {

// What platform_probe's claim says about path from a process of its own.
enum Probe { TakenThere = 0, HeldThere = 1 };

int ClaimElsewhere(const fs::path& path) {
    ChildProcess probe(ChildProcess::Beside("platform_probe"), {"claim", Utf8Path::ToText(path)});
    EXPECT_TRUE(probe.Started());
    return probe.Wait();
}

}  // namespace

TEST(ClaimLock, OneHolderAtATime) {
    TempDir dir;
    const fs::path path = dir / "list.lock";
    ClaimLock first(path);
    ClaimLock second(path);
    EXPECT_EQ(first.TryTake(), Outcome::Taken);
    EXPECT_TRUE(first.Holds());
    EXPECT_EQ(first.TryTake(), Outcome::Taken);  // still its own
    EXPECT_EQ(second.TryTake(), Outcome::Held);
    EXPECT_FALSE(second.Holds());

    first.Release();
    EXPECT_FALSE(first.Holds());
    EXPECT_FALSE(fs::exists(path));  // nothing left behind
    EXPECT_EQ(second.TryTake(), Outcome::Taken);
    EXPECT_EQ(first.TryTake(), Outcome::Held);
}

TEST(ClaimLock, EndsWithItsObject) {
    TempDir dir;
    const fs::path path = dir / "list.lock";
    {
        ClaimLock holder(path);
        ASSERT_EQ(holder.TryTake(), Outcome::Taken);
    }
    EXPECT_FALSE(fs::exists(path));
    ClaimLock next(path);
    EXPECT_EQ(next.TryTake(), Outcome::Taken);
}

TEST(ClaimLock, FileOfAnEarlierRunIsTaken) {
    // Left by an older version that wrote its process id into it: the
    // content does not matter, only the lock.
    TempDir dir;
    const fs::path path = dir / "list.lock";
    std::ofstream(path) << "4711\nriegelkammer\n";
    ClaimLock claim(path);
    EXPECT_EQ(claim.TryTake(), Outcome::Taken);
}

TEST(ClaimLock, BetweenProcesses) {
    TempDir dir;
    const fs::path path = dir.Path() / fs::path(u8"Müller.lock");
    {
        ClaimLock here(path);
        ASSERT_EQ(here.TryTake(), Outcome::Taken);
        EXPECT_EQ(ClaimElsewhere(path), HeldThere);
    }
    // The other process takes it and ends without giving it up: the
    // system gives it up for it.
    EXPECT_EQ(ClaimElsewhere(path), TakenThere);
    ClaimLock here(path);
    EXPECT_EQ(here.TryTake(), Outcome::Taken);
}

TEST(ClaimLock, RacingClaimsNeverHoldTogether) {
    // Each holder removes the file as it lets go; a start that opened the
    // removed file must not count its lock on it as the claim while another
    // holds a new file under the same name.
    TempDir dir;
    const fs::path path = dir / "list.lock";
    std::atomic<int> holders{0};
    std::atomic<int> most{0};
    std::atomic<int> taken{0};
    std::vector<std::thread> starts;
    for (int t = 0; t < 4; ++t) {
        starts.emplace_back([&] {
            for (int i = 0; i < 1000; ++i) {
                ClaimLock claim(path);
                if (claim.TryTake() != Outcome::Taken) continue;
                const int now = ++holders;
                int seen = most.load();
                while (now > seen && !most.compare_exchange_weak(seen, now)) {
                }
                ++taken;
                std::this_thread::yield();  // held a moment, as a window holds it
                --holders;
            }
        });
    }
    for (std::thread& start : starts) start.join();
    EXPECT_GT(taken.load(), 0);
    EXPECT_EQ(most.load(), 1);
}

TEST(ClaimLock, CannotClaim) {
    struct Case {
        const char* what;
        const char* name;
        bool link;
    };
    const Case cases[] = {
        {"in a directory that does not exist", "missing/list.lock", false},
        {"a directory at the name", "directory.lock", false},
        {"a link planted at the name", "link.lock", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        fs::create_directory(dir / "directory.lock");
        if (c.link) {
#ifdef _WIN32
            // Making a symbolic link takes a privilege on Windows that a
            // test cannot count on; the check is the same code either way.
            continue;
#else
            fs::create_symlink(dir / "target", dir / "link.lock");
#endif
        }
        ClaimLock claim(dir.Path() / c.name);
        EXPECT_EQ(claim.TryTake(), Outcome::CannotOpen);
        EXPECT_FALSE(claim.Holds());
        EXPECT_FALSE(claim.Reason().empty());
        // The link's target was not made, and the directory is still there.
        EXPECT_FALSE(fs::exists(dir / "target"));
        EXPECT_TRUE(fs::is_directory(dir / "directory.lock"));
    }
}
