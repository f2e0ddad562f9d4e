// What the store makes is the user's alone, on every system: POSIX modes
// 0700 and 0600, on Windows an access list that lets the user alone in (the
// store's permission bits say what it grants everybody). And a folder that
// everybody may write to is seen as such: a list of another account there
// is refused, the user's own is read.

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "CoreTestSupport.h"
#include "SharedFolder.h"
#include "store/FileOps.h"
#include "store/ListFile.h"
#include "store/SaveLock.h"
#include "store/Utf8Path.h"

namespace fs = std::filesystem;
using testsupport::Line;
using testsupport::Ring;
using testsupport::TempDir;
using testsupport::WriteBytes;

namespace {

constexpr const char* FileName = "RegeditX.dll";

// What anybody but the user may do with it, as the store sees it.
unsigned OthersMay(const fs::path& path) {
    FileOps::FileInfo info;
    EXPECT_EQ(FileOps::System().PathStatus(Utf8Path::ToText(path), info), 0) << path;
    return info.mode & 077;
}

ListFile::RewriteResult SaveNew(const fs::path& list) {
    ListFile file(list);
    EntryTables tables;
    EXPECT_TRUE(file.Load(tables, Ring(), 197).Ok());
    testsupport::Save(tables, "Neu", "u", "p", 197);
    return file.Rewrite(tables);
}

}  // namespace

TEST(PrivateFiles, ANewListAndTheFoldersMadeForItAreTheUsersAlone) {
    for (bool openFolder : {false, true}) {
        SCOPED_TRACE(openFolder ? "below a folder open to everybody" : "below a temporary folder");
        TempDir home;
        if (openFolder) {
            ASSERT_TRUE(testsupport::OpenToEverybody(home.Path()));
            ASSERT_NE(OthersMay(home.Path()) & 022, 0u) << "not seen as open to everybody";
        }
        const fs::path directory = home / "daten" / "riegelkammer";
        const ListFile::RewriteResult saved = SaveNew(directory / FileName);
        ASSERT_TRUE(saved) << saved.reason;
        EXPECT_EQ(OthersMay(directory.parent_path()), 0u);
        EXPECT_EQ(OthersMay(directory), 0u);
        EXPECT_EQ(OthersMay(directory / FileName), 0u);
    }
}

// Written into a folder open to everybody, a new list is still the user's
// alone, whatever the folder would hand down to it.
TEST(PrivateFiles, ANewListInAFolderOpenToEverybodyIsTheUsersAlone) {
    TempDir shared;
    ASSERT_TRUE(testsupport::OpenToEverybody(shared.Path()));
    const ListFile::RewriteResult saved = SaveNew(shared / FileName);
    ASSERT_TRUE(saved) << saved.reason;
    EXPECT_EQ(OthersMay(shared / FileName), 0u);
}

// The lock of a save is a file only the user can open, in a folder of the
// user's alone, even where the folder above it is open to everybody.
TEST(PrivateFiles, TheLockOfASaveOnlyTheUserCanOpen) {
    TempDir runtime;
    TempDir list;
    ASSERT_TRUE(testsupport::OpenToEverybody(runtime.Path()));
    class Runtime : public FileOps {
    public:
        explicit Runtime(const fs::path& folder) : m_folder(Utf8Path::ToText(folder)) {}
        std::optional<std::string> Environment(const std::string& name) override {
            if (name == "XDG_RUNTIME_DIR") return m_folder;
            return FileOps::Environment(name);
        }

    private:
        std::string m_folder;
    } ops(runtime.Path());
    SaveLock lock(ops);
    ASSERT_EQ(lock.Acquire(list.Path(), FileName, {}), SaveLock::Outcome::Held);
    const fs::path folder = runtime / "riegelkammer";
    EXPECT_EQ(OthersMay(folder), 0u);
    std::vector<fs::path> files;
    for (const auto& entry : fs::directory_iterator(folder)) files.push_back(entry.path());
    ASSERT_EQ(files.size(), 1u);
    EXPECT_EQ(OthersMay(files[0]), 0u);
}

// In a folder open to everybody, a list of another account is neither read
// nor replaced; the user's own is.
TEST(PrivateFiles, InAFolderOpenToEverybodyOnlyTheUsersOwnListIsTouched) {
    class AnotherAccount : public FileOps {
    public:
        unsigned AccountId() override { return FileOps::AccountId() + 1; }
    } another;
    TempDir shared;
    const fs::path list = shared / FileName;
    const std::string old = Line("Alt", "u", "p", 197);
    WriteBytes(list, old);
    ASSERT_TRUE(testsupport::OpenToEverybody(shared.Path()));

    EntryTables tables;
    const ListFile::LoadResult refused = ListFile(list, another).Load(tables, Ring(), 197);
    EXPECT_EQ(refused.outcome, ListFile::LoadResult::Outcome::ReadFailed);
    EXPECT_EQ(refused.refusal, ListFile::Refusal::ForeignFile);
    EntryTables read;
    ASSERT_TRUE(ListFile(list).Load(read, Ring(), 197).Ok());
    testsupport::Save(read, "Neu", "u", "p", 197);
    const ListFile::RewriteResult replaced = ListFile(list, another).Rewrite(read);
    EXPECT_FALSE(replaced);
    EXPECT_EQ(replaced.refusal, ListFile::Refusal::ForeignFile);
    EXPECT_EQ(testsupport::ReadBytes(list), old);

    const ListFile::RewriteResult saved = SaveNew(list);
    ASSERT_TRUE(saved) << saved.reason;
    EXPECT_EQ(testsupport::ReadBytes(list), old + Line("Neu", "u", "p", 197));
}
