#include <gtest/gtest.h>

#include "cipher/Modul_Glo.h"

TEST(SymbolRing, EverySymbolSurvivesARoundTripForEveryKeyUpToTheLimit) {
    SymbolRing ring;
    ring.Build();
    for (int key = 0; key <= 9827; ++key) {
        const Decipherer decipher(ring, key);
        for (char symbol : Modul_Glo::RingOrder) {
            std::string_view cipher = EncipherSymbol(ring, symbol, key);
            ASSERT_EQ(cipher.size(), 1u) << "key " << key;
            ASSERT_EQ(decipher(cipher), std::string(1, symbol)) << "key " << key;
        }
    }
}
