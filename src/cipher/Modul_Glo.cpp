#include "cipher/Modul_Glo.h"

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

bool Modul_Glo::IsSymbol(char ch) { return Numbers[static_cast<unsigned char>(ch)] != 0; }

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

int SymbolNumbering::NumberOf(char ch) { return Numbers[static_cast<unsigned char>(ch)]; }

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

Decipherer::Decipherer(const SymbolRing& ring, int key) {
    // Walk j downwards so that the first (lowest) matching j wins.
    for (int j = Modul_Glo::AlphabetSize; j >= 1; --j) {
        std::string_view slot = ring.At(static_cast<long long>(key) + j);
        if (!slot.empty()) m_plain[static_cast<unsigned char>(slot[0])] = SymbolNumbering::SymbolOf(j)[0];
    }
}

void Decipherer::AppendTo(std::string& out, std::string_view cipher) const {
    // Branch-free: write every lookup, advance only past those that matched.
    const std::size_t start = out.size();
    out.resize(start + cipher.size());
    char* next = out.data() + start;
    for (char x : cipher) {
        const char plain = m_plain[static_cast<unsigned char>(x)];
        *next = plain;
        next += plain != '\0';
    }
    out.resize(static_cast<std::size_t>(next - out.data()));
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
