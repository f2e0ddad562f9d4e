#include <gtest/gtest.h>

#include <random>
#include <string>

#include "store/LineCutter.h"

namespace {

std::string Describe(const LineCut& cut) {
    std::string out = std::to_string(cut.pieceCount) + " pieces, next " + std::to_string(cut.next);
    for (int i = 0; i < cut.pieceCount; ++i) out += " [" + std::string(cut.pieces[i]) + "]";
    return out;
}

}  // namespace

TEST(LineCutter, CutsLinesAndPiecesAsTheListFormatSays) {
    struct Case {
        std::string text;
        std::size_t pos;
        std::string expected;
    };
    const Case cases[] = {
        {"a##b##c\r\nx", 0, "3 pieces, next 9 [a] [b] [c]"},
        {"a##b##c\nx", 0, "3 pieces, next 8 [a] [b] [c]"},
        {"a##b##c\rx", 0, "3 pieces, next 8 [a] [b] [c]"},
        {"a##b##c", 0, "3 pieces, next 7 [a] [b] [c]"},
        {"a##b##c##d\r\n", 0, "3 pieces, next 12 [a] [b] [c]"},
        {"####\r\n", 0, "3 pieces, next 6 [] [] []"},
        {"a###b##c\n", 0, "3 pieces, next 9 [a] [#b] [c]"},
        {"a####b\n", 0, "3 pieces, next 7 [a] [] [b]"},
        {"x##y\r\n", 0, "2 pieces, next 6 [x] [y]"},
        {"\r\n", 0, "1 pieces, next 2 []"},
        {"ab#\n#c", 0, "1 pieces, next 4 [ab#]"},
        {"zz\r\na##b##c", 4, "3 pieces, next 11 [a] [b] [c]"},
        {"a##b\r##c\n", 0, "2 pieces, next 5 [a] [b]"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Describe(LineCutter::CutScalar(c.text, c.pos)), c.expected) << c.text;
        EXPECT_EQ(Describe(LineCutter::Cut(c.text, c.pos)), c.expected) << c.text;
    }
}

// The vector path runs where the processor has it, the scalar one elsewhere:
// both must cut every line alike, wherever the line ends fall in a block.
TEST(LineCutter, WideAndScalarCutAlike) {
    const auto wide = LineCutter::Wide();
    if (wide == nullptr) GTEST_SKIP() << "this processor lacks AVX-512 BW";
    std::mt19937 random(1001);
    const std::string alphabet = "ab#\r\n#";
    for (int round = 0; round < 3000; ++round) {
        std::string text(random() % 200 + 1, 'x');
        for (char& ch : text) ch = alphabet[random() % alphabet.size()];
        for (std::size_t pos = 0; pos < text.size(); pos += 1 + random() % 7) {
            ASSERT_EQ(Describe(wide(text, pos)), Describe(LineCutter::CutScalar(text, pos)))
                << "text of " << text.size() << " bytes from " << pos;
        }
    }
}
