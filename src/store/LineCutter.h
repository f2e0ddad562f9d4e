#pragma once
// Cuts one line of a list file: where it ends (LF, CR LF, a lone CR or the
// end of the text) and its first three "##"-separated pieces. Unlocking cuts
// every line, so every byte of a line is looked at a bounded number of times
// on every path; a vector path does it in one pass where the processor can.

#include <array>
#include <cstddef>
#include <string_view>

struct LineCut {
    std::array<std::string_view, 3> pieces;  // the first pieceCount are set
    int pieceCount = 0;                      // 1 to 3; 3 means three or more
    std::size_t next = 0;                    // where the next line starts
};

namespace LineCutter {

using CutFunction = LineCut (*)(std::string_view text, std::size_t pos);

LineCut CutScalar(std::string_view text, std::size_t pos);
CutFunction Wide();  // nullptr where the processor lacks AVX-512 BW
// The wide path where the processor has it and RIEGELKAMMER_PORTABLE does
// not switch it off; CutScalar otherwise.
CutFunction Chosen();
// The line starting at pos (pos < text.size()), by the fastest path here.
LineCut Cut(std::string_view text, std::size_t pos);

}  // namespace LineCutter
