// A save or delete the window could not write stays pending, whatever
// comes between: another program's change to the list, a status or read
// error in the check, a change of user and an unlock with any key. The next
// good save writes it, once; only the user's "Ja" at the end gives it up.

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "CoreTestSupport.h"
#include "ModelScene.h"
#include "store/SaveLock.h"

using namespace modelscene;
using testsupport::ReadBytes;

namespace {

constexpr int Key243 = 243;  // "xyz"

using Call = FakeFiles::Call;

// The shared fake, with time passing at once while a save waits.
struct Faults : FakeFiles {
    Faults() { fastClock = true; }
};

int Count(const std::string& text, const std::string& part) {
    int count = 0;
    for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++count;
    return count;
}

// As an editor writes: a new file in the list's place.
void WrittenElsewhere(const Scene& scene, const std::string& bytes) {
    WriteBytes(scene.dir / "other.tmp", bytes);
    std::filesystem::rename(scene.dir / "other.tmp", scene.path);
}

void ChangeUserAndUnlock(Scene& scene, const std::string& password) {
    scene.model.ChangeUser();
    scene.fields.master.clear();
    scene.fields.TypeMaster(password);
    ASSERT_EQ(scene.model.Unlock().outcome, Outcome::Done);
}

}  // namespace

TEST(PendingChanges, AFailedSaveOrDeleteIsWrittenOnceWhateverComesBetween) {
    const std::string other = Line("Fremd", "f", "f", Key197);
    struct Case {
        const char* what;
        std::function<void(Scene&, Faults&)> between;  // with the disk still full
        std::string password;                          // of the user who saves next
    };
    const std::vector<Case> cases = {
        {"nothing", [](Scene&, Faults&) {}, "abc"},
        {"another program adds a row",
         [&](Scene& scene, Faults&) { WrittenElsewhere(scene, Stored + other); }, "abc"},
        {"a change of user, the same user again",
         [](Scene& scene, Faults&) { ChangeUserAndUnlock(scene, "abc"); }, "abc"},
        {"a change of user, another user",
         [](Scene& scene, Faults&) { ChangeUserAndUnlock(scene, "xyz"); }, "xyz"},
        {"another program, then a change of user",
         [&](Scene& scene, Faults&) {
             WrittenElsewhere(scene, Stored + other);
             ChangeUserAndUnlock(scene, "xyz");
         },
         "xyz"},
    };
    for (bool deleting : {false, true})
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << (deleting ? "a delete; " : "a save; ") << c.what);
            Faults ops;
            Scene scene(ops);
            scene.Unlock(Stored);
            FillDisk(ops);
            const Form1Model::Result failed =
                deleting ? scene.model.DeleteEntry(1) : scene.fields.Save("Neu", "u", "p");
            ASSERT_EQ(failed.outcome, Outcome::NotWritten);
            EXPECT_TRUE(
                failed.message.ends_with("Die Änderung bleibt vorgemerkt und wird beim nächsten "
                                         "erfolgreichen Speichern geschrieben."));
            c.between(scene, ops);
            EXPECT_EQ(scene.model.PendingCount(), 1);

            ops.Heal();
            const Form1Model::Result next = scene.fields.Save("Zwei", "v", "q");
            ASSERT_EQ(next.outcome, Outcome::Done) << next.message;
            EXPECT_FALSE(scene.model.Unwritten());
            const std::string file = ReadBytes(scene.path);
            const int nextKey = c.password == "abc" ? Key197 : Key243;
            if (deleting) {
                EXPECT_EQ(Count(file, Line("Bank", "", "k-4711/Z", Key197)), 0) << file;
            } else {
                EXPECT_EQ(Count(file, Line("Neu", "u", "p", Key197)), 1) << file;
            }
            EXPECT_EQ(Count(file, Line("Zwei", "v", "q", nextKey)), 1) << file;
            EXPECT_EQ(Count(file, Line("Mailserver", "anna", "Tr0ub4dor&3", Key197)), 1);
            EXPECT_EQ(Count(file, Line("Forum", "otto", "x\xDF\x80", Key197)), 1);
            if (std::string(c.what).find("another program") != std::string::npos) {
                EXPECT_EQ(Count(file, other), 1) << file;
            }
        }
}

