#include "store/EntryTables.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "store/FieldBuffer.h"
#include "store/LineCutter.h"

void EntryTables::ClearTables() {
    ClearRowsFrom(0);
    DropCipherText();
    m_lastRow = -1;
    m_nameText.reset();
    m_nameCapacity = m_nameUsed = 0;
    m_decipher.reset();
    m_key.reset();
    m_loaded = false;
}

void EntryTables::ClearRowsFrom(int first) {
    for (int r = first; r < m_dirtyRows; ++r) {
        for (int c = 0; c < Columns; ++c) m_cipherTable[c][r] = {};
        m_names[r] = {};
        m_typed[r].reset();
        m_asRead[r] = false;
    }
    m_dirtyRows = std::min(m_dirtyRows, first);
}

void EntryTables::DropCipherText() {
    for (int c = 0; c < Columns; ++c) {
        std::fill_n(m_cipherTable[c].begin(), m_dirtyRows, std::string_view{});
    }
    m_readBytes.reset();
    m_savedCipher.clear();
    m_unreadRest = {};
}

char* EntryTables::NameRoom(std::size_t size) {
    if (m_nameCapacity - m_nameUsed >= size) return m_nameText.get() + m_nameUsed;
    // An eighth more than needed, so that names added one by one are not
    // copied at every save, without doubling what a very long name takes.
    const std::size_t needed = m_nameUsed + size;
    const std::size_t capacity = needed + std::max(needed / 8, std::size_t{4096});
    auto grown = std::make_unique_for_overwrite<char[]>(capacity);
    if (m_nameUsed > 0) std::memcpy(grown.get(), m_nameText.get(), m_nameUsed);
    m_nameText = std::move(grown);
    m_nameCapacity = capacity;
    return m_nameText.get() + m_nameUsed;
}

std::optional<int> EntryTables::FindFreeRow() const {
    // Every row up to LastRow is an entry, a row without a program name too:
    // its user name and password would be lost if a save took its place.
    if (m_lastRow + 1 >= Rows) return std::nullopt;
    return m_lastRow + 1;
}

std::optional<int> EntryTables::AddEntry(const std::string& name, const std::string& user,
                                         const std::string& password, const Buffers& buffers) {
    const std::array<std::string, Columns> plain{name, user, password};
    std::array<std::string, Columns> cipher;
    for (int c = 0; c < Columns; ++c)
        cipher[c] = buffers[c].CipherTextOf(static_cast<int>(plain[c].size()));
    return AddEntry(cipher, &plain);
}

std::optional<int> EntryTables::AddEntry(const std::array<std::string, Columns>& cipher,
                                         const std::array<std::string, Columns>* plain) {
    std::optional<int> row = FindFreeRow();
    if (!row) return std::nullopt;
    // Everything that may fail for want of memory comes first, so that a
    // failure leaves the row as it was.
    std::string name = plain ? (*plain)[0] : m_decipher ? (*m_decipher)(cipher[0]) : std::string();
    std::optional<std::array<std::string, 2>> typed;
    if (plain) typed = std::array<std::string, 2>{(*plain)[1], (*plain)[2]};
    std::array<std::string_view, Columns> cells;
    const std::size_t before = m_savedCipher.size();
    try {
        for (int c = 0; c < Columns; ++c) cells[c] = m_savedCipher.emplace_back(cipher[c]);
    } catch (...) {
        m_savedCipher.resize(before);
        throw;
    }
    char* nameRoom;
    try {
        nameRoom = NameRoom(name.size());
    } catch (...) {
        m_savedCipher.resize(before);
        throw;
    }
    std::copy(name.begin(), name.end(), nameRoom);  // an empty name has no room at all
    m_names[*row] = {m_nameUsed, name.size()};
    m_nameUsed += name.size();
    for (int c = 0; c < Columns; ++c) m_cipherTable[c][*row] = cells[c];
    m_typed[*row] = std::move(typed);
    m_asRead[*row] = false;
    m_lastRow = std::max(m_lastRow, *row);
    m_dirtyRows = std::max(m_dirtyRows, *row + 1);
    return row;
}

bool EntryTables::DeleteEntry(int row) {
    if (row < 0 || row > m_lastRow) return false;
    // Rows above move down by one; the vacated last row keeps its old cipher
    // cells, which are never written since writing stops at LastRow.
    for (int c = 0; c < Columns; ++c) {
        std::copy(m_cipherTable[c].begin() + row + 1, m_cipherTable[c].begin() + m_lastRow + 1,
                  m_cipherTable[c].begin() + row);
    }
    std::move(m_names.begin() + row + 1, m_names.begin() + m_lastRow + 1, m_names.begin() + row);
    std::move(m_typed.begin() + row + 1, m_typed.begin() + m_lastRow + 1, m_typed.begin() + row);
    std::copy(m_asRead.begin() + row + 1, m_asRead.begin() + m_lastRow + 1, m_asRead.begin() + row);
    m_names[m_lastRow] = {};
    m_typed[m_lastRow].reset();
    m_asRead[m_lastRow] = false;
    --m_lastRow;
    return true;
}

std::string EntryTables::PlainTable(int column, int row) const {
    if (column < 0 || column >= Columns || row < 0 || row > m_lastRow) return {};
    if (column == 0) return std::string(Name(row));
    if (m_typed[row]) return (*m_typed[row])[column - 1];
    if (!m_decipher) return {};
    return (*m_decipher)(m_cipherTable[column][row]);
}

