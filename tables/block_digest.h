// A fast 64-bit digest of a block of a table file, taken when the file is checked and compared
// on every later read of the block, so that a file changed under a running search is found
// before a value of it is used. It guards against change, not against forgery: the manifest's
// SHA-256 is what ties the file to the run that wrote it.
#pragma once

#include <cstdint>
#include <cstring>
#include <span>

namespace tarnwick::tables {

// Never 0, so that 0 can stand for "not taken yet".
[[nodiscard]] inline std::uint64_t BlockDigest(std::span<const std::uint8_t> sp) noexcept {
    constexpr std::uint64_t k1 = 0x9E3779B185EBCA87ull, k2 = 0xC2B2AE3D27D4EB4Full;
    std::uint64_t h = 0x27D4EB2F165667C5ull ^ (std::uint64_t(sp.size()) * k1);
    std::size_t i = 0;
    for (; i + 8 <= sp.size(); i += 8) {
        std::uint64_t w;
        std::memcpy(&w, sp.data() + i, 8);
        h ^= w * k2;
        h = ((h << 31) | (h >> 33)) * k1;
    }
    for (; i < sp.size(); ++i) {
        h ^= std::uint64_t(sp[i]) * k1;
        h = ((h << 11) | (h >> 53)) * k2;
    }
    h ^= h >> 33;
    h *= k2;
    h ^= h >> 29;
    h *= k1;
    h ^= h >> 32;
    return h | 1;
}

}  // namespace tarnwick::tables
