// List files the program never writes: loading them never crashes, takes
// memory in proportion to the file, and the next rewrite writes back every
// line it did not load, byte for byte.

#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <string_view>

#include "AllocationCounter.h"
#include "FaultFiles.h"

using namespace FaultFiles;

namespace {

struct Hostile {
    const char* name;
    std::string bytes;
    int rows;              // rows that must load
    std::size_t keptFrom;  // where the unread rest starts in the file
};

std::string Noise(std::size_t size, unsigned seed) {
    std::mt19937 random(seed);
    std::string out(size, '\0');
    for (char& ch : out) ch = static_cast<char>(random());
    return out;
}

std::vector<Hostile> HostileFiles() {
    std::vector<Hostile> files;
    const std::string tenMegabytes(10 * 1024 * 1024, 'x');
    files.push_back({"10 MB single line without a separator", tenMegabytes, 0, 0});
    files.push_back(
        {"10 MB field in one line", "a##b##" + tenMegabytes + "\r\n", 1, tenMegabytes.size() + 8});
    const std::string withNul = std::string("ab\0c##d\0##\0\0\r\n", 13) + "no separator\0\r\n";
    files.push_back({"NUL bytes", withNul, 1, 13});
    const std::string hundredThousand = ListBytes(100000, 3, 5);
    files.push_back({"100,000 lines", hundredThousand, 1001, 1001 * 15});
    const std::string noise = Noise(1024 * 1024, 6);
    files.push_back({"binary noise", noise, -1, std::string::npos});
    return files;
}

}  // namespace

TEST(HostileFiles, LoadBoundedAndEveryUnreadLineWrittenBack) {
    TempDir home;
    const fs::path list = home.Path() / "RegeditX.dll";
    for (const Hostile& hostile : HostileFiles()) {
        SCOPED_TRACE(hostile.name);
        WriteFile(list, hostile.bytes);
        auto tables = std::make_unique<EntryTables>();

        AllocationCounter::StartPeak();
        const auto result = ListFile(list).Load(*tables, Ring(), 197);
        const std::size_t peak = AllocationCounter::PeakSinceStart();
        ASSERT_TRUE(result.Ok());
        EXPECT_LE(peak, 4 * hostile.bytes.size() + (1 << 20))
            << "loading " << hostile.bytes.size() << " bytes took " << peak << " bytes";

        if (hostile.rows >= 0) {
            EXPECT_EQ(tables->LastRow(), hostile.rows - 1);
            EXPECT_EQ(tables->UnreadRest(), hostile.bytes.substr(hostile.keptFrom));
        }
        const std::string_view rest = tables->UnreadRest();
        ASSERT_LE(rest.size(), hostile.bytes.size());
        EXPECT_EQ(hostile.bytes.compare(hostile.bytes.size() - rest.size(), rest.size(), rest), 0)
            << "the unread rest is not the file's own end";

        ASSERT_TRUE(ListFile(list).Rewrite(*tables));
        const std::string once = ReadFile(list);
        EXPECT_TRUE(once.ends_with(rest));
        // Loading what was written gives the same rows and rest back.
        ASSERT_TRUE(ListFile(list).Load(*tables, Ring(), 197).Ok());
        ASSERT_TRUE(ListFile(list).Rewrite(*tables));
        EXPECT_EQ(ReadFile(list), once);
    }
}

TEST(HostileFiles, CarriageReturnsAloneEndLines) {
    TempDir home;
    const fs::path list = home.Path() / "RegeditX.dll";
    WriteFile(list, "ab##cd##ef\rgh##ij##kl\r\r\nmn##op##qr");
    EntryTables tables;
    ASSERT_TRUE(ListFile(list).Load(tables, Ring(), 197).Ok());
    ASSERT_EQ(tables.LastRow(), 1);
    EXPECT_EQ(tables.CipherTable(2, 0), "ef");
    EXPECT_EQ(tables.CipherTable(0, 1), "gh");
    EXPECT_EQ(tables.CipherTable(2, 1), "kl");
    // The empty line between CR and CR LF stops the reading; the rest stays.
    EXPECT_EQ(tables.UnreadRest(), "\r\nmn##op##qr");
}

