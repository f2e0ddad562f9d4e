#include "store/LineCutter.h"

#include <algorithm>
#include <cstring>

namespace {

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

// The first "##" in [from, end), or None. Cipher text holds no '#', so
// memchr jumps from separator to separator; string_view::find walks every
// byte of the line one by one, which cost more than deciphering it.
std::size_t FindSeparator(const char* data, std::size_t from, std::size_t end) {
    while (from + 1 < end) {
        const void* hash = std::memchr(data + from, '#', end - from - 1);
        if (hash == nullptr) return None;
        const std::size_t at = static_cast<const char*>(hash) - data;
        if (data[at + 1] == '#') return at;
        from = at + 1;
    }
    return None;
}

}  // namespace

LineCut LineCutter::Cut(std::string_view text, std::size_t pos) {
    const std::size_t end = LineEnd(text, pos);
    std::size_t next = end;
    if (end < text.size())
        next = end + (text[end] == '\r' && end + 1 < text.size() && text[end + 1] == '\n' ? 2 : 1);
    const char* data = text.data();
    const std::size_t first = FindSeparator(data, pos, end);
    const std::size_t second = first == None ? None : FindSeparator(data, first + 2, end);
    const std::size_t third = second == None ? None : FindSeparator(data, second + 2, end);
    return Pieces(text, pos, end, next, first, second, third);
}
