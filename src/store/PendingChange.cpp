#include "store/PendingChange.h"

#include <utility>

PendingChange PendingChange::Save(std::string name, std::string user, std::string password,
                                  const EntryTables::Buffers& buffers, int key) {
    PendingChange change;
    change.m_plain = {std::move(name), std::move(user), std::move(password)};
    for (int c = 0; c < EntryTables::Columns; ++c) {
        change.m_cipher[c] = buffers[c].CipherTextOf(static_cast<int>(change.m_plain[c].size()));
    }
    change.m_key = key;
    return change;
}

PendingChange PendingChange::Delete(const EntryTables& tables, int row) {
    PendingChange change;
    change.m_delete = true;
    change.m_row = row;
    if (row >= 0 && row <= tables.LastRow()) {
        for (int c = 0; c < EntryTables::Columns; ++c)
            change.m_cipher[c] = tables.CipherTable(c, row);
    } else {
        change.m_row = -1;  // nothing chosen: nothing to delete
    }
    return change;
}

PendingChange::Effect PendingChange::ApplyTo(EntryTables& tables) {
    if (!m_delete) {
        // The typed text is shown only to the key it was typed under.
        const bool sameKey = tables.Key() == m_key;
        if (!tables.AddEntry(m_cipher, sameKey ? &m_plain : nullptr)) return Effect::Full;
        m_inTables = true;
        return Effect::Changed;
    }
    if (m_row < 0) return Effect::NotFound;
    auto matches = [&](int row) {
        for (int c = 0; c < EntryTables::Columns; ++c) {
            if (tables.CipherTable(c, row) != m_cipher[c]) return false;
        }
        return true;
    };
    // The chosen row where it still is; else the first row with the same
    // cipher fields (rows above a row deleted elsewhere have moved down).
    int found = -1;
    if (m_row <= tables.LastRow() && matches(m_row)) {
        found = m_row;
    } else {
        for (int row = 0; row <= tables.LastRow() && found < 0; ++row) {
            if (matches(row)) found = row;
        }
    }
    if (found < 0) return Effect::NotFound;
    tables.DeleteEntry(found);
    m_row = found;
    m_inTables = true;
    return Effect::Changed;
}
