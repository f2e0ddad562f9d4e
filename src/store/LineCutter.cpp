#include "store/LineCutter.h"

#include <bit>
#include <cstdint>
#include <cstring>

#include "cipher/WidePaths.h"

#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#elif defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

constexpr std::size_t None = std::string_view::npos;

// What is known of a line while it is walked from left to right.
struct Line {
    Line(std::string_view whole, std::size_t pos) : text(whole), free(pos) {}

    std::string_view text;
    std::size_t end = None;  // the first CR or LF
    std::size_t separators[3] = {None, None, None};
    int found = 0;
    std::size_t free = 0;  // a "##" may start here or later: "###" holds one

    // The marks of a block of Bits bytes at at, bit k for byte k: which
    // bytes are '#', which are CR or LF. true once the line's end is found.
    template <typename Mask>
    bool Take(std::size_t at, Mask hashes, Mask ends) {
        constexpr int Bits = sizeof(Mask) * 8;
        // A '#' in the last byte pairs with one just after the block.
        const Mask hashAfter = at + Bits < text.size() && text[at + Bits] == '#';
        Mask pairs = hashes & ((hashes >> 1) | Mask(hashAfter << (Bits - 1)));
        if (ends != 0) pairs &= (ends & (~ends + 1)) - 1;  // only pairs before the end
        for (; pairs != 0; pairs &= pairs - 1) Pair(at + std::countr_zero(pairs));
        if (ends == 0) return false;
        end = at + std::countr_zero(ends);
        return true;
    }

    // A "##" at at: the first three count, taken from the left.
    void Pair(std::size_t at) {
        if (at < free || found == 3) return;
        separators[found++] = at;
        free = at + 2;
    }

    // The last bytes, fewer than a block, one by one.
    void TakeRest(std::size_t at) {
        for (; at < text.size(); ++at) {
            const char ch = text[at];
            if (ch == '\r' || ch == '\n') {
                end = at;
                return;
            }
            if (ch == '#' && at + 1 < text.size() && text[at + 1] == '#') Pair(at);
        }
    }

    LineCut Pieces(std::size_t pos) const {
        const std::size_t stop = end == None ? text.size() : end;
        LineCut cut;
        cut.next = stop;
        if (stop < text.size())
            cut.next =
                stop +
                (text[stop] == '\r' && stop + 1 < text.size() && text[stop + 1] == '\n' ? 2 : 1);
        cut.pieceCount = found == 3 ? 3 : found + 1;
        // Spelt out rather than looped: GCC's -O3 takes a separator not yet
        // found for one that may be read uninitialised.
        const std::size_t first = found > 0 ? separators[0] : stop;
        cut.pieces[0] = text.substr(pos, first - pos);
        if (found == 0) return cut;
        const std::size_t second = found > 1 ? separators[1] : stop;
        cut.pieces[1] = text.substr(first + 2, second - first - 2);
        if (found == 1) return cut;
        const std::size_t third = found > 2 ? separators[2] : stop;
        cut.pieces[2] = text.substr(second + 2, third - second - 2);
        return cut;
    }
};

// Eight bytes to a machine word, on any processor.
LineCut CutByWords(std::string_view text, std::size_t pos) {
    constexpr std::uint64_t ones = 0x0101010101010101u;
    constexpr std::uint64_t low7 = 0x7F7F7F7F7F7F7F7Fu;
    Line line(text, pos);
    std::size_t at = pos;
    for (; at + 8 <= text.size(); at += 8) {
        std::uint64_t word;
        std::memcpy(&word, text.data() + at, 8);
        if constexpr (std::endian::native == std::endian::big) word = __builtin_bswap64(word);
        // The high bit of every byte equal to ch, exactly: no carry crosses a byte.
        const auto equal = [word](unsigned char ch) {
            const std::uint64_t x = word ^ (ones * ch);
            return ~(((x & low7) + low7) | x | low7);
        };
        // Bit 7 of byte k to bit k.
        const auto gather = [](std::uint64_t high) {
            return static_cast<std::uint8_t>(((high >> 7) * 0x0102040810204080u) >> 56);
        };
        const std::uint64_t hashes = equal('#');
        const std::uint64_t ends = equal('\r') | equal('\n');
        if ((hashes | ends) == 0) continue;
        if (line.Take(at, gather(hashes), gather(ends))) return line.Pieces(pos);
    }
    line.TakeRest(at);
    return line.Pieces(pos);
}

