#include "window/Form1Model.h"

#include <utility>

Form1Model::Form1Model(std::filesystem::path listPath, FileOps& ops)
    : m_listFile(std::move(listPath), ops) {
    m_ring.Build();
}

Form1Model::~Form1Model() = default;

Form1Model::KeyResult Form1Model::KeyPress(EditField field, std::optional<int> code,
                                           bool fieldHadText) {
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
    if (field == EditField::Text1 &&
        m_masterKey.OnKeyPress(passed, fieldHadText) == MasterKey::Press::TooLong) {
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
    if (!m_tables->AddEntry(name, user, password, m_buffers))
        return {Result::Outcome::Refused, std::string(ListFullMessage)};
    return Rewritten();
}

Form1Model::Result Form1Model::DeleteEntry(int row) {
    if (m_loading || !m_tables) return {};
    if (!m_tables->DeleteEntry(row)) return {};
    return Rewritten();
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
        names.push_back(m_tables->PlainTable(0, row));
    return names;
}

EntryTables& Form1Model::Tables() {
    if (!m_tables) m_tables = std::make_unique<EntryTables>();
    return *m_tables;
}

// The change stays in memory either way, so that the next rewrite that
// succeeds writes it too.
Form1Model::Result Form1Model::Rewritten() {
    const ListFile::RewriteResult written = m_listFile.Rewrite(*m_tables);
    m_unwritten = !written;
    if (!written) {
        return {Result::Outcome::NotWritten,
                FileFailure(RewriteFailedMessage, written.reason, written.refusal)};
    }
    // The file holds the change; only the directory sync that makes the
    // rename survive a power loss failed.
    if (!written.durable)
        return {Result::Outcome::Done, FileFailure(NotDurableMessage, written.reason)};
    return {Result::Outcome::Done, {}};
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
