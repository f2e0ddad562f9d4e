#include "cipher/Modul_Glo.h"

#include <bit>
#include <cstdint>
#include <cstring>

#include "cipher/WidePaths.h"

#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#endif

namespace {

constexpr std::array<unsigned char, 256> MakeNumbers() {
    std::array<unsigned char, 256> numbers{};
    for (std::size_t i = 0; i < Modul_Glo::NumberingOrder.size(); ++i) {
        numbers[static_cast<unsigned char>(Modul_Glo::NumberingOrder[i])] =
            static_cast<unsigned char>(i + 1);
    }
    return numbers;
}

constexpr auto Numbers = MakeNumbers();

constexpr bool SameSymbols(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (char ch : a) {
        if (b.find(ch) == std::string_view::npos) return false;
    }
    return true;
}

static_assert(Modul_Glo::RingOrder.size() == Modul_Glo::AlphabetSize);
static_assert(Modul_Glo::NumberingOrder.size() == Modul_Glo::AlphabetSize);
static_assert(SameSymbols(Modul_Glo::RingOrder, Modul_Glo::NumberingOrder));
static_assert(Modul_Glo::RingOrder != Modul_Glo::NumberingOrder);

}  // namespace

bool Modul_Glo::IsSymbol(char ch) {
    return Numbers[static_cast<unsigned char>(ch)] != 0;
}

void SymbolRing::Build() {
    m_slots.fill('\0');
    for (int s = 0; s <= 9900; s += Modul_Glo::AlphabetSize) {
        for (int i = 0; i < Modul_Glo::AlphabetSize; ++i) {
            m_slots[s + i] = Modul_Glo::RingOrder[i];
        }
    }
}

std::string_view SymbolRing::At(long long index) const {
    if (index < 0 || index >= Modul_Glo::RingSlots || m_slots[index] == '\0') return {};
    return {&m_slots[index], 1};
}

int SymbolNumbering::NumberOf(char ch) {
    return Numbers[static_cast<unsigned char>(ch)];
}

int SymbolNumbering::NumberOf(std::string_view ch) {
    return ch.size() == 1 ? NumberOf(ch[0]) : 0;
}

std::string_view SymbolNumbering::SymbolOf(int n) {
    if (n < 1 || n > Modul_Glo::AlphabetSize) return {};
    return Modul_Glo::NumberingOrder.substr(n - 1, 1);
}

std::string_view EncipherSymbol(const SymbolRing& ring, char ch, int key) {
    return ring.At(static_cast<long long>(key) + SymbolNumbering::NumberOf(ch));
}

Decipherer::Decipherer(const SymbolRing& ring, int key) : m_map(Modul_Glo::Detail::ChosenMap()) {
    // Walk j downwards so that the first (lowest) matching j wins.
    for (int j = Modul_Glo::AlphabetSize; j >= 1; --j) {
        std::string_view slot = ring.At(static_cast<long long>(key) + j);
        if (!slot.empty())
            m_plain[static_cast<unsigned char>(slot[0])] = SymbolNumbering::SymbolOf(j)[0];
    }
}

