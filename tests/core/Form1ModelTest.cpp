// The window's model through its own interface: unlock, show, save, delete,
// change of user, key sums, a refused rewrite and a failed read. The test
// plays the part of the text fields: it keeps their text, inserts what the
// model lets through and reports every changed text back.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "CoreTestSupport.h"
#include "ModelScene.h"
#include "SharedFolder.h"
#include "model/Form1Model.h"
#include "store/FileOps.h"

using testsupport::Line;
using testsupport::ReadBytes;
using testsupport::RefEncipher;
using testsupport::TempDir;
using testsupport::WriteBytes;
using Outcome = Form1Model::Result::Outcome;
using State = Form1Model::State;

using namespace modelscene;

TEST(Form1Model, UnlockLoadsTheListWithTheKeyTypedAndShowsEntries) {
    Scene scene;
    EXPECT_EQ(scene.model.CurrentState(), State::Locked);
    EXPECT_TRUE(scene.model.Names().empty());
    scene.Unlock(Stored);
    EXPECT_EQ(scene.model.MasterKeyValue(), Key197);
    EXPECT_EQ(scene.model.CurrentState(), State::Unlocked);
    EXPECT_EQ(Names(scene.model), (std::vector<std::string>{"Mailserver", "Bank", "Forum"}));
    EXPECT_EQ(scene.model.Entry(0).user, "anna");
    EXPECT_EQ(scene.model.Entry(0).password, "Tr0ub4dor&3");
    EXPECT_EQ(scene.model.Entry(2).password, "x\xDF\x80");
    // Entry() past the last of the three rows gives an empty user instead of failing.
    EXPECT_EQ(scene.model.Entry(3).user, "");  // no entry
    // A clean unlock puts no message into any field.
    EXPECT_TRUE(scene.fields.messages.empty());
}

TEST(Form1Model, AMissingListUnlocksEmpty) {
    Scene scene;
    scene.fields.TypeMaster("abc");
    EXPECT_EQ(scene.model.Unlock().outcome, Outcome::Done);
    EXPECT_EQ(scene.model.CurrentState(), State::Unlocked);
    EXPECT_TRUE(scene.model.Names().empty());
    // A missing file is not an error: the unlock is Done with an empty list and creates no file.
    EXPECT_FALSE(std::filesystem::exists(scene.path));
}

// Whether the window must ask for the master password again before a save:
// only while the last unlock found no list and nothing has written one.
TEST(Form1Model, AMissingListIsKnownUntilASaveWritesIt) {
    {
        FakeFiles disk;
        FillDisk(disk);
        Scene scene(disk);
        EXPECT_FALSE(scene.model.ListMissing());  // nothing read yet
        scene.fields.TypeMaster("abc");
        ASSERT_EQ(scene.model.Unlock().outcome, Outcome::Done);
        // This unlock found no file, so the flag is now up.
        EXPECT_TRUE(scene.model.ListMissing());
        // A save that could not be written leaves the list missing.
        EXPECT_EQ(scene.fields.Save("Neu", "u", "p").outcome, Outcome::NotWritten);
        EXPECT_TRUE(scene.model.ListMissing());
        EXPECT_FALSE(std::filesystem::exists(scene.path));
        // After Heal the fake disk writes again, so this save creates the file and clears the
        // flag.
        disk.Heal();
        EXPECT_EQ(scene.fields.Save("Zwei", "v", "q").outcome, Outcome::Done);
        EXPECT_FALSE(scene.model.ListMissing());
        // The next unlock reads the list that is there now.
        ASSERT_EQ(scene.model.ChangeUser().outcome, Outcome::Done);
        scene.fields.master.clear();
        scene.fields.TypeMaster("abc");
        ASSERT_EQ(scene.model.Unlock().outcome, Outcome::Done);
        EXPECT_FALSE(scene.model.ListMissing());
    }
    {
        // An empty list file is a list.
        Scene scene;
        scene.Unlock("");
        EXPECT_FALSE(scene.model.ListMissing());
    }
    {
        // Deleted by somebody else after a save: the next unlock finds none again.
        Scene scene;
        scene.Unlock(Stored);
        EXPECT_FALSE(scene.model.ListMissing());
        // The file is removed behind the model's back; the flag changes only at the next unlock.
        std::filesystem::remove(scene.path);
        ASSERT_EQ(scene.model.ChangeUser().outcome, Outcome::Done);
        scene.fields.master.clear();
        scene.fields.TypeMaster("abc");
        ASSERT_EQ(scene.model.Unlock().outcome, Outcome::Done);
        EXPECT_TRUE(scene.model.ListMissing());
    }
}

