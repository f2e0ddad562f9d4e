#include "store/PendingChange.h"

#include <utility>

PendingChange PendingChange::Save(std::string name, std::string user, std::string password,
                                  const EntryTables::Buffers& buffers) {
    PendingChange change;
    change.m_plain = {std::move(name), std::move(user), std::move(password)};
    change.m_buffers = buffers;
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
        if (!tables.AddEntry(m_plain[0], m_plain[1], m_plain[2], m_buffers)) return Effect::Full;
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
    return Effect::Changed;
}
