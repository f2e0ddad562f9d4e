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
#include "store/Modul_Reg.h"
#include "window/KeyRules.h"

class Form1Model {
public:
    static constexpr std::string_view NotUnlockedMessage =
        "Bitte tragen Sie zuerst ihr Hauptpasswort ein.";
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
    static constexpr std::string_view ForeignLinkReason =
        "Die Liste ist eine Verknüpfung eines anderen Benutzers in einem Verzeichnis, in das auch "
        "andere schreiben dürfen.";
    static constexpr std::string_view ForeignFileReason =
        "Die Liste gehört einem anderen Benutzer und liegt in einem Verzeichnis, in das auch "
        "andere schreiben dürfen.";
    static constexpr std::string_view ChangedOutsideMessage =
        "Die Liste wurde inzwischen außerhalb dieses Fensters geändert und neu eingelesen.";
    static constexpr std::string_view AlreadyDeletedMessage = "Der Eintrag war bereits gelöscht.";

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
            NotWritten,  // done in memory, but the list file could not be rewritten
            ReadFailed,  // the list file could not be read; still locked
        };
        Result() = default;
        Result(Outcome what, std::string say, std::string tell = {})
            : outcome(what), message(std::move(say)), note(std::move(tell)) {}

        Outcome outcome = Outcome::Ignored;
        std::string message;  // to show (UTF-8); empty: none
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
    // A load is running (the window keeps repainting in the meantime).
    bool Loading() const { return m_loading; }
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
    // again and the entry saved into what it holds now.
    Result SaveEntry(const std::string& name, const std::string& user, const std::string& password);
    // Deletes row; the window has asked first. Where somebody else changed
    // the list file, the entry is deleted from what it holds now, if it is
    // still there.
    Result DeleteEntry(int row);
    // Another person types their master password: a new key, Locked.
    // false while a load is running.
    bool ChangeUser();

    // A save or delete is in the tables but not in the list file.
    bool Unwritten() const { return m_unwritten; }
    // Tries the rewrite of what is not in the file once more; true when
    // nothing is left unwritten.
    bool WriteUnwritten();

    // The last unlock found no list file, and no save has written one since.
    bool ListMissing() const { return m_listMissing; }

    // The program names for the list, in row order: the list index is the row.
    std::vector<std::string_view> Names() const;

private:
    EntryTables& Tables();
    Result Applied(PendingChange& change);
    std::string FileFailure(std::string_view message, const std::string& reason,
                            ListFile::Refusal refusal = ListFile::Refusal::None) const;

    SymbolRing m_ring;
    MasterKey m_masterKey;
    std::unique_ptr<EntryTables> m_tables;  // made when first needed
    EntryTables::Buffers m_buffers;
    ListFile m_listFile;
    State m_state = State::Locked;
    bool m_loading = false;
    int m_tablesKey = 0;        // the key the tables were read with
    std::string m_loadFailure;  // why the last load failed; empty after a good one
    bool m_unwritten = false;
    bool m_listMissing = false;
};
