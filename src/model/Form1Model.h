#pragma once
// What the window does, without the window: the state for the whole run
// (symbol ring, master key, entry tables, field buffers, list file) and the
// operations the window's controls trigger. Text is Windows-1252 bytes; what
// the window must say comes back as UTF-8. Nothing here throws or shows
// anything: Form1 maps its events to these calls and shows the results.
//
// Locked: the master password is being typed. Unlocked: the list file has
// been loaded with the key it summed. Locked after a change of user: a new
// master password is being typed, and the list of the last user still stands.

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "cipher/MasterKey.h"
#include "cipher/Modul_Glo.h"
#include "model/KeyRules.h"
#include "store/Modul_Reg.h"

class Form1Model {
public:
    static constexpr std::string_view NotUnlockedMessage =
        "Bitte tragen Sie zuerst Ihr Hauptpasswort ein.";
    static constexpr std::string_view TooLongMessage = "Das Hauptpasswort ist zu lang.";
    static constexpr std::string_view ListFullMessage =
        "Die Liste ist voll. Bitte löschen Sie zuerst einen Eintrag.";
    static constexpr std::string_view ReadFailedMessage = "Die Liste konnte nicht gelesen werden.";
    static constexpr std::string_view RewriteFailedMessage =
        "Die Liste konnte nicht gespeichert werden.";
    static constexpr std::string_view NoProgramNameMessage =
        "Bitte geben Sie einen Programmnamen ein.";
    static constexpr std::string_view NotDurableMessage =
        "Die Liste wurde gespeichert, übersteht aber womöglich keinen Stromausfall.";
    // The line number goes between the two.
    static constexpr std::string_view StoppedEarlyMessage[2] = {
        "Die Liste konnte ab Zeile ",
        " nicht gelesen werden. Diese Zeilen bleiben unverändert erhalten."};
    static constexpr std::string_view LeaveQuestion =
        "Die letzte Änderung konnte nicht gespeichert werden. Trotzdem beenden?";
    // For more than one change the count goes between the two.
    static constexpr std::string_view LeaveQuestionMany[2] = {
        "Die letzten ", " Änderungen konnten nicht gespeichert werden. Trotzdem beenden?"};
    static constexpr std::string_view PendingKeptMessage =
        "Die Änderung bleibt vorgemerkt und wird beim nächsten erfolgreichen Speichern "
        "geschrieben.";
    static constexpr std::string_view OutOfMemoryReason = "Nicht genügend Arbeitsspeicher.";
    static constexpr std::string_view ForeignLinkReason =
        "Die Liste ist eine Verknüpfung eines anderen Benutzers in einem Verzeichnis, in das auch "
        "andere schreiben dürfen.";
    static constexpr std::string_view ForeignFileReason =
        "Die Liste gehört einem anderen Benutzer und liegt in einem Verzeichnis, in das auch "
        "andere schreiben dürfen.";
    static constexpr std::string_view ChangedOutsideMessage =
        "Die Liste wurde inzwischen außerhalb dieses Fensters geändert und neu eingelesen.";
    static constexpr std::string_view AlreadyDeletedMessage = "Der Eintrag war bereits gelöscht.";
    static constexpr std::string_view SavedIntoItMessage =
        "Ihre Änderung wurde darin übernommen und gespeichert.";

    enum class State { Locked, Unlocked, LockedAfterChangeOfUser };

    // What a key press in one of the four fields comes to.
    struct KeyResult {
        bool suppress = false;     // the key inserts nothing
        bool nextField = false;    // move on, as a Tab typed after this key would
        std::string_view message;  // to show first (UTF-8); empty: none
    };

    // What an unlock, a save or a delete comes to.
    struct Result {
        enum class Outcome {
            Ignored,     // a load is running; nothing happened
            Refused,     // nothing changed; message says why
            Done,        // done, and the list file holds it
            NotWritten,  // done in memory and pending; the list file could not be rewritten
            ReadFailed,  // the list file could not be read; still locked
        };
        Result() = default;
        Result(Outcome what, std::string say, std::string tell = {})
            : outcome(what), message(std::move(say)), note(std::move(tell)) {}

