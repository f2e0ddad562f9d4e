// Whatever stands at the list path, nothing blocks the window, nothing
// exhausts its memory, and nothing but a regular file is ever replaced: a
// FIFO, a device node, a list larger than 1 GiB or one that grows while it
// is read.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <future>

#include "FaultFiles.h"

using namespace FaultFiles;

namespace {

constexpr std::uint64_t GiB = std::uint64_t{1} << 30;

// Loads in another thread, so that a load that blocks fails the test
// instead of hanging it; unblock opens the FIFO for writing to free it.
ListFile::LoadResult LoadWithin(ListFile& file, EntryTables& tables, const fs::path& fifo) {
    auto loading =
        std::async(std::launch::async, [&file, &tables] { return file.Load(tables, Ring(), 197); });
    if (loading.wait_for(std::chrono::seconds(10)) != std::future_status::ready) {
        ADD_FAILURE() << "the load blocked on " << fifo;
        const int writer = ::open(fifo.c_str(), O_WRONLY | O_NONBLOCK);
        if (writer >= 0) ::close(writer);
    }
    return loading.get();
}

enum class Node { Fifo, CharDevice };

// Makes a FIFO or a character device (the null device's numbers) at path;
// false where that is not allowed.
bool MakeNode(const fs::path& path, Node node) {
    if (node == Node::Fifo) return ::mkfifo(path.c_str(), 0600) == 0;
    return ::mknod(path.c_str(), S_IFCHR | 0600, makedev(1, 3)) == 0;
}

bool IsNode(const fs::path& path, Node node) {
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0) return false;
    return node == Node::Fifo ? S_ISFIFO(st.st_mode) : S_ISCHR(st.st_mode);
}

const char* NameOf(Node node) {
    return node == Node::Fifo ? "FIFO" : "device node";
}

}  // namespace

TEST(SpecialFiles, AFifoAtTheListPathNeitherBlocksNorIsReplaced) {
    TempDir home;
    const fs::path list = home.Path() / "RegeditX.dll";
    ASSERT_TRUE(MakeNode(list, Node::Fifo));
    ListFile file(list);
    EntryTables tables;
    const ListFile::LoadResult loaded = LoadWithin(file, tables, list);
    EXPECT_EQ(loaded.outcome, ListFile::LoadResult::Outcome::ReadFailed);
    EXPECT_EQ(loaded.reason, "Die Liste ist keine gewöhnliche Datei.");
    EXPECT_EQ(loaded.refusal, ListFile::Refusal::NotRegular);
    EXPECT_FALSE(tables.Loaded());
    EXPECT_FALSE(file.Rewrite(tables));
    EXPECT_TRUE(IsNode(list, Node::Fifo));
}

// The list was a regular file at the unlock (directly or through a link);
// before the save it became a FIFO or a device node. The rewrite is refused
// and the node is left alone.
TEST(SpecialFiles, ARewriteLeavesANodeThatReplacedTheListAlone) {
    for (Node node : {Node::Fifo, Node::CharDevice}) {
        for (bool throughLink : {false, true}) {
            SCOPED_TRACE(std::string(NameOf(node)) + (throughLink ? " behind a link" : ""));
            TempDir home;
            TempDir elsewhere;
            const fs::path list = home.Path() / "RegeditX.dll";
            const fs::path target = throughLink ? elsewhere.Path() / "liste" : list;
            WriteFile(target, ListBytes(3, 5, 1));
            if (throughLink) fs::create_symlink(target, list);
            ListFile file(list);
            EntryTables tables;
            ASSERT_TRUE(file.Load(tables, Ring(), 197).Ok());

            fs::remove(target);
            if (!MakeNode(target, node)) {
                ASSERT_EQ(node, Node::CharDevice);
                GTEST_SKIP() << "device nodes cannot be made here: " << std::strerror(errno);
            }
            const ListFile::RewriteResult written = file.Rewrite(tables);
            EXPECT_FALSE(written);
            EXPECT_EQ(written.reason, "Die Liste ist keine gewöhnliche Datei.");
            EXPECT_EQ(written.refusal, ListFile::Refusal::NotRegular);
            EXPECT_TRUE(IsNode(target, node));
            if (throughLink) {
                EXPECT_TRUE(fs::is_symlink(list));
            }
            EXPECT_EQ(CountFilesStartingWith(target.parent_path(), "liste.tmp."), 0);
            EXPECT_EQ(CountFilesStartingWith(target.parent_path(), "RegeditX.dll.tmp."), 0);
        }
    }
}

// A list larger than 1 GiB is not read: the unlock fails with the reason,
// nothing is allocated for it and nothing is rewritten.
TEST(SpecialFiles, AListLargerThanOneGibIsNotLoaded) {
    for (std::uint64_t size : {GiB + 1, 30 * GiB}) {
        SCOPED_TRACE(size);
        TempDir home;
        const fs::path list = home.Path() / "RegeditX.dll";
        WriteFile(list, ListBytes(3, 5, 1));
        ASSERT_EQ(::truncate(list.c_str(), static_cast<off_t>(size)), 0);  // sparse
        ListFile file(list);
        EntryTables tables;
        ListFile::LoadResult loaded;
        ASSERT_NO_THROW(loaded = file.Load(tables, Ring(), 197));
        EXPECT_EQ(loaded.outcome, ListFile::LoadResult::Outcome::ReadFailed);
        EXPECT_EQ(loaded.reason, "Die Datei wäre zu groß.");
        EXPECT_EQ(loaded.refusal, ListFile::Refusal::TooLarge);
        EXPECT_FALSE(tables.Loaded());
        EXPECT_EQ(tables.LastRow(), -1);
        EXPECT_FALSE(file.Rewrite(tables));
        EXPECT_EQ(fs::file_size(list), size);
    }
}

// A list that keeps growing while it is read (another process appending
// without end) is read up to the limit and no further.
TEST(SpecialFiles, AListThatGrowsPastOneGibWhileReadIsNotLoaded) {
    class Growing : public FakeFiles {
    public:
        std::uint64_t delivered = 0;
        long Read(int, char* data, std::size_t size) override {
            const std::size_t n = std::min<std::size_t>(size, 64 << 20);
            std::memset(data, 'Q', n);
            delivered += n;
            return static_cast<long>(n);
        }
    } ops;
    TempDir home;
    const fs::path list = home.Path() / "RegeditX.dll";
    const std::string small = ListBytes(3, 5, 1);
    WriteFile(list, small);
    ListFile file(list, ops);
    EntryTables tables;
    ListFile::LoadResult loaded;
    ASSERT_NO_THROW(loaded = file.Load(tables, Ring(), 197));
    EXPECT_EQ(loaded.outcome, ListFile::LoadResult::Outcome::ReadFailed);
    EXPECT_EQ(loaded.refusal, ListFile::Refusal::TooLarge);
    EXPECT_EQ(loaded.reason, "Die Datei wäre zu groß.");
    EXPECT_GT(ops.delivered, GiB);
    EXPECT_LE(ops.delivered, GiB + (64 << 20));
    EXPECT_FALSE(tables.Loaded());
    EXPECT_FALSE(file.Rewrite(tables));
    EXPECT_EQ(ReadFile(list), small);
}