TEST(Form1Model, SaveWritesTheTypedEntryUnderTheKeyInForce) {
    Scene scene;
    scene.Unlock(Stored);
    // fields.Save goes through the key rules like typing, so each text reaches the model only as
    // far as its keys pass.
    const Form1Model::Result saved = scene.fields.Save("Neu", "k.meier", "S3cret!");
    EXPECT_EQ(saved.outcome, Outcome::Done);
    // A save that is Done carries an empty message.
    EXPECT_TRUE(saved.message.empty());
    // "!" is refused in a new entry and inserts nothing.
    EXPECT_EQ(
        scene.fields.messages,
        std::vector<std::string>{std::string("Bitte keine Sonderzeichen und Umlaute verwenden.")});
    // Stored stays first and unchanged, and the new row follows with the password as it was let
    // through, without the refused "!".
    EXPECT_EQ(ReadBytes(scene.path), Stored + Line("Neu", "k.meier", "S3cret", Key197));
    EXPECT_EQ(Names(scene.model).back(), "Neu");

    // A correction with Backspace leaves the buffers as the final text.
    EXPECT_EQ(scene.fields.Save("Ab\bcd", "u", "p").outcome, Outcome::Done);
    // The backspace removed "b", so "Ab\bcd" is stored as "Acd".
    EXPECT_TRUE(ReadBytes(scene.path).ends_with(Line("Acd", "u", "p", Key197)));
}

TEST(Form1Model, SaveIsRefusedBeforeAnUnlockAndWhenTheListIsFull) {
    {
        Scene scene;
        scene.fields.TypeMaster("abc");
        // Before any unlock the save is refused with its message, and no file appears.
        const Form1Model::Result result = scene.fields.Save("Neu", "u", "p");
        EXPECT_EQ(result.outcome, Outcome::Refused);
        EXPECT_EQ(result.message, "Bitte tragen Sie zuerst Ihr Hauptpasswort ein.");
        EXPECT_FALSE(std::filesystem::exists(scene.path));
    }
    {
        Scene scene;
        std::string full;
        // Each of the EntryTables::Rows rows is filled, so the tables are full.
        for (int row = 0; row < EntryTables::Rows; ++row) full += "Xa##Xb##Xc\r\n";
        scene.Unlock(full);
        const Form1Model::Result result = scene.fields.Save("Neu", "u", "p");
        EXPECT_EQ(result.outcome, Outcome::Refused);
        EXPECT_EQ(result.message, "Die Liste ist voll. Bitte löschen Sie zuerst einen Eintrag.");
        // A refused save leaves the file byte for byte and the table at its full size.
        EXPECT_EQ(ReadBytes(scene.path), full);
        EXPECT_EQ(scene.model.Names().size(), std::size_t{EntryTables::Rows});
    }
}

TEST(Form1Model, DeleteRemovesTheRowAndRewritesTheRest) {
    Scene scene;
    scene.Unlock(Stored);
    // Deleting row 1, Bank, moves Forum up to row 1 and rewrites the file with the two rows left.
    EXPECT_EQ(scene.model.DeleteEntry(1).outcome, Outcome::Done);
    EXPECT_EQ(Names(scene.model), (std::vector<std::string>{"Mailserver", "Forum"}));
    EXPECT_EQ(ReadBytes(scene.path), Line("Mailserver", "anna", "Tr0ub4dor&3", Key197) +
                                         Line("Forum", "otto", "x\xDF\x80", Key197));
    EXPECT_EQ(scene.model.Entry(1).user, "otto");

    // No such row: nothing happens.
    const std::string before = ReadBytes(scene.path);
    // A negative row, the first row past the end after the delete, and a far row all give Ignored
    // and leave the file alone.
    for (int row : {-1, 2, 1000}) {
        EXPECT_EQ(scene.model.DeleteEntry(row).outcome, Outcome::Ignored) << row;
        EXPECT_EQ(ReadBytes(scene.path), before) << row;
    }
}

