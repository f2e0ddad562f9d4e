#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <random>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "CoreTestSupport.h"
#include "cipher/MasterKey.h"
#include "cipher/Modul_Glo.h"
#include "cipher/WidePaths.h"

using testsupport::Alphabet;
using testsupport::RefDecipher;
using testsupport::RefEncipher;
using testsupport::RefNumber;
using testsupport::RefSlot;
using testsupport::Ring;

namespace {

std::string Sorted(std::string_view s) {
    std::string out(s);
    std::sort(out.begin(), out.end());
    return out;
}

std::string Byte(int b) {
    return std::string(1, static_cast<char>(b));
}

}  // namespace

TEST(SymbolArrangements, AreTwoDistinctOrdersOfExactlyTheAlphabet) {
    EXPECT_EQ(Alphabet().size(), 78u);
    EXPECT_EQ(Sorted(Modul_Glo::RingOrder), Sorted(Alphabet()));
    EXPECT_EQ(Sorted(Modul_Glo::NumberingOrder), Sorted(Alphabet()));
    EXPECT_NE(Modul_Glo::RingOrder, Modul_Glo::NumberingOrder);
    for (int b = 0; b < 256; ++b) {
        const bool inAlphabet = Alphabet().find(static_cast<char>(b)) != std::string::npos;
        EXPECT_EQ(Modul_Glo::IsSymbol(static_cast<char>(b)), inAlphabet) << "byte " << b;
    }
}

TEST(SymbolRing, EverySlotHoldsTheRingOrderRepeatedAndNothingPastTheLastPass) {
    const SymbolRing& ring = Ring();
    for (long long i = -200; i <= 10200; ++i) {
        ASSERT_EQ(std::string(ring.At(i)), RefSlot(i)) << "slot " << i;
    }
    EXPECT_EQ(ring.At(0), ring.At(78));
    EXPECT_EQ(ring.At(9905), Modul_Glo::RingOrder.substr(77, 1));
    EXPECT_TRUE(ring.At(9906).empty());
    EXPECT_TRUE(ring.At(10000).empty());
    EXPECT_TRUE(ring.At(LLONG_MAX).empty());
    EXPECT_TRUE(ring.At(LLONG_MIN).empty());
}

TEST(SymbolNumbering, NumbersEveryAlphabetSymbolOnceAndNothingElse) {
    std::set<int> seen;
    for (int b = 0; b < 256; ++b) {
        const char ch = static_cast<char>(b);
        const bool inAlphabet = Alphabet().find(ch) != std::string::npos;
        const int n = SymbolNumbering::NumberOf(ch);
        EXPECT_EQ(SymbolNumbering::NumberOf(std::string_view(&ch, 1)), n);
        if (inAlphabet) {
            EXPECT_GE(n, 1) << "byte " << b;
            EXPECT_LE(n, 78) << "byte " << b;
            EXPECT_EQ(SymbolNumbering::SymbolOf(n), std::string(1, ch));
            seen.insert(n);
        } else {
            EXPECT_EQ(n, 0) << "byte " << b;
        }
    }
    EXPECT_EQ(seen.size(), 78u);

    EXPECT_EQ(SymbolNumbering::NumberOf("\xE4"), 0);  // ä
    EXPECT_EQ(SymbolNumbering::NumberOf(" "), 0);
    EXPECT_EQ(SymbolNumbering::NumberOf(""), 0);
    EXPECT_EQ(SymbolNumbering::NumberOf("ab"), 0);
    for (int n : {0, 79, -1, 1000, INT_MIN, INT_MAX}) {
        EXPECT_TRUE(SymbolNumbering::SymbolOf(n).empty()) << n;
    }
}

// Every key from -100 to 10100 and every byte; one comparison per key keeps
// the 2.6 million cases quick under the sanitizers too.
TEST(EncipherSymbol, LooksUpTheSlotAtKeyPlusNumberForEveryByteAndKey) {
    const SymbolRing& ring = Ring();
    int numbers[256];
    for (int b = 0; b < 256; ++b) numbers[b] = RefNumber(static_cast<char>(b));
    for (int key = -100; key <= 10100; ++key) {
        std::vector<std::string> actual, expected;
        for (int b = 0; b < 256; ++b) {
            actual.emplace_back(EncipherSymbol(ring, static_cast<char>(b), key));
            expected.push_back(RefSlot(static_cast<long long>(key) + numbers[b]));
        }
        if (actual != expected) {
            ASSERT_EQ(actual, expected) << "key " << key;
        }
    }
}

