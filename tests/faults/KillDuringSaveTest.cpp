// A save killed at any moment leaves the complete old list or the complete
// new one, and the next save clears away what the killed one left behind.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <random>
#include <thread>

#include "FaultFiles.h"

using namespace FaultFiles;

namespace {

int EntriesIn(const fs::path& directory) {
    return static_cast<int>(std::distance(fs::directory_iterator(directory), {}));
}

}  // namespace

TEST(KillDuringSave, EveryKillLeavesTheOldOrTheNewListWhole) {
    TempDir scratch;
    TempDir home;
    const fs::path list = home.Path() / "RegeditX.dll";
    const std::string older = ListBytes(1001, 100, 1);  // about 300 kB
    const std::string newer = ListBytes(400, 60, 2);    // shorter, so a torn write shows
    auto olderTables = LoadedTables(scratch.Path(), older);
    auto newerTables = LoadedTables(scratch.Path(), newer);
    // Every save by a ListFile that has not read the list: here the saves
    // replace each other's lists on purpose, which a ListFile that had read
    // it would take for a change by somebody else and merge.
    auto rewrite = [&list](const EntryTables& tables) { return ListFile(list).Rewrite(tables); };

    // Kill within three times the time a rewrite takes here, plus the time a
    // fork may take, so that kills land before, inside and after rewrites.
    const auto started = std::chrono::steady_clock::now();
    ASSERT_TRUE(rewrite(*olderTables));
    const auto rewriteTime = std::chrono::steady_clock::now() - started;
    const int window = static_cast<int>(
        std::chrono::duration_cast<std::chrono::microseconds>(rewriteTime).count() * 3 + 2000);

    std::mt19937 random(4242);
    std::uniform_int_distribution<int> delay(0, window);
    int sawOlder = 0;
    int sawNewer = 0;
    for (int kill = 0; kill < 200; ++kill) {
        pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            for (int i = 0;; ++i) rewrite(i % 2 == 0 ? *newerTables : *olderTables);
        }
        std::this_thread::sleep_for(std::chrono::microseconds(delay(random)));
        ::kill(child, SIGKILL);
        int status = 0;
        ::waitpid(child, &status, 0);
        ASSERT_TRUE(WIFSIGNALED(status));

        const std::string now = ReadFile(list);
        if (now == older) {
            ++sawOlder;
        } else if (now == newer) {
            ++sawNewer;
        } else {
            FAIL() << "after kill " << kill << " the list holds " << now.size()
                   << " bytes: neither the old list nor the new one";
        }
        // The child alternates; start every round from the old list.
        if (now != older) {
            ASSERT_TRUE(rewrite(*olderTables));
        }
    }
    std::cout << "200 kills during saves: " << sawOlder << " left the old list, " << sawNewer
              << " the new one, none anything else\n";
    EXPECT_GT(sawNewer, 0) << "no kill came after a finished rewrite; the test proved little";

    ASSERT_TRUE(rewrite(*newerTables));
    EXPECT_EQ(ReadFile(list), newer);
    EXPECT_EQ(EntriesIn(home.Path()), 1) << "a temporary file survived a successful rewrite";
}
