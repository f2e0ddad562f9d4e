// A list in a directory that other accounts can write to, such as a sticky,
// world-writable one: a link that another account planted there is not
// followed, a list file that another account owns is neither read nor
// replaced, and no rewrite makes a list readable by others.
//
// Files of another account are made for real with chown, so these tests
// need root; elsewhere they are skipped.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "FaultFiles.h"

using namespace FaultFiles;

namespace {

// Accounts that own nothing on a test machine.
constexpr uid_t Other = 4242;
constexpr uid_t DirectoryOwner = 4343;

unsigned ModeOf(const fs::path& path) {
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0 ? st.st_mode & 07777 : 0;
}

uid_t OwnerOf(const fs::path& path) {
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0 ? st.st_uid : 0;
}

void Own(const fs::path& path, uid_t owner) {
    ASSERT_EQ(::lchown(path.c_str(), owner, static_cast<gid_t>(-1)), 0) << path;
}

// A sticky, world-writable directory (as /tmp) inside base.
fs::path MakeSharedDirectory(const fs::path& base, uid_t owner) {
    const fs::path shared = base / "shared";
    fs::create_directory(shared);
    ::chmod(shared.c_str(), 01777);
    if (owner != ::geteuid()) Own(shared, owner);
    return shared;
}

// The list at file is neither read nor written, for the reason given: a
// load loads nothing, and even tables loaded before (from a scratch file
// in scratch) are not written.
void ExpectRefused(ListFile&& file, ListFile::Refusal refusal, const fs::path& scratch) {
    EntryTables planted;
    const ListFile::LoadResult loaded = file.Load(planted, Ring(), 197);
    EXPECT_EQ(loaded.outcome, ListFile::LoadResult::Outcome::ReadFailed);
    EXPECT_EQ(loaded.refusal, refusal);
    EXPECT_FALSE(loaded.reason.empty());
    EXPECT_FALSE(planted.Loaded());

    auto tables = LoadedTables(scratch, ListBytes(3, 5, 1));
    const ListFile::RewriteResult written = file.Rewrite(*tables);
    EXPECT_FALSE(written);
    EXPECT_EQ(written.refusal, refusal);
    EXPECT_FALSE(written.reason.empty());
}

}  // namespace

class SharedDirectory : public ::testing::Test {
protected:
    void SetUp() override {
        if (::geteuid() != 0) GTEST_SKIP() << "files of another account can only be made by root";
    }
};

// The attack: another account links RegeditX.dll in the shared directory to
// a file of its own with mode 0666. The save must not write the list there.
TEST_F(SharedDirectory, ALinkPlantedByAnotherAccountIsNotFollowed) {
    TempDir base;
    TempDir scratch;
    const fs::path shared = MakeSharedDirectory(base.Path(), ::geteuid());
    const fs::path trap = shared / "falle";
    const std::string trapBytes = "der anderen\r\n";
    WriteFile(trap, trapBytes);
    ::chmod(trap.c_str(), 0666);
    Own(trap, Other);
    const fs::path list = shared / "RegeditX.dll";
    fs::create_symlink(trap, list);
    Own(list, Other);

    ExpectRefused(ListFile(list), ListFile::Refusal::ForeignLink, scratch.Path());
    EXPECT_EQ(ReadFile(trap), trapBytes);
    EXPECT_EQ(ModeOf(trap), 0666u);
    EXPECT_EQ(OwnerOf(trap), Other);
    EXPECT_TRUE(fs::is_symlink(list));
    EXPECT_EQ(std::distance(fs::directory_iterator(shared), {}), 2);
}

