// Where the list lives on Windows, and how an old list gets there: WinDir
// only where it names another folder than the system's Windows folder, else
// the user's local application data; an old list in the Windows folder, or
// the virtualized copy of it, copied once, read and never changed. The
// system's folders are stand-ins in temporary directories (real files,
// real calls otherwise), so that the rule is tested on every system; the
// real folders have a case of their own.

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "CoreTestSupport.h"
#include "store/FileOps.h"
#include "store/ListFile.h"
#include "store/Utf8Path.h"
#include "store/WindowsPlace.h"

namespace fs = std::filesystem;
using testsupport::Line;
using testsupport::ReadBytes;
using testsupport::Ring;
using testsupport::TempDir;
using testsupport::WriteBytes;
using Outcome = WindowsPlace::TakeOver::Outcome;

namespace {

constexpr const char* FileName = "RegeditX.dll";

// A Windows of its own: its Windows folder, the user's local application
// data and WinDir, each in a temporary directory.
class WindowsLike : public FileOps {
public:
    explicit WindowsLike(const fs::path& root)
        : windows(root / "Windows"), local(root / "Local"), runtime(root / "Sperren") {
        fs::create_directories(windows);
        fs::create_directories(local);
    }
    std::string WindowsFolder() override { return Utf8Path::ToText(windows); }
    std::string LocalAppData() override { return Utf8Path::ToText(local); }
    std::optional<std::string> Environment(const std::string& name) override {
        if (name == "WinDir") return winDir;
        // The locks of the takeover's save kept apart from the user's.
        if (name == "XDG_RUNTIME_DIR") return Utf8Path::ToText(runtime);
        return FileOps::Environment(name);
    }

    fs::path OwnPlace() const { return local / "Riegelkammer" / FileName; }
    fs::path VirtualStore() const {
        return local / "VirtualStore" / windows.relative_path() / FileName;
    }

    fs::path windows;
    fs::path local;
    fs::path runtime;
    std::optional<std::string> winDir;
};

std::string Spelled(const fs::path& path, const std::string& tail = "") {
    return Utf8Path::ToText(path) + tail;
}

}  // namespace

TEST(WindowsPlace, WinDirOnlyWhereItIsNotTheSystemsWindowsFolder) {
    TempDir root;
    WindowsLike ops(root.Path());
    const fs::path other = root / "Eigene Liste";
    fs::create_directory(other);
    const std::string windows = Spelled(ops.windows);
    struct Case {
        const char* what;
        std::optional<std::string> winDir;
        fs::path expected;
    };
    std::vector<Case> cases = {
        {"WinDir unset", std::nullopt, ops.OwnPlace()},
        {"WinDir empty", "", ops.OwnPlace()},
        {"WinDir the Windows folder", windows, ops.OwnPlace()},
        {"WinDir the Windows folder with a separator", Spelled(ops.windows / ""), ops.OwnPlace()},
        {"WinDir the Windows folder by another way",
         Spelled(root.Path() / "Local" / ".." / "Windows"), ops.OwnPlace()},
        {"WinDir another folder", Spelled(other), other / FileName},
        {"WinDir another folder, not made yet", Spelled(root / "neu"), root / "neu" / FileName},
    };
#ifdef _WIN32
    std::string upper = windows;
    for (char& ch : upper) ch = ch >= 'a' && ch <= 'z' ? static_cast<char>(ch - 'a' + 'A') : ch;
    cases.push_back({"WinDir the Windows folder in capitals", upper, ops.OwnPlace()});
#endif
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ops.winDir = c.winDir;
        EXPECT_EQ(WindowsPlace::ListPath(ops), c.expected);
        EXPECT_EQ(ListFile::Path(ops), c.expected);
    }

    // Where the Windows folder cannot be looked at, its name decides, as
    // Windows compares names.
    ops.windows = root / "Fehlt" / "Windows";
    ops.winDir = Spelled(root / "Fehlt" / "windows" / "");
    EXPECT_EQ(WindowsPlace::ListPath(ops), ops.OwnPlace());
    ops.winDir = Spelled(root / "Fehlt" / "Windows2");
    EXPECT_EQ(WindowsPlace::ListPath(ops), root / "Fehlt" / "Windows2" / FileName);
}

