#include <gtest/gtest.h>
#include <sys/stat.h>
#ifndef _WIN32
#include <pwd.h>
#include <unistd.h>
#endif

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "CoreTestSupport.h"
#include "FakeFiles.h"
#include "store/EntryTables.h"
#include "store/FileOps.h"
#include "store/ListFile.h"

namespace fs = std::filesystem;
using testsupport::EnvGuard;
using testsupport::Line;
using testsupport::ModeOf;
using testsupport::Numbered;
using testsupport::ReadBytes;
using testsupport::RefDecipher;
using testsupport::RefEncipher;
using testsupport::Ring;
using testsupport::Save;
using testsupport::TempDir;
using testsupport::UmaskGuard;
using testsupport::WriteBytes;
using Outcome = ListFile::LoadResult::Outcome;
using namespace std::string_literals;

namespace {

constexpr const char* FileName = "RegeditX.dll";

struct Row {
    std::string name, user, password;
    bool operator==(const Row&) const = default;
};

std::vector<Row> CipherRows(const EntryTables& tables) {
    std::vector<Row> rows;
    for (int r = 0; r <= tables.LastRow(); ++r)
        rows.push_back({std::string(tables.CipherTable(0, r)),
                        std::string(tables.CipherTable(1, r)),
                        std::string(tables.CipherTable(2, r))});
    return rows;
}

std::vector<Row> PlainRows(const EntryTables& tables) {
    std::vector<Row> rows;
    for (int r = 0; r <= tables.LastRow(); ++r)
        rows.push_back({tables.PlainTable(0, r), tables.PlainTable(1, r), tables.PlainTable(2, r)});
    return rows;
}

std::ostream& operator<<(std::ostream& out, const Row& row) {
    return out << "{" << testing::PrintToString(row.name) << ", "
               << testing::PrintToString(row.user) << ", " << testing::PrintToString(row.password)
               << "}";
}

bool Contains(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

// A list file in a fresh directory.
struct ListDir {
    TempDir dir;
    fs::path path = dir / FileName;
    ListFile file{path};

    EntryTables& Load(EntryTables& tables, int key) {
        const ListFile::LoadResult result = file.Load(tables, Ring(), key);
        EXPECT_EQ(result.outcome, Outcome::Complete) << result.reason;
        return tables;
    }
};

}  // namespace

// ---------------------------------------------------------------- loading

TEST(ListFileLoad, ReadsLinesTolerantlyAndKeepsWhatItDoesNotRead) {
    struct Case {
        const char* what;
        std::string content;
        Outcome outcome;
        int line;
        std::vector<Row> rows;
        std::string rest;
    };
    const std::vector<Case> cases = {
        {"an empty file", "", Outcome::Complete, -1, {}, ""},
        {"three lines",
         "a##b##c\r\nd##e##f\r\ng##h##i\r\n",
         Outcome::Complete,
         -1,
         {{"a", "b", "c"}, {"d", "e", "f"}, {"g", "h", "i"}},
         ""},
        {"lone line feeds",
         "a##b##c\nd##e##f\n",
         Outcome::Complete,
         -1,
         {{"a", "b", "c"}, {"d", "e", "f"}},
         ""},
        {"no end after the last line",
         "a##b##c\r\nd##e##f",
         Outcome::Complete,
         -1,
         {{"a", "b", "c"}, {"d", "e", "f"}},
         ""},
        {"mixed line ends",
         "a##b##c\nd##e##f\r\ng##h##i",
         Outcome::Complete,
         -1,
         {{"a", "b", "c"}, {"d", "e", "f"}, {"g", "h", "i"}},
         ""},
        {"empty fields",
         "####\r\nx####z\r\n",
         Outcome::Complete,
         -1,
         {{"", "", ""}, {"x", "", "z"}},
         ""},
        {"pieces after the third are ignored",
         "a##b##c##d\r\n",
         Outcome::Complete,
         -1,
         {{"a", "b", "c"}},
         ""},
        {"split at the first ## from the left",
         "a###b##c\r\n",
         Outcome::Complete,
         -1,
         {{"a", "#b", "c"}},
         ""},
        {"lone carriage returns",
         "a##b##c\rd##e##f\r",
         Outcome::Complete,
         -1,
         {{"a", "b", "c"}, {"d", "e", "f"}},
         ""},
        {"commas, quotes, spaces and other bytes are kept",
         "M\xE4x, \"q\"##  u ##p#q\x81\x00\r\n"s,
         Outcome::Complete,
         -1,
         {{"M\xE4x, \"q\"", "  u ", "p#q\x81\x00"s}},
         ""},
        {"two pieces in the second line",
         "a##b##c\r\nx##y\r\nd##e##f\r\n",
         Outcome::StoppedMalformed,
         1,
         {{"a", "b", "c"}},
         "x##y\r\nd##e##f\r\n"},
        {"an empty line",
         "a##b##c\r\n\r\nd##e##f\n",
         Outcome::StoppedMalformed,
         1,
         {{"a", "b", "c"}},
         "\r\nd##e##f\n"},
        {"a malformed first line",
         "nothing here",
         Outcome::StoppedMalformed,
         0,
         {},
         "nothing here"},
        {"a line break alone", "\n", Outcome::StoppedMalformed, 0, {}, "\n"},
        {"a carriage return inside a line ends it",
         "a##b##c\r\nx\ry##z##w\r\n",
         Outcome::StoppedMalformed,
         1,
         {{"a", "b", "c"}},
         "x\ry##z##w\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ListDir list;
        WriteBytes(list.path, c.content);
        EntryTables tables;
        int pumped = 0;
        const ListFile::LoadResult result = list.file.Load(tables, Ring(), 197, [&] { ++pumped; });
        EXPECT_EQ(result.outcome, c.outcome);
        EXPECT_TRUE(result.Ok());
        EXPECT_TRUE(tables.Loaded());
        if (c.outcome != Outcome::Complete) {
            EXPECT_EQ(result.line, c.line);
            EXPECT_FALSE(result.reason.empty());
        }
        EXPECT_EQ(tables.LastRow(), static_cast<int>(c.rows.size()) - 1);
        EXPECT_EQ(CipherRows(tables), c.rows);
        EXPECT_EQ(tables.UnreadRest(), c.rest);
        // Once per line read, before reading it.
        EXPECT_EQ(pumped,
                  static_cast<int>(c.rows.size()) + (c.outcome == Outcome::Complete ? 0 : 1));
        for (int r = 0; r <= tables.LastRow(); ++r) {
            for (int col = 0; col < 3; ++col) {
                EXPECT_EQ(tables.PlainTable(col, r), RefDecipher(tables.CipherTable(col, r), 197));
            }
        }

        // Written back: the loaded rows in the program's format, then the rest.
        std::string expected;
        for (const Row& row : c.rows)
            expected += row.name + "##" + row.user + "##" + row.password + "\r\n";
        expected += c.rest;
        ASSERT_TRUE(list.file.Rewrite(tables));
        EXPECT_EQ(ReadBytes(list.path), expected);
    }
}

TEST(ListFileLoad, AMissingFileIsAnEmptyList) {
    ListDir list;
    EntryTables tables;
    Save(tables, "stale", "u", "p", 197);
    const ListFile::LoadResult result = list.file.Load(tables, Ring(), 197);
    EXPECT_EQ(result.outcome, Outcome::Complete);
    EXPECT_TRUE(result.missing);
    EXPECT_EQ(tables.LastRow(), -1);
    EXPECT_EQ(tables.PlainTable(0, 0), "");
    EXPECT_TRUE(tables.Loaded());
    EXPECT_FALSE(fs::exists(list.path));

    // An empty file is an empty list that is there.
    WriteBytes(list.path, "");
    EXPECT_FALSE(list.file.Load(tables, Ring(), 197).missing);
}

TEST(ListFileLoad, DeciphersEveryRowWithTheKeyInForce) {
    ListDir list;
    WriteBytes(list.path, Line("Mail", "anna", "geheim1", 197) + Line("Bank", "otto", "x-42", 205) +
                              Line("Shop", "", "\xDF\x80", 197));
    EntryTables tables;
    list.Load(tables, 197);
    EXPECT_EQ(PlainRows(tables)[0], (Row{"Mail", "anna", "geheim1"}));
    EXPECT_EQ(PlainRows(tables)[2], (Row{"Shop", "", "\xDF\x80"}));
    EXPECT_NE(tables.PlainTable(0, 1), "Bank");  // another key's row shows garbled
    EXPECT_EQ(tables.PlainTable(0, 1).size(), 4u);

    list.Load(tables, 205);
    EXPECT_EQ(PlainRows(tables)[1], (Row{"Bank", "otto", "x-42"}));
    EXPECT_NE(tables.PlainTable(0, 0), "Mail");
}

// Rows that show an empty name (a cipher name without alphabet symbols, an
// empty one) are entries as the file holds them: a save goes after them.
TEST(ListFileLoad, RowsWithoutANameAreNotFreeRoom) {
    ListDir list;
    const std::string stored = "%%%##u##p\r\n" + Line("Mail", "anna", "geheim1", 197) + "####\r\n" +
                               Line("", "otto", "x-42", 197);
    WriteBytes(list.path, stored);
    EntryTables tables;
    list.Load(tables, 197);
    ASSERT_EQ(tables.PlainTable(0, 0), "");
    EXPECT_EQ(Save(tables, "Neu", "n", "n", 197), 4);
    EXPECT_EQ(Save(tables, "Neu2", "n", "n", 197), 5);
    ASSERT_TRUE(list.file.Rewrite(tables));
    EXPECT_EQ(ReadBytes(list.path),
              stored + Line("Neu", "n", "n", 197) + Line("Neu2", "n", "n", 197));
}

TEST(ListFileLoad, AFileThatCannotBeReadLoadsNothingAndIsNotOverwritten) {
    TempDir dir;
    fs::create_directory(dir / FileName);  // a directory where the file should be
    ListFile file(dir / FileName);
    EntryTables tables;
    ListDir other;
    WriteBytes(other.path, Line("a", "b", "c", 197));
    other.Load(tables, 197);

    const ListFile::LoadResult result = file.Load(tables, Ring(), 197);
    EXPECT_EQ(result.outcome, Outcome::ReadFailed);
    EXPECT_FALSE(result.Ok());
    EXPECT_FALSE(result.missing);  // something is there, only it cannot be read
    EXPECT_FALSE(result.reason.empty());
    EXPECT_FALSE(tables.Loaded());
    EXPECT_EQ(tables.LastRow(), -1);

    Save(tables, "new", "u", "p", 197);
    const ListFile::RewriteResult rewrite = file.Rewrite(tables);
    EXPECT_FALSE(rewrite);
    EXPECT_FALSE(rewrite.reason.empty());
    EXPECT_TRUE(fs::is_directory(dir / FileName));
    EXPECT_EQ(dir.Names(), std::vector<std::string>{FileName});
}

TEST(ListFileLoad, ReplacesEverythingTheTablesHeld) {
    ListDir longer, shorter;
    WriteBytes(longer.path, Line("eins", "a", "1", 197) + Line("zwei", "b", "2", 197) +
                                Line("drei", "c", "3", 197) + "kaputt\r\nrest##x##y\r\n");
    WriteBytes(shorter.path, Line("uno", "d", "4", 197) + Line("due", "e", "5", 197));

    EntryTables tables;
    ASSERT_EQ(longer.file.Load(tables, Ring(), 197).outcome, Outcome::StoppedMalformed);
    Save(tables, "vier", "f", "6", 197);
    Save(tables, "fuenf", "g", "7", 197);
    ASSERT_TRUE(tables.DeleteEntry(4));  // row 4 keeps its cipher cells
    ASSERT_EQ(tables.LastRow(), 3);

    const ListFile::LoadResult result = shorter.file.Load(tables, Ring(), 205);
    EXPECT_EQ(result.outcome, Outcome::Complete);
    EXPECT_EQ(tables.LastRow(), 1);
    EXPECT_EQ(tables.UnreadRest(), "");
    EXPECT_EQ(tables.PlainTable(0, 0), RefDecipher(RefEncipher("uno", 197), 205));
    EXPECT_EQ(tables.CipherTable(0, 1), RefEncipher("due", 197));
    for (int r = 2; r <= 6; ++r) {
        for (int c = 0; c < 3; ++c) {
            EXPECT_EQ(tables.PlainTable(c, r), "") << "row " << r;
            EXPECT_EQ(tables.CipherTable(c, r), "") << "row " << r;
        }
    }
    EXPECT_EQ(tables.FindFreeRow(), 2);
    ASSERT_TRUE(shorter.file.Rewrite(tables));
    EXPECT_EQ(ReadBytes(shorter.path), Line("uno", "d", "4", 197) + Line("due", "e", "5", 197));

    // The same file again under the first key: the plain text is replaced, not added to.
    ASSERT_EQ(shorter.file.Load(tables, Ring(), 197).outcome, Outcome::Complete);
    EXPECT_EQ(PlainRows(tables), (std::vector<Row>{{"uno", "d", "4"}, {"due", "e", "5"}}));
}

// ------------------------------------------------------------- rewriting

TEST(ListFileRewrite, WritesTheRowsInTheListFormat) {
    ListDir list;
    EntryTables tables;
    list.Load(tables, 197);
    Save(tables, "ab", "", "c", 197);
    const ListFile::RewriteResult first = list.file.Rewrite(tables);
    ASSERT_TRUE(first) << first.reason;
    EXPECT_TRUE(first.reason.empty());
    const std::string one = RefEncipher("ab", 197) + "####" + RefEncipher("c", 197) + "\r\n";
    EXPECT_EQ(ReadBytes(list.path), one);

    Save(tables, "Konto", "k.meier", "S3cret!", 197);
    Save(tables, "\xDF\x80", "@\\_", "(*)", 197);
    Save(tables, "", "", "", 197);
    ASSERT_TRUE(list.file.Rewrite(tables));
    const std::string all = one + Line("Konto", "k.meier", "S3cret!", 197) +
                            Line("\xDF\x80", "@\\_", "(*)", 197) + "####\r\n";
    EXPECT_EQ(ReadBytes(list.path), all);

    for (int i = 0; i < 4; ++i) ASSERT_TRUE(tables.DeleteEntry(0));
    ASSERT_TRUE(list.file.Rewrite(tables));
    EXPECT_EQ(ReadBytes(list.path), "");
    EXPECT_EQ(list.dir.Names(), std::vector<std::string>{FileName});
}

// A rewrite copies rows that lie in the file as it writes them in one
// piece, and builds the others field by field: whatever mix of the two, and
// after deletes and saves in between, the file holds every row's fields
// with "##" between them and CR LF after each, then the unread rest.
TEST(ListFileRewrite, RowsKeptAsReadAndRowsBuiltAgainAreWrittenAlike) {
    const std::string a = Line("Bank", "anna", "geheim", 197);
    const std::string b = Line("Mail", "otto", "x-1", 197);
    const std::string c = Line("Netz", "", "pw", 197);
    const std::string lf = RefEncipher("lf", 197) + "##u##p\n";
    const std::string cr = RefEncipher("cr", 197) + "##u##p\r";
    const std::string four = RefEncipher("vier", 197) + "##u##p##mehr\r\n";
    const std::string empty = "####\r\n";
    struct Case {
        const char* name;
        std::string bytes;
    };
    const Case cases[] = {
        {"all as written", a + b + c},
        {"LF, lone CR and a fourth field between", a + lf + b + cr + four + c},
        {"empty fields", empty + a + empty},
        {"no line end at the end", a + b + RefEncipher("z", 197) + "##u##p"},
        {"an unread rest after them", a + b + "kaputt\r\n" + c},
    };
    // What the tables hold, written the long way round.
    auto expected = [](const EntryTables& tables) {
        std::string bytes;
        for (int r = 0; r <= tables.LastRow(); ++r) {
            bytes.append(tables.CipherTable(0, r)).append("##");
            bytes.append(tables.CipherTable(1, r)).append("##");
            bytes.append(tables.CipherTable(2, r)).append("\r\n");
        }
        return bytes.append(tables.UnreadRest());
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        ListDir list;
        WriteBytes(list.path, k.bytes);
        EntryTables tables;
        ASSERT_TRUE(list.file.Load(tables, Ring(), 197).Ok());
        ASSERT_TRUE(list.file.Rewrite(tables));
        EXPECT_EQ(ReadBytes(list.path), expected(tables));
        // A row out of the middle, then a new one at the end.
        if (tables.LastRow() >= 1) {
            ASSERT_TRUE(tables.DeleteEntry(1));
        }
        Save(tables, "neu", "nutzer", "Passwort-2024", 197);
        ASSERT_TRUE(list.file.Rewrite(tables));
        EXPECT_EQ(ReadBytes(list.path), expected(tables));
        EXPECT_TRUE(ReadBytes(list.path).find(Line("neu", "nutzer", "Passwort-2024", 197)) !=
                    std::string::npos);
        // Read again: now every row lies as it is written.
        ASSERT_TRUE(list.file.Load(tables, Ring(), 197).Ok());
        const std::string once = ReadBytes(list.path);
        ASSERT_TRUE(list.file.Rewrite(tables));
        EXPECT_EQ(ReadBytes(list.path), once);
    }
}

TEST(ListFileRewrite, RefusesTablesThatWereNeverLoaded) {
    ListDir list;
    const std::string old = Line("keep", "me", "safe", 197);
    WriteBytes(list.path, old);
    EntryTables tables;
    Save(tables, "new", "u", "p", 197);
    const ListFile::RewriteResult result = list.file.Rewrite(tables);
    EXPECT_FALSE(result);
    EXPECT_FALSE(result.reason.empty());
    EXPECT_EQ(ReadBytes(list.path), old);
}

TEST(ListFileRewrite, RowsOfAnotherKeyPassThroughByteForByte) {
    ListDir list;
    // The 205 rows carry bytes no program writes; they still come back unchanged.
    const std::string a = Line("Mail", "anna", "pw1", 197);
    const std::string b = RefEncipher("Bank", 205) + "##" + RefEncipher("otto", 205) +
                          "##\xE4\x81" + RefEncipher("x-42", 205) + "\r\n";
    const std::string c = Line("Shop", "", "pw3", 197);
    const std::string d = Line("Zeit", "z", "pw4", 205);
    WriteBytes(list.path, a + b + c + d);

    EntryTables tables;
    list.Load(tables, 197);
    EXPECT_EQ(Save(tables, "Neu", "n", "pw5", 197), 4);
    ASSERT_TRUE(tables.DeleteEntry(2));
    ASSERT_TRUE(list.file.Rewrite(tables));
    EXPECT_EQ(ReadBytes(list.path), a + b + d + Line("Neu", "n", "pw5", 197));

    list.Load(tables, 205);
    EXPECT_EQ(PlainRows(tables)[1], (Row{"Bank", "otto", "x-42"}));
    EXPECT_EQ(PlainRows(tables)[2], (Row{"Zeit", "z", "pw4"}));
    list.Load(tables, 197);
    EXPECT_EQ(PlainRows(tables)[3], (Row{"Neu", "n", "pw5"}));
}

TEST(ListFileRewrite, KeepsTheUnreadRestAfterAMalformedLine) {
    ListDir list;
    const std::string l0 = Line("eins", "u", "p", 197);
    const std::string l1 = Line("zwei", "u", "p", 197);
    const std::string rest = "kaputt\n" + Line("drei", "u", "p", 197) + "x##y\r\n" + "ohne##Ende";
    WriteBytes(list.path, l0 + l1 + rest);

    EntryTables tables;
    ListFile::LoadResult result = list.file.Load(tables, Ring(), 197);
    ASSERT_EQ(result.outcome, Outcome::StoppedMalformed);
    EXPECT_EQ(result.line, 2);
    EXPECT_EQ(tables.UnreadRest(), rest);

    EXPECT_EQ(Save(tables, "neu", "u", "p", 197), 2);
    ASSERT_TRUE(list.file.Rewrite(tables));
    EXPECT_EQ(ReadBytes(list.path), l0 + l1 + Line("neu", "u", "p", 197) + rest);

    result = list.file.Load(tables, Ring(), 197);
    EXPECT_EQ(result.outcome, Outcome::StoppedMalformed);
    EXPECT_EQ(result.line, 3);
    EXPECT_EQ(tables.UnreadRest(), rest);
    ASSERT_TRUE(tables.DeleteEntry(0));
    ASSERT_TRUE(list.file.Rewrite(tables));
    EXPECT_EQ(ReadBytes(list.path), l1 + Line("neu", "u", "p", 197) + rest);
}

TEST(ListFileRewrite, KeepsTheLinesBeyondTheLastRow) {
    ListDir list;
    std::vector<std::string> lines;
    for (int i = 0; i < 1005; ++i) lines.push_back(Line(Numbered("n", i), "u", "p", 197));
    lines[1003] = "mit\nLF##u##p\n";  // the rest is kept as it stands, line ends included
    std::string content;
    for (const std::string& line : lines) content += line;
    WriteBytes(list.path, content);

    auto tables = std::make_unique<EntryTables>();
    int pumped = 0;
    ListFile::LoadResult result = list.file.Load(*tables, Ring(), 197, [&] { ++pumped; });
    EXPECT_EQ(result.outcome, Outcome::StoppedFull);
    EXPECT_TRUE(result.Ok());
    EXPECT_EQ(result.line, 1001);
    EXPECT_GE(pumped, 1001);
    EXPECT_EQ(tables->LastRow(), 1000);
    EXPECT_EQ(tables->PlainTable(0, 1000), "n1000");
    EXPECT_EQ(tables->UnreadRest(), lines[1001] + lines[1002] + lines[1003] + lines[1004]);
    EXPECT_EQ(Save(*tables, "voll", "u", "p", 197), std::nullopt);

    ASSERT_TRUE(list.file.Rewrite(*tables));
    EXPECT_EQ(ReadBytes(list.path), content);

    ASSERT_TRUE(tables->DeleteEntry(0));
    ASSERT_TRUE(list.file.Rewrite(*tables));
    EXPECT_EQ(ReadBytes(list.path), content.substr(lines[0].size()));

    result = list.file.Load(*tables, Ring(), 197);
    EXPECT_EQ(result.outcome, Outcome::StoppedFull);
    EXPECT_EQ(tables->PlainTable(0, 1000), "n1001");
    EXPECT_EQ(tables->UnreadRest(), lines[1002] + lines[1003] + lines[1004]);
}

TEST(ListFileRewrite, AFileOfExactlyAllRowsLoadsComplete) {
    ListDir list;
    std::string content;
    for (int i = 0; i < EntryTables::Rows; ++i) content += Line(Numbered("n", i), "", "", 197);
    WriteBytes(list.path, content);
    auto tables = std::make_unique<EntryTables>();
    EXPECT_EQ(list.file.Load(*tables, Ring(), 197).outcome, Outcome::Complete);
    EXPECT_EQ(tables->LastRow(), 1000);
    EXPECT_EQ(tables->UnreadRest(), "");
}

TEST(ListFileRewrite, ANewFileIsPrivateAndAnExistingFileKeepsItsMode) {
    SKIP_ON_WINDOWS("permission bits and the umask; Windows: PrivateFilesTest");
    struct Case {
        mode_t umask;
        std::optional<unsigned> existing;
        unsigned expected;
    };
    const std::vector<Case> cases = {
        {022, std::nullopt, 0600}, {0, std::nullopt, 0600}, {077, std::nullopt, 0600},
        {022, 0644, 0644},         {077, 0640, 0640},       {0, 0604, 0604},
        {022, 0600, 0600},         {022, 0400, 0400},
    };
    for (const Case& c : cases) {
        UmaskGuard mask(c.umask);
        ListDir list;
        if (c.existing) {
            WriteBytes(list.path, Line("alt", "u", "p", 197));
            ASSERT_EQ(::chmod(list.path.string().c_str(), *c.existing), 0);
        }
        EntryTables tables;
        list.Load(tables, 197);
        Save(tables, "neu", "u", "p", 197);
        ASSERT_TRUE(list.file.Rewrite(tables));
        EXPECT_EQ(ModeOf(list.path), c.expected)
            << std::oct << "umask " << c.umask << ", existing " << c.existing.value_or(0);
    }
}

TEST(ListFileRewrite, LeavesNoTemporaryFileBehind) {
    ListDir list;
    WriteBytes(list.path, Line("alt", "u", "p", 197));
    // Left by rewrites that were killed (under the first name a save takes,
    // and under a later one), next to files that are not ours.
    WriteBytes(list.dir / "RegeditX.dll.tmp.0", "half");
    WriteBytes(list.dir / "RegeditX.dll.tmp.7", "");
    WriteBytes(list.dir / "RegeditX.dll.bak", "backup");
    WriteBytes(list.dir / "notes.txt", "mine");

    EntryTables tables;
    list.Load(tables, 197);
    Save(tables, "neu", "u", "p", 197);
    ASSERT_TRUE(list.file.Rewrite(tables));
    EXPECT_EQ(list.dir.Names(),
              (std::vector<std::string>{FileName, "RegeditX.dll.bak", "notes.txt"}));
    EXPECT_EQ(ReadBytes(list.dir / "RegeditX.dll.bak"), "backup");
    EXPECT_EQ(ReadBytes(list.path), Line("alt", "u", "p", 197) + Line("neu", "u", "p", 197));
}

TEST(ListFileRewrite, ReplacesTheTargetOfASymbolicLink) {
    SKIP_ON_WINDOWS("symbolic links");
    TempDir linkDir, targetDir;
    const fs::path target = targetDir / "liste.txt";
    WriteBytes(target, Line("alt", "u", "p", 197));
    ASSERT_EQ(::chmod(target.string().c_str(), 0640), 0);
    fs::create_symlink(target, linkDir / FileName);

    ListFile file(linkDir / FileName);
    EntryTables tables;
    ASSERT_EQ(file.Load(tables, Ring(), 197).outcome, Outcome::Complete);
    Save(tables, "neu", "u", "p", 197);
    ASSERT_TRUE(file.Rewrite(tables));
    EXPECT_TRUE(fs::is_symlink(linkDir / FileName));
    EXPECT_EQ(ReadBytes(target), Line("alt", "u", "p", 197) + Line("neu", "u", "p", 197));
    EXPECT_EQ(ModeOf(target), 0640u);
    EXPECT_EQ(targetDir.Names(), std::vector<std::string>{"liste.txt"});
    EXPECT_EQ(linkDir.Names(), std::vector<std::string>{FileName});
}

TEST(ListFileRewrite, CreatesAMissingDataDirectoryForItsOwnerOnly) {
    SKIP_ON_WINDOWS("permission bits and the umask; Windows: PrivateFilesTest");
    UmaskGuard mask(0);
    TempDir home;
    const fs::path directory = home / "share" / "riegelkammer";
    ListFile file(directory / FileName);
    EntryTables tables;
    ASSERT_EQ(file.Load(tables, Ring(), 197).outcome, Outcome::Complete);
    Save(tables, "neu", "u", "p", 197);
    const ListFile::RewriteResult result = file.Rewrite(tables);
    ASSERT_TRUE(result) << result.reason;
    EXPECT_EQ(ModeOf(directory), 0700u);
    EXPECT_EQ(ModeOf(directory / FileName), 0600u);
    EXPECT_EQ(ReadBytes(directory / FileName), Line("neu", "u", "p", 197));
}

TEST(ListFileRewrite, FailsBelowARegularFileAndChangesNothing) {
    for (const char* below : {"", "sub"}) {
        SCOPED_TRACE(below);
        ListDir list;
        const std::string old = Line("alt", "u", "p", 197);
        WriteBytes(list.path, old);
        EntryTables tables;
        list.Load(tables, 197);
        Save(tables, "neu", "u", "p", 197);

        ListFile blocked(list.path / below / FileName);
        const ListFile::RewriteResult result = blocked.Rewrite(tables);
        EXPECT_FALSE(result);
        EXPECT_FALSE(result.reason.empty());
        EXPECT_EQ(ReadBytes(list.path), old);
        EXPECT_EQ(list.dir.Names(), std::vector<std::string>{FileName});
    }
}

// ------------------------------------------------ failing system calls

namespace {

using Call = FakeFiles::Call;

const char* Name(Call call) {
    return FakeFiles::Name(call);
}

std::vector<std::string> Names(const std::vector<Call>& calls) {
    std::vector<std::string> names;
    for (Call c : calls) names.push_back(Name(c));
    return names;
}

int ErrorFor(Call call) {
    return call == Call::Write ? ENOSPC : EIO;
}

// What the window says of that error, written out.
std::string ReasonFor(Call call) {
    return call == Call::Write ? "Auf dem Datenträger ist kein Platz mehr frei."
                               : "Fehler beim Lesen oder Schreiben des Datenträgers.";
}

// The real calls, but the nth one fails (without doing its work; a failed
// close still releases the descriptor, as on Linux). Reads and writes take at
// most `chunk` bytes at a time, so that a failing one can strike part-way.
struct FailingOps : FakeFiles {
    explicit FailingOps(int failAt, std::size_t chunk = 16) {
        readChunk = writeChunk = chunk;
        if (failAt > 0) FailNth(failAt, ErrorFor);
    }
};

const std::string OldContent =
    Line("alt", "anna", "geheim", 197) + Line("zwei", "otto", "x-1", 205);
const std::string Stray = "RegeditX.dll.tmp.5";  // where .tmp.0 to .tmp.4 were taken

// A list directory holding the old list (or none) and a temporary file left
// by an earlier rewrite that was killed; the tables hold one more entry.
struct Scene {
    ListDir list;
    EntryTables tables;
    std::string newContent;

    explicit Scene(bool oldFile) {
        if (oldFile) {
            WriteBytes(list.path, OldContent);
            ::chmod(list.path.string().c_str(), 0640);
        }
        WriteBytes(list.dir / Stray, "half a list");
        list.Load(tables, 197);
        Save(tables, "neu", "nutzer", "Passwort-2024", 197);
        newContent = (oldFile ? OldContent : "") + Line("neu", "nutzer", "Passwort-2024", 197);
    }
};

}  // namespace

TEST(ListFileRewrite, MakesItsCallsInADurableOrder) {
    Scene scene(true);
    FailingOps ops(0);
    ASSERT_TRUE(ListFile(scene.list.path, ops).Rewrite(scene.tables));
    EXPECT_EQ(ops.written, scene.newContent);
    EXPECT_EQ(ReadBytes(scene.list.path), scene.newContent);

    // The orderings that keep the list whole: locked before anything is
    // cleared away or written; the data on the disk before the rename; the
    // rename before the directory's sync; unlocked only after all of it.
    const std::vector<Call>& calls = ops.calls;
    auto first = [&](Call call) {
        return std::find(calls.begin(), calls.end(), call) - calls.begin();
    };
    auto last = [&](Call call) {
        return calls.rend() - std::find(calls.rbegin(), calls.rend(), call) - 1;
    };
    const auto size = static_cast<std::ptrdiff_t>(calls.size());
    for (Call call : {Call::TryLock, Call::Unlink, Call::CreateTemp, Call::Write, Call::Sync,
                      Call::Rename, Call::SyncDirectory})
        ASSERT_LT(first(call), size) << Name(call) << " was not called";
    EXPECT_LT(first(Call::TryLock), first(Call::Unlink));
    EXPECT_LT(first(Call::TryLock), first(Call::CreateTemp));
    EXPECT_LT(last(Call::Write), first(Call::Sync));
    EXPECT_LT(last(Call::Sync), first(Call::Rename));
    EXPECT_LT(first(Call::Rename), first(Call::SyncDirectory));
    EXPECT_EQ(last(Call::Close), size - 1);  // the lock goes last
    EXPECT_LT(last(Call::SyncDirectory), last(Call::Close));
}

TEST(ListFileRewrite, AFailingCallLeavesTheOldFileOrReportsTheNewOne) {
    for (bool oldFile : {true, false}) {
        // Which calls a rewrite makes here, in order.
        std::vector<Call> sequence;
        {
            Scene scene(oldFile);
            FailingOps counting(0);
            ASSERT_TRUE(ListFile(scene.list.path, counting).Rewrite(scene.tables));
            sequence = counting.calls;
        }
        ASSERT_GT(sequence.size(), 6u);
        // The call that removes the leftover, counted from 1: the first removal.
        const std::size_t swept =
            std::find(sequence.begin(), sequence.end(), Call::Unlink) - sequence.begin() + 1;
        ASSERT_LT(swept, sequence.size());

        for (std::size_t n = 1; n <= sequence.size(); ++n) {
            const Call failing = sequence[n - 1];
            SCOPED_TRACE(testing::Message() << (oldFile ? "old file" : "no file") << ", call " << n
                                            << " (" << Name(failing) << ") fails");
            Scene scene(oldFile);
            const std::vector<std::string> namesBefore = scene.list.dir.Names();
            FailingOps ops(static_cast<int>(n));
            const ListFile::RewriteResult result =
                ListFile(scene.list.path, ops).Rewrite(scene.tables);

            if (result) {
                // Only something that a save can do without failed: clearing
                // away, the early start of the disk, a look that is taken
                // again, the unlocking after everything was done. Or the
                // directory's sync: the rename has happened, and the rewrite
                // says that it may not be durable.
                EXPECT_EQ(ReadBytes(scene.list.path), scene.newContent);
                EXPECT_EQ(result.durable, failing != Call::SyncDirectory);
                EXPECT_TRUE(failing != Call::CreateTemp && failing != Call::Write &&
                            failing != Call::Sync && failing != Call::Rename &&
                            failing != Call::OpenLockFile && failing != Call::TryLock)
                    << "a save went on past a failed " << Name(failing);
                if (failing != Call::Unlink && failing != Call::LinkStatus) {
                    EXPECT_EQ(scene.list.dir.Names(), std::vector<std::string>{FileName});
                }
                continue;
            }
            EXPECT_TRUE(Contains(result.reason, ReasonFor(failing))) << result.reason;
            EXPECT_TRUE(result.durable);
            // What the killed save left is cleared away before writing; no
            // temporary file of ours is left.
            std::vector<std::string> namesAfter = namesBefore;
            if (n > swept) std::erase(namesAfter, Stray);
            EXPECT_EQ(scene.list.dir.Names(), namesAfter);
            if (oldFile) {
                EXPECT_EQ(ReadBytes(scene.list.path), OldContent);
#ifndef _WIN32
                EXPECT_EQ(ModeOf(scene.list.path), 0640u);  // permission bits: POSIX only
#endif
            } else {
                EXPECT_FALSE(fs::exists(scene.list.path));
            }
        }
    }
}

// Every call before the temporary file is made, failing in turn: the rewrite
// either refuses and changes nothing, or (where the failing call only
// tidied or tightened) writes the whole list.
TEST(ListFileRewrite, AFailingLookAtALinkOrAMissingDataDirectoryLosesNothing) {
    struct Case {
        const char* what;
        bool link;          // the list is a symbolic link to a file beside it
        const char* below;  // directories to create between the scratch directory and the list
        Call exercised;     // a call this case must make
    };
    for (const Case& c : {Case{"link", true, "", Call::ReadLink},
                          Case{"no data directory", false, "a/b", Call::MakeDirectory}}) {
#ifdef _WIN32
        if (c.link) continue;  // symbolic links: POSIX only
#endif
        auto prepare = [&](ListDir& list) {
            const fs::path path = list.dir / c.below / FileName;
            if (c.link) {
                WriteBytes(list.dir / "real.list", OldContent);
                fs::create_symlink("real.list", path);
            }
            return path;
        };
        const std::string oldContent = c.link ? OldContent : "";
        const std::string newContent = oldContent + Line("neu", "u", "p", 197);
        // The calls a rewrite makes here before it creates its temporary file.
        std::vector<Call> before;
        {
            ListDir list;
            const fs::path path = prepare(list);
            EntryTables tables;
            ASSERT_TRUE(ListFile(path).Load(tables, Ring(), 197).Ok());
            FailingOps counting(0);
            ASSERT_TRUE(ListFile(path, counting).Rewrite(tables)) << c.what;
            for (Call call : counting.calls) {
                if (call == Call::CreateTemp) break;
                before.push_back(call);
            }
        }
        EXPECT_NE(std::find(before.begin(), before.end(), c.exercised), before.end())
            << c.what << ": " << testing::PrintToString(Names(before));

        int refused = 0;
        for (std::size_t n = 1; n <= before.size(); ++n) {
            SCOPED_TRACE(testing::Message()
                         << c.what << ", call " << n << " (" << Name(before[n - 1]) << ") fails");
            ListDir list;
            const fs::path path = prepare(list);
            EntryTables tables;
            ASSERT_TRUE(ListFile(path).Load(tables, Ring(), 197).Ok());
            Save(tables, "neu", "u", "p", 197);
            FailingOps ops(static_cast<int>(n));
            const ListFile::RewriteResult result = ListFile(path, ops).Rewrite(tables);
            if (c.link) {
                EXPECT_TRUE(fs::is_symlink(path));
            }
            if (result) {
                EXPECT_EQ(ReadBytes(path), newContent);
                continue;
            }
            ++refused;
            EXPECT_FALSE(result.reason.empty());
            if (c.link) {
                EXPECT_EQ(ReadBytes(list.dir / "real.list"), OldContent);
                EXPECT_EQ(list.dir.Names(), (std::vector<std::string>{FileName, "real.list"}));
            } else {
                EXPECT_FALSE(fs::exists(path));
            }
        }
        EXPECT_GT(refused, 0) << c.what;
    }
}

TEST(ListFileRewrite, ShortAndInterruptedWritesStillWriteEverything) {
    // One byte per call, and every third call interrupted by a signal.
    class Stuttering : public FakeFiles {
    public:
        long Write(int fd, const char* data, std::size_t size) override {
            if (++m_calls % 3 == 0) {
                errno = EINTR;
                return -1;
            }
            return FakeFiles::Write(fd, data, std::min<std::size_t>(size, 1));
        }

    private:
        int m_calls = 0;
    } ops;
    Scene scene(true);
    const ListFile::RewriteResult result = ListFile(scene.list.path, ops).Rewrite(scene.tables);
    ASSERT_TRUE(result) << result.reason;
    EXPECT_EQ(ReadBytes(scene.list.path), scene.newContent);
    EXPECT_EQ(scene.list.dir.Names(), std::vector<std::string>{FileName});
}

TEST(ListFileRewrite, AWriteThatMakesNoProgressFailsAsAFullDisk) {
    class Stalling : public FakeFiles {
    public:
        long Write(int fd, const char* data, std::size_t size) override {
            if (++m_calls == 3) return 0;
            return FakeFiles::Write(fd, data, std::min<std::size_t>(size, 10));
        }

    private:
        int m_calls = 0;
    } ops;
    Scene scene(true);
    const ListFile::RewriteResult result = ListFile(scene.list.path, ops).Rewrite(scene.tables);
    EXPECT_FALSE(result);
    EXPECT_TRUE(Contains(result.reason, "Auf dem Datenträger ist kein Platz mehr frei."))
        << result.reason;
    EXPECT_EQ(ReadBytes(scene.list.path), OldContent);
    // The leftover of the killed save went before writing; nothing of ours stays.
    EXPECT_EQ(scene.list.dir.Names(), std::vector<std::string>{FileName});
}

// Longer than any buffer a rewrite may write through: 1,001 rows of long
// fields, then an unread rest that is one overlong line.
TEST(ListFileRewrite, ALargeListIsWrittenExactlyOrNotAtAll) {
    ListDir list;
    std::string content;
    for (int i = 0; i < EntryTables::Rows; ++i) {
        std::string field;
        for (int k = 0; k < 100; ++k) field.push_back(testsupport::Alphabet()[(i + k) % 78]);
        content += Line(field, field, field, 197);
    }
    const std::string rest = std::string(150000, 'Q') + "##" + std::string(70000, 'r') + "\r\n";
    content += rest;
    WriteBytes(list.path, content);

    auto tables = std::make_unique<EntryTables>();
    ASSERT_EQ(list.file.Load(*tables, Ring(), 197).outcome, Outcome::StoppedFull);
    EXPECT_EQ(tables->UnreadRest(), rest);
    ASSERT_TRUE(list.file.Rewrite(*tables));
    EXPECT_EQ(ReadBytes(list.path), content);

    ASSERT_TRUE(tables->DeleteEntry(500));
    const std::string changed = content.substr(0, 500 * 306) + content.substr(501 * 306);

    FailingOps counting(0, 4096);
    ASSERT_TRUE(ListFile(list.path, counting).Rewrite(*tables));
    EXPECT_EQ(ReadBytes(list.path), changed);
    EXPECT_EQ(counting.written, changed);

    ASSERT_TRUE(list.file.Load(*tables, Ring(), 197).Ok());
    Save(*tables, "x", "y", "z", 197);  // the list is full: nothing changes
    ASSERT_TRUE(tables->DeleteEntry(0));
    std::vector<std::size_t> writes;  // the numbers of the write calls, from 1
    for (std::size_t i = 0; i < counting.calls.size(); ++i)
        if (counting.calls[i] == Call::Write) writes.push_back(i + 1);
    ASSERT_GT(writes.size(), 2u);
    for (std::size_t n : {writes.front(), writes[writes.size() / 2], writes[writes.size() - 2]}) {
        FailingOps ops(static_cast<int>(n), 4096);
        EXPECT_FALSE(ListFile(list.path, ops).Rewrite(*tables)) << "call " << n;
        EXPECT_EQ(ReadBytes(list.path), changed) << "call " << n;
        EXPECT_EQ(list.dir.Names(), std::vector<std::string>{FileName}) << "call " << n;
    }
}

// An unlock of the user's own list looks at nothing but the file: no look
// at the path or its directory beforehand, and no read to find an end the
// size already told.
TEST(ListFileLoad, TheUsersOwnListIsOpenedStatedAndReadOnce) {
    ListDir list;
    WriteBytes(list.path, OldContent);
    EntryTables tables;
    FailingOps own(0, 1 << 20);
    ASSERT_TRUE(ListFile(list.path, own).Load(tables, Ring(), 197).Ok());
    EXPECT_EQ(own.calls,
              (std::vector<Call>{Call::OpenForReading, Call::FileStatus, Call::Read, Call::Close}));
    EXPECT_EQ(tables.LastRow(), 1);
}

// A link still gets its looks: followed by hand, by the rules of shared
// directories.
TEST(ListFileLoad, AListReachedByALinkIsLookedAtOnTheWay) {
#ifdef _WIN32
    SKIP_ON_WINDOWS("symbolic links");
#endif
    ListDir list;
    WriteBytes(list.path, OldContent);
    EntryTables tables;
    const fs::path link = list.dir / "link.list";
    fs::create_symlink(list.path, link);
    FailingOps linked(0, 1 << 20);
    ASSERT_TRUE(ListFile(link, linked).Load(tables, Ring(), 197).Ok());
    EXPECT_EQ(std::count(linked.calls.begin(), linked.calls.end(), Call::LinkStatus), 2);
    EXPECT_EQ(tables.LastRow(), 1);
}

TEST(ListFileLoad, AFailingCallWhileReadingLoadsNothingAndLeavesTheFileAlone) {
    // Which calls a load makes, reading 16 bytes at a time.
    std::vector<Call> sequence;
    {
        ListDir list;
        WriteBytes(list.path, OldContent);
        EntryTables tables;
        FailingOps counting(0);
        ASSERT_TRUE(ListFile(list.path, counting).Load(tables, Ring(), 197).Ok());
        sequence = counting.calls;
    }
    ASSERT_GE(std::count(sequence.begin(), sequence.end(), Call::Read), 3);

    for (std::size_t n = 1; n <= sequence.size(); ++n) {
        const Call failing = sequence[n - 1];
        SCOPED_TRACE(testing::Message() << "call " << n << " (" << Name(failing) << ") fails");
        ListDir list;
        WriteBytes(list.path, OldContent);
        EntryTables tables;
        list.Load(tables, 197);  // what an earlier unlock loaded
        FailingOps ops(static_cast<int>(n));
        const ListFile::LoadResult result = ListFile(list.path, ops).Load(tables, Ring(), 197);
        if (failing == Call::Close) {
            // Everything had been read.
            EXPECT_EQ(result.outcome, Outcome::Complete);
            EXPECT_EQ(tables.LastRow(), 1);
            continue;
        }
        EXPECT_EQ(result.outcome, Outcome::ReadFailed);
        EXPECT_TRUE(Contains(result.reason, "Fehler beim Lesen oder Schreiben des Datenträgers."))
            << result.reason;
        EXPECT_FALSE(tables.Loaded());
        EXPECT_EQ(tables.LastRow(), -1);
        Save(tables, "neu", "u", "p", 197);
        EXPECT_FALSE(list.file.Rewrite(tables));
        EXPECT_EQ(ReadBytes(list.path), OldContent);
    }
}

// --------------------------------------------------------------- location

#ifndef _WIN32
namespace {

std::string AccountHome() {
    const passwd* account = ::getpwuid(::getuid());
    return account != nullptr && account->pw_dir != nullptr ? account->pw_dir : "(no account)";
}

}  // namespace
#endif

TEST(ListFilePath, WinDirOrElseThePerUserDataDirectory) {
#ifdef _WIN32
    SKIP_ON_WINDOWS("the place outside Windows; Windows has WindowsPlace's rule");
#else
    struct Case {
        std::optional<std::string> winDir, xdgDataHome, home;
        std::string expected;
    };
    const std::vector<Case> cases = {
        {"/win", "/xdg", "/home/u", "/win/RegeditX.dll"},
        {"/win/", std::nullopt, std::nullopt, "/win/RegeditX.dll"},
        {"", "/xdg", "/home/u", "/xdg/riegelkammer/RegeditX.dll"},
        {std::nullopt, "/xdg", "/home/u", "/xdg/riegelkammer/RegeditX.dll"},
        {std::nullopt, "/xdg/", "/home/u", "/xdg/riegelkammer/RegeditX.dll"},
        {std::nullopt, std::nullopt, "/home/u", "/home/u/.local/share/riegelkammer/RegeditX.dll"},
        {"", "", "/home/u", "/home/u/.local/share/riegelkammer/RegeditX.dll"},
        // A relative data directory is not a valid setting and is ignored.
        {std::nullopt, "rel/data", "/home/u", "/home/u/.local/share/riegelkammer/RegeditX.dll"},
        // Without a usable HOME the home directory is the user's account entry,
        // never a path that depends on the working directory.
        {std::nullopt, std::nullopt, std::nullopt,
         AccountHome() + "/.local/share/riegelkammer/RegeditX.dll"},
        {"", "", "", AccountHome() + "/.local/share/riegelkammer/RegeditX.dll"},
        {std::nullopt, std::nullopt, "rel/home",
         AccountHome() + "/.local/share/riegelkammer/RegeditX.dll"},
    };
    EnvGuard winDir("WinDir"), xdg("XDG_DATA_HOME"), home("HOME");
    for (const Case& c : cases) {
        winDir.Set(c.winDir);
        xdg.Set(c.xdgDataHome);
        home.Set(c.home);
        EXPECT_EQ(ListFile::Path().string(), c.expected)
            << "WinDir " << c.winDir.value_or("(unset)") << ", XDG_DATA_HOME "
            << c.xdgDataHome.value_or("(unset)") << ", HOME " << c.home.value_or("(unset)");
    }
#endif
}

TEST(ListFilePath, WithoutAnAbsoluteHomeOrAccountDirectoryTheRoot) {
    SKIP_ON_WINDOWS("the place outside Windows; Windows has WindowsPlace's rule");
    FakeFiles ops;
    for (const char* unset : {"WinDir", "XDG_DATA_HOME"}) ops.environment[unset] = std::nullopt;
    struct Case {
        std::optional<std::string> home;
        std::string account, expected;
    };
    const std::vector<Case> cases = {
        {"/h", "/a", "/h/.local/share/riegelkammer/RegeditX.dll"},
        {std::nullopt, "/a", "/a/.local/share/riegelkammer/RegeditX.dll"},
        {"h", "/a", "/a/.local/share/riegelkammer/RegeditX.dll"},
        {std::nullopt, "", "/.local/share/riegelkammer/RegeditX.dll"},
        {"h", "a", "/.local/share/riegelkammer/RegeditX.dll"},
    };
    for (const Case& c : cases) {
        ops.environment["HOME"] = c.home;
        ops.accountHome = c.account;
        EXPECT_EQ(ListFile::Path(ops).string(), c.expected)
            << "HOME " << c.home.value_or("(unset)") << ", account " << c.account;
    }
}
