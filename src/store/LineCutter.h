#pragma once
// Cuts one line of a list file: where it ends (LF, CR LF, a lone CR or the
// end of the text) and its first three "##"-separated pieces. Unlocking cuts
// every line, so a line is walked once, left to right, for all three kinds
// of mark ('#', CR, LF) at a time, however the lines end.

#include <array>
#include <cstddef>
#include <string_view>

struct LineCut {
    std::array<std::string_view, 3> pieces;  // the first pieceCount are set
    int pieceCount = 0;                      // 1 to 3; 3 means three or more
    std::size_t next = 0;                    // where the next line starts
};

namespace LineCutter {

// The line starting at pos (pos < text.size()).
LineCut Cut(std::string_view text, std::size_t pos);

namespace Detail {
// The same cut with the marks found eight bytes to a machine word, in
// 16-byte vectors (nullptr where the build has none), and in AVX-512's
// 64-byte vectors (nullptr where the processor lacks them). Cut takes the
// widest it may (RIEGELKAMMER_PORTABLE switches AVX-512 off); all are
// exposed so tests can compare them.
using Cutter = LineCut (*)(std::string_view text, std::size_t pos);
Cutter WordCut();
Cutter VectorCut();
Cutter WideCut();
// The one Cut uses, for a caller that cuts many lines in a row.
Cutter Chosen();
}  // namespace Detail

}  // namespace LineCutter