#if defined(__SSE2__)
// 32 bytes at a time in the two 16-byte vectors that every x86-64 processor
// has; a stretch without a mark costs one test.
LineCut CutByVectors(std::string_view text, std::size_t pos) {
    const __m128i hash = _mm_set1_epi8('#');
    const __m128i cr = _mm_set1_epi8('\r');
    const __m128i lf = _mm_set1_epi8('\n');
    Line line(text, pos);
    std::size_t at = pos;
    for (; at + 32 <= text.size(); at += 32) {
        const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text.data() + at));
        const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text.data() + at + 16));
        const __m128i hashesA = _mm_cmpeq_epi8(a, hash);
        const __m128i hashesB = _mm_cmpeq_epi8(b, hash);
        const __m128i endsA = _mm_or_si128(_mm_cmpeq_epi8(a, cr), _mm_cmpeq_epi8(a, lf));
        const __m128i endsB = _mm_or_si128(_mm_cmpeq_epi8(b, cr), _mm_cmpeq_epi8(b, lf));
        const __m128i any =
            _mm_or_si128(_mm_or_si128(hashesA, endsA), _mm_or_si128(hashesB, endsB));
        if (_mm_movemask_epi8(any) == 0) continue;
        const auto bits = [](__m128i low, __m128i high) {
            return static_cast<std::uint32_t>(_mm_movemask_epi8(low)) |
                   static_cast<std::uint32_t>(_mm_movemask_epi8(high)) << 16;
        };
        if (line.Take(at, bits(hashesA, hashesB), bits(endsA, endsB))) return line.Pieces(pos);
    }
    line.TakeRest(at);
    return line.Pieces(pos);
}
#endif

#if defined(__x86_64__) && defined(__GNUC__)
// 64 bytes at a time, the last block loaded under a mask: no byte-by-byte rest.
__attribute__((target("avx512f,avx512bw"))) LineCut CutByWideVectors(std::string_view text,
                                                                     std::size_t pos) {
    const __m512i hash = _mm512_set1_epi8('#');
    const __m512i cr = _mm512_set1_epi8('\r');
    const __m512i lf = _mm512_set1_epi8('\n');
    Line line(text, pos);
    for (std::size_t at = pos; at < text.size(); at += 64) {
        const std::size_t n = text.size() - at;
        const __mmask64 live = n >= 64 ? ~__mmask64{0} : (__mmask64{1} << n) - 1;
        const __m512i bytes = _mm512_maskz_loadu_epi8(live, text.data() + at);
        const std::uint64_t hashes = _mm512_mask_cmpeq_epi8_mask(live, bytes, hash);
        const std::uint64_t ends = _mm512_mask_cmpeq_epi8_mask(live, bytes, cr) |
                                   _mm512_mask_cmpeq_epi8_mask(live, bytes, lf);
        if (line.Take(at, hashes, ends)) break;
    }
    return line.Pieces(pos);
}
#endif

}  // namespace

LineCutter::Detail::Cutter LineCutter::Detail::Chosen() {
    static const LineCutter::Detail::Cutter cutter = [] {
        const auto wide = WidePaths::Allowed() ? LineCutter::Detail::WideCut() : nullptr;
        if (wide != nullptr) return wide;
        const auto vectors = LineCutter::Detail::VectorCut();
        return vectors != nullptr ? vectors : LineCutter::Detail::WordCut();
    }();
    return cutter;
}

LineCutter::Detail::Cutter LineCutter::Detail::WordCut() {
    return CutByWords;
}

LineCutter::Detail::Cutter LineCutter::Detail::VectorCut() {
#if defined(__SSE2__)
    return CutByVectors;
#else
    return nullptr;
#endif
}

LineCutter::Detail::Cutter LineCutter::Detail::WideCut() {
#if defined(__x86_64__) && defined(__GNUC__)
    __builtin_cpu_init();
    if (__builtin_cpu_supports("avx512bw")) return CutByWideVectors;
#endif
    return nullptr;
}

LineCut LineCutter::Cut(std::string_view text, std::size_t pos) {
    return Detail::Chosen()(text, pos);
}