TEST(WindowsPlace, NoWindowsFolderNoWindowsRule) {
    class Elsewhere : public FileOps {
    public:
        std::string WindowsFolder() override { return {}; }
    } ops;
    EXPECT_EQ(WindowsPlace::ListPath(ops), std::nullopt);
    const WindowsPlace::TakeOver taken = WindowsPlace::TakeOverOldList(ops, ListFile::Path(ops));
    EXPECT_EQ(taken.outcome, Outcome::Nothing);
}

TEST(WindowsPlace, AnOldListIsCopiedOnceAndNeverChanged) {
    const std::string virtualized = Line("Virtuell", "u", "p", 197) + "Rest ohne Zeilenende";
    const std::string inWindows = Line("Windows", "u", "p", 197) + "\n\r\nzweiter Rest\r";
    const std::string already = Line("Schon da", "u", "p", 197);
    struct Case {
        const char* what;
        std::optional<std::string> virtualStore, windowsFolder, ownPlace;
        bool winDirElsewhere = false;
        Outcome outcome;
        std::optional<std::string> expected;  // what the own place holds then
        bool fromVirtualStore = false;
    };
    const std::vector<Case> cases = {
        {"only the virtualized copy", virtualized, std::nullopt, std::nullopt, false,
         Outcome::Copied, virtualized, true},
        {"only the list in the Windows folder", std::nullopt, inWindows, std::nullopt, false,
         Outcome::Copied, inWindows, false},
        {"both: the virtualized copy, which the old program read", virtualized, inWindows,
         std::nullopt, false, Outcome::Copied, virtualized, true},
        {"an empty old list", std::nullopt, "", std::nullopt, false, Outcome::Copied, "", false},
        {"no old list", std::nullopt, std::nullopt, std::nullopt, false, Outcome::Nothing,
         std::nullopt},
        {"a list in its place already", virtualized, inWindows, already, false, Outcome::Nothing,
         already},
        {"WinDir names another folder", virtualized, inWindows, std::nullopt, true,
         Outcome::Nothing, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir root;
        WindowsLike ops(root.Path());
        if (c.winDirElsewhere) ops.winDir = Spelled(root / "anderswo");
        if (c.virtualStore) {
            fs::create_directories(ops.VirtualStore().parent_path());
            WriteBytes(ops.VirtualStore(), *c.virtualStore);
        }
        if (c.windowsFolder) WriteBytes(ops.windows / FileName, *c.windowsFolder);
        if (c.ownPlace) {
            fs::create_directories(ops.OwnPlace().parent_path());
            WriteBytes(ops.OwnPlace(), *c.ownPlace);
        }

        const fs::path list = ListFile::Path(ops);
        const WindowsPlace::TakeOver taken = WindowsPlace::TakeOverOldList(ops, list);
        EXPECT_EQ(taken.outcome, c.outcome);
        if (c.expected) {
            EXPECT_EQ(ReadBytes(ops.OwnPlace()), *c.expected);
        } else {
            EXPECT_FALSE(fs::exists(ops.OwnPlace()));
        }
        if (c.outcome == Outcome::Copied) {
            const fs::path from = c.fromVirtualStore ? ops.VirtualStore() : ops.windows / FileName;
            EXPECT_EQ(taken.from, from);
            EXPECT_EQ(taken.to, ops.OwnPlace());
            // Told where it came from and where it lives now.
            EXPECT_EQ(taken.message, "Die bisherige Liste\n" + Utf8Path::ToText(from) +
                                         "\nwurde übernommen. Sie liegt jetzt in\n" +
                                         Utf8Path::ToText(ops.OwnPlace()) +
                                         "\nund wird nur noch dort gespeichert; die alte Datei "
                                         "bleibt unverändert.");
        } else {
            EXPECT_EQ(taken.message, "");
        }
        // Read, never changed.
        if (c.virtualStore) {
            EXPECT_EQ(ReadBytes(ops.VirtualStore()), *c.virtualStore);
        }
        if (c.windowsFolder) {
            EXPECT_EQ(ReadBytes(ops.windows / FileName), *c.windowsFolder);
        }

        // Once: the next start finds the list in its place.
        const WindowsPlace::TakeOver again = WindowsPlace::TakeOverOldList(ops, list);
        EXPECT_EQ(again.outcome, Outcome::Nothing);
        EXPECT_EQ(again.message, "");
    }
}

// After the takeover the list is read and saved in its new place, and the
// old one stays as it was: nothing is written into the Windows folder.
TEST(WindowsPlace, TheTakenOverListIsSavedInItsNewPlaceOnly) {
    TempDir root;
    WindowsLike ops(root.Path());
    const std::string old = Line("Alt", "u", "p", 197);
    WriteBytes(ops.windows / FileName, old);
    const fs::path list = ListFile::Path(ops);
    ASSERT_EQ(WindowsPlace::TakeOverOldList(ops, list).outcome, Outcome::Copied);

    ListFile file(list, ops);
    EntryTables tables;
    ASSERT_TRUE(file.Load(tables, Ring(), 197).Ok());
    ASSERT_EQ(tables.LastRow(), 0);
    EXPECT_EQ(tables.Name(0), "Alt");
    testsupport::Save(tables, "Neu", "u", "p", 197);
    const ListFile::RewriteResult saved = file.Rewrite(tables);
    ASSERT_TRUE(saved) << saved.reason;
    EXPECT_EQ(ReadBytes(list), old + Line("Neu", "u", "p", 197));
    EXPECT_EQ(ReadBytes(ops.windows / FileName), old);
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(ops.windows))
        names.push_back(Utf8Path::ToText(entry.path().filename()));
    EXPECT_EQ(names, std::vector<std::string>{FileName});
}

