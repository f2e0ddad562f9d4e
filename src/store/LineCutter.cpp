#include "store/LineCutter.h"

#include <algorithm>
#include <cstring>

#include "cipher/WidePaths.h"

#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#endif

namespace {

constexpr std::string_view Separator = "##";
constexpr std::size_t None = std::string_view::npos;

// The pieces of a line given where its separators stand (None when absent).
LineCut Pieces(std::string_view text, std::size_t pos, std::size_t end, std::size_t next,
               std::size_t first, std::size_t second, std::size_t third) {
    LineCut cut;
    cut.next = next;
    if (first == None) {
        cut.pieces[0] = text.substr(pos, end - pos);
        cut.pieceCount = 1;
        return cut;
    }
    cut.pieces[0] = text.substr(pos, first - pos);
    if (second == None) {
        cut.pieces[1] = text.substr(first + 2, end - first - 2);
        cut.pieceCount = 2;
        return cut;
    }
    cut.pieces[1] = text.substr(first + 2, second - first - 2);
    cut.pieces[2] = text.substr(second + 2, (third == None ? end : third) - second - 2);
    cut.pieceCount = 3;
    return cut;
}

// The first CR or LF at or after pos, or the end of the text. Both are
// searched with memchr, but in windows that double in size: searching for LF
// up to the end of the text before looking for CR would read the whole rest
// of a file at every line of a file with lone-CR line ends.
std::size_t LineEnd(std::string_view text, std::size_t pos) {
    const char* data = text.data();
    std::size_t window = 512;
    while (pos < text.size()) {
        const std::size_t n = std::min(window, text.size() - pos);
        const void* lf = std::memchr(data + pos, '\n', n);
        const std::size_t lfAt = lf == nullptr ? n : static_cast<const char*>(lf) - (data + pos);
        const void* cr = std::memchr(data + pos, '\r', lfAt);
        if (cr != nullptr) return static_cast<const char*>(cr) - data;
        if (lf != nullptr) return pos + lfAt;
        pos += n;
        window *= 2;
    }
    return text.size();
}

#if defined(__x86_64__) && defined(__GNUC__)
// One pass, 64 bytes at a time, stopping only at '\n', '\r' and '#'.
__attribute__((target("avx512f,avx512bw,bmi"))) LineCut CutAvx512(std::string_view text,
                                                                  std::size_t pos) {
    const __m512i lf = _mm512_set1_epi8('\n');
    const __m512i cr = _mm512_set1_epi8('\r');
    const __m512i hash = _mm512_set1_epi8('#');
    const char* data = text.data();
    const std::size_t size = text.size();
    std::array<std::size_t, 3> separators{None, None, None};
    int found = 0;
    std::size_t consumed = pos;  // the second '#' of a separator is no start of another
    for (std::size_t block = pos; block < size; block += 64) {
        const std::size_t n = size - block < 64 ? size - block : 64;
        const __mmask64 live = n == 64 ? ~__mmask64{0} : (__mmask64{1} << n) - 1;
        const __m512i v = _mm512_maskz_loadu_epi8(live, data + block);
        std::uint64_t marks = (_mm512_cmpeq_epi8_mask(v, lf) | _mm512_cmpeq_epi8_mask(v, cr) |
                               _mm512_cmpeq_epi8_mask(v, hash)) &
                              live;
        while (marks != 0) {
            const std::size_t i = block + static_cast<std::size_t>(_tzcnt_u64(marks));
            marks &= marks - 1;
            if (i < consumed) continue;
            if (data[i] == '\n') {
                return Pieces(text, pos, i, i + 1, separators[0], separators[1], separators[2]);
            }
            if (data[i] == '\r') {
                const std::size_t next = i + 1 < size && data[i + 1] == '\n' ? i + 2 : i + 1;
                return Pieces(text, pos, i, next, separators[0], separators[1], separators[2]);
            }
            if (found < 3 && i + 1 < size && data[i + 1] == '#') {
                separators[found++] = i;
                consumed = i + 2;
            }
        }
    }
    return Pieces(text, pos, size, size, separators[0], separators[1], separators[2]);
}
#endif

}  // namespace

LineCut LineCutter::CutScalar(std::string_view text, std::size_t pos) {
    const std::size_t end = LineEnd(text, pos);
    std::size_t next = end;
    if (end < text.size())
        next = end + (text[end] == '\r' && end + 1 < text.size() && text[end + 1] == '\n' ? 2 : 1);
    const std::string_view line = text.substr(0, end);
    const std::size_t first = line.find(Separator, pos);
    const std::size_t second = first == None ? None : line.find(Separator, first + 2);
    const std::size_t third = second == None ? None : line.find(Separator, second + 2);
    return Pieces(text, pos, end, next, first, second, third);
}

LineCutter::CutFunction LineCutter::Wide() {
#if defined(__x86_64__) && defined(__GNUC__)
    __builtin_cpu_init();
    if (__builtin_cpu_supports("avx512bw") && __builtin_cpu_supports("bmi")) return CutAvx512;
#endif
    return nullptr;
}

LineCutter::CutFunction LineCutter::Chosen() {
    static const CutFunction cut = [] {
        const CutFunction wide = WidePaths::Allowed() ? Wide() : nullptr;
        return wide != nullptr ? wide : CutScalar;
    }();
    return cut;
}

LineCut LineCutter::Cut(std::string_view text, std::size_t pos) {
    return Chosen()(text, pos);
}
