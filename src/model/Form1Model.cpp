#include "model/Form1Model.h"

#include <new>
#include <utility>

#include "store/Utf8Path.h"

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

template <typename Operation>
Form1Model::Result Form1Model::Guarded(Result::Outcome failed, std::string_view failure,
                                       Operation&& operation) {
    if (m_busy) return {};
    m_busy = true;
    const std::size_t pendingBefore = m_pending.size();
    const unsigned writesBefore = m_writes;
    Result result;
    try {
        result = operation();
    } catch (const std::bad_alloc&) {
        if (m_writes != writesBefore) {
            // The list file holds the change; only the words for it failed.
            m_busy = false;
            return {Result::Outcome::Done, {}};
        }
        // The tables may be half changed: the next save reads the file
        // again and applies every pending change to what it holds.
        m_listFile.Forget();
        if (failed != Result::Outcome::ReadFailed)
            failed = m_pending.size() > pendingBefore ? Result::Outcome::NotWritten
                                                      : Result::Outcome::Refused;
        result = {failed, FileFailure(failure, std::string(OutOfMemoryReason))};
        if (failed != Result::Outcome::ReadFailed && !m_pending.empty()) {
            result.message += '\n';
            result.message += PendingKeptMessage;
        }
    }
    m_busy = false;
    return result;
}

Form1Model::Result Form1Model::Unlock(const ListFile::Pump& pump) {
    return Guarded(Result::Outcome::ReadFailed, ReadFailedMessage, [&] { return DoUnlock(pump); });
}

Form1Model::Result Form1Model::DoUnlock(const ListFile::Pump& pump) {
    const ListFile::LoadResult loaded =
        m_listFile.Load(Tables(), m_ring, m_masterKey.Value(), pump);
    // Whatever the tables held is gone; the pending changes are not.
    for (PendingChange& change : m_pending) change.LeaveTables();
    if (!loaded.Ok()) {
        // Still locked: leaving the master field again tries again.
        m_loadFailure = FileFailure(ReadFailedMessage, loaded.reason, loaded.refusal);
        return {Result::Outcome::ReadFailed, m_loadFailure};
    }
    m_loadFailure.clear();
    m_tablesKey = m_masterKey.Value();
    // What is pending goes into what was read, as a save will write it.
    ListFile::RewriteResult applied;
    ListFile::ApplyPending(*m_tables, m_pending, applied);
    std::erase_if(m_pending, [](const PendingChange& change) {
        return change.IsDelete() && !change.InTables();  // the entry is gone anyway
    });
    m_listMissing = loaded.missing;
    m_state = State::Unlocked;
    Result unlocked{Result::Outcome::Done, {}};
    // The lines from there on are kept and written back unchanged; without a
    // word the user would take a short (or empty) list for a lost one.
    if (loaded.outcome == ListFile::LoadResult::Outcome::StoppedMalformed ||
        loaded.outcome == ListFile::LoadResult::Outcome::StoppedFull) {
        unlocked.note = std::string(StoppedEarlyMessage[0]) + std::to_string(loaded.line + 1) +
                        std::string(StoppedEarlyMessage[1]) + '\n' +
                        Utf8Path::ToText(m_listFile.FilePath());
    }
    if (applied.full > 0) {
        unlocked.warning = std::string(ListFullMessage) + '\n' + std::string(PendingKeptMessage);
    }
    return unlocked;
}

EntryTables::Credentials Form1Model::Entry(int row) const {
    if (!m_tables) return {};
    try {
        return m_tables->Entry(row);
    } catch (const std::bad_alloc&) {
        return {};
    }
}

Form1Model::Result Form1Model::SaveEntry(const std::string& name, const std::string& user,
                                         const std::string& password, const ListFile::Pump& pump) {
    return Guarded(Result::Outcome::NotWritten, RewriteFailedMessage,
                   [&] { return DoSave(name, user, password, pump); });
}

Form1Model::Result Form1Model::DoSave(const std::string& name, const std::string& user,
                                      const std::string& password, const ListFile::Pump& pump) {
    // Before the first load the tables are empty, and a rewrite would
    // replace the stored list with them.
    if (!m_tables || !m_tables->Loaded()) {
        return {Result::Outcome::Refused,
                m_loadFailure.empty() ? std::string(NotUnlockedMessage) : m_loadFailure};
    }
    // Nothing typed: a save of what could not be saved before.
    if (name.empty() && user.empty() && password.empty() && !m_pending.empty())
        return WritePending(pump);
    // A row without a name would be an entry that the list cannot show by name.
    if (name.empty()) return {Result::Outcome::Refused, std::string(NoProgramNameMessage)};
    return Pend(PendingChange::Save(name, user, password, m_buffers, m_tablesKey), pump);
}