TEST(Form1Model, ChangeOfUserStartsANewKeyAndKeepsTheOtherUsersRows) {
    Scene scene;
    scene.Unlock(Stored);
    // After ChangeUser the state is LockedAfterChangeOfUser and the key sum is back at 0.
    ASSERT_EQ(scene.model.ChangeUser().outcome, Outcome::Done);
    EXPECT_EQ(scene.model.CurrentState(), State::LockedAfterChangeOfUser);
    EXPECT_EQ(scene.model.MasterKeyValue(), 0);
    // The list of the last user stands until the next unlock.
    EXPECT_EQ(scene.model.Names().size(), 3u);

    // The master text is cleared, so retyping builds the new key from nothing.
    scene.fields.master.clear();
    scene.fields.TypeMaster("xyz");  // 121 + 122
    EXPECT_EQ(scene.model.MasterKeyValue(), 243);
    ASSERT_EQ(scene.model.Unlock().outcome, Outcome::Done);
    EXPECT_EQ(scene.model.CurrentState(), State::Unlocked);
    EXPECT_NE(Names(scene.model)[0], "Mailserver");  // another key reads other names

    ASSERT_EQ(scene.fields.Save("Zweit", "z", "z").outcome, Outcome::Done);
    // The earlier user's rows stay as they were under their own key, and the new row follows under
    // 243.
    EXPECT_EQ(ReadBytes(scene.path), Stored + Line("Zweit", "z", "z", 243));
}

TEST(Form1Model, ARefusedRewriteKeepsTheChangeForTheNextOne) {
    FakeFiles disk;
    // After FillDisk the fake disk turns writes away with the no-space reason that the message
    // below repeats.
    FillDisk(disk);
    Scene scene(disk);
    scene.Unlock(Stored);
    const Form1Model::Result result = scene.fields.Save("Neu", "u", "p");
    EXPECT_EQ(result.outcome, Outcome::NotWritten);
    // NotWritten still reports changed names, because the table took the row even though the file
    // did not.
    EXPECT_TRUE(result.NamesChanged());
    EXPECT_EQ(result.message, std::string("Die Liste konnte nicht gespeichert werden.") + "\n" +
                                  scene.path.string() +
                                  "\nDie neue Fassung der Liste konnte nicht geschrieben "
                                  "werden: Auf dem Datenträger ist kein Platz mehr frei." +
                                  "\nDie Änderung bleibt vorgemerkt und wird beim nächsten "
                                  "erfolgreichen Speichern geschrieben.");
    // The file keeps the stored version while the model already lists Neu.
    EXPECT_EQ(ReadBytes(scene.path), Stored);
    EXPECT_EQ(Names(scene.model).back(), "Neu");

    // A delete on the full disk is kept pending as well.
    EXPECT_EQ(scene.model.DeleteEntry(0).outcome, Outcome::NotWritten);
    disk.Heal();
    EXPECT_EQ(scene.fields.Save("Zwei", "v", "q").outcome, Outcome::Done);
    // One good save writes all three pending changes: Mailserver is gone, and Neu and Zwei are
    // appended.
    EXPECT_EQ(ReadBytes(scene.path),
              Line("Bank", "", "k-4711/Z", Key197) + Line("Forum", "otto", "x\xDF\x80", Key197) +
                  Line("Neu", "u", "p", Key197) + Line("Zwei", "v", "q", Key197));
}

