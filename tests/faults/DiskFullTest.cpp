// A save that does not fit on the disk fails with a reason and keeps the old
// list as it was.

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <fstream>

#include "FaultFiles.h"

using namespace FaultFiles;

TEST(DiskFull, ARewriteThatDoesNotFitKeepsTheOldList) {
    SmallDisk mountPoint("64k");
    if (!mountPoint.Mounted()) GTEST_SKIP() << mountPoint.Error();

    TempDir scratch;
    const fs::path list = mountPoint.Path() / "RegeditX.dll";
    const std::string older = ListBytes(20, 30, 7);
    WriteFile(list, older);
    auto bigger = LoadedTables(scratch.Path(), ListBytes(1001, 100, 8));  // about 300 kB

    const auto result = ListFile(list).Rewrite(*bigger);
    EXPECT_FALSE(result.ok);
    EXPECT_EQ(result.reason,
              "Die neue Fassung der Liste konnte nicht geschrieben werden: "
              "Auf dem Datenträger ist kein Platz mehr frei.");
    EXPECT_EQ(ReadFile(list), older);
    EXPECT_EQ(std::distance(fs::directory_iterator(mountPoint.Path()), {}), 1)
        << "the failed rewrite left its temporary file";

    // With room again the same tables are written whole.
    auto fitting = LoadedTables(scratch.Path(), ListBytes(50, 40, 9));
    ASSERT_TRUE(ListFile(list).Rewrite(*fitting));
    EXPECT_EQ(ReadFile(list), ListBytes(50, 40, 9));
}

TEST(DiskFull, ALeftoverOfAKilledSaveDoesNotKeepTheNextOneFromFitting) {
    // A killed save left its temporary file; with it the disk has less room
    // than the list needs. The next save clears it away before it writes.
    // Names: the one a save chooses first, and one it takes where the first
    // ones were taken by something not its own.
    for (const char* leftover : {"RegeditX.dll.tmp.0", "RegeditX.dll.tmp.5"}) {
        SCOPED_TRACE(leftover);
        SmallDisk mountPoint("64k");
        if (!mountPoint.Mounted()) GTEST_SKIP() << mountPoint.Error();

        TempDir scratch;
        const fs::path list = mountPoint.Path() / "RegeditX.dll";
        const std::string older = ListBytes(20, 100, 10);  // about 6 kB
        WriteFile(list, older);
        // Fill the disk with the leftover, leaving less than a list's room.
        {
            std::ofstream out(mountPoint.Path() / leftover, std::ios::binary);
            const std::string block(4096, 'x');
            while (out.write(block.data(), block.size())) out.flush();
        }
        const auto space = fs::space(mountPoint.Path());
        ASSERT_LT(space.available, older.size() + 1000);

        const std::string newer = ListBytes(21, 100, 11);
        const auto result = ListFile(list).Rewrite(*LoadedTables(scratch.Path(), newer));
        ASSERT_TRUE(result.ok) << result.reason;
        EXPECT_EQ(ReadFile(list), newer);
        EXPECT_EQ(CountFilesStartingWith(mountPoint.Path(), "RegeditX.dll.tmp."), 0);
    }
}