// The kernel's rule for sticky directories: a link is followed when its
// owner is the one following it or the directory's owner.
TEST_F(SharedDirectory, ALinkOfOurOwnOrOfTheDirectoryOwnerIsFollowed) {
    for (bool linkOfDirectoryOwner : {false, true}) {
        SCOPED_TRACE(linkOfDirectoryOwner ? "link of the directory's owner" : "link of our own");
        TempDir base;
        TempDir mine;
        TempDir scratch;
        const fs::path shared =
            MakeSharedDirectory(base.Path(), linkOfDirectoryOwner ? DirectoryOwner : ::geteuid());
        const fs::path target = mine.Path() / "liste";
        WriteFile(target, ListBytes(3, 5, 1));
        ::chmod(target.c_str(), 0600);
        const fs::path list = shared / "RegeditX.dll";
        fs::create_symlink(target, list);
        if (linkOfDirectoryOwner) Own(list, DirectoryOwner);

        ListFile file(list);
        EntryTables tables;
        ASSERT_EQ(file.Load(tables, Ring(), 197).outcome, ListFile::LoadResult::Outcome::Complete);
        EXPECT_EQ(tables.LastRow(), 2);
        auto newer = LoadedTables(scratch.Path(), ListBytes(4, 6, 2));
        EXPECT_TRUE(file.Rewrite(*newer));
        EXPECT_EQ(ReadFile(target), ListBytes(4, 6, 2));
        EXPECT_TRUE(fs::is_symlink(list));
        EXPECT_EQ(ModeOf(target), 0600u);
    }
}

// A list file itself (no link) that another account owns, in a shared
// directory: neither read nor replaced.
TEST_F(SharedDirectory, AListFileOfAnotherAccountIsNeitherReadNorReplaced) {
    TempDir base;
    TempDir scratch;
    const fs::path shared = MakeSharedDirectory(base.Path(), ::geteuid());
    const fs::path list = shared / "RegeditX.dll";
    const std::string theirs = ListBytes(2, 4, 3);
    WriteFile(list, theirs);
    ::chmod(list.c_str(), 0666);
    Own(list, Other);

    ExpectRefused(ListFile(list), ListFile::Refusal::ForeignFile, scratch.Path());
    EXPECT_EQ(ReadFile(list), theirs);
    EXPECT_EQ(OwnerOf(list), Other);
    EXPECT_EQ(ModeOf(list), 0666u);
    EXPECT_EQ(std::distance(fs::directory_iterator(shared), {}), 1);
}

// The mode a rewrite gives the list: the existing mode only for a list file
// of the user's own; otherwise the user's alone. Root gives another
// account's list back to that account, with its mode.
TEST_F(SharedDirectory, ARewrittenListIsReadableByOthersOnlyIfTheUsersOwnWas) {
    // The calls of an account that is neither root nor the list's owner.
    AsAccount user(::geteuid() + 1000);
    struct Case {
        const char* name;
        bool exists;
        uid_t owner;
        unsigned mode;
        unsigned expected;
        FileOps& ops;
    };
    const Case cases[] = {
        {"new list", false, 0, 0, 0600, FileOps::System()},
        {"own list 0644", true, ::geteuid(), 0644, 0644, FileOps::System()},
        {"own list 0600", true, ::geteuid(), 0600, 0600, FileOps::System()},
        {"another account's list 0644, saved by a user", true, Other, 0644, 0600, user},
        {"another account's list 0644, saved by root", true, Other, 0644, 0644, FileOps::System()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir home;  // the user's own directory, 0700
        TempDir scratch;
        const fs::path list = home.Path() / "RegeditX.dll";
        if (c.exists) {
            WriteFile(list, ListBytes(1, 3, 1));
            ::chmod(list.c_str(), c.mode);
            Own(list, c.owner);
        }
        auto tables = LoadedTables(scratch.Path(), ListBytes(2, 3, 2));
        ASSERT_TRUE(ListFile(list, c.ops).Rewrite(*tables));
        EXPECT_EQ(ModeOf(list) & 0777, c.expected);
    }
}

// Directories that a rewrite creates get 0700 whatever the umask.
TEST(CreatedDirectories, AreTheUsersAloneWhateverTheUmask) {
    TempDir base;
    TempDir scratch;
    auto tables = LoadedTables(scratch.Path(), ListBytes(2, 3, 2));
    const fs::path list = base.Path() / "a" / "b" / "c" / "RegeditX.dll";
    const mode_t old = ::umask(0);
    const ListFile::RewriteResult written = ListFile(list).Rewrite(*tables);
    ::umask(old);
    ASSERT_TRUE(written) << written.reason;
    for (const fs::path& made : {base.Path() / "a", base.Path() / "a" / "b", list.parent_path()})
        EXPECT_EQ(ModeOf(made), 0700u) << made;
    EXPECT_EQ(ModeOf(list), 0600u);
}
