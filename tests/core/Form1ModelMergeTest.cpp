// Two windows on one list, and other programs that change it: every save and
// delete goes into the list as it is on disk at that moment, and the window
// says so once when somebody else had changed it.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "CoreTestSupport.h"
#include "model/Form1Model.h"

namespace fs = std::filesystem;
using testsupport::Line;
using testsupport::ReadBytes;
using testsupport::TempDir;
using testsupport::WriteBytes;
using Outcome = Form1Model::Result::Outcome;

namespace {

constexpr int Key = 197;  // "abc"
constexpr int OtherKey = 205;

// Written out, so that a slip in the program's own texts shows.
const std::string Changed =
    "Die Liste wurde inzwischen außerhalb dieses Fensters geändert und neu eingelesen.";
const std::string ChangedAndSaved =
    Changed + " Ihre Änderung wurde darin übernommen und gespeichert.";
const std::string AlreadyDeleted = Changed + " Der Eintrag war bereits gelöscht.";

// One window: its model, unlocked with "abc", typed into key by key.
struct Window {
    Form1Model model;

    explicit Window(const fs::path& path) : model(path) {
        std::string master;
        for (char ch : std::string("abc")) {
            model.KeyPress(EditField::Text1, static_cast<unsigned char>(ch), !master.empty());
            master.push_back(ch);
        }
        EXPECT_EQ(model.Unlock().outcome, Outcome::Done);
    }
    Form1Model::Result Save(const std::string& name) {
        for (int column = 0; column < EntryTables::Columns; ++column) {
            for (std::size_t n = 1; n <= name.size(); ++n)
                model.NewEntryTextChanged(column, name.substr(0, n));
        }
        return model.SaveEntry(name, name, name);
    }
    int RowOf(const std::string& name) const {
        const std::vector<std::string_view> names = model.Names();
        const auto found = std::find(names.begin(), names.end(), name);
        return found == names.end() ? -1 : static_cast<int>(found - names.begin());
    }
    Form1Model::Result Delete(const std::string& name) { return model.DeleteEntry(RowOf(name)); }
};

int Count(const std::string& text, const std::string& part) {
    int count = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++count;
    return count;
}

const std::string ForeignRow = Line("fremd", "f", "f", OtherKey);
const std::string UnreadRest = "kaputt\r\nrest##x##y\r\n";

}  // namespace

TEST(Form1ModelMerge, TwoWindowsInterleavedInEveryOrderLoseNothing) {
    // Each window saves one entry and deletes entries that were there when
    // both unlocked, one of them even both windows. In every order the file
    // ends with each saved entry once, the deleted ones gone, the row of
    // another key and the unread rest as they were; each window says once
    // when it found the list changed, and a delete of an entry gone already
    // says that too.
    enum class Op { ASavesA, BSavesB, ADeletesOld1, BDeletesOld1, BDeletesOld2 };
    std::vector<Op> ops = {Op::ASavesA, Op::BSavesB, Op::ADeletesOld1, Op::BDeletesOld1,
                           Op::BDeletesOld2};
    const std::string old1 = Line("alt1", "u", "p", Key);
    const std::string old2 = Line("alt2", "u", "p", Key);
    int orders = 0;
    do {
        SCOPED_TRACE(testing::Message() << "order " << orders);
        TempDir dir;
        const fs::path path = dir / "RegeditX.dll";
        WriteBytes(path, old1 + ForeignRow + old2 + UnreadRest);
        Window a(path), b(path);
        bool aStale = false, bStale = false;  // the other wrote since this one read
        bool old1Gone = false;
        for (Op op : ops) {
            Window& window = op == Op::ASavesA || op == Op::ADeletesOld1 ? a : b;
            bool& stale = &window == &a ? aStale : bStale;
            bool& otherStale = &window == &a ? bStale : aStale;
            Form1Model::Result result;
            bool deletedNothing = false;
            switch (op) {
                case Op::ASavesA:
                    result = window.Save("AusA");
                    break;
                case Op::BSavesB:
                    result = window.Save("AusB");
                    break;
                case Op::ADeletesOld1:
                case Op::BDeletesOld1:
                    // A window that read the list again no longer offers it.
                    if (window.RowOf("alt1") < 0) continue;
                    deletedNothing = old1Gone;
                    result = window.Delete("alt1");
                    old1Gone = true;
                    break;
                case Op::BDeletesOld2:
                    result = window.Delete("alt2");
                    break;
            }
            EXPECT_EQ(result.outcome, Outcome::Done) << result.message;
            EXPECT_EQ(result.reloaded, stale);
            // Nothing failed: news only, with the information icon.
            EXPECT_EQ(result.message, "");
            EXPECT_EQ(result.warning, "");
            EXPECT_EQ(result.note, deletedNothing ? AlreadyDeleted
                                   : stale        ? ChangedAndSaved
                                                  : std::string());
            stale = false;  // read again, or up to date
            if (!deletedNothing) otherStale = true;
        }
        const std::string file = ReadBytes(path);
        EXPECT_EQ(Count(file, Line("AusA", "AusA", "AusA", Key)), 1) << file;
        EXPECT_EQ(Count(file, Line("AusB", "AusB", "AusB", Key)), 1) << file;
        EXPECT_EQ(Count(file, old1), 0) << file;
        EXPECT_EQ(Count(file, old2), 0) << file;
        EXPECT_EQ(Count(file, ForeignRow), 1) << file;
        EXPECT_TRUE(file.ends_with(UnreadRest)) << file;
        ++orders;
    } while (std::next_permutation(ops.begin(), ops.end()));
    EXPECT_EQ(orders, 120);
}

