#pragma once
// A save or a delete that the window asked for, kept apart from the tables,
// so that it can be applied to the list as it is on disk at the moment of
// writing: to the tables in memory when nobody else changed the file, or to
// what the file holds now when somebody did.

#include <array>
#include <string>

#include "store/EntryTables.h"

class PendingChange {
public:
    enum class Effect {
        Changed,   // the entry was added or removed
        NotFound,  // a delete found no row with the chosen entry's cipher fields
        Full,      // a save found no free row
    };

    // A new entry: the typed texts and the field buffers they were typed into.
    static PendingChange Save(std::string name, std::string user, std::string password,
                              const EntryTables::Buffers& buffers);
    // The entry in row of tables, recognised by its three cipher fields.
    static PendingChange Delete(const EntryTables& tables, int row);

    Effect ApplyTo(EntryTables& tables);

private:
    PendingChange() = default;

    bool m_delete = false;
    std::array<std::string, EntryTables::Columns> m_plain;
    EntryTables::Buffers m_buffers;
    std::array<std::string, EntryTables::Columns> m_cipher;  // of the entry to delete
    int m_row = -1;                                          // the row chosen for a delete
};
