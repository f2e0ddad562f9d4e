// Saves of several processes at once: each waits for the other's rewrite,
// reads what it wrote and adds to it, and none removes the temporary file
// another is writing; also where the file system keeps no locks.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <set>
#include <sstream>
#include <thread>

#include "FaultFiles.h"
#include "store/PendingChange.h"
#include "store/SaveLock.h"

using namespace FaultFiles;

namespace {

constexpr int Key = 197;

// Types a text into fresh buffers, one key at a time.
EntryTables::Buffers Typed(const std::string& name) {
    EntryTables::Buffers buffers;
    for (int c = 0; c < EntryTables::Columns; ++c) {
        for (std::size_t n = 1; n <= name.size(); ++n)
            buffers[c].NoteKeyRelease(Ring(), name.substr(0, n), Key);
    }
    return buffers;
}

// Saves entries named prefix0, prefix1, ... as fast as it can, for at most
// the given time and count; writes the names of the saves that succeeded to
// report, one a line. Returns how many failed.
int SaveAsFastAsPossible(const fs::path& list, const std::string& prefix,
                         std::chrono::milliseconds during, int most, const fs::path& report,
                         FileOps& ops) {
    ListFile file(list, ops);
    EntryTables tables;
    if (!file.Load(tables, Ring(), Key).Ok()) return 1;
    std::ofstream saved(report);
    int failures = 0;
    const auto end = std::chrono::steady_clock::now() + during;
    for (int i = 0; i < most && std::chrono::steady_clock::now() < end; ++i) {
        const std::string name = prefix + std::to_string(i);
        std::vector<PendingChange> pending;
        pending.push_back(PendingChange::Save(name, name, name, Typed(name), Key));
        const ListFile::RewriteResult result = file.Apply(tables, pending, Ring(), Key);
        if (result.ok) {
            saved << name << '\n';
        } else {
            std::cerr << name << ": " << result.reason << '\n';
            ++failures;
        }
    }
    return failures;
}

std::set<std::string> Lines(const std::string& text) {
    std::set<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.insert(line);
    return lines;
}

// A file system without locks, as some network ones: every flock fails.
struct NoLocks : FakeFiles {
    NoLocks() { Fail(Call::TryLock, ENOLCK); }
};

}  // namespace

TEST(ConcurrentSave, TwoProcessesSavingAtOnceKeepEveryEntry) {
    for (bool locks : {true, false}) {
        SCOPED_TRACE(locks ? "with the kernel's locks" : "without locks (ENOLCK)");
        NoLocks noLocks;
        FileOps& ops = locks ? FileOps::System() : noLocks;
        TempDir home;
        TempDir reports;
        const fs::path list = home.Path() / "RegeditX.dll";
        const std::string before = ListBytes(5, 10, 3);
        WriteFile(list, before);

        // Two processes, 300 saves each at most: the list holds 1,001 rows.
        const std::array<std::string, 2> prefixes = {"Aa", "Bb"};
        std::array<pid_t, 2> children{};
        for (std::size_t i = 0; i < children.size(); ++i) {
            children[i] = ::fork();
            ASSERT_GE(children[i], 0);
            if (children[i] == 0) {
                const int failures =
                    SaveAsFastAsPossible(list, prefixes[i], std::chrono::seconds(3), 300,
                                         reports.Path() / prefixes[i], ops);
                ::_exit(failures == 0 ? 0 : 1);
            }
        }
        for (pid_t child : children) {
            int status = 0;
            ASSERT_EQ(::waitpid(child, &status, 0), child);
            EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "a save failed";
        }

        // Every entry either saved is in the file once, after the rows before.
        const std::string after = ReadFile(list);
        EXPECT_TRUE(after.starts_with(before));
        EntryTables tables;
        ASSERT_TRUE(ListFile(list).Load(tables, Ring(), Key).Ok());
        std::multiset<std::string> names;
        for (int row = 0; row <= tables.LastRow(); ++row) names.insert(tables.PlainTable(0, row));
        std::size_t saved = 0;
        for (const std::string& prefix : prefixes) {
            const std::set<std::string> mine = Lines(ReadFile(reports.Path() / prefix));
            EXPECT_FALSE(mine.empty()) << prefix << " saved nothing";
            for (const std::string& name : mine) EXPECT_EQ(names.count(name), 1u) << name;
            saved += mine.size();
        }
        EXPECT_EQ(static_cast<std::size_t>(tables.LastRow() + 1), 5 + saved);
        std::cout << "two processes saved " << saved << " entries side by side\n";
        EXPECT_EQ(CountFilesStartingWith(home.Path(), "RegeditX.dll.tmp."), 0);
    }
}

TEST(ConcurrentSave, ASaveWaitsForTheOneUnderWayAndLeavesItsTemporaryFile) {
    TempDir home;
    TempDir scratch;
    const fs::path list = home.Path() / "RegeditX.dll";
    WriteFile(list, ListBytes(3, 10, 4));
    const std::string ours = ListBytes(4, 10, 5);
    auto tables = LoadedTables(scratch.Path(), ours);

    // Another save is under way: it holds the list's lock and is writing
    // its temporary file.
    SaveLock held(FileOps::System());
    ASSERT_EQ(held.Acquire(home.Path(), "RegeditX.dll", {}), SaveLock::Outcome::Held);
    const fs::path theirs = home.Path() / "RegeditX.dll.tmp.0";
    const std::string theirBytes = ListBytes(6, 10, 6);
    WriteFile(theirs, theirBytes.substr(0, 40));

    std::atomic<bool> done = false;
    ListFile::RewriteResult result;
    std::thread save([&] {
        result = ListFile(list).Rewrite(*tables);
        done = true;
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_FALSE(done) << "the save did not wait for the lock";
    EXPECT_TRUE(fs::exists(theirs)) << "the save removed a temporary file being written";

    // The other save ends: its file is complete and takes the list's place.
    WriteFile(theirs, theirBytes);
    EXPECT_EQ(::rename(theirs.c_str(), list.c_str()), 0);
    held.Release();
    save.join();
    ASSERT_TRUE(result.ok) << result.reason;
    EXPECT_EQ(ReadFile(list), ours);
}
