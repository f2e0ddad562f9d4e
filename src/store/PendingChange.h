#pragma once
// A save or a delete that the window asked for and that is not in the list
// file yet. Kept apart from the tables, so that it can be applied again to
// whatever a later read brings: the file as another program left it, or the
// list read with another user's key. A save carries its cipher text, made
// when it was typed; it is never enciphered again.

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

    // A new entry: the typed texts and the field buffers they were typed
    // into. key: that of the tables the entry was shown in; tables read with
    // another key show it as they show every other row of that key.
    static PendingChange Save(std::string name, std::string user, std::string password,
                              const EntryTables::Buffers& buffers, int key);
    // The entry in row of tables, recognised by its three cipher fields.
    static PendingChange Delete(const EntryTables& tables, int row);

    Effect ApplyTo(EntryTables& tables);
    bool IsDelete() const { return m_delete; }
    // Whether the tables it was last applied to hold it; a read of the file
    // makes new tables, which do not.
    bool InTables() const { return m_inTables; }
    void LeaveTables() { m_inTables = false; }

private:
    PendingChange() = default;

    bool m_delete = false;
    bool m_inTables = false;
    int m_key = 0;
    std::array<std::string, EntryTables::Columns> m_plain;
    std::array<std::string, EntryTables::Columns> m_cipher;
    int m_row = -1;  // the row chosen for a delete
};
