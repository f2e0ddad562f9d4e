#pragma once
// The entries in memory, twice: as stored in the list file (enciphered) and
// deciphered for display. Rows 0 to LastRow are the entries, those without
// a program name included; the rows above LastRow are free.

#include <array>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "store/FieldBuffer.h"

class EntryTables {
public:
    static constexpr int Rows = 1001;  // rows 0 to 1000
    static constexpr int Columns = 3;  // 0 program name, 1 user name, 2 password
    using Table = std::array<std::array<std::string, Rows>, Columns>;  // [column][row]
    using Buffers = std::array<FieldBuffer, Columns>;

    struct Credentials {
        std::string user;
        std::string password;
    };

    void ClearTables();
    // The lowest free row, or nothing when all rows are in use.
    std::optional<int> FindFreeRow() const;
    // Stores the typed texts in the plain table and the buffers' cipher text in
    // the cipher table, in the first free row. Nothing when the list is full;
    // then no row is touched.
    std::optional<int> AddEntry(const std::string& name, const std::string& user,
                                const std::string& password, const Buffers& buffers);
    // false when row is not an entry (outside 0 to LastRow); then nothing changes.
    bool DeleteEntry(int row);
    Credentials Entry(int row) const;

    int LastRow() const { return m_lastRow; }
    const std::string& PlainTable(int column, int row) const { return m_plainTable[column][row]; }
    const std::string& CipherTable(int column, int row) const { return m_cipherTable[column][row]; }

    // What the list file held beyond the rows that were loaded, byte for
    // byte; written back after the rows so that no unread line is lost.
    std::string_view UnreadRest() const { return m_unreadRest; }
    // Whether the tables hold what the list file held. Until then a rewrite
    // would replace the stored list with whatever is in memory.
    bool Loaded() const { return m_loaded; }

private:
    friend class ListFile;

    // Empties rows first and above in both tables.
    void ClearRowsFrom(int first);

    Table m_plainTable;
    Table m_cipherTable;
    int m_lastRow = -1;
    int m_dirtyRows = 0;  // rows at and above this hold only empty cells
    // The unread rest views these bytes: the buffer the file was read into,
    // where the rest is most of it, so that a large rest is never held twice.
    std::shared_ptr<const char[]> m_unreadBytes;
    std::string_view m_unreadRest;
    bool m_loaded = false;
};