std::string_view EntryTables::LineAsRead(int row) const {
    if (row < 0 || row > m_lastRow || !m_asRead[row]) return {};
    const std::string_view first = m_cipherTable[0][row];
    const std::string_view last = m_cipherTable[2][row];
    return {first.data(), static_cast<std::size_t>(last.data() + last.size() + 2 - first.data())};
}

EntryTables::Credentials EntryTables::Entry(int row) const {
    return {PlainTable(1, row), PlainTable(2, row)};
}

EntryTables::Filled EntryTables::Fill(std::unique_ptr<char[]> bytes, std::size_t size,
                                      const SymbolRing& ring, int key,
                                      const std::function<void()>& pump) {
    Filled filled;
    int row = 0;
    // Without the memory for the names, nothing is loaded rather than an
    // exception ending the window.
    try {
        // Rows are overwritten in place and only the rows left over are
        // emptied afterwards: the same tables as emptying everything first,
        // at half the memory traffic.
        const std::string_view text(bytes.get(), size);
        const Decipherer& decipher = m_decipher.emplace(ring, key);
        // The names go into the buffer the last read left, while they fit;
        // where they do not, into one of the size of all their cipher text
        // (no name deciphers longer) once the lines are cut, so that no name
        // is copied as a buffer grows.
        std::size_t nameBytes = 0;
        bool namesFit = true;
        m_nameUsed = 0;
        const LineCutter::Detail::Cutter cut = LineCutter::Detail::Chosen();
        m_key = key;
        std::size_t pos = 0;
        while (pos < text.size()) {
            if (pump) pump();
            if (row == Rows) {
                filled.stop = Filled::Stop::Full;
                break;
            }
            const LineCut line = cut(text, pos);
            if (line.pieceCount < 3) {
                filled.stop = Filled::Stop::Malformed;
                break;
            }
            // Pieces after the third are ignored. Taken apart into pointer and
            // size, as the cut stored them: a 16-byte copy of each view would
            // wait for both of its halves to leave the store buffer.
            std::array<std::string_view, Columns> pieces;
            for (int c = 0; c < Columns; ++c) {
                const char* data = line.pieces[c].data();
                const std::size_t length = line.pieces[c].size();
                pieces[c] = {data, length};
                m_cipherTable[c][row] = pieces[c];
            }
            // Three fields and a CR LF, nothing else: written back as it stands.
            const std::size_t end =
                static_cast<std::size_t>(pieces[2].data() - text.data()) + pieces[2].size();
            m_asRead[row] = line.next == end + 2 && text[end] == '\r' &&
                            pieces[1].data() == pieces[0].data() + pieces[0].size() + 2 &&
                            pieces[2].data() == pieces[1].data() + pieces[1].size() + 2;
            nameBytes += pieces[0].size();
            namesFit = namesFit && nameBytes <= m_nameCapacity;
            if (namesFit) {
                char* name = m_nameText.get() + m_nameUsed;
                const std::size_t named =
                    static_cast<std::size_t>(decipher.Into(name, pieces[0]) - name);
                m_names[row] = {m_nameUsed, named};
                m_nameUsed += named;
            }
            m_typed[row].reset();
            ++row;
            pos = line.next;
        }
        m_dirtyRows = std::max(m_dirtyRows, row);
        if (!namesFit) {
            m_nameText.reset();  // the names read last time go first
            m_nameCapacity = m_nameUsed = 0;
            m_nameText = std::make_unique_for_overwrite<char[]>(nameBytes);
            m_nameCapacity = nameBytes;
        }
        for (int r = namesFit ? row : 0; r < row; ++r) {
            char* name = m_nameText.get() + m_nameUsed;
            const std::size_t named =
                static_cast<std::size_t>(decipher.Into(name, m_cipherTable[0][r]) - name);
            m_names[r] = {m_nameUsed, named};
            m_nameUsed += named;
        }
        ClearRowsFrom(row);
        m_lastRow = row - 1;
        if (filled.stop != Filled::Stop::None) {
            filled.line = row;
            m_unreadRest = text.substr(pos);
        }
        m_readBytes = std::move(bytes);
    } catch (const std::bad_alloc&) {
        // Every row written to views bytes that go now: all of them are emptied.
        m_dirtyRows = std::max(m_dirtyRows, std::min(row + 1, Rows));
        ClearTables();
        return {Filled::Stop::NoMemory, 0};
    }
    m_loaded = true;
    return filled;
}

void EntryTables::FillEmpty(const SymbolRing& ring, int key) {
    ClearTables();
    m_decipher.emplace(ring, key);
    m_key = key;
    m_loaded = true;
}

void EntryTables::Emit(const std::function<void(std::string_view)>& sink) const {
    constexpr std::string_view Separator = "##";
    std::string_view run;  // bytes as read, not yet handed on
    auto emit = [&](std::string_view piece) {
        if (!run.empty() && piece.data() == run.data() + run.size()) {
            run = {run.data(), run.size() + piece.size()};
            return;
        }
        if (!run.empty()) sink(run);
        run = piece;
    };
    for (int r = 0; r <= m_lastRow; ++r) {
        if (const std::string_view line = LineAsRead(r); !line.empty()) {
            emit(line);
            continue;
        }
        emit(m_cipherTable[0][r]);
        emit(Separator);
        emit(m_cipherTable[1][r]);
        emit(Separator);
        emit(m_cipherTable[2][r]);
        emit("\r\n");
    }
    emit(m_unreadRest);
    if (!run.empty()) sink(run);
}
