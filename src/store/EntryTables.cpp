#include "store/EntryTables.h"

#include <algorithm>

#include "store/FieldBuffer.h"

void EntryTables::ClearTables() {
    ClearRowsFrom(0);
    m_lastRow = -1;
    m_unreadBytes.reset();
    m_unreadRest = {};
    m_loaded = false;
}

void EntryTables::ClearRowsFrom(int first) {
    for (int c = 0; c < Columns; ++c) {
        for (int r = first; r < m_dirtyRows; ++r) {
            m_plainTable[c][r].clear();
            m_cipherTable[c][r].clear();
        }
    }
    m_dirtyRows = std::min(m_dirtyRows, first);
}

std::optional<int> EntryTables::FindFreeRow() const {
    // Every row up to LastRow is an entry, a row without a program name too:
    // its user name and password would be lost if a save took its place.
    if (m_lastRow + 1 >= Rows) return std::nullopt;
    return m_lastRow + 1;
}

std::optional<int> EntryTables::AddEntry(const std::string& name, const std::string& user,
                                         const std::string& password, const Buffers& buffers) {
    std::optional<int> row = FindFreeRow();
    if (!row) return std::nullopt;
    const std::array<const std::string*, Columns> texts{&name, &user, &password};
    for (int c = 0; c < Columns; ++c) {
        m_plainTable[c][*row] = *texts[c];
        m_cipherTable[c][*row] = buffers[c].CipherTextOf(static_cast<int>(texts[c]->size()));
    }
    m_lastRow = std::max(m_lastRow, *row);
    m_dirtyRows = std::max(m_dirtyRows, *row + 1);
    return row;
}

bool EntryTables::DeleteEntry(int row) {
    if (row < 0 || row > m_lastRow) return false;
    for (int c = 0; c < Columns; ++c) {
        // Rows above move down by one; the vacated last row keeps its old
        // cipher cells, which are never written since writing stops at LastRow.
        for (int i = row; i < m_lastRow; ++i) {
            m_plainTable[c][i] = std::move(m_plainTable[c][i + 1]);
            m_cipherTable[c][i] = m_cipherTable[c][i + 1];
        }
        m_plainTable[c][m_lastRow].clear();
    }
    --m_lastRow;
    return true;
}

EntryTables::Credentials EntryTables::Entry(int row) const {
    if (row < 0 || row >= Rows) return {};
    return {m_plainTable[1][row], m_plainTable[2][row]};
}