        Outcome outcome = Outcome::Ignored;
        std::string message;  // a failure, to show with the critical icon (UTF-8); empty: none
        std::string warning;  // done, with a catch: the warning icon (UTF-8); empty: none
        std::string note;     // to show with the information icon (UTF-8); empty: none
        // The list file had been changed by somebody else and was read again.
        bool reloaded = false;
        // Whether the names for the list changed.
        bool NamesChanged() const {
            return reloaded || outcome == Outcome::Done || outcome == Outcome::NotWritten;
        }
    };

    explicit Form1Model(std::filesystem::path listPath, FileOps& ops = FileOps::System());
    ~Form1Model();

    State CurrentState() const { return m_state; }
    // A load or a save is running (the window keeps repainting in the meantime).
    bool Busy() const { return m_busy; }
    int MasterKeyValue() const { return m_masterKey.Value(); }

    // A character key pressed in field, before it is inserted. code is its
    // Windows-1252 code, or nothing for a character that has none.
    // fieldHadText: whether the field held text before the key.
    KeyResult KeyPress(EditField field, std::optional<int> code, bool fieldHadText) {
        return PressKey(field, code, fieldHadText,
                        field == EditField::Text1 ? &m_masterKey : nullptr);
    }
    // The same for a field whose keys are summed into key (nullptr: none).
    static KeyResult PressKey(EditField field, std::optional<int> code, bool fieldHadText,
                              MasterKey* key);
    // The text of a new-entry field (column 0 program name, 1 user name,
    // 2 password) after a key was released or the text changed otherwise.
    void NewEntryTextChanged(int column, std::string_view text);

    // Loads the list with the master key in force. pump runs once per line.
    Result Unlock(const ListFile::Pump& pump = {});
    // The user name and password of row; empty for no entry.
    EntryTables::Credentials Entry(int row) const;
    // Saves the three texts as typed, with the field buffers' cipher text.
    // Where somebody else changed the list file since it was read, it is read
    // again and the entry saved into what it holds now. With all three texts
    // empty, writes what is pending. pump runs while the save waits for
    // another one.
    Result SaveEntry(const std::string& name, const std::string& user, const std::string& password,
                     const ListFile::Pump& pump = {});
    // Deletes row; the window has asked first. Where somebody else changed
    // the list file, the entry is deleted from what it holds now, if it is
    // still there.
    Result DeleteEntry(int row, const ListFile::Pump& pump = {});
    // Another person types their master password: a new key, Locked. What
    // is pending is written first; where that fails it stays pending, and
    // the message says so. Ignored while a load or a save is running.
    Result ChangeUser(const ListFile::Pump& pump = {});

    // Saves and deletes that are not in the list file yet, however often
    // it was read since: each stays until it is written, or the user gives
    // it up by leaving.
    bool Unwritten() const { return !m_pending.empty(); }
    int PendingCount() const { return static_cast<int>(m_pending.size()); }
    // Tries once more to write what is pending; true when nothing is left.
    bool WriteUnwritten(const ListFile::Pump& pump = {});
    // The question before the pending changes are given up.
    std::string LeaveQuestionText() const;

    // The last unlock found no list file, and no save has written one since.
    bool ListMissing() const { return m_listMissing; }

    // The program names for the list, in row order: the list index is the row.
    std::vector<std::string_view> Names() const;

private:
    EntryTables& Tables();
    Result DoUnlock(const ListFile::Pump& pump);
    Result DoSave(const std::string& name, const std::string& user, const std::string& password,
                  const ListFile::Pump& pump);
    Result Pend(PendingChange change, const ListFile::Pump& pump);
    Result WritePending(const ListFile::Pump& pump);
    // Runs an operation with the model marked busy; an allocation failure
    // in it becomes a failure to tell, and the model stays usable.
    template <typename Operation>
    Result Guarded(Result::Outcome failed, std::string_view failure, Operation&& operation);
    std::string FileFailure(std::string_view message, const std::string& reason,
                            ListFile::Refusal refusal = ListFile::Refusal::None) const;

    SymbolRing m_ring;
    MasterKey m_masterKey;
    std::unique_ptr<EntryTables> m_tables;  // made when first needed
    EntryTables::Buffers m_buffers;
    ListFile m_listFile;
    State m_state = State::Locked;
    bool m_busy = false;
    int m_tablesKey = 0;        // the key the tables were read with
    std::string m_loadFailure;  // why the last load failed; empty after a good one
    // In the order made, already enciphered.
    std::vector<PendingChange> m_pending;
    unsigned m_writes = 0;  // pending changes written, counted
    bool m_listMissing = false;
};
