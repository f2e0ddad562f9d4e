#pragma once
// The entries in memory. The cipher text of every cell, as stored in the list
// file, is a view into the bytes the file was read into (or into a copy of
// its own for an entry saved since). Of the plain text only the program names
// are kept, for the list of names; a user name and a password read from the
// file are deciphered when asked for and never kept. Rows 0 to LastRow are
// the entries, those without a program name included; the rows above
// LastRow are free.

#include <array>
#include <cstddef>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "cipher/Modul_Glo.h"
#include "store/FieldBuffer.h"

class EntryTables {
public:
    static constexpr int Rows = 1001;  // rows 0 to 1000
    static constexpr int Columns = 3;  // 0 program name, 1 user name, 2 password
    using Buffers = std::array<FieldBuffer, Columns>;

    struct Credentials {
        std::string user;
        std::string password;
    };

    // How far a fill from the list file's bytes got.
    struct Filled {
        enum class Stop {
            None,       // every line loaded
            Malformed,  // a line of fewer than three "##" pieces at `line`
            Full,       // more lines than rows; `line` is the first not loaded
            NoMemory,   // nothing loaded: there was no memory for it
        };
        Stop stop = Stop::None;
        int line = -1;  // the first line not loaded (0-based), when stopped
    };

    EntryTables() = default;
    // The cipher cells view storage these tables own, which a copy would not.
    EntryTables(const EntryTables&) = delete;
    EntryTables& operator=(const EntryTables&) = delete;
    EntryTables(EntryTables&&) = default;
    EntryTables& operator=(EntryTables&&) = default;

    void ClearTables();
    // The tables become the list file's bytes: one row per line, split at
    // "##", the program names deciphered with key. The cipher cells and the
    // unread rest view the bytes, which the tables keep. pump runs once per
    // line, before it is cut.
    Filled Fill(std::unique_ptr<char[]> bytes, std::size_t size, const SymbolRing& ring, int key,
                const std::function<void()>& pump);
    // The tables become the empty list of key: there is no file yet.
    void FillEmpty(const SymbolRing& ring, int key);
    // Lets go of the bytes read last time and of the saved entries' cipher
    // text, emptying every cipher cell that viewed them: done before a read,
    // so that two lists are never held at once.
    void DropCipherText();
    // The list as the file holds it, handed to sink in order: rows 0 to
    // LastRow, then the unread rest. What lies together in memory as read
    // goes as one piece, so that a save copies a few large pieces rather
    // than six small ones per row.
    void Emit(const std::function<void(std::string_view)>& sink) const;
    // The lowest free row, or nothing when all rows are in use.
    std::optional<int> FindFreeRow() const;
    // Stores the typed texts and the buffers' cipher text in the first free
    // row. Nothing when the list is full; then no row is touched.
    std::optional<int> AddEntry(const std::string& name, const std::string& user,
                                const std::string& password, const Buffers& buffers);
    // The same for cipher text made earlier. plain is what was typed, kept
    // for the list and the display; without it (an entry typed under
    // another key than these tables were read with) the row shows what the
    // tables' key makes of the cipher text, as it would after a read.
    std::optional<int> AddEntry(const std::array<std::string, Columns>& cipher,
                                const std::array<std::string, Columns>* plain);
    // false when row is not an entry (outside 0 to LastRow); then nothing changes.
    bool DeleteEntry(int row);
    Credentials Entry(int row) const;

    int LastRow() const { return m_lastRow; }
    // The key the tables were read with; nothing before the first read.
    std::optional<int> Key() const { return m_key; }
    // The program name of row, as the list of names shows it; valid until
    // the tables change.
    std::string_view Name(int row) const {
        return {m_nameText.get() + m_names[row].at, m_names[row].size};
    }
    // Any cell in plain text, deciphered where it was not kept.
    std::string PlainTable(int column, int row) const;
    std::string_view CipherTable(int column, int row) const { return m_cipherTable[column][row]; }

    // The bytes of row as the file held them, line end included, where the
    // row is written back exactly so (three fields, CR LF); else nothing.
    // Rows read one after the other lie one after the other in memory, so
    // that a rewrite copies them in one piece.
    std::string_view LineAsRead(int row) const;

    // What the list file held beyond the rows that were loaded, byte for
    // byte; written back after the rows so that no unread line is lost.
    std::string_view UnreadRest() const { return m_unreadRest; }
    // Whether the tables hold what the list file held. Until then a rewrite
    // would replace the stored list with whatever is in memory.
    bool Loaded() const { return m_loaded; }

private:
    // Empties rows first and above.
    void ClearRowsFrom(int first);

    std::array<std::array<std::string_view, Rows>, Columns> m_cipherTable;
    // The program names in plain text, one after the other in one buffer,
    // deciphered straight into it at a read: no string of its own for each
    // name, and no zeros written first. A name deleted or replaced since
    // the read stays in the buffer until the next.
    struct NameSpan {
        std::size_t at = 0;
        std::size_t size = 0;
    };
    std::array<NameSpan, Rows> m_names{};
    std::unique_ptr<char[]> m_nameText;
    std::size_t m_nameCapacity = 0;
    std::size_t m_nameUsed = 0;
    // Room for size more bytes of names at m_nameUsed; throws bad_alloc,
    // leaving everything as it was, where there is no memory for it.
    char* NameRoom(std::size_t size);
    // User name and password of a row saved since the load, which has no
    // cipher text of the load's key to be deciphered from.
    std::array<std::optional<std::array<std::string, 2>>, Rows> m_typed;
    // Whether the row's cipher cells, their separators and a CR LF lie
    // together in the bytes as read.
    std::array<bool, Rows> m_asRead{};
    // How the cells read from the file are deciphered: the key of the load.
    std::optional<Decipherer> m_decipher;
    std::optional<int> m_key;
    int m_lastRow = -1;
    int m_dirtyRows = 0;  // rows at and above this hold only empty cells
    // What the cipher cells and the unread rest view: the whole file as it
    // was read, and the cipher text of each entry saved since. A deque keeps
    // its elements in place as it grows and when the tables move.
    std::shared_ptr<const char[]> m_readBytes;
    std::deque<std::string> m_savedCipher;
    std::string_view m_unreadRest;
    bool m_loaded = false;
};