TEST(Form1Model, AFailedReadStaysLockedAndRefusesToSave) {
    Scene scene;
    std::filesystem::create_directory(scene.path);  // a directory where the list should be
    scene.fields.TypeMaster("abc");
    const std::string failure = std::string("Die Liste konnte nicht gelesen werden.") + "\n" +
                                scene.path.string() +
                                "\nDer Pfad ist ein Verzeichnis und keine Datei.";
    const Form1Model::Result result = scene.model.Unlock();
    EXPECT_EQ(result.outcome, Outcome::ReadFailed);
    EXPECT_FALSE(result.NamesChanged());
    // The message is a header, the path and the reason, each on its own line.
    EXPECT_EQ(result.message, failure);
    EXPECT_EQ(scene.model.CurrentState(), State::Locked);

    const Form1Model::Result save = scene.fields.Save("Neu", "u", "p");
    EXPECT_EQ(save.outcome, Outcome::Refused);
    // The save is refused with the same read-failure message, and the directory is left as it was.
    EXPECT_EQ(save.message, failure);
    EXPECT_TRUE(std::filesystem::is_directory(scene.path));

    // Once the list can be read, the next unlock succeeds.
    std::filesystem::remove(scene.path);
    WriteBytes(scene.path, Stored);
    // The master text is not retyped: the key typed before the failed unlock still holds.
    EXPECT_EQ(scene.model.Unlock().outcome, Outcome::Done);
    EXPECT_EQ(scene.model.CurrentState(), State::Unlocked);
    EXPECT_EQ(scene.model.Names().size(), 3u);
}

TEST(Form1Model, NothingActsWhileALoadIsRunning) {
    Scene scene;
    WriteBytes(scene.path, Stored);
    scene.fields.TypeMaster("abc");
    int pumped = 0;
    // The callback passed to Unlock runs while the load is in progress; Busy is true there, and
    // every action tried from inside it is Ignored.
    const Form1Model::Result result = scene.model.Unlock([&] {
        ++pumped;
        EXPECT_TRUE(scene.model.Busy());
        EXPECT_EQ(scene.model.Unlock().outcome, Outcome::Ignored);
        EXPECT_EQ(scene.model.SaveEntry("Neu", "u", "p").outcome, Outcome::Ignored);
        EXPECT_EQ(scene.model.DeleteEntry(0).outcome, Outcome::Ignored);
        EXPECT_EQ(scene.model.ChangeUser().outcome, Outcome::Ignored);
    });
    EXPECT_EQ(pumped, 3);  // once per line
    EXPECT_EQ(result.outcome, Outcome::Done);
    EXPECT_FALSE(scene.model.Busy());
    EXPECT_EQ(scene.model.MasterKeyValue(), Key197);
    // The nested calls changed nothing: the load finished, the key stands and the file is
    // untouched.
    EXPECT_EQ(ReadBytes(scene.path), Stored);
}

TEST(Form1Model, KeyPressesTellWhatToDo) {
    // Each case gives a field, a key code (none when the key has no Windows-1252 code), whether
    // the field already held text, and the expected suppress, move-on and message.
    struct Case {
        const char* what;
        EditField field;
        std::optional<int> code;
        bool fieldHadText;
        bool suppress, nextField;
        std::string_view message;
    };
    const std::vector<Case> cases = {
        {"a letter", EditField::Text3, 'a', true, false, false, {}},
        {"Backspace", EditField::Text4, 8, true, false, false, {}},
        {"Enter moves on", EditField::Text5, 13, true, true, true, {}},
        {"Enter in the master field", EditField::Text1, 13, true, true, true, {}},
        {"a space", EditField::Text5, ' ', true, true, false,
         "Passwörter dürfen keine Leerzeichen enthalten."},
        {"#", EditField::Text1, '#', false, true, false,
         "Bitte keine Sonderzeichen und Umlaute verwenden."},
        {"e acute in a new entry", EditField::Text4, 0xE9, true, true, false,
         "Bitte keine Sonderzeichen und Umlaute verwenden."},
        {"e acute in the master field", EditField::Text1, 0xE9, true, false, false, {}},
        {"no Windows-1252 code", EditField::Text1, std::nullopt, true, true, false,
         "Bitte keine Sonderzeichen und Umlaute verwenden."},
        {"no Windows-1252 code", EditField::Text3, std::nullopt, false, true, false,
         "Bitte keine Sonderzeichen und Umlaute verwenden."},
        {"no code at all", EditField::Text3, 0, false, true, false, {}},
    };
    for (const Case& c : cases) {
        Scene scene;
        const Form1Model::KeyResult result = scene.model.KeyPress(c.field, c.code, c.fieldHadText);
        EXPECT_EQ(result.suppress, c.suppress) << c.what;
        EXPECT_EQ(result.nextField, c.nextField) << c.what;
        EXPECT_EQ(result.message, c.message) << c.what;
        // Only a passed key in the master field typed while it already held text adds to the key.
        // In a fresh scene the sum is therefore that one code, for example 233 for the e acute,
        // and 0 otherwise. The dereference is reached only in cases that have a code.
        EXPECT_EQ(scene.model.MasterKeyValue(),
                  c.field == EditField::Text1 && !c.suppress && c.fieldHadText ? *c.code : 0)
            << c.what;
    }
}