TEST(PendingChanges, AnotherUserSeesAPendingEntryAsTheFileWouldShowIt) {
    // Typed under "abc", kept while "xyz" unlocks: the new user's list shows
    // it deciphered with their key, never as it was typed.
    Faults ops;
    Scene scene(ops);
    scene.Unlock(Stored);
    FillDisk(ops);
    ASSERT_EQ(scene.fields.Save("Neu", "geheimer-Nutzer", "geheimes-Passwort").outcome,
              Outcome::NotWritten);
    ChangeUserAndUnlock(scene, "xyz");
    const std::vector<std::string> names = Names(scene.model);
    ASSERT_EQ(names.size(), 4u);
    EXPECT_EQ(names[3], testsupport::RefDecipher(testsupport::RefEncipher("Neu", Key197), Key243));
    EXPECT_NE(names[3], "Neu");
    EXPECT_NE(scene.model.Entry(3).user, "geheimer-Nutzer");
    EXPECT_NE(scene.model.Entry(3).password, "geheimes-Passwort");

    // The same user again sees it as typed.
    ChangeUserAndUnlock(scene, "abc");
    EXPECT_EQ(Names(scene.model)[3], "Neu");
    EXPECT_EQ(scene.model.Entry(3).password, "geheimes-Passwort");
}

TEST(PendingChanges, AChangeOfUserWritesWhatIsPendingFirst) {
    Faults ops;
    Scene scene(ops);
    scene.Unlock(Stored);
    FillDisk(ops);
    ASSERT_EQ(scene.fields.Save("Neu", "u", "p").outcome, Outcome::NotWritten);
    ASSERT_EQ(scene.model.DeleteEntry(0).outcome, Outcome::NotWritten);
    EXPECT_EQ(scene.model.LeaveQuestionText(),
              "Die letzten 2 Änderungen konnten nicht gespeichert werden. Trotzdem beenden?");

    // Still failing: the change of user says so and keeps both.
    const Form1Model::Result stillFull = scene.model.ChangeUser();
    EXPECT_EQ(stillFull.outcome, Outcome::NotWritten);
    EXPECT_TRUE(stillFull.message.starts_with("Die Liste konnte nicht gespeichert werden."));
    EXPECT_EQ(scene.model.CurrentState(), Form1Model::State::LockedAfterChangeOfUser);
    EXPECT_EQ(scene.model.PendingCount(), 2);

    // With room again, the next change of user writes them.
    ops.Heal();
    scene.fields.TypeMaster("x");
    const Form1Model::Result written = scene.model.ChangeUser();
    EXPECT_EQ(written.outcome, Outcome::Done);
    EXPECT_EQ(written.message, "");
    EXPECT_FALSE(scene.model.Unwritten());
    EXPECT_EQ(ReadBytes(scene.path), Line("Bank", "", "k-4711/Z", Key197) +
                                         Line("Forum", "otto", "x\xDF\x80", Key197) +
                                         Line("Neu", "u", "p", Key197));
    EXPECT_EQ(scene.model.LeaveQuestionText(),
              "Die letzte Änderung konnte nicht gespeichert werden. Trotzdem beenden?");
}

TEST(PendingChanges, ASaveOfNothingWritesWhatIsPending) {
    Faults ops;
    Scene scene(ops);
    scene.Unlock(Stored);
    FillDisk(ops);
    ASSERT_EQ(scene.fields.Save("Neu", "u", "p").outcome, Outcome::NotWritten);
    ops.Heal();
    const Form1Model::Result result = scene.model.SaveEntry("", "", "");
    EXPECT_EQ(result.outcome, Outcome::Done);
    EXPECT_EQ(ReadBytes(scene.path), Stored + Line("Neu", "u", "p", Key197));
    // With nothing pending it is a save without a name, as before.
    EXPECT_EQ(scene.model.SaveEntry("", "", "").outcome, Outcome::Refused);
}

