#pragma once
// The keyed single-character substitution: a ring of 127 passes over a
// 78-symbol alphabet, and a numbering of the same symbols in another order.
// All characters are Windows-1252 bytes.

#include <array>
#include <string>
#include <string_view>

namespace Modul_Glo {

inline constexpr int AlphabetSize = 78;
inline constexpr int RingSlots = 10001;       // slots 0 to 10000
inline constexpr int FilledSlots = 127 * 78;  // 9906: slots 0 to 9905 hold a symbol

// Ring order and numbering. Every stored list file depends on these two
// arrangements: never change them.
inline constexpr std::string_view RingOrder =
    "RoUXsNgGfSYBzTKq:J3?5Ip@"
    "\xDF"
    "AO9_VP(rcthCk\\*&Lm-bZ084dwH/WMDn!v.l)u716EeQi2Fxy+"
    "\x80"
    "ja";
inline constexpr std::string_view NumberingOrder =  // symbol of number n at n - 1
    "!"
    "\xDF"
    "u8vVsiA-1mfpH\\Zt+MJ3K/haNcP2GFQ7O0WobRS@e4d6LCw)"
    "\x80"
    "Ix5gE.:(rTYzDB9j&lyXk?*nqU_";

bool IsSymbol(char ch);

namespace Detail {
// Maps cipher bytes through a 256-entry table into out, dropping bytes that
// map to '\0'; returns the end of what was written. Deciphering uses the wide
// one where the processor has it; both are exposed so tests can compare them.
using DecipherMap = char* (*)(const std::array<char, 256>& table, const char* in, std::size_t size,
                              char* out);
DecipherMap ScalarMap();
DecipherMap WideMap();  // nullptr where the processor lacks AVX-512 VBMI2
// The wide map where the processor has it and RIEGELKAMMER_PORTABLE does not
// switch it off; ScalarMap otherwise.
DecipherMap ChosenMap();
}  // namespace Detail

}  // namespace Modul_Glo

class SymbolRing {
public:
    void Build();
    // One symbol, or empty for an unfilled slot and for any index outside
    // the table, so that no key can make a lookup leave the ring.
    std::string_view At(long long index) const;

private:
    std::array<char, Modul_Glo::RingSlots> m_slots{};  // '\0' is an empty slot
};

class SymbolNumbering {
public:
    // 1 to 78 for an alphabet symbol; 0 for anything else, the empty string included.
    static int NumberOf(std::string_view ch);
    static int NumberOf(char ch);
    // The symbol for 1 to 78; empty for any other number.
    static std::string_view SymbolOf(int n);
};

std::string_view EncipherSymbol(const SymbolRing& ring, char ch, int key);

// Deciphers many strings under one key: the first-match search over the
// 78 slots after the key is done once per cipher byte value, up front.
class Decipherer {
public:
    Decipherer(const SymbolRing& ring, int key);
    std::string operator()(std::string_view cipher) const;
    void AppendTo(std::string& out, std::string_view cipher) const;
    // Deciphers into out, which has room for cipher.size() bytes; returns
    // the end of what was written.
    char* Into(char* out, std::string_view cipher) const {
        return m_map(m_plain, cipher.data(), cipher.size(), out);
    }

private:
    std::array<char, 256> m_plain{};       // '\0': the cipher byte contributes nothing
    Modul_Glo::Detail::DecipherMap m_map;  // chosen once here, not at every field
};

std::string DecipherText(const SymbolRing& ring, std::string_view cipher, int key);
