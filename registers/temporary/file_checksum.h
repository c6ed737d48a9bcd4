// The checks written with register and database files: CRC-64 (the polynomial of ECMA-182,
// reflected, as xz uses it), which catches every burst of up to 64 damaged bits and nearly all
// other damage. It is a check against damage, not a seal: a file is still input.
#pragma once

#include <array>
#include <cstdint>
#include <span>

namespace tarnwick {

inline constexpr auto g_aCrc64Table = [] {
    std::array<std::uint64_t, 256> a{};
    for (std::uint64_t i = 0; i < 256; ++i) {
        std::uint64_t n = i;
        for (int k = 0; k < 8; ++k) n = (n & 1) != 0 ? (n >> 1) ^ 0xC96C5795D7870F42ull : n >> 1;
        a[i] = n;
    }
    return a;
}();

// Continues a CRC over more bytes: Crc64(b, Crc64(a)) == Crc64(a + b).
[[nodiscard]] inline std::uint64_t Crc64(std::span<const std::uint8_t> sp, std::uint64_t nCrc = 0) noexcept {
    nCrc = ~nCrc;
    for (const std::uint8_t c : sp) nCrc = g_aCrc64Table[(nCrc ^ c) & 0xFF] ^ (nCrc >> 8);
    return ~nCrc;
}

inline constexpr auto g_aCrc32Table = [] {
    std::array<std::uint32_t, 256> a{};
    for (std::uint32_t i = 0; i < 256; ++i) {
        std::uint32_t n = i;
        for (int k = 0; k < 8; ++k) n = (n & 1) != 0 ? (n >> 1) ^ 0xEDB88320u : n >> 1;
        a[i] = n;
    }
    return a;
}();

// CRC-32 (as zip and PNG compute it), for files with only four bytes to spare.
[[nodiscard]] inline std::uint32_t Crc32(std::span<const std::uint8_t> sp, std::uint32_t nCrc = 0) noexcept {
    nCrc = ~nCrc;
    for (const std::uint8_t c : sp) nCrc = g_aCrc32Table[(nCrc ^ c) & 0xFF] ^ (nCrc >> 8);
    return ~nCrc;
}

}  // namespace tarnwick
