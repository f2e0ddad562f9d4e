#pragma once
// A 64-bit hash of a file's bytes, fed piece by piece: the same bytes give
// the same value however they are cut into pieces. It tells whether a list
// file changed since it was last read or written; it is no defence against
// someone who wants a collision, and needs none (whoever can write the file
// can change it anyway).

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

class ContentHash {
public:
    void Add(std::string_view bytes);
    std::uint64_t Value() const;

    static std::uint64_t Of(std::string_view bytes);

private:
    static constexpr std::size_t Lanes = 4;
    static constexpr std::size_t Block = Lanes * 8;

    void Mix(const char* block);

    // Four lanes, so that the multiplications of a block run side by side.
    std::array<std::uint64_t, Lanes> m_lanes = {0x243F6A8885A308D3, 0x13198A2E03707344,
                                                0xA4093822299F31D0, 0x082EFA98EC4E6C89};
    std::array<char, Block> m_pending{};
    std::size_t m_pendingSize = 0;
    std::uint64_t m_length = 0;
};
