/*
 * Checks the field buffers and the entry tables against the slow reference cipher from the shared
 * test support. The FieldBuffer cases feed a buffer a series of field texts, one per key release,
 * and then compare the buffer's cipher text for every prefix length with RefEncipher. Each full
 * cipher is also deciphered back through DecipherText. The EntryTables cases save entries through
 * Save, which types fresh buffers for each entry, and then read the rows back through PlainTable,
 * CipherTable and Entry. These cover row numbering, deletion that moves rows down, a full list and
 * clearing.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "CoreTestSupport.h"
#include "cipher/Modul_Glo.h"
#include "store/EntryTables.h"
#include "store/FieldBuffer.h"

using testsupport::Alphabet;
using testsupport::Numbered;
using testsupport::Prefixes;
using testsupport::RefEncipher;
using testsupport::Ring;
using testsupport::Save;
using testsupport::Type;

namespace {

// The key for most cases; 205 appears wherever a second key must give a different cipher text.
constexpr int Key = 197;

// Checking every prefix length p catches a wrong slot in the middle even when the full text
// happens to match. The last check confirms that the whole cipher deciphers back to text under the
// same key.
void ExpectBufferHolds(const FieldBuffer& buffer, const std::string& text, int key,
                       const std::string& what) {
    for (std::size_t p = 1; p <= text.size(); ++p) {
        EXPECT_EQ(buffer.CipherTextOf(static_cast<int>(p)), RefEncipher(text.substr(0, p), key))
            << what << ", slots 1 to " << p;
    }
    const std::string cipher = buffer.CipherTextOf(static_cast<int>(text.size()));
    EXPECT_EQ(cipher, RefEncipher(text, key)) << what;
    EXPECT_EQ(DecipherText(Ring(), cipher, key), text) << what;
}

// Column 0 of the plain table for rows 0 to LastRow; an empty table has LastRow -1, so the vector
// is empty.
std::vector<std::string> Names(const EntryTables& tables) {
    std::vector<std::string> names;
    for (int r = 0; r <= tables.LastRow(); ++r) names.push_back(tables.PlainTable(0, r));
    return names;
}

}  // namespace

TEST(FieldBuffer, MatchesTheFieldHoweverItWasEdited) {
    struct Case {
        const char* what;
        std::vector<std::string> texts;  // the field after each key release
        std::string shown;
    };
    const std::vector<Case> cases = {
        {"typed left to right", {"a", "ab"}, "ab"},
        {"Backspace at the end, then typing", {"a", "ab", "abc", "ab", "abd"}, "abd"},
        {"a character inserted in the middle", {"a", "ac", "abc"}, "abc"},
        {"a character deleted in the middle", {"a", "ab", "abc", "ac"}, "ac"},
        {"a selection overtyped", {"a", "ab", "abc", "abcd", "aXd"}, "aXd"},
        {"pasted in one go", {"Passwort-2024"}, "Passwort-2024"},
        {"Shift and arrow keys released again", {"a", "ab", "ab", "ab"}, "ab"},
        {"every symbol", {Alphabet()}, Alphabet()},
    };
    // A fresh buffer for each case: only the last text shown in the field decides what the slots
    // must hold, whatever the edits were before.
    for (const Case& c : cases) {
        FieldBuffer buffer;
        Type(buffer, c.texts, Key);
        ExpectBufferHolds(buffer, c.shown, Key, c.what);
    }
}

TEST(FieldBuffer, IsNeverClearedAndRefreshesOnlyWithText) {
    FieldBuffer buffer;
    Type(buffer, Prefixes("abc"), Key);
    Type(buffer, {"ab", "a", ""}, Key);  // everything deleted: the last release has no text
    // The empty last release leaves the slots untouched, so all of abc is still held while
    // CipherTextOf(0) is empty.
    ExpectBufferHolds(buffer, "abc", Key, "after deleting everything");
    EXPECT_EQ(buffer.CipherTextOf(0), "");

    // One character refreshes slot 1 only; slots 2 and 3 keep b and c, so reading three slots
    // gives xbc.
    Type(buffer, {"x"}, Key);
    ExpectBufferHolds(buffer, "xbc", Key, "one new character");
    EXPECT_EQ(buffer.CipherTextOf(1), RefEncipher("x", Key));
}

TEST(FieldBuffer, KeepsItsKeyUntilTheNextRelease) {
    FieldBuffer buffer;
    Type(buffer, Prefixes("ab"), Key);
    ExpectBufferHolds(buffer, "ab", Key, "typed under 197");
    Type(buffer, {"ab"}, 205);  // the next release re-enciphers every slot
    ExpectBufferHolds(buffer, "ab", 205, "released under 205");
}

TEST(FieldBuffer, HasOneHundredSlotsAndNeverWritesPastThem) {
    std::string text;
    // 150 characters cycling through the 78 symbols: codes 0 to 77, then 0 to 71.
    for (int i = 0; i < 150; ++i) text.push_back(Alphabet()[static_cast<std::size_t>(i % 78)]);
    FieldBuffer buffer;
    Type(buffer, {text}, Key);
    ExpectBufferHolds(buffer, text.substr(0, 100), Key, "first 100");
    // Asking for 150 slots returns only the 100 that exist, and a negative count gives the empty
    // text.
    EXPECT_EQ(buffer.CipherTextOf(150), RefEncipher(text.substr(0, 100), Key));
    EXPECT_EQ(buffer.CipherTextOf(-5), "");
}

TEST(EntryTables, SavesIntoTheFirstFreeRowAndDeletesByMovingRowsDown) {
    EntryTables tables;
    // Rows are numbered from 0, so an empty table reports -1.
    EXPECT_EQ(tables.LastRow(), -1);
    EXPECT_EQ(Save(tables, "ab", "u1", "p1", Key), 0);
    EXPECT_EQ(Save(tables, "cd", "u2", "p2", Key), 1);
    EXPECT_EQ(Save(tables, "ef", "u3", "p3", 205), 2);
    EXPECT_EQ(tables.LastRow(), 2);
    // Both tables take the column first, then the row: 0 is the name, 1 the user and 2 the
    // password.
    EXPECT_EQ(tables.CipherTable(0, 0), RefEncipher("ab", Key));
    EXPECT_EQ(tables.CipherTable(1, 1), RefEncipher("u2", Key));
    EXPECT_EQ(tables.CipherTable(2, 2), RefEncipher("p3", 205));
    EXPECT_EQ(tables.Entry(1).user, "u2");
    EXPECT_EQ(tables.Entry(1).password, "p2");

    // Deleting row 1 moves row 2 down into it and empties the plain cells of row 2.
    ASSERT_TRUE(tables.DeleteEntry(1));
    EXPECT_EQ(tables.LastRow(), 1);
    EXPECT_EQ(Names(tables), (std::vector<std::string>{"ab", "ef"}));
    for (int c = 0; c < 3; ++c) {
        EXPECT_EQ(tables.PlainTable(c, 2), "") << c;  // vacated
    }
    EXPECT_EQ(tables.CipherTable(0, 1), RefEncipher("ef", 205));
    EXPECT_EQ(tables.CipherTable(2, 1), RefEncipher("p3", 205));
    EXPECT_EQ(tables.Entry(1).user, "u3");
    // The vacated row's cipher cells are never written, so they may stay.
    EXPECT_EQ(tables.CipherTable(0, 2), RefEncipher("ef", 205));

    // Row 2 is free again, so the next save lands there and overwrites its leftover cipher cells.
    EXPECT_EQ(Save(tables, "gh", "u4", "p4", Key), 2);
    EXPECT_EQ(tables.LastRow(), 2);
    EXPECT_EQ(tables.CipherTable(0, 2), RefEncipher("gh", Key));
    EXPECT_EQ(tables.CipherTable(1, 2), RefEncipher("u4", Key));
}

TEST(EntryTables, DeleteEntry) {
    struct Case {
        int entries;
        int row;
        bool deleted;
        std::vector<std::string> left;
    };
    // Rows 3 and -1 lie outside three entries, and row 0 does not exist in an empty table, so
    // those deletes return false and change nothing.
    const std::vector<Case> cases = {
        {1, 0, true, {}},
        {3, 0, true, {"n1", "n2"}},
        {3, 1, true, {"n0", "n2"}},
        {3, 2, true, {"n0", "n1"}},
        {3, 3, false, {"n0", "n1", "n2"}},
        {3, -1, false, {"n0", "n1", "n2"}},
        {0, 0, false, {}},
    };
    for (const Case& c : cases) {
        EntryTables tables;
        for (int i = 0; i < c.entries; ++i) {
            const std::string n = Numbered("n", i);
            ASSERT_EQ(Save(tables, n, "u" + n, "p" + n, Key), i);
        }
        EXPECT_EQ(tables.DeleteEntry(c.row), c.deleted) << c.entries << "/" << c.row;
        EXPECT_EQ(Names(tables), c.left) << c.entries << "/" << c.row;
        EXPECT_EQ(tables.LastRow(), static_cast<int>(c.left.size()) - 1);
        for (int r = 0; r <= tables.LastRow(); ++r) {
            EXPECT_EQ(tables.Entry(r).user, "u" + c.left[r]);
            EXPECT_EQ(tables.CipherTable(2, r), RefEncipher("p" + c.left[r], Key));
        }
        // After any delete, the first free row is the one just past the last entry.
        EXPECT_EQ(tables.FindFreeRow(), static_cast<int>(c.left.size()));
    }
}

// A row without a program name is an entry like any other: a save never
// takes its place, so its user name and password are not lost.
TEST(EntryTables, AnEntryWithAnEmptyNameKeepsItsRow) {
    EntryTables tables;
    // A row whose fields are all empty still counts as taken.
    EXPECT_EQ(Save(tables, "", "", "", Key), 0);
    EXPECT_EQ(tables.LastRow(), 0);
    EXPECT_EQ(Save(tables, "", "only", "user", Key), 1);
    EXPECT_EQ(Save(tables, "named", "u", "p", Key), 2);
    EXPECT_EQ(tables.Entry(1).user, "only");
    EXPECT_EQ(tables.Entry(1).password, "user");

    // After a delete the rows above move down; the next save goes after the last.
    ASSERT_TRUE(tables.DeleteEntry(0));
    // Rows 0 and 1 now hold the unnamed entry and named, so the save goes to row 2.
    EXPECT_EQ(Save(tables, "next", "u", "p", Key), 2);
    EXPECT_EQ(Names(tables), (std::vector<std::string>{"", "named", "next"}));
    EXPECT_EQ(tables.Entry(0).user, "only");
}

TEST(EntryTables, KeepsThePlainTextAsTyped) {
    EntryTables tables;
    // The keyboard rule keeps such characters out; the store takes what it is given.
    ASSERT_EQ(Save(tables, "M\xE4x", "u", "p", Key), 0);
    EXPECT_EQ(tables.PlainTable(0, 0), "M\xE4x");
    EXPECT_EQ(tables.CipherTable(0, 0), RefEncipher("M\xE4x", Key));
    // RefNumber gives 0 for \xE4, so its cipher is whatever sits in slot key + 0, and the length
    // stays one character per plain byte.
    EXPECT_EQ(tables.CipherTable(0, 0).size(), 3u);
}

TEST(EntryTables, AFullListRefusesASaveAndChangesNothing) {
    auto tables = std::make_unique<EntryTables>();
    for (int r = 0; r < EntryTables::Rows; ++r) {
        ASSERT_EQ(Save(*tables, Numbered("n", r), "u", "p", Key), r);
    }
    // Rows saves fill rows 0 to 1000, so Rows is 1001.
    EXPECT_EQ(tables->LastRow(), 1000);
    EXPECT_EQ(tables->FindFreeRow(), std::nullopt);

    // A refused save returns nullopt; the first, middle and last rows are checked to be unchanged.
    EXPECT_EQ(Save(*tables, "one", "too", "many", Key), std::nullopt);
    EXPECT_EQ(tables->LastRow(), 1000);
    for (int r : {0, 500, 1000}) {
        EXPECT_EQ(tables->PlainTable(0, r), Numbered("n", r));
        EXPECT_EQ(tables->PlainTable(1, r), "u");
        EXPECT_EQ(tables->CipherTable(0, r), RefEncipher(Numbered("n", r), Key));
    }

    ASSERT_TRUE(tables->DeleteEntry(0));
    // One delete frees only row 1000, because the rows above the deleted one move down.
    EXPECT_EQ(Save(*tables, "room", "again", "now", Key), 1000);
}

TEST(EntryTables, ClearTablesEmptiesEveryCell) {
    EntryTables tables;
    Save(tables, "a", "b", "c", Key);
    Save(tables, "d", "e", "f", Key);
    // Clearing also resets Loaded and makes row 0 the first free row.
    tables.ClearTables();
    EXPECT_EQ(tables.LastRow(), -1);
    EXPECT_FALSE(tables.Loaded());
    for (int r = 0; r < 2; ++r) {
        for (int c = 0; c < 3; ++c) {
            EXPECT_EQ(tables.PlainTable(c, r), "");
            EXPECT_EQ(tables.CipherTable(c, r), "");
        }
    }
    EXPECT_EQ(tables.FindFreeRow(), 0);
}
