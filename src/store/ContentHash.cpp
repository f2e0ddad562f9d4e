#include "store/ContentHash.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr std::uint64_t Prime1 = 0x9E3779B185EBCA87;
constexpr std::uint64_t Prime2 = 0xC2B2AE3D27D4EB4F;

std::uint64_t RotateLeft(std::uint64_t value, int bits) {
    return (value << bits) | (value >> (64 - bits));
}

std::uint64_t Load64(const char* bytes) {
    std::uint64_t value;
    std::memcpy(&value, bytes, sizeof value);
    return value;
}

std::uint64_t Round(std::uint64_t lane, std::uint64_t word) {
    return RotateLeft(lane + word * Prime2, 31) * Prime1;
}

}  // namespace

void ContentHash::Mix(const char* block) {
    for (std::size_t i = 0; i < Lanes; ++i) m_lanes[i] = Round(m_lanes[i], Load64(block + 8 * i));
}

void ContentHash::Add(std::string_view bytes) {
    m_length += bytes.size();
    if (m_pendingSize > 0) {
        const std::size_t take = std::min(Block - m_pendingSize, bytes.size());
        std::memcpy(m_pending.data() + m_pendingSize, bytes.data(), take);
        m_pendingSize += take;
        bytes.remove_prefix(take);
        if (m_pendingSize < Block) return;
        Mix(m_pending.data());
        m_pendingSize = 0;
    }
    while (bytes.size() >= Block) {
        Mix(bytes.data());
        bytes.remove_prefix(Block);
    }
    std::memcpy(m_pending.data(), bytes.data(), bytes.size());
    m_pendingSize = bytes.size();
}

std::uint64_t ContentHash::Value() const {
    std::uint64_t hash = m_length * Prime1;
    for (std::size_t i = 0; i < Lanes; ++i) hash = Round(hash, m_lanes[i]) ^ RotateLeft(hash, 27);
    for (std::size_t i = 0; i < m_pendingSize; ++i)
        hash = RotateLeft(hash ^ (static_cast<unsigned char>(m_pending[i]) * Prime2), 23) * Prime1;
    hash ^= hash >> 33;
    hash *= Prime2;
    hash ^= hash >> 29;
    return hash;
}

std::uint64_t ContentHash::Of(std::string_view bytes) {
    ContentHash hash;
    hash.Add(bytes);
    return hash.Value();
}
