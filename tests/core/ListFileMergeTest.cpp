// No lost update: a save or delete applied to the list as it is on disk at
// the moment of writing, whoever changed it since it was read.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#ifdef _WIN32
#include <windows.h>
#endif

#include <algorithm>
#include <array>
#include <chrono>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "CoreTestSupport.h"
#include "FakeFiles.h"
#include "store/ChangeCheck.h"
#include "store/ListFile.h"
#include "store/ListLocation.h"
#include "store/PendingChange.h"

namespace fs = std::filesystem;
using testsupport::Line;
using testsupport::ReadBytes;
using testsupport::Ring;
using testsupport::TempDir;
using testsupport::TypedBuffers;
using testsupport::WriteBytes;

namespace {

constexpr int Key = 197;

// One window's view of the list: its own tables and its own ListFile.
struct View {
    ListFile file;
    EntryTables tables;
    std::vector<PendingChange> pending;

    explicit View(const fs::path& path, FileOps& ops = FileOps::System()) : file(path, ops) {
        EXPECT_TRUE(file.Load(tables, Ring(), Key).Ok());
    }
    ListFile::RewriteResult Save(const std::string& name) {
        pending.push_back(
            PendingChange::Save(name, "u", "p", TypedBuffers(name, "u", "p", Key), Key));
        return file.Apply(tables, pending, Ring(), Key);
    }
    // The row the window shows with this name, as a user would choose it.
    int RowOf(const std::string& name) const {
        for (int row = 0; row <= tables.LastRow(); ++row) {
            if (tables.PlainTable(0, row) == name) return row;
        }
        return -1;
    }
    ListFile::RewriteResult Delete(int row) {
        pending.push_back(PendingChange::Delete(tables, row));
        return file.Apply(tables, pending, Ring(), Key);
    }
};

#ifdef _WIN32
// Windows counts the time in 100 ns ticks since 1601.
constexpr long long EpochTicks = 116'444'736'000'000'000LL;

void SetModified(const fs::path& path, const timespec& when) {
    HANDLE file = CreateFileW(path.c_str(), FILE_WRITE_ATTRIBUTES,
                              FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                              OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    const auto ticks = static_cast<unsigned long long>(EpochTicks + when.tv_sec * 10'000'000LL +
                                                       when.tv_nsec / 100);
    const FILETIME time{static_cast<DWORD>(ticks), static_cast<DWORD>(ticks >> 32)};
    const BOOL set = SetFileTime(file, nullptr, nullptr, &time);
    CloseHandle(file);
    ASSERT_TRUE(set);
}

timespec ModifiedOf(const fs::path& path) {
    WIN32_FILE_ATTRIBUTE_DATA data{};
    EXPECT_TRUE(GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &data));
    const long long ticks =
        static_cast<long long>(
            (static_cast<unsigned long long>(data.ftLastWriteTime.dwHighDateTime) << 32) |
            data.ftLastWriteTime.dwLowDateTime) -
        EpochTicks;
    return {static_cast<time_t>(ticks / 10'000'000), static_cast<long>(ticks % 10'000'000 * 100)};
}
#else
// Sets the file's modification time.
void SetModified(const fs::path& path, const timespec& when) {
    const timespec times[2] = {when, when};
    ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
}

timespec ModifiedOf(const fs::path& path) {
    struct stat st {};
    EXPECT_EQ(::stat(path.c_str(), &st), 0);
    return st.st_mtim;
}
#endif

// The list the tables hold, as the file holds it.
std::string BytesOf(const EntryTables& tables) {
    std::string bytes;
    for (int row = 0; row <= tables.LastRow(); ++row) {
        bytes.append(tables.CipherTable(0, row)).append("##");
        bytes.append(tables.CipherTable(1, row)).append("##");
        bytes.append(tables.CipherTable(2, row)).append("\r\n");
    }
    bytes.append(tables.UnreadRest());
    return bytes;
}

const std::string UnreadRest = "kaputt\r\nrest##x##y\r\n";

constexpr std::int64_t Millisecond = 1'000'000;
constexpr std::int64_t Hour = 3'600'000 * Millisecond;

// A clock that reads `after` past the file's last change.
void ClockAfterChange(FakeFiles& ops, const fs::path& path, std::int64_t after) {
    FileOps::FileInfo info;
    ASSERT_EQ(FileOps::System().PathStatus(path.string(), info), 0);
    ops.wallClockNs = std::max(info.modifiedNs, info.changedNs) + after;
}

}  // namespace

