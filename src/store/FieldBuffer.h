#pragma once
// The cipher symbols of one new-entry field, one slot per character position
// (1 to 100), enciphered when a key is released with the key in force then.

#include <array>
#include <string>
#include <string_view>

class SymbolRing;

class FieldBuffer {
public:
    static constexpr int Slots = 100;

    // Re-enciphers every position of the field's current text, so that the
    // buffer matches the text however it was edited. Positions past 100 have
    // no slot.
    void NoteKeyRelease(const SymbolRing& ring, std::string_view fieldText, int key);
    // Slots 1 to length, concatenated (length is capped at 100).
    std::string CipherTextOf(int length) const;

private:
    std::array<char, Slots + 1> m_slots{};  // slot 0 unused; '\0' is empty
};
