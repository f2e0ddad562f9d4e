#include "window/Form1Model.h"

#include <utility>

Form1Model::Form1Model(std::filesystem::path listPath, FileOps& ops)
    : m_listFile(std::move(listPath), ops) {
    m_ring.Build();
}

Form1Model::~Form1Model() = default;

Form1Model::KeyResult Form1Model::PressKey(EditField field, std::optional<int> code,
                                           bool fieldHadText, MasterKey* key) {
    KeyResult result;
    // A character without a code is refused like one outside the set.
    const KeyVerdict verdict = CheckKey(field, code.value_or(-1));
    int passed = code.value_or(0);
    switch (verdict.kind) {
        case KeyVerdict::Kind::Pass:
            break;
        case KeyVerdict::Kind::Refuse:
            result.message = verdict.message;
            passed = 0;
            break;
        case KeyVerdict::Kind::NextField:
            result.nextField = true;
            passed = 0;
            break;
    }
    // A suppressed key still reaches the sum, as 0.
    if (key != nullptr && key->OnKeyPress(passed, fieldHadText) == MasterKey::Press::TooLong) {
        result.message = TooLongMessage;
        passed = 0;
    }
    result.suppress = passed == 0;
    return result;
}

void Form1Model::NewEntryTextChanged(int column, std::string_view text) {
    if (column < 0 || column >= EntryTables::Columns) return;
    m_buffers[static_cast<std::size_t>(column)].NoteKeyRelease(m_ring, text, m_masterKey.Value());
}

Form1Model::Result Form1Model::Unlock(const ListFile::Pump& pump) {
    if (m_loading) return {};
    m_loading = true;
    const ListFile::LoadResult loaded =
        m_listFile.Load(Tables(), m_ring, m_masterKey.Value(), pump);
    m_loading = false;
    if (!loaded.Ok()) {
        // Still locked: leaving the master field again tries again.
        m_loadFailure = FileFailure(ReadFailedMessage, loaded.reason, loaded.refusal);
        return {Result::Outcome::ReadFailed, m_loadFailure};
    }
    m_loadFailure.clear();
    m_unwritten = false;  // the tables hold what the file holds
    m_tablesKey = m_masterKey.Value();
    m_listMissing = loaded.missing;
    m_state = State::Unlocked;
    Result unlocked{Result::Outcome::Done, {}};
    // The lines from there on are kept and written back unchanged; without a
    // word the user would take a short (or empty) list for a lost one.
    if (loaded.outcome == ListFile::LoadResult::Outcome::StoppedMalformed ||
        loaded.outcome == ListFile::LoadResult::Outcome::StoppedFull) {
        unlocked.note = std::string(StoppedEarlyMessage[0]) + std::to_string(loaded.line + 1) +
                        std::string(StoppedEarlyMessage[1]) + '\n' + m_listFile.FilePath().string();
    }
    return unlocked;
}

EntryTables::Credentials Form1Model::Entry(int row) const {
    if (!m_tables) return {};
    return m_tables->Entry(row);
}

Form1Model::Result Form1Model::SaveEntry(const std::string& name, const std::string& user,
                                         const std::string& password) {
    if (m_loading) return {};
    // Before the first load the tables are empty, and a rewrite would
    // replace the stored list with them.
    if (!m_tables || !m_tables->Loaded()) {
        return {Result::Outcome::Refused,
                m_loadFailure.empty() ? std::string(NotUnlockedMessage) : m_loadFailure};
    }
    // A row without a name would be an entry that the list cannot show by name.
    if (name.empty()) return {Result::Outcome::Refused, std::string(NoProgramNameMessage)};
    PendingChange change = PendingChange::Save(name, user, password, m_buffers);
    return Applied(change);
}

Form1Model::Result Form1Model::DeleteEntry(int row) {
    if (m_loading || !m_tables) return {};
    if (row < 0 || row > m_tables->LastRow()) return {};
    PendingChange change = PendingChange::Delete(*m_tables, row);
    return Applied(change);
}

bool Form1Model::ChangeUser() {
    if (m_loading) return false;
    m_masterKey.Reset();
    m_state = State::LockedAfterChangeOfUser;
    return true;
}

std::vector<std::string_view> Form1Model::Names() const {
    std::vector<std::string_view> names;
    if (!m_tables) return names;
    names.reserve(static_cast<std::size_t>(m_tables->LastRow() + 1));
    for (int row = 0; row <= m_tables->LastRow(); ++row)
        names.push_back(m_tables->Name(row));
    return names;
}

EntryTables& Form1Model::Tables() {
    if (!m_tables) m_tables = std::make_unique<EntryTables>();
    return *m_tables;
}

// A save or delete goes into the list as it is on disk now. The tables are
// read again (with the key they were read with, whatever is being typed
// into the master field) where somebody else changed the file, and the user
// is told so, in the same message as anything else there is to say.
Form1Model::Result Form1Model::Applied(PendingChange& change) {
    const ListFile::RewriteResult applied =
        m_listFile.Apply(*m_tables, change, m_ring, m_tablesKey);
    Result result;
    result.reloaded = applied.reloaded;
    if (applied.reloaded) result.message = ChangedOutsideMessage;
    auto say = [&result](std::string_view more, char separator) {
        if (!result.message.empty()) result.message += separator;
        result.message += more;
    };
    if (!applied.effect) {
        // Refused, or the file changed and could not be read again: nothing
        // was applied or written.
        result.outcome = Result::Outcome::Refused;
        say(FileFailure(RewriteFailedMessage, applied.reason, applied.refusal), '\n');
        return result;
    }
    switch (*applied.effect) {
        case PendingChange::Effect::Full:
            result.outcome = Result::Outcome::Refused;
            say(ListFullMessage, '\n');
            break;
        case PendingChange::Effect::NotFound:
            result.outcome = Result::Outcome::Done;
            say(AlreadyDeletedMessage, ' ');
            break;
        case PendingChange::Effect::Changed:
            // A change that could not be written stays in memory, so that the
            // next rewrite that succeeds writes it too.
            m_unwritten = !applied.ok;
            if (!applied.ok) {
                result.outcome = Result::Outcome::NotWritten;
                say(FileFailure(RewriteFailedMessage, applied.reason, applied.refusal), '\n');
            } else {
                result.outcome = Result::Outcome::Done;
                m_listMissing = false;
                // The file holds the change; only the directory sync that
                // makes the rename survive a power loss failed.
                if (!applied.durable) say(FileFailure(NotDurableMessage, applied.reason), '\n');
            }
            break;
    }
    return result;
}

bool Form1Model::WriteUnwritten() {
    if (!m_unwritten || !m_tables || m_loading) return !m_unwritten;
    m_unwritten = !m_listFile.Rewrite(*m_tables);
    return !m_unwritten;
}

std::string Form1Model::FileFailure(std::string_view message, const std::string& reason,
                                    ListFile::Refusal refusal) const {
    std::string why = reason;
    if (refusal == ListFile::Refusal::ForeignLink) {
        why = ForeignLinkReason;
    } else if (refusal == ListFile::Refusal::ForeignFile) {
        why = ForeignFileReason;
    }
    return std::string(message) + '\n' + m_listFile.FilePath().string() + '\n' + why;
}
