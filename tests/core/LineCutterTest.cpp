#include <gtest/gtest.h>

#include <random>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "store/LineCutter.h"

namespace {

std::string Describe(const LineCut& cut) {
    std::string out = std::to_string(cut.pieceCount) + " pieces, next " + std::to_string(cut.next);
    for (int i = 0; i < cut.pieceCount; ++i) out += " [" + std::string(cut.pieces[i]) + "]";
    return out;
}

// The cut spelt out byte by byte: the line ends at the first CR or LF, a CR
// LF pair is one line end, and the pieces are split at "##" from the left.
LineCut ReferenceCut(std::string_view text, std::size_t pos) {
    std::size_t end = pos;
    while (end < text.size() && text[end] != '\r' && text[end] != '\n') ++end;
    LineCut cut;
    cut.next = end;
    if (end < text.size()) {
        cut.next = end + 1;
        if (text[end] == '\r' && end + 1 < text.size() && text[end + 1] == '\n') cut.next = end + 2;
    }
    std::size_t start = pos;
    cut.pieceCount = 1;
    for (std::size_t i = pos; i < end;) {
        if (text[i] == '#' && i + 1 < end && text[i + 1] == '#') {
            cut.pieces[cut.pieceCount - 1] = text.substr(start, i - start);
            if (cut.pieceCount == 3) return cut;
            ++cut.pieceCount;
            i += 2;
            start = i;
        } else {
            ++i;
        }
    }
    cut.pieces[cut.pieceCount - 1] = text.substr(start, end - start);
    return cut;
}

// Every way of cutting this build and this processor have, each by name.
std::vector<std::pair<std::string, LineCutter::Detail::Cutter>> Cutters() {
    std::vector<std::pair<std::string, LineCutter::Detail::Cutter>> cutters{
        {"Cut", &LineCutter::Cut}, {"words", LineCutter::Detail::WordCut()}};
    if (auto vectors = LineCutter::Detail::VectorCut()) cutters.emplace_back("vectors", vectors);
    if (auto wide = LineCutter::Detail::WideCut()) cutters.emplace_back("wide vectors", wide);
    return cutters;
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
        for (const auto& [name, cut] : Cutters())
            EXPECT_EQ(Describe(cut(c.text, c.pos)), c.expected) << name << ": " << c.text;
        EXPECT_EQ(Describe(ReferenceCut(c.text, c.pos)), c.expected) << "reference: " << c.text;
    }
}

// Short texts of nothing but line ends, '#' and two letters, cut from every
// position: every odd neighbourhood of line ends and separators.
TEST(LineCutter, CutsRandomTextsLikeTheReference) {
    std::mt19937 random(1001);
    const std::string alphabet = "ab#\r\n#";
    for (int round = 0; round < 3000; ++round) {
        std::string text(random() % 200 + 1, 'x');
        for (char& ch : text) ch = alphabet[random() % alphabet.size()];
        for (std::size_t pos = 0; pos < text.size(); pos += 1 + random() % 7) {
            for (const auto& [name, cut] : Cutters())
                ASSERT_EQ(Describe(cut(text, pos)), Describe(ReferenceCut(text, pos)))
                    << name << ": text of " << text.size() << " bytes from " << pos;
        }
    }
}

// Whole files as unlocking walks them, line after line, with every kind of
// line end and line lengths on both sides of the blocks the cut walks in (8,
// 32 and 64 bytes) and of longer stretches.
TEST(LineCutter, CutsWholeFilesLikeTheReference) {
    enum class Ends { CrOnly, LfOnly, CrLf, Mixed };
    const struct {
        Ends ends;
        const char* name;
    } kinds[] = {
        {Ends::CrOnly, "CR only"},
        {Ends::LfOnly, "LF only"},
        {Ends::CrLf, "CR LF"},
        {Ends::Mixed, "mixed"},
    };
    const std::size_t lengths[] = {0,    1,    2,    3,    7,    8,    9,    31,   32,
                                   33,   63,   64,   65,   127,  128,  511,  512,  513,
                                   1023, 1024, 1535, 1536, 1537, 3583, 4000, 20000};
    std::mt19937 random(2210);
    for (const auto& kind : kinds) {
        for (std::size_t lines : {1, 2, 7, 40}) {
            for (const bool endsLast : {true, false}) {
                std::string text;
                for (std::size_t line = 0; line < lines; ++line) {
                    const std::size_t length = lengths[random() % std::size(lengths)];
                    for (std::size_t i = 0; i < length; ++i) {
                        // Mostly cipher symbols, with separators and lone '#' mixed in.
                        const unsigned pick = random() % 40;
                        text += pick == 0   ? '#'
                                : pick == 1 ? '#'
                                            : static_cast<char>('a' + pick % 26);
                        if (pick == 1) text += '#';
                    }
                    if (line + 1 == lines && !endsLast) break;
                    Ends ends = kind.ends;
                    if (ends == Ends::Mixed) ends = static_cast<Ends>(random() % 3);
                    text += ends == Ends::CrOnly ? "\r" : ends == Ends::LfOnly ? "\n" : "\r\n";
                }
                for (const auto& [name, cutter] : Cutters()) {
                    std::size_t pos = 0;
                    int line = 0;
                    while (pos < text.size()) {
                        const LineCut cut = cutter(text, pos);
                        ASSERT_EQ(Describe(cut), Describe(ReferenceCut(text, pos)))
                            << name << ", " << kind.name << ", line " << line << " of a file of "
                            << text.size() << " bytes";
                        ASSERT_GT(cut.next, pos);
                        pos = cut.next;
                        ++line;
                    }
                    EXPECT_EQ(pos, text.size()) << name << ", " << kind.name;
                }
            }
        }
    }
}
