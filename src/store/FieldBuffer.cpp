#include "store/FieldBuffer.h"

#include <algorithm>

#include "cipher/Modul_Glo.h"

void FieldBuffer::NoteKeyRelease(const SymbolRing& ring, std::string_view fieldText, int key) {
    const int n = std::min<int>(static_cast<int>(fieldText.size()), Slots);
    for (int p = 1; p <= n; ++p) {
        std::string_view symbol = EncipherSymbol(ring, fieldText[p - 1], key);
        m_slots[p] = symbol.empty() ? '\0' : symbol[0];
    }
}

std::string FieldBuffer::CipherTextOf(int length) const {
    std::string out;
    const int n = std::clamp(length, 0, Slots);
    for (int p = 1; p <= n; ++p) {
        if (m_slots[p] != '\0') out.push_back(m_slots[p]);
    }
    return out;
}