TEST(EncipherSymbol, NeverLeavesTheRingForExtremeKeys) {
    for (int key : {INT_MIN, INT_MIN + 1, -1000, -79, 9906, 10000, INT_MAX - 78, INT_MAX}) {
        for (int b = 0; b < 256; ++b) {
            EXPECT_TRUE(EncipherSymbol(Ring(), static_cast<char>(b), key).empty())
                << "key " << key << " byte " << b;
        }
        EXPECT_EQ(DecipherText(Ring(), Modul_Glo::RingOrder, key), "") << "key " << key;
    }
}

// The per-key inverse table must give exactly what the first-match search
// over slots key + 1 to key + 78 gives, also where slots are empty.
TEST(Decipherer, MatchesTheFirstMatchSearchForEveryKeyAndByte) {
    const SymbolRing& ring = Ring();
    std::string allBytes;
    for (int b = 0; b < 256; ++b) allBytes.push_back(static_cast<char>(b));
    for (int key = -100; key <= 10100; ++key) {
        const Decipherer decipher(ring, key);
        const testsupport::RefSearch search(key);
        std::vector<std::string> actual, expected;  // index: the cipher byte
        std::string expectedAll;
        for (int b = 0; b < 256; ++b) {
            actual.push_back(decipher(Byte(b)));
            expected.push_back(search(Byte(b)));
            expectedAll += expected.back();
        }
        if (actual != expected) {
            ASSERT_EQ(actual, expected) << "key " << key;
        }
        ASSERT_EQ(DecipherText(ring, allBytes, key), expectedAll) << "key " << key;
        std::string appended = "kept";
        decipher.AppendTo(appended, allBytes);
        ASSERT_EQ(appended, "kept" + expectedAll) << "key " << key;
    }
}

// Strings of every length from 0 to 300, of random bytes and of symbols only,
// so that any chunking of the work meets every remainder.
TEST(Decipherer, MatchesTheFirstMatchSearchOnStringsOfEveryLength) {
    std::mt19937 random(197);
    for (int key : {0, 1, 197, 4711, 9827, 9850, 9930, 10100}) {
        const Decipherer decipher(Ring(), key);
        for (std::size_t length = 0; length <= 300; ++length) {
            std::string bytes(length, '\0'), symbols(length, '\0');
            for (char& ch : bytes) ch = static_cast<char>(random() & 0xFF);
            for (char& ch : symbols) ch = Alphabet()[random() % Alphabet().size()];
            for (const std::string& cipher : {bytes, symbols}) {
                std::string out = "vorher";
                decipher.AppendTo(out, cipher);
                ASSERT_EQ(out, "vorher" + RefDecipher(cipher, key))
                    << "key " << key << ", length " << length;
                ASSERT_EQ(decipher(cipher), RefDecipher(cipher, key))
                    << "key " << key << ", length " << length;
            }
        }
    }
}

// Deciphering picks the wide mapping where the processor has it (and
// RIEGELKAMMER_PORTABLE does not switch it off); the portable one runs
// elsewhere. Both must map and drop exactly the bytes a plain loop does, with
// no byte dropped, a few, many or all of them.
TEST(Decipherer, EveryMappingMapsAndDropsLikeAPlainLoop) {
    struct Mapping {
        const char* name;
        Modul_Glo::Detail::DecipherMap map;
    };
    std::vector<Mapping> mappings{{"portable", Modul_Glo::Detail::ScalarMap()}};
    if (Modul_Glo::Detail::WideMap() != nullptr)
        mappings.push_back({"wide", Modul_Glo::Detail::WideMap()});
    std::mt19937 random(9827);
    std::array<char, 256> table{};
    for (int round = 0; round < 60; ++round) {
        // 0: no byte dropped; 40: a dropped byte here and there among whole
        // words of kept ones.
        const unsigned dropOneIn = std::array<unsigned, 4>{0, 40, 3, 1}[round % 4];
        for (char& entry : table) {
            const bool drop = dropOneIn != 0 && random() % dropOneIn == 0;
            entry = drop ? '\0' : static_cast<char>(random() % 255 + 1);
        }
        for (std::size_t length : {0, 1, 63, 64, 65, 127, 128, 129, 300}) {
            std::string in(length, '\0');
            for (char& ch : in) ch = static_cast<char>(random());
            std::string expected;
            for (char ch : in) {
                if (table[static_cast<unsigned char>(ch)] != '\0')
                    expected += table[static_cast<unsigned char>(ch)];
            }
            for (const Mapping& mapping : mappings) {
                std::string out(length + 64, '?');
                const auto end = mapping.map(table, in.data(), length, out.data()) - out.data();
                ASSERT_EQ(out.substr(0, end), expected)
                    << mapping.name << ", length " << length << ", round " << round;
                // Nothing is written past the input's length.
                ASSERT_EQ(out.substr(length), std::string(64, '?')) << mapping.name;
            }
        }
    }
}