Form1Model::Result Form1Model::DeleteEntry(int row, const ListFile::Pump& pump) {
    if (!m_tables) return {};
    if (row < 0 || row > m_tables->LastRow()) return {};
    return Guarded(Result::Outcome::NotWritten, RewriteFailedMessage,
                   [&] { return Pend(PendingChange::Delete(*m_tables, row), pump); });
}

Form1Model::Result Form1Model::ChangeUser(const ListFile::Pump& pump) {
    if (m_busy) return {};
    // Written now where it can be: the next user's list is read with
    // another key, and what is pending waits in memory until then.
    Result result{Result::Outcome::Done, {}};
    if (!m_pending.empty() && m_tables && m_tables->Loaded()) {
        result = Guarded(Result::Outcome::NotWritten, RewriteFailedMessage,
                         [&] { return WritePending(pump); });
    }
    m_masterKey.Reset();
    m_state = State::LockedAfterChangeOfUser;
    return result;
}

std::vector<std::string_view> Form1Model::Names() const {
    std::vector<std::string_view> names;
    if (!m_tables) return names;
    try {
        names.reserve(static_cast<std::size_t>(m_tables->LastRow() + 1));
        for (int row = 0; row <= m_tables->LastRow(); ++row) names.push_back(m_tables->Name(row));
    } catch (const std::bad_alloc&) {
        names.clear();
    }
    return names;
}

EntryTables& Form1Model::Tables() {
    if (!m_tables) m_tables = std::make_unique<EntryTables>();
    return *m_tables;
}

// A new change goes into the tables at once (the list shows it) and joins
// the pending ones; then everything pending is written.
Form1Model::Result Form1Model::Pend(PendingChange change, const ListFile::Pump& pump) {
    m_pending.reserve(m_pending.size() + 1);  // nothing may fail once it is in the tables
    if (change.ApplyTo(*m_tables) == PendingChange::Effect::Full)
        return {Result::Outcome::Refused, std::string(ListFullMessage)};
    m_pending.push_back(std::move(change));
    return WritePending(pump);
}

// What is pending goes into the list as it is on disk now. The tables are
// read again (with the key they were read with, whatever is being typed
// into the master field) where somebody else changed the file, and the user
// is told so, in the same message as anything else there is to say.
Form1Model::Result Form1Model::WritePending(const ListFile::Pump& pump) {
    const ListFile::RewriteResult applied =
        m_listFile.Apply(*m_tables, m_pending, m_ring, m_tablesKey, pump);
    if (applied.ok) {
        ++m_writes;
        if (applied.written > 0) m_listMissing = false;  // the list exists now
    }
    Result result;
    result.reloaded = applied.reloaded;
    auto add = [](std::string& text, std::string_view more, char separator) {
        if (!text.empty()) text += separator;
        text += more;
    };
    // What happened meanwhile, said once in the same box as the rest.
    std::string news;
    if (applied.reloaded) {
        add(news, ChangedOutsideMessage, '\n');
        if (applied.ok && applied.written > 0) add(news, SavedIntoItMessage, ' ');
    }
    if (applied.notFound > 0) add(news, AlreadyDeletedMessage, ' ');
    if (!applied.ok) {
        result.outcome = Result::Outcome::NotWritten;
        result.message = news;
        add(result.message, FileFailure(RewriteFailedMessage, applied.reason, applied.refusal),
            '\n');
        add(result.message, PendingKeptMessage, '\n');
        return result;
    }
    result.outcome = Result::Outcome::Done;
    std::string catches;
    if (applied.full > 0) {
        add(catches, ListFullMessage, '\n');
        add(catches, PendingKeptMessage, '\n');
    }
    // The file holds the change; only the directory sync that makes the
    // rename survive a power loss failed.
    if (!applied.durable) add(catches, FileFailure(NotDurableMessage, applied.reason), '\n');
    if (catches.empty()) {
        result.note = std::move(news);
    } else {
        result.warning = std::move(news);
        add(result.warning, catches, '\n');
    }
    return result;
}

bool Form1Model::WriteUnwritten(const ListFile::Pump& pump) {
    if (m_pending.empty()) return true;
    if (!m_tables || !m_tables->Loaded()) return false;
    Guarded(Result::Outcome::NotWritten, RewriteFailedMessage, [&] { return WritePending(pump); });
    return m_pending.empty();
}

std::string Form1Model::LeaveQuestionText() const {
    if (m_pending.size() <= 1) return std::string(LeaveQuestion);
    return std::string(LeaveQuestionMany[0]) + std::to_string(m_pending.size()) +
           std::string(LeaveQuestionMany[1]);
}

std::string Form1Model::FileFailure(std::string_view message, const std::string& reason,
                                    ListFile::Refusal refusal) const {
    std::string why = reason;
    if (refusal == ListFile::Refusal::ForeignLink) {
        why = ForeignLinkReason;
    } else if (refusal == ListFile::Refusal::ForeignFile) {
        why = ForeignFileReason;
    }
    return std::string(message) + '\n' + Utf8Path::ToText(m_listFile.FilePath()) + '\n' + why;
}