TEST(ListFileMerge, AChangeByAnotherProgramIsReadAgainAndKept) {
    const std::string old1 = Line("alt1", "u", "p", Key);
    const std::string old2 = Line("alt2", "u", "p", Key);
    const std::string added = Line("dazu", "d", "d", Key);
    const std::string garbage = "\x01\xff garbage without an end";
    const std::string mine = Line("meins", "u", "p", Key);
    struct Case {
        const char* what;
        std::string before;
        std::string after;  // what the other program leaves
        std::string expected;
    };
    const std::vector<Case> cases = {
        {"a row added", old1 + old2, old1 + old2 + added, old1 + old2 + added + mine},
        {"a row deleted", old1 + old2, old2, old2 + mine},
        {"garbage appended after a malformed line", old1 + UnreadRest, old1 + UnreadRest + garbage,
         old1 + mine + UnreadRest + garbage},
        {"the file deleted", old1 + old2, "", mine},
    };
    // A list written long ago is told by its status alone; one written just
    // before it was read also by its bytes.
    for (bool longAgo : {false, true})
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << c.what << (longAgo ? ", written long ago" : ""));
            TempDir dir;
            const fs::path path = dir / "RegeditX.dll";
            WriteBytes(path, c.before);
            FakeFiles ops;
            ClockAfterChange(ops, path, longAgo ? Hour : Millisecond);
            View view(path, ops);
            ASSERT_EQ(ChangeCheck::OfRead(ops, ListLocation::ReadWhole(ops, path)).hash.has_value(),
                      !longAgo);
            if (std::string(c.what) == "the file deleted") {
                fs::remove(path);
            } else {
                // As an editor or a file-sync tool writes: a new file in its place.
                WriteBytes(dir / "other.tmp", c.after);
                fs::rename(dir / "other.tmp", path);
            }
            const ListFile::RewriteResult result = view.Save("meins");
            ASSERT_TRUE(result.ok) << result.reason;
            EXPECT_TRUE(result.reloaded);
            EXPECT_EQ(ReadBytes(path), c.expected);
            // The window now shows what it wrote.
            EXPECT_EQ(BytesOf(view.tables), c.expected);

            // And the next save is an ordinary one again.
            const ListFile::RewriteResult next = view.Save("noch");
            ASSERT_TRUE(next.ok) << next.reason;
            EXPECT_FALSE(next.reloaded);
        }
}

TEST(ListFileMerge, AChangeThatKeepsSizeAndModificationTimeIsSeen) {
    // Rewritten in place to bytes of the same length, and the modification
    // time set back. A list read long after its last change is told by its
    // status-change time, which no program can set back; where the file
    // system's clock tells no change from the next (its times frozen here),
    // a list read within a tick of its last change is told by its bytes.
    for (bool frozen : {false, true}) {
        SCOPED_TRACE(frozen ? "times that tell nothing, read within the tick"
                            : "read long after its last change");
        TempDir dir;
        const fs::path path = dir / "RegeditX.dll";
        const std::string before = Line("alt1", "u", "p", Key);
        const std::string after = Line("alt2", "u", "p", Key);
        ASSERT_EQ(before.size(), after.size());
        WriteBytes(path, before);
        FakeFiles ops;
        if (frozen) {
            ops.frozenTimesNs = 1'700'000'000 * (Hour / 3600);  // whole seconds
            ops.wallClockNs = *ops.frozenTimesNs + Millisecond;
        } else {
            ClockAfterChange(ops, path, Hour);
        }
        View view(path, ops);
        ASSERT_EQ(ChangeCheck::OfRead(ops, ListLocation::ReadWhole(ops, path)).hash.has_value(),
                  frozen);
        const timespec modified = ModifiedOf(path);
        WriteBytes(path, after);
        SetModified(path, modified);

        const ListFile::RewriteResult result = view.Save("meins");
        ASSERT_TRUE(result.ok) << result.reason;
        EXPECT_TRUE(result.reloaded);
        EXPECT_EQ(ReadBytes(path), after + Line("meins", "u", "p", Key));
    }
}

