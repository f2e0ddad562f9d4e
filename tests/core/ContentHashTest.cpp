/*
 * Checks ContentHash in two ways. Feeding the same bytes through Add in any piece sizes must give
 * what Of gives for the whole. Small edits, and zero runs of every length, must all give distinct
 * values.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "store/ContentHash.h"

namespace {

// The bytes are deterministic pseudo-random ones, fixed by size and seed.
std::string Bytes(std::size_t size, unsigned seed) {
    std::string bytes(size, '\0');
    for (std::size_t i = 0; i < size; ++i) {
        // Unsigned arithmetic wraps modulo 2^32, and the char cast keeps bits 16 to 23 of the new
        // seed.
        seed = seed * 1103515245 + 12345;
        bytes[i] = static_cast<char>(seed >> 16);
    }
    return bytes;
}

}  // namespace

TEST(ContentHash, TheSameBytesInAnyPiecesGiveTheSameValue) {
    // The sizes and piece lengths straddle 32 and its multiples. Size 0 also checks that an unfed
    // hash equals Of on empty input.
    for (std::size_t size : {0u, 1u, 7u, 31u, 32u, 33u, 64u, 100u, 1000u}) {
        const std::string bytes = Bytes(size, static_cast<unsigned>(size));
        const std::uint64_t whole = ContentHash::Of(bytes);
        for (std::size_t piece : {1u, 3u, 8u, 31u, 32u, 33u, 70u}) {
            ContentHash hash;
            // The last piece may be shorter, since substr clips at the end; for example, 100 bytes
            // in pieces of 33 ends with one of 1.
            for (std::size_t at = 0; at < size; at += piece)
                hash.Add(std::string_view(bytes).substr(at, piece));
            EXPECT_EQ(hash.Value(), whole) << size << " bytes in pieces of " << piece;
        }
    }
}

TEST(ContentHash, SmallChangesGiveOtherValues) {
    const std::string base = Bytes(300, 7);
    struct Case {
        const char* what;
        std::string bytes;
    };
    std::string flipped = base;
    flipped[150] ^= 1;
    std::string swapped = base;
    std::swap(swapped[10], swapped[11]);
    std::string lastBlock = base;
    lastBlock[295] ^= 0x40;
    const Case cases[] = {
        {"one bit flipped", flipped},
        {"two bytes swapped", swapped},
        {"a change in the tail", lastBlock},
        {"one byte more", base + '\0'},
        {"one byte less", base.substr(0, 299)},
        {"a block moved", base.substr(32) + base.substr(0, 32)},
    };
    // insert's second is false on a repeat of any earlier value, so every case must differ from
    // the base and from every other case.
    std::set<std::uint64_t> seen{ContentHash::Of(base)};
    for (const Case& c : cases) EXPECT_TRUE(seen.insert(ContentHash::Of(c.bytes)).second) << c.what;
    // Runs of zeros of different lengths are different files.
    for (std::size_t size = 0; size < 100; ++size)
        EXPECT_TRUE(seen.insert(ContentHash::Of(std::string(size, '\0'))).second) << size;
}
