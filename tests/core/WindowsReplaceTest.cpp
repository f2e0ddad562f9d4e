// Windows only: a file cannot be replaced while another program holds it
// open (on Windows any handle; under Wine one that does not share its
// deletion). A save tries again for about a second, and where the other
// handle stays, fails with the reason and leaves the list as it was.

#include <gtest/gtest.h>
#include <windows.h>

#include <filesystem>
#include <string>

#include "CoreTestSupport.h"
#include "FakeFiles.h"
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

// Another program's handle to the list, which it lets go of while the save
// waits (or never); the wait itself takes no time.
class HeldOpen : public FakeFiles {
public:
    HeldOpen(const fs::path& file, bool letGo) : m_letGo(letGo) {
        fastClock = true;
        m_held = CreateFileW(file.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                             FILE_ATTRIBUTE_NORMAL, nullptr);
    }
    ~HeldOpen() override { LetGo(); }
    bool Held() const { return m_held != INVALID_HANDLE_VALUE; }
    void Pause(std::chrono::milliseconds duration) override {
        FakeFiles::Pause(duration);
        if (m_letGo) LetGo();
    }

private:
    void LetGo() {
        if (Held()) CloseHandle(m_held);
        m_held = INVALID_HANDLE_VALUE;
    }
    HANDLE m_held = INVALID_HANDLE_VALUE;
    bool m_letGo;
};

}  // namespace

TEST(WindowsReplace, ASaveWaitsForAnotherHandleToTheListAndGivesUpAfterASecond) {
    const std::string old = Line("Alt", "u", "p", 197);
    for (bool letGo : {true, false}) {
        SCOPED_TRACE(letGo ? "the other program lets go" : "the other program holds on");
        TempDir dir;
        const fs::path list = dir / "RegeditX.dll";
        WriteBytes(list, old);
        EntryTables tables;
        ASSERT_TRUE(ListFile(list).Load(tables, Ring(), 197).Ok());
        testsupport::Save(tables, "Neu", "u", "p", 197);

        HeldOpen ops(list, letGo);
        ASSERT_TRUE(ops.Held());
        const ListFile::RewriteResult saved = ListFile(list, ops).Rewrite(tables);
        EXPECT_GT(ops.pauses, 0) << "the replace did not meet the other handle";
        if (letGo) {
            ASSERT_TRUE(saved) << saved.reason;
            EXPECT_EQ(ReadBytes(list), old + Line("Neu", "u", "p", 197));
        } else {
            EXPECT_FALSE(saved);
            EXPECT_TRUE(saved.reason.starts_with(
                "Die neue Fassung konnte nicht an die Stelle der Liste treten: "))
                << saved.reason;
            EXPECT_EQ(ReadBytes(list), old);
            // About a second of waiting, in pauses of at most 16 ms.
            EXPECT_GE(ops.pauses, 1000 / 16);
        }
        EXPECT_EQ(dir.Names(), std::vector<std::string>{"RegeditX.dll"});
    }
}