namespace {

// Maps cipher bytes through the table into out; returns the end of what was
// written. Bytes that map to '\0' contribute nothing.
char* MapOneByOne(const std::array<char, 256>& table, const char* in, std::size_t size, char* out) {
    for (std::size_t i = 0; i < size; ++i) {
        const char plain = table[static_cast<unsigned char>(in[i])];
        *out = plain;
        out += plain != '\0';
    }
    return out;
}

// The same, eight bytes to a word: a list holds only cipher symbols, so a
// word almost never has a byte that maps to nothing, and the eight lookups do
// not wait for each other as the one-by-one loop's moving write position
// makes them. A word with such a byte is done one by one.
char* MapScalar(const std::array<char, 256>& table, const char* in, std::size_t size, char* out) {
    constexpr bool little = std::endian::native == std::endian::little;
    constexpr std::uint64_t ones = 0x0101010101010101u;
    std::size_t i = 0;
    for (; i + 8 <= size; i += 8) {
        std::uint64_t word = 0;
        for (int k = 0; k < 8; ++k) {
            const auto plain =
                static_cast<unsigned char>(table[static_cast<unsigned char>(in[i + k])]);
            word |= std::uint64_t{plain} << (little ? 8 * k : 56 - 8 * k);
        }
        if (((word - ones) & ~word & (ones << 7)) != 0) {
            out = MapOneByOne(table, in + i, 8, out);
            continue;
        }
        std::memcpy(out, &word, 8);
        out += 8;
    }
    return MapOneByOne(table, in + i, size - i, out);
}

#if defined(__x86_64__) && defined(__GNUC__)
// Unlocking deciphers every byte of the list, so this is the one loop whose
// speed a user notices: 64 bytes at a time through two 128-byte permutes.
__attribute__((target("avx512f,avx512bw,avx512vbmi,avx512vbmi2"))) char* MapAvx512(
    const std::array<char, 256>& table, const char* in, std::size_t size, char* out) {
    const __m512i t0 = _mm512_loadu_si512(table.data());
    const __m512i t1 = _mm512_loadu_si512(table.data() + 64);
    const __m512i t2 = _mm512_loadu_si512(table.data() + 128);
    const __m512i t3 = _mm512_loadu_si512(table.data() + 192);
    while (size > 0) {
        const std::size_t n = size < 64 ? size : 64;
        const __mmask64 live = n == 64 ? ~__mmask64{0} : (__mmask64{1} << n) - 1;
        const __m512i v = _mm512_maskz_loadu_epi8(live, in);
        const __m512i low = _mm512_permutex2var_epi8(t0, v, t1);
        const __m512i high = _mm512_permutex2var_epi8(t2, v, t3);
        const __m512i plain = _mm512_mask_blend_epi8(_mm512_movepi8_mask(v), low, high);
        const __mmask64 keep = _mm512_test_epi8_mask(plain, plain) & live;
        // A compressing store straight to memory is slow on some processors;
        // compress in the register and store the kept bytes in one go.
        const int kept = __builtin_popcountll(keep);
        const __mmask64 head = kept == 64 ? ~__mmask64{0} : (__mmask64{1} << kept) - 1;
        _mm512_mask_storeu_epi8(out, head,
                                keep == live ? plain : _mm512_maskz_compress_epi8(keep, plain));
        out += kept;
        in += n;
        size -= n;
    }
    return out;
}

#endif

}  // namespace

Modul_Glo::Detail::DecipherMap Modul_Glo::Detail::ScalarMap() {
    return MapScalar;
}

Modul_Glo::Detail::DecipherMap Modul_Glo::Detail::WideMap() {
#if defined(__x86_64__) && defined(__GNUC__)
    __builtin_cpu_init();
    if (__builtin_cpu_supports("avx512vbmi2") && __builtin_cpu_supports("avx512vbmi") &&
        __builtin_cpu_supports("avx512bw"))
        return MapAvx512;
#endif
    return nullptr;
}

Modul_Glo::Detail::DecipherMap Modul_Glo::Detail::ChosenMap() {
    static const auto map = [] {
        auto wide = WidePaths::Allowed() ? WideMap() : nullptr;
        return wide != nullptr ? wide : ScalarMap();
    }();
    return map;
}

void Decipherer::AppendTo(std::string& out, std::string_view cipher) const {
    const std::size_t start = out.size();
    out.resize(start + cipher.size());
    char* end = m_map(m_plain, cipher.data(), cipher.size(), out.data() + start);
    out.resize(static_cast<std::size_t>(end - out.data()));
}

std::string Decipherer::operator()(std::string_view cipher) const {
    std::string out;
    out.reserve(cipher.size());
    AppendTo(out, cipher);
    return out;
}

std::string DecipherText(const SymbolRing& ring, std::string_view cipher, int key) {
    return Decipherer(ring, key)(cipher);
}