TEST(HostileFiles, ADirectoryInPlaceOfTheFileIsNeitherLoadedNorReplaced) {
    TempDir home;
    const fs::path list = home.Path() / "RegeditX.dll";
    fs::create_directory(list);
    WriteFile(list / "inside", "kept");
    EntryTables tables;
    const auto result = ListFile(list).Load(tables, Ring(), 197);
    EXPECT_EQ(result.outcome, ListFile::LoadResult::Outcome::ReadFailed);
    EXPECT_FALSE(result.reason.empty());
    EXPECT_FALSE(tables.Loaded());
    EXPECT_FALSE(ListFile(list).Rewrite(tables).ok);
    EXPECT_TRUE(fs::is_directory(list));
    EXPECT_EQ(ReadFile(list / "inside"), "kept");
}

// Loading holds the file once: the bytes as read, which the cipher cells
// and the unread rest view, and the deciphered program names, never a copy
// of a long field or of a large rest. A user name and a password are
// deciphered when asked for, right. The rest is kept byte for byte, and a
// later load into the same tables replaces it.
TEST(HostileFiles, LoadingHoldsTheFileOnce) {
    TempDir home;
    const fs::path list = home.Path() / "RegeditX.dll";
    const std::string malformed = "no separator here\r\n";
    const std::string longField = ListBytes(1, 10'000'000, 9).substr(0, 10'000'000);
    struct Case {
        const char* name;
        std::string rows;  // the lines that load
        std::string rest;
        std::size_t names;  // bytes of the program names
    };
    const Case cases[] = {
        {"10 MB rest after a full list", ListBytes(1001, 30, 1), ListBytes(110000, 30, 2),
         1001 * 30},
        {"10 MB rest after one row", ListBytes(1, 3, 3), malformed + ListBytes(110000, 30, 4), 3},
        {"10 MB rest and no row", "", malformed + ListBytes(110000, 30, 5), 0},
        {"rest a third of the file", ListBytes(1001, 1000, 6), malformed + ListBytes(500, 1000, 7),
         1001 * 1000},
        {"small rest after long rows", ListBytes(1001, 1000, 8), malformed, 1001 * 1000},
        {"6 MB of rows, written in more than one piece", ListBytes(1001, 2000, 10), "",
         1001 * 2000},
        {"a 10 MB password", "name##user##" + longField + "\r\n", "", 4},
        {"a 10 MB user name", "name##" + longField + "##pw\r\n", "", 4},
    };
    auto tables = std::make_unique<EntryTables>();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string bytes = c.rows + c.rest;
        WriteFile(list, bytes);
        // Into the tables that hold the previous case's bytes.
        ASSERT_TRUE(ListFile(list).Load(*tables, Ring(), 197).Ok());
        EXPECT_EQ(tables->UnreadRest(), c.rest);
        // Into empty tables, so that nothing freed meanwhile hides a copy.
        tables->ClearTables();
        AllocationCounter::StartPeak();
        ASSERT_TRUE(ListFile(list).Load(*tables, Ring(), 197).Ok());
        const std::size_t peak = AllocationCounter::PeakSinceStart();
        EXPECT_LE(peak, bytes.size() + c.names + 32 * 1001 + (64 << 10))
            << "loading " << bytes.size() << " bytes (" << c.rest.size() << " unread) took " << peak
            << " bytes";
        EXPECT_EQ(tables->UnreadRest(), c.rest);
        const std::string_view loaded = std::string_view(c.rows).substr(0, c.rows.find("\r\n"));
        if (!loaded.empty()) {
            const std::size_t user = loaded.find("##") + 2;
            const std::size_t password = loaded.find("##", user) + 2;
            EXPECT_EQ(tables->Entry(0).user,
                      DecipherText(Ring(), loaded.substr(user, password - 2 - user), 197));
            EXPECT_EQ(tables->Entry(0).password,
                      DecipherText(Ring(), loaded.substr(password), 197));
        }
        ASSERT_TRUE(ListFile(list).Rewrite(*tables));
        EXPECT_EQ(ReadFile(list), bytes);
    }
}