TEST(Form1Model, EachFieldKeepsTheKeyInForceWhenItsTextLastChanged) {
    Scene scene;
    scene.Unlock(Stored);
    scene.model.NewEntryTextChanged(0, "ab");  // under 197
    ASSERT_EQ(scene.model.ChangeUser().outcome, Outcome::Done);
    scene.fields.master.clear();
    scene.fields.TypeMaster("xyz");  // 243
    // The user and password texts change while 243 is in force.
    scene.model.NewEntryTextChanged(1, "u");
    scene.model.NewEntryTextChanged(2, "p");
    scene.model.NewEntryTextChanged(3, "zz");  // no such field: nothing changes
    scene.model.NewEntryTextChanged(-1, "zz");
    // The list of the last user is still loaded, so a save goes through.
    ASSERT_EQ(scene.model.SaveEntry("ab", "u", "p").outcome, Outcome::Done);
    // The name is enciphered under 197, the key in force when its text last changed, and the user
    // and password under 243.
    EXPECT_EQ(ReadBytes(scene.path), Stored + RefEncipher("ab", Key197) + "##" +
                                         RefEncipher("u", 243) + "##" + RefEncipher("p", 243) +
                                         "\r\n");
}

TEST(Form1Model, ASaveWithoutAProgramNameIsRefusedAndWritesNothing) {
    Scene scene;
    scene.Unlock(Stored);
    // An empty program name refuses the save before the table or the file changes.
    const Form1Model::Result result = scene.fields.Save("", "anna", "geheim");
    EXPECT_EQ(result.outcome, Outcome::Refused);
    EXPECT_FALSE(result.NamesChanged());
    EXPECT_EQ(result.message, "Bitte geben Sie einen Programmnamen ein.");
    EXPECT_EQ(ReadBytes(scene.path), Stored);
    EXPECT_EQ(scene.model.Names().size(), 3u);
}

// What is not in the file is known until a rewrite or a load puts the
// tables and the file in step again; one more try writes it.
TEST(Form1Model, AChangeThatIsNotInTheFileIsKnownAndCanBeWrittenOnceMore) {
    FakeFiles disk;
    FillDisk(disk);
    Scene scene(disk);
    scene.Unlock(Stored);
    // Right after a load nothing is pending, and WriteUnwritten reports success with nothing to
    // do.
    EXPECT_FALSE(scene.model.Unwritten());
    EXPECT_TRUE(scene.model.WriteUnwritten());  // nothing to write

    ASSERT_EQ(scene.fields.Save("Neu", "u", "p").outcome, Outcome::NotWritten);
    EXPECT_TRUE(scene.model.Unwritten());
    // With the disk still full the retry fails and the change stays pending.
    EXPECT_FALSE(scene.model.WriteUnwritten());
    EXPECT_TRUE(scene.model.Unwritten());
    disk.Heal();
    EXPECT_TRUE(scene.model.WriteUnwritten());
    EXPECT_FALSE(scene.model.Unwritten());
    EXPECT_EQ(ReadBytes(scene.path), Stored + Line("Neu", "u", "p", Key197));

    // A load does not clear it: the delete applies to what was read, and
    // the next good save writes it.
    FillDisk(disk);
    // Row 3 is Neu, the row just written; its delete cannot be written and stays pending.
    ASSERT_EQ(scene.model.DeleteEntry(3).outcome, Outcome::NotWritten);
    EXPECT_TRUE(scene.model.Unwritten());
    EXPECT_EQ(scene.model.Unlock().outcome, Outcome::Done);
    EXPECT_TRUE(scene.model.Unwritten());
    // The reload reads the four rows on disk and the pending delete leaves three.
    EXPECT_EQ(scene.model.Names().size(), 3u);
    disk.Heal();
    EXPECT_TRUE(scene.model.WriteUnwritten());
    EXPECT_FALSE(scene.model.Unwritten());
    // Writing after Heal leaves exactly the stored list.
    EXPECT_EQ(ReadBytes(scene.path), Stored);
}