TEST(Form1ModelMerge, AnotherProgramsChangeIsReadAgainAndKept) {
    // Between unlock and save another program replaces the list (as an
    // editor or a file-sync tool does): nothing of its change is lost, the
    // names show what is there now, and the user is told once.
    const std::string old1 = Line("alt1", "u", "p", Key);
    const std::string old2 = Line("alt2", "u", "p", Key);
    const std::string added = Line("dazu", "d", "d", Key);
    const std::string garbage = "\x01\xff garbage without an end";
    const std::string mine = Line("meins", "meins", "meins", Key);
    struct Case {
        const char* what;
        std::string before;
        std::string after;  // what the other program leaves; nothing: it deletes the list
        std::string expected;
        std::vector<std::string_view> names;
    };
    const std::vector<Case> cases = {
        {"a row added",
         old1 + old2,
         old1 + old2 + added,
         old1 + old2 + added + mine,
         {"alt1", "alt2", "dazu", "meins"}},
        {"a row deleted", old1 + old2, old2, old2 + mine, {"alt2", "meins"}},
        {"garbage appended after a malformed line",
         old1 + UnreadRest,
         old1 + UnreadRest + garbage,
         old1 + mine + UnreadRest + garbage,
         {"alt1", "meins"}},
        {"the list deleted", old1 + old2, "", mine, {"meins"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        const fs::path path = dir / "RegeditX.dll";
        WriteBytes(path, c.before);
        Window window(path);
        if (c.after.empty()) {
            fs::remove(path);
        } else {
            WriteBytes(dir / "other.tmp", c.after);
            fs::rename(dir / "other.tmp", path);
        }
        const Form1Model::Result result = window.Save("meins");
        EXPECT_EQ(result.outcome, Outcome::Done);
        EXPECT_TRUE(result.NamesChanged());
        EXPECT_EQ(result.message, "");
        EXPECT_EQ(result.note, ChangedAndSaved);
        EXPECT_EQ(ReadBytes(path), c.expected);
        EXPECT_EQ(window.model.Names(), c.names);

        // The next save has nothing to tell.
        const Form1Model::Result next = window.Save("noch");
        EXPECT_EQ(next.outcome, Outcome::Done);
        EXPECT_EQ(next.message, "");
        EXPECT_EQ(next.note, "");
    }
}

TEST(Form1ModelMerge, AListReplacedByADirectoryIsAFailedSaveAndNothingIsWritten) {
    TempDir dir;
    const fs::path path = dir / "RegeditX.dll";
    WriteBytes(path, Line("alt1", "u", "p", Key));
    Window window(path);
    fs::remove(path);
    fs::create_directory(path);

    const Form1Model::Result result = window.Save("meins");
    EXPECT_EQ(result.outcome, Outcome::NotWritten);
    EXPECT_TRUE(result.message.starts_with("Die Liste konnte nicht gespeichert werden."))
        << result.message;
    EXPECT_TRUE(
        result.message.ends_with("Die Änderung bleibt vorgemerkt und wird beim nächsten "
                                 "erfolgreichen Speichern geschrieben."))
        << result.message;
    EXPECT_TRUE(fs::is_directory(path));
    // The entry stays pending, and the list shows it.
    EXPECT_EQ(window.model.PendingCount(), 1);
    EXPECT_EQ(window.model.Names(), (std::vector<std::string_view>{"alt1", "meins"}));
}

TEST(Form1ModelMerge, AListFullAfterReadingItAgainKeepsTheSavePendingAndShowsTheList) {
    TempDir dir;
    const fs::path path = dir / "RegeditX.dll";
    WriteBytes(path, Line("alt1", "u", "p", Key));
    Window window(path);
    std::string full;
    for (int row = 0; row < EntryTables::Rows; ++row) full += Line("x", "u", "p", Key);
    WriteBytes(dir / "other.tmp", full);
    fs::rename(dir / "other.tmp", path);

    const Form1Model::Result result = window.Save("meins");
    EXPECT_EQ(result.outcome, Outcome::Done);
    EXPECT_TRUE(result.NamesChanged());
    // Not failed, but not written either: the warning icon.
    EXPECT_EQ(result.message, "");
    EXPECT_EQ(result.warning, Changed +
                                  "\nDie Liste ist voll. Bitte löschen Sie zuerst einen Eintrag."
                                  "\nDie Änderung bleibt vorgemerkt und wird beim nächsten "
                                  "erfolgreichen Speichern geschrieben.");
    EXPECT_EQ(ReadBytes(path), full);
    EXPECT_EQ(window.model.Names().size(), static_cast<std::size_t>(EntryTables::Rows));
    EXPECT_EQ(window.model.PendingCount(), 1);
}

TEST(Form1ModelMerge, AListIsReadAgainWithTheKeyItWasReadWith) {
    // After a change of user the window still shows the last user's list
    // while the next master password is typed: a save then reads the list
    // again with the key of what is shown, not with the half-typed one.
    TempDir dir;
    const fs::path path = dir / "RegeditX.dll";
    WriteBytes(path, Line("alt1", "u", "p", Key));
    Window window(path);
    ASSERT_EQ(window.model.ChangeUser().outcome, Outcome::Done);
    window.model.KeyPress(EditField::Text1, 'x', false);
    window.model.KeyPress(EditField::Text1, 'y', true);
    WriteBytes(dir / "other.tmp", Line("alt1", "u", "p", Key) + Line("dazu", "d", "d", Key));
    fs::rename(dir / "other.tmp", path);

    const Form1Model::Result result = window.model.DeleteEntry(window.RowOf("alt1"));
    EXPECT_EQ(result.outcome, Outcome::Done);
    EXPECT_EQ(result.note, ChangedAndSaved);
    EXPECT_EQ(window.model.Names(), (std::vector<std::string_view>{"dazu"}));
    EXPECT_EQ(ReadBytes(path), Line("dazu", "d", "d", Key));
}