// After its own save the window knows the list by its times, and the next
// save does not read it again; a change made right after, in the same tick
// of the kernel's clock (the status-change times made equal here), is still
// seen, as its modification time is the kernel's and not the one the save
// gave the file. Where the file system keeps coarser times than the save
// gave (frozen here), the bytes tell.
TEST(ListFileMerge, AChangeRightAfterTheWindowsOwnSaveIsSeen) {
    for (bool frozen : {false, true}) {
        SCOPED_TRACE(frozen ? "times that tell nothing" : "times of the kernel's clock");
        TempDir dir;
        const fs::path path = dir / "RegeditX.dll";
        WriteBytes(path, Line("alt1", "u", "p", Key));
        FakeFiles ops;
        if (!frozen) ops.frozenChangeNs = 1'700'000'000 * (Hour / 3600) + 4 * Millisecond;
        View view(path, ops);
        ASSERT_TRUE(view.Save("eins").ok);
        if (frozen) {
            ops.frozenTimesNs = 1'700'000'000 * (Hour / 3600);
            ops.wallClockNs = *ops.frozenTimesNs + Millisecond;
            ASSERT_TRUE(view.Save("zwei").ok);  // the save that finds coarse times
        }

        // Unchanged: the check reads nothing.
        ops.calls.clear();
        ASSERT_TRUE(view.Save("drei").ok);
        const auto reads =
            std::count(ops.calls.begin(), ops.calls.end(), FakeFiles::Call::OpenForReading);
        EXPECT_EQ(reads, frozen ? 1 : 0);

        // Another program rewrites it in place, to bytes of the same length.
        std::string other = ReadBytes(path);
        other.replace(0, 4, "XXXX");
        FileOps::FileInfo seen;
        ASSERT_EQ(FileOps::System().PathStatus(path.string(), seen), 0);
        WriteBytes(path, other);
        FileOps::FileInfo now;
        ASSERT_EQ(FileOps::System().PathStatus(path.string(), now), 0);
        ASSERT_EQ(now.size, seen.size);

        const ListFile::RewriteResult result = view.Save("vier");
        ASSERT_TRUE(result.ok) << result.reason;
        EXPECT_TRUE(result.reloaded);
        EXPECT_EQ(ReadBytes(path).substr(0, other.size()), other);
    }
}

TEST(ListFileMerge, AListThatCannotBeReadAgainIsNotWritten) {
    TempDir dir;
    const fs::path path = dir / "RegeditX.dll";
    WriteBytes(path, Line("alt1", "u", "p", Key));
    View view(path);
    fs::remove(path);
    fs::create_directory(path);  // replaced by a directory

    const ListFile::RewriteResult result = view.Save("meins");
    EXPECT_FALSE(result.ok);
    EXPECT_FALSE(result.reason.empty());
    EXPECT_TRUE(fs::is_directory(path));
    EXPECT_EQ(dir.Names(), std::vector<std::string>{"RegeditX.dll"});
    // The window keeps what it showed, and the save stays pending.
    EXPECT_EQ(view.RowOf("alt1"), 0);
    EXPECT_EQ(view.RowOf("meins"), -1);
    EXPECT_EQ(view.pending.size(), 1u);
}

TEST(ListFileMerge, ASaveIntoAListFullAfterReadingItAgainStaysPending) {
    TempDir dir;
    const fs::path path = dir / "RegeditX.dll";
    WriteBytes(path, Line("alt1", "u", "p", Key));
    View view(path);
    std::string full;
    for (int row = 0; row < EntryTables::Rows; ++row) full += Line("x", "u", "p", Key);
    WriteBytes(dir / "other.tmp", full);
    fs::rename(dir / "other.tmp", path);

    const ListFile::RewriteResult result = view.Save("meins");
    EXPECT_TRUE(result.ok) << result.reason;  // nothing to write
    EXPECT_TRUE(result.reloaded);
    EXPECT_EQ(result.full, 1);
    EXPECT_EQ(ReadBytes(path), full);
    EXPECT_EQ(view.tables.LastRow(), EntryTables::Rows - 1);
    ASSERT_EQ(view.pending.size(), 1u);
    EXPECT_FALSE(view.pending[0].InTables());

    // Once a row is free, the next save writes it.
    ASSERT_TRUE(view.Delete(0).ok);
    EXPECT_TRUE(view.pending.empty());
    EXPECT_EQ(ReadBytes(path),
              full.substr(full.size() / EntryTables::Rows) + Line("meins", "u", "p", Key));
}

TEST(ListFileMerge, APlainRewriteRefusesAChangedFile) {
    TempDir dir;
    const fs::path path = dir / "RegeditX.dll";
    WriteBytes(path, Line("alt1", "u", "p", Key));
    View view(path);
    const std::string theirs = Line("alt1", "u", "p", Key) + Line("dazu", "u", "p", Key);
    WriteBytes(dir / "other.tmp", theirs);
    fs::rename(dir / "other.tmp", path);

    const ListFile::RewriteResult result = view.file.Rewrite(view.tables);
    EXPECT_FALSE(result.ok);
    EXPECT_FALSE(result.reason.empty());
    EXPECT_EQ(ReadBytes(path), theirs);
}