// An old list that cannot be read is left where it is, and the user is
// told; the next start tries again.
TEST(WindowsPlace, AnOldListThatCannotBeReadIsNamedAndLeftAlone) {
    TempDir root;
    WindowsLike ops(root.Path());
    fs::create_directory(ops.windows / FileName);  // no file to be read
    const fs::path list = ListFile::Path(ops);
    const WindowsPlace::TakeOver taken = WindowsPlace::TakeOverOldList(ops, list);
    EXPECT_EQ(taken.outcome, Outcome::Failed);
    EXPECT_EQ(taken.from, ops.windows / FileName);
    EXPECT_EQ(taken.message, "Die bisherige Liste\n" + Utf8Path::ToText(ops.windows / FileName) +
                                 "\nkonnte nicht übernommen werden und bleibt unverändert.\n"
                                 "Der Pfad ist ein Verzeichnis und keine Datei.");
    EXPECT_FALSE(fs::exists(list));
    EXPECT_TRUE(fs::is_directory(ops.windows / FileName));
    EXPECT_EQ(WindowsPlace::TakeOverOldList(ops, list).outcome, Outcome::Failed);
}

// The system's own folders: on Windows WinDir names the Windows folder, so
// the list lives in the local application data; elsewhere there is no
// Windows folder and the rule of the system applies.
TEST(WindowsPlace, TheSystemsOwnFolders) {
    FileOps& ops = FileOps::System();
#ifdef _WIN32
    ASSERT_FALSE(ops.WindowsFolder().empty());
    ASSERT_FALSE(ops.LocalAppData().empty());
    const std::optional<std::string> winDir = ops.Environment("WinDir");
    ASSERT_TRUE(winDir && !winDir->empty()) << "Windows sets WinDir";
    EXPECT_EQ(ListFile::Path(ops),
              Utf8Path::ToPath(ops.LocalAppData()) / "Riegelkammer" / FileName);
#else
    EXPECT_EQ(ops.WindowsFolder(), "");
    EXPECT_EQ(ops.LocalAppData(), "");
    EXPECT_EQ(WindowsPlace::ListPath(ops), std::nullopt);
#endif
}
