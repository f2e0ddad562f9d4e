// A list in a folder whose name is more than ASCII, as "Müller" or a user
// profile like C:\Users\Jürgen: found, read, saved, its leftovers cleared
// and its name told as it is spelled. On Windows every name passes from
// UTF-8 to UTF-16 and back; the folders here are made by the standard
// library's own char8_t paths, not by the store's conversion.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "CoreTestSupport.h"
#include "ModelScene.h"
#include "store/FileOps.h"
#include "store/ListFile.h"
#include "store/Utf8Path.h"

namespace fs = std::filesystem;
using testsupport::Line;
using testsupport::ReadBytes;
using testsupport::Ring;
using testsupport::TempDir;
using testsupport::WriteBytes;

namespace {

constexpr const char* FileName = "RegeditX.dll";

// The names in a folder, as paths: compared with what char8_t spells.
std::vector<fs::path> Entries(const fs::path& folder) {
    std::vector<fs::path> names;
    for (const auto& entry : fs::directory_iterator(folder))
        names.push_back(entry.path().filename());
    std::sort(names.begin(), names.end());
    return names;
}

// A folder of that name in root.
fs::path MadeFolder(const TempDir& root, const char8_t* name) {
    const fs::path folder = root.Path() / fs::path(name);
    EXPECT_TRUE(fs::create_directory(folder)) << folder;
    return folder;
}

}  // namespace

TEST(NonAsciiFolder, AListInMuellerLoadsAndSaves) {
    TempDir root;
    const fs::path folder = MadeFolder(root, u8"Müller");
    const fs::path list = folder / FileName;
    const std::string old = Line("Bank", "anna", "k-4711", 197);
    WriteBytes(list, old);
    // What a killed save left, in the folder of more than ASCII.
    WriteBytes(folder / "RegeditX.dll.tmp.3", "halb");

    ListFile file(list);
    EntryTables tables;
    const ListFile::LoadResult loaded = file.Load(tables, Ring(), 197);
    ASSERT_EQ(loaded.outcome, ListFile::LoadResult::Outcome::Complete) << loaded.reason;
    ASSERT_EQ(tables.LastRow(), 0);
    EXPECT_EQ(tables.Name(0), "Bank");
    testsupport::Save(tables, "Neu", "u", "p", 197);
    const ListFile::RewriteResult saved = file.Rewrite(tables);
    ASSERT_TRUE(saved) << saved.reason;
    EXPECT_EQ(ReadBytes(list), old + Line("Neu", "u", "p", 197));
    // Nothing made under a misspelled name beside it, the leftover gone.
    EXPECT_EQ(Entries(root.Path()), std::vector<fs::path>{fs::path(u8"Müller")});
    EXPECT_EQ(Entries(folder), std::vector<fs::path>{FileName});
}

// The model names the list as it is spelled, in UTF-8 as the window shows it.
TEST(NonAsciiFolder, TheModelNamesTheListAsItIsSpelled) {
    TempDir root;
    const fs::path list = MadeFolder(root, u8"Müller") / FileName;
    WriteBytes(list, Line("Bank", "u", "p", modelscene::Key197) + "kaputt\r\n");
    Form1Model model(list);
    modelscene::Fields fields(model);
    fields.TypeMaster("abc");
    const Form1Model::Result unlocked = model.Unlock();
    ASSERT_EQ(unlocked.outcome, modelscene::Outcome::Done) << unlocked.message;
    const std::u8string spelled = list.u8string();
    EXPECT_TRUE(unlocked.note.ends_with(
        "\n" + std::string(reinterpret_cast<const char*>(spelled.data()), spelled.size())))
        << unlocked.note;
    const Form1Model::Result saved = fields.Save("Neu", "u", "p");
    EXPECT_EQ(saved.outcome, modelscene::Outcome::Done) << saved.message;
    EXPECT_EQ(modelscene::Names(model), (std::vector<std::string>{"Bank", "Neu"}));
}

// WinDir, the locks' folder and the profile in a folder named "Jürgen", as
// the environment and the system give them (UTF-8 from the seam).
TEST(NonAsciiFolder, AProfileNamedJuergenHoldsTheListAndItsLocks) {
    TempDir root;
    const fs::path profile = MadeFolder(root, u8"Jürgen");
    class Profile : public FileOps {
    public:
        explicit Profile(fs::path home) : m_home(std::move(home)) {}
        std::optional<std::string> Environment(const std::string& name) override {
            if (name == "WinDir") return Utf8Path::ToText(m_home / "Liste");
            if (name == "XDG_RUNTIME_DIR") return Utf8Path::ToText(m_home / "Laufzeit");
            return FileOps::Environment(name);
        }
        std::string LocalAppData() override {
            return WindowsFolder().empty() ? "" : Utf8Path::ToText(m_home / "Local");
        }

    private:
        fs::path m_home;
    } ops(profile);

    const fs::path list = ListFile::Path(ops);
    EXPECT_EQ(list, profile / "Liste" / FileName);
    ListFile file(list, ops);
    EntryTables tables;
    ASSERT_TRUE(file.Load(tables, Ring(), 197).Ok());
    testsupport::Save(tables, "Neu", "u", "p", 197);
    const ListFile::RewriteResult saved = file.Rewrite(tables);
    ASSERT_TRUE(saved) << saved.reason;
    EXPECT_EQ(ReadBytes(profile / "Liste" / FileName), Line("Neu", "u", "p", 197));
    EXPECT_EQ(Entries(root.Path()), std::vector<fs::path>{fs::path(u8"Jürgen")});
    EXPECT_EQ(Entries(profile), (std::vector<fs::path>{"Laufzeit", "Liste"}));
    EXPECT_EQ(Entries(profile / "Laufzeit"), std::vector<fs::path>{"riegelkammer"});
}
