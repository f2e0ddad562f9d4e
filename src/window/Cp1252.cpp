#include "window/Cp1252.h"

#include <QList>
#include <QStringDecoder>
#include <bit>
#include <cstdint>
#include <cstring>

namespace Cp1252 {

namespace {

// 0x80 to 0x9F; the five bytes Windows-1252 leaves undefined map to the C1
// control of the same number, as Qt's converter does.
constexpr std::array<char16_t, 32> Upper = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,  // 80-87
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,  // 88-8F
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,  // 90-97
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,  // 98-9F
};

constexpr std::array<char16_t, 256> MakeFallback() {
    std::array<char16_t, 256> table{};
    for (int b = 0; b < 256; ++b) table[b] = static_cast<char16_t>(b);
    for (int i = 0; i < 32; ++i) table[0x80 + i] = Upper[i];
    return table;
}

constexpr std::array<char16_t, 256> Fallback = MakeFallback();

struct Tables {
    bool converter = false;
    std::array<char16_t, 256> decode{};
    bool latin1Elsewhere = false;  // every byte outside 0x80 to 0x9F decodes as in Latin-1
};

bool InC1Range(unsigned char b) {
    return (b & 0xE0) == 0x80;
}

void NoteLatin1Elsewhere(Tables& t) {
    t.latin1Elsewhere = true;
    for (int b = 0; b < 256; ++b) {
        if (!InC1Range(static_cast<unsigned char>(b)) && t.decode[b] != b)
            t.latin1Elsewhere = false;
    }
}

const Tables& Get() {
    static const Tables tables = [] {
        Tables t;
        QStringDecoder decoder("windows-1252", QStringDecoder::Flag::Stateless);
        t.converter = decoder.isValid();
        if (!t.converter) {
            t.decode = Fallback;
            NoteLatin1Elsewhere(t);
            return t;
        }
        for (int b = 0; b < 256; ++b) {
            const char byte = static_cast<char>(b);
            const QString s = decoder.decode(QByteArrayView(&byte, 1));
            t.decode[b] = s.size() == 1 ? s.at(0).unicode() : Fallback[b];
        }
        NoteLatin1Elsewhere(t);
        return t;
    }();
    return tables;
}

}  // namespace

std::optional<unsigned char> EncodeChar(char32_t ch) {
    if (ch < 0x80 || (ch >= 0xA0 && ch <= 0xFF)) {
        if (Get().decode[ch] == ch) return static_cast<unsigned char>(ch);
    }
    const auto& decode = Get().decode;
    for (int b = 0x80; b < 0xA0; ++b) {
        if (decode[b] == ch) return static_cast<unsigned char>(b);
    }
    return std::nullopt;
}

std::optional<std::string> Encode(QStringView text) {
    std::string out;
    out.reserve(static_cast<std::size_t>(text.size()));
    for (char32_t ch : text.toUcs4()) {
        std::optional<unsigned char> byte = EncodeChar(ch);
        if (!byte) return std::nullopt;
        out.push_back(static_cast<char>(*byte));
    }
    return out;
}

QString Decode(std::string_view bytes) {
    const Tables& tables = Get();
    const auto& decode = tables.decode;
    if (!tables.latin1Elsewhere) {
        QString out(static_cast<qsizetype>(bytes.size()), Qt::Uninitialized);
        QChar* dst = out.data();
        for (char b : bytes) *dst++ = QChar(decode[static_cast<unsigned char>(b)]);
        return out;
    }
    // Unlocking decodes every name. Only bytes from 0x80 to 0x9F decode
    // differently from Latin-1, so Qt's Latin-1 conversion (many bytes at a
    // time) does the rest, and only those bytes are looked up: found eight at
    // a time, without a branch per byte, since in names they come at random.
    QString out = QString::fromLatin1(bytes.data(), static_cast<qsizetype>(bytes.size()));
    QChar* dst = out.data();
    const std::size_t size = bytes.size();
    auto fix = [&](std::size_t i) {
        const auto b = static_cast<unsigned char>(bytes[i]);
        if (InC1Range(b)) dst[i] = QChar(decode[b]);
    };
    constexpr bool little = std::endian::native == std::endian::little;
    constexpr std::uint64_t highs = 0x8080808080808080u;
    std::size_t i = 0;
    for (; i + 8 <= size; i += 8) {
        std::uint64_t word;
        std::memcpy(&word, bytes.data() + i, 8);
        // The top bit of every byte whose top three bits are 100: shifting
        // moves each byte's next two bits under its top bit, never a bit of
        // another byte.
        std::uint64_t c1 = word & highs & ~(word << 1) & ~(word << 2);
        while (c1 != 0) {
            const int bit = std::countr_zero(c1);
            const std::size_t k = i + static_cast<std::size_t>(little ? bit / 8 : 7 - bit / 8);
            dst[k] = QChar(decode[static_cast<unsigned char>(bytes[k])]);
            c1 &= c1 - 1;
        }
    }
    for (; i < size; ++i) fix(i);
    return out;
}

const std::array<char16_t, 256>& DecodeTable() {
    return Get().decode;
}
const std::array<char16_t, 256>& FallbackTable() {
    return Fallback;
}
bool ConverterAvailable() {
    return Get().converter;
}

}  // namespace Cp1252