TEST(SymbolRing, EverySymbolSurvivesARoundTripForEveryKeyUpToTheLimit) {
    SymbolRing ring;
    ring.Build();
    for (int key = 0; key <= MasterKey::Limit; ++key) {
        const Decipherer decipher(ring, key);
        for (char symbol : Modul_Glo::RingOrder) {
            std::string_view cipher = EncipherSymbol(ring, symbol, key);
            ASSERT_EQ(cipher.size(), 1u) << "key " << key;
            ASSERT_EQ(decipher(cipher), std::string(1, symbol)) << "key " << key;
        }
    }
}

TEST(SymbolRing, TheLimitIsTheLargestKeyWithLosslessRoundTrips) {
    // One past the limit, the symbol numbered 78 lands on the first empty slot.
    const int key = MasterKey::Limit + 1;
    int lost = 0;
    for (char symbol : Modul_Glo::RingOrder) {
        const std::string plain(1, symbol);
        if (DecipherText(Ring(), EncipherSymbol(Ring(), symbol, key), key) != plain) ++lost;
    }
    EXPECT_EQ(lost, 1);
    EXPECT_EQ(EncipherSymbol(Ring(), SymbolNumbering::SymbolOf(78)[0], key), "");
}

TEST(DecipherText, EdgeCases) {
    // A character outside the alphabet enciphers to slot key, which holds
    // the same symbol as slot key + 78: it comes back as symbol 78.
    const std::string_view cipher = EncipherSymbol(Ring(), '\xC4', 0);  // Ä
    EXPECT_EQ(cipher, Ring().At(0));
    EXPECT_EQ(DecipherText(Ring(), cipher, 0), SymbolNumbering::SymbolOf(78));

    EXPECT_EQ(DecipherText(Ring(), "", 197), "");
    const std::string ab = RefEncipher("ab", 197);
    EXPECT_EQ(DecipherText(Ring(), ab.substr(0, 1) + " " + ab.substr(1) + "#,\"", 197), "ab");
}

TEST(DecipherText, AnotherKeyGivesOtherSymbolsWithoutFailing) {
    const std::string plain = Alphabet();
    const std::string cipher = RefEncipher(plain, 197);
    const std::string wrong = DecipherText(Ring(), cipher, 205);
    EXPECT_EQ(wrong.size(), plain.size());
    EXPECT_NE(wrong, plain);
    EXPECT_EQ(Sorted(wrong), Sorted(plain));  // still a permutation of the alphabet
    EXPECT_EQ(DecipherText(Ring(), cipher, 197), plain);
}

// RIEGELKAMMER_PORTABLE=1 switches the wide deciphering off for the whole
// run; CI runs the core tests once more with it, so the portable path is
// tested on processors that have the wide one.
TEST(Decipherer, ThePortableSwitchDecidesTheMapping) {
    const char* value = std::getenv(WidePaths::PortableVariable);
    const bool switchedOff =
        value != nullptr && std::string_view(value) != "" && std::string_view(value) != "0";
    EXPECT_EQ(WidePaths::Allowed(), !switchedOff);
    const auto wide = Modul_Glo::Detail::WideMap();
    EXPECT_EQ(Modul_Glo::Detail::ChosenMap(),
              switchedOff || wide == nullptr ? Modul_Glo::Detail::ScalarMap() : wide);
}
