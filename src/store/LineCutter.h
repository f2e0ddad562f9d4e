#pragma once
// Cuts one line of a list file: where it ends (LF, CR LF, a lone CR or the
// end of the text) and its first three "##"-separated pieces. Unlocking cuts
// every line, so every byte of a line is looked at a bounded number of times,
// however the lines end. (A 64-byte AVX-512 cut made the unlock of a full
// list only about 1.2 times faster than this one, and was dropped.)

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

}  // namespace LineCutter
