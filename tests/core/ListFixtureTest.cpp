#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CoreTestSupport.h"
#include "store/EntryTables.h"
#include "store/ListFile.h"

using testsupport::ReadBytes;
using testsupport::Ring;
using testsupport::TempDir;
using testsupport::WriteBytes;

namespace {

// key197.list was enciphered once, under key 197, with the ring order and
// numbering every stored list depends on; it must never be regenerated.
// If this test fails, one of the two arrangements has changed and every
// list file in use would read as garbage.
const std::filesystem::path Fixture = std::filesystem::path(RIEGELKAMMER_FIXTURES) / "key197.list";

const std::string EverySymbol =
    "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz!&()*+-./:?@\\_\xDF\x80";

struct Entry {
    std::string name, user, password;
};

const std::vector<Entry> Plain = {
    {"Webmail", "anna.berg@example.de", "Tr0ub4dor&3"},
    {"Bank", "", "k-4711/Z"},
    {EverySymbol, "x", std::string(EverySymbol.rbegin(), EverySymbol.rend())},
    {"Kasse", "m_huber", "\xDF\x80\\(*)?"},
};

}  // namespace

TEST(ListFixture, AListSavedUnderKey197ReadsBackUnchanged) {
    const std::string bytes = ReadBytes(Fixture);
    ASSERT_FALSE(bytes.empty()) << Fixture;

    TempDir dir;
    const std::filesystem::path path = dir / "RegeditX.dll";
    WriteBytes(path, bytes);
    ListFile file(path);
    EntryTables tables;
    const ListFile::LoadResult result = file.Load(tables, Ring(), 197);
    ASSERT_EQ(result.outcome, ListFile::LoadResult::Outcome::Complete) << result.reason;
    ASSERT_EQ(tables.LastRow(), static_cast<int>(Plain.size()) - 1);
    for (int r = 0; r <= tables.LastRow(); ++r) {
        EXPECT_EQ(tables.PlainTable(0, r), Plain[r].name) << "row " << r;
        EXPECT_EQ(tables.Entry(r).user, Plain[r].user) << "row " << r;
        EXPECT_EQ(tables.Entry(r).password, Plain[r].password) << "row " << r;
    }

    // Typed again under the same key, the entries encipher to the same bytes.
    EntryTables typed;
    ASSERT_EQ(file.Load(typed, Ring(), 197).outcome, ListFile::LoadResult::Outcome::Complete);
    for (int i = 0; i < 4; ++i) ASSERT_TRUE(typed.DeleteEntry(0));
    for (const Entry& e : Plain) testsupport::Save(typed, e.name, e.user, e.password, 197);
    ASSERT_TRUE(file.Rewrite(typed));
    EXPECT_EQ(ReadBytes(path), bytes);

    ASSERT_TRUE(file.Rewrite(tables));
    EXPECT_EQ(ReadBytes(path), bytes);
}