TEST(PendingChanges, AStatusOrReadErrorInTheCheckIsNoChangeByAnotherProgram) {
    struct Case {
        const char* what;
        int failingStatus, failingOpens;
        bool saved;
    };
    // The list's times tell nothing (a file system of whole seconds, all
    // within one), so the check after the window's own save also reads it
    // to compare its bytes.
    const std::vector<Case> cases = {
        {"one status error", 1, 0, true},
        {"one read error", 0, 1, true},
        {"status errors that persist", 2, 0, false},
        {"read errors that persist", 0, 2, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Faults ops;
        ops.frozenTimesNs = 1'700'000'000'000'000'000;
        ops.wallClockNs = *ops.frozenTimesNs + 1'000'000;
        Scene scene(ops);
        scene.Unlock(Stored);
        ASSERT_EQ(scene.fields.Save("Eins", "u", "p").outcome, Outcome::Done);
        ops.Fail(Call::PathStatus, EIO, scene.path.string(), 0, c.failingStatus);
        ops.Fail(Call::OpenForReading, EIO, scene.path.string(), 0, c.failingOpens);
        const Form1Model::Result result = scene.fields.Save("Zwei", "u", "p");
        EXPECT_FALSE(result.reloaded);
        EXPECT_EQ(result.message.find("außerhalb"), std::string::npos) << result.message;
        if (c.saved) {
            EXPECT_EQ(result.outcome, Outcome::Done) << result.message;
            EXPECT_EQ(result.message, "");
        } else {
            EXPECT_EQ(result.outcome, Outcome::NotWritten);
            EXPECT_NE(result.message.find("Ob die Liste inzwischen geändert wurde, konnte nicht "
                                          "geprüft werden: Fehler beim Lesen oder Schreiben des "
                                          "Datenträgers."),
                      std::string::npos)
                << result.message;
            EXPECT_EQ(scene.model.PendingCount(), 1);
            ops.Heal();
            ASSERT_EQ(scene.fields.Save("Drei", "u", "p").outcome, Outcome::Done);
        }
        const std::string file = ReadBytes(scene.path);
        EXPECT_EQ(Count(file, Line("Zwei", "u", "p", Key197)), 1) << file;
    }
}

TEST(PendingChanges, ASaveThatWaitsTooLongForAnotherOneStaysPending) {
    Faults ops;
    Scene scene(ops);
    scene.Unlock(Stored);
    // Another window or program of the account is saving and does not end.
    SaveLock other(FileOps::System());
    ASSERT_EQ(other.Acquire(scene.dir.Path(), FileName, {}), SaveLock::Outcome::Held);

    int pumped = 0;
    const std::string name = scene.fields.TypeNew(0, "Neu");
    const Form1Model::Result result = scene.model.SaveEntry(name, "", "", [&] {
        ++pumped;
        EXPECT_TRUE(scene.model.Busy());
        EXPECT_EQ(scene.model.DeleteEntry(0).outcome, Outcome::Ignored);
    });
    EXPECT_EQ(result.outcome, Outcome::NotWritten);
    EXPECT_EQ(result.message,
              "Die Liste konnte nicht gespeichert werden.\n" + scene.path.string() +
                  "\nEin anderes Fenster oder Programm dieses Benutzers speichert gerade die "
                  "Liste.\nDie Änderung bleibt vorgemerkt und wird beim nächsten erfolgreichen "
                  "Speichern geschrieben.");
    EXPECT_GT(pumped, 0);  // the window repainted meanwhile
    EXPECT_GE(ops.pauses, pumped);
    EXPECT_EQ(ReadBytes(scene.path), Stored);

    other.Release();
    EXPECT_TRUE(scene.model.WriteUnwritten());
    EXPECT_EQ(ReadBytes(scene.path), Stored + Line("Neu", "", "", Key197));
}

TEST(PendingChanges, WithoutAnyLockThereIsNoSaveAndTheChangeStaysPending) {
    Faults ops;
    Scene scene(ops);
    scene.Unlock(Stored);
    ops.Fail(Call::OpenLockFile, EACCES);  // no exclusion of any kind to be had
    const Form1Model::Result result = scene.fields.Save("Neu", "u", "p");
    EXPECT_EQ(result.outcome, Outcome::NotWritten);
    EXPECT_TRUE(result.message.starts_with("Die Liste konnte nicht gespeichert werden.\n" +
                                           scene.path.string() +
                                           "\nDie Liste kann nicht gegen gleichzeitiges "
                                           "Speichern gesperrt werden"))
        << result.message;
    EXPECT_EQ(ReadBytes(scene.path), Stored);
    EXPECT_EQ(scene.model.PendingCount(), 1);
    ops.Heal();
    EXPECT_TRUE(scene.model.WriteUnwritten());
    EXPECT_EQ(ReadBytes(scene.path), Stored + Line("Neu", "u", "p", Key197));
}