// The directory sync after the rename failed: the entry is saved, and the
// message says so, with the reason.
TEST(Form1Model, ASaveWhoseDirectorySyncFailedIsDoneAndSaysSo) {
    FakeFiles ops;
    // Only the directory sync fails, with EIO; the file itself is written.
    ops.Fail(FakeFiles::Call::SyncDirectory, EIO);
    Scene scene(ops);
    scene.Unlock(Stored);
    const Form1Model::Result result = scene.fields.Save("Neu", "u", "p");
    EXPECT_EQ(result.outcome, Outcome::Done);
    EXPECT_EQ(result.message, "");  // no failure: the warning icon
    EXPECT_EQ(result.warning,
              "Die Liste wurde gespeichert, übersteht aber womöglich keinen "
              "Stromausfall.\n" +
                  scene.path.string() +
                  "\nDer Ordner der Liste konnte nicht auf den Datenträger "
                  "gebracht werden: Fehler beim Lesen oder Schreiben des "
                  "Datenträgers.");
    // A failed sync still leaves nothing pending.
    EXPECT_FALSE(scene.model.Unwritten());
    EXPECT_EQ(ReadBytes(scene.path), Stored + Line("Neu", "u", "p", Key197));
}

TEST(Form1Model, AnUnlockThatStoppedEarlySaysFromWhichLineOn) {
    struct Case {
        std::string content;
        std::size_t names;
        std::string note;  // empty: none
    };
    std::string full;
    // full holds EntryTables::Rows readable rows under the scene's key.
    for (int row = 0; row < EntryTables::Rows; ++row) full += Line("n", "u", "p", Key197);
    const std::string tail = " nicht gelesen werden. Diese Zeilen bleiben unverändert erhalten.";
    const std::vector<Case> cases = {
        {Stored, 3, ""},
        {"", 0, ""},
        {"x##y\r\n" + Stored, 0, "Die Liste konnte ab Zeile 1" + tail},
        {Stored + "\r\n" + Stored, 3, "Die Liste konnte ab Zeile 4" + tail},
        {full + Stored, 1001, "Die Liste konnte ab Zeile 1002" + tail},
    };
    for (const Case& c : cases) {
        Scene scene;
        WriteBytes(scene.path, c.content);
        scene.fields.TypeMaster("abc");
        const Form1Model::Result result = scene.model.Unlock();
        // A stopped read is still Done with no failure message; only the note, with the path on
        // its own line, tells of it.
        EXPECT_EQ(result.outcome, Outcome::Done);
        EXPECT_TRUE(result.message.empty()) << result.message;
        EXPECT_EQ(result.note, c.note.empty() ? "" : c.note + "\n" + scene.path.string());
        EXPECT_EQ(scene.model.Names().size(), c.names);
    }
}

// In a directory that others can write to, a list file of another account
// is refused with the reason in the window's words.
TEST(Form1Model, AListOfAnotherAccountInASharedDirectoryIsRefusedWithTheReason) {
    FakeFiles ops;
    // The fake reports account 4242, so the file the test writes counts as another account's.
    ops.account = 4242;
    Scene scene(ops);
    WriteBytes(scene.path, Stored);
    // OpenToEverybody lets others write to the scene's directory, the second condition for the
    // refusal.
    ASSERT_TRUE(testsupport::OpenToEverybody(scene.dir.Path()));
    scene.fields.TypeMaster("abc");
    const Form1Model::Result result = scene.model.Unlock();
    EXPECT_EQ(result.outcome, Outcome::ReadFailed);
    EXPECT_EQ(result.message,
              std::string("Die Liste konnte nicht gelesen werden.") + "\n" + scene.path.string() +
                  "\n" +
                  std::string("Die Liste gehört einem anderen Benutzer und liegt in einem "
                              "Verzeichnis, in das auch andere schreiben dürfen."));
    // The refused list leaves the model locked.
    EXPECT_EQ(scene.model.CurrentState(), State::Locked);
}
