// Two processes saving into one list at the same time, as two windows of
// the user would: each save waits for the other's, reads what it wrote and
// adds to it, and none is lost. On Windows a replace also meets the handles
// the other process holds open to look at the list, and tries again.

#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "ChildProcess.h"
#include "CoreTestSupport.h"
#include "store/ListFile.h"
#include "store/Utf8Path.h"

namespace fs = std::filesystem;
using testsupport::Line;
using testsupport::ReadBytes;
using testsupport::Ring;
using testsupport::TempDir;
using testsupport::WriteBytes;

TEST(SavesSideBySide, TwoProcessesSaving150EntriesEachLoseNone) {
    constexpr int Each = 150;
    TempDir root;
    const fs::path folder = root.Path() / fs::path(u8"Müller");
    ASSERT_TRUE(fs::create_directory(folder));
    const fs::path list = folder / "RegeditX.dll";
    std::string before;
    for (int row = 0; row < 5; ++row)
        before += Line(testsupport::Numbered("Vorher", row), "u", "p", 197);
    WriteBytes(list, before);

    const fs::path saver = ChildProcess::Beside("list_saver");
    const std::array<std::string, 2> prefixes = {"Aa", "Bb"};
    {
        ChildProcess first(saver, {Utf8Path::ToText(list), prefixes[0], std::to_string(Each),
                                   Utf8Path::ToText(root / prefixes[0])});
        ChildProcess second(saver, {Utf8Path::ToText(list), prefixes[1], std::to_string(Each),
                                    Utf8Path::ToText(root / prefixes[1])});
        ASSERT_TRUE(first.Started() && second.Started()) << saver;
        EXPECT_EQ(first.Wait(), 0) << "a save of the first process failed";
        EXPECT_EQ(second.Wait(), 0) << "a save of the second process failed";
    }

    // Every entry is in the list once, after the rows that were there.
    EXPECT_TRUE(ReadBytes(list).starts_with(before));
    EntryTables tables;
    ASSERT_TRUE(ListFile(list).Load(tables, Ring(), 197).Ok());
    std::multiset<std::string> names;
    for (int row = 0; row <= tables.LastRow(); ++row) names.insert(std::string(tables.Name(row)));
    for (const std::string& prefix : prefixes) {
        std::istringstream report(ReadBytes(root / prefix));
        int reported = 0;
        for (std::string name; std::getline(report, name); ++reported)
            EXPECT_EQ(names.count(name), 1u) << name;
        EXPECT_EQ(reported, Each) << prefix;
        for (int i = 0; i < Each; ++i)
            EXPECT_EQ(names.count(testsupport::Numbered(prefix.c_str(), i)), 1u) << prefix << i;
    }
    EXPECT_EQ(tables.LastRow() + 1, 5 + 2 * Each);
    std::vector<std::string> left;
    for (const auto& entry : fs::directory_iterator(folder))
        left.push_back(Utf8Path::ToText(entry.path().filename()));
    EXPECT_EQ(left, std::vector<std::string>{"RegeditX.dll"});
}
