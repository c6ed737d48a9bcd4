#pragma once
// Little-endian reads and writes of the packed formats' integer fields.
#include <cstddef>
#include <cstdint>
#include <vector>

namespace tarnwick::tables {

template <class TUint>
[[nodiscard]] inline TUint LoadLE(const std::uint8_t* p) noexcept {
    TUint n = 0;
    for (std::size_t i = 0; i < sizeof(TUint); ++i) n = TUint(n | (TUint(p[i]) << (8 * i)));
    return n;
}

template <class TUint>
inline void StoreLE(std::uint8_t* p, TUint n) noexcept {
    for (std::size_t i = 0; i < sizeof(TUint); ++i) p[i] = std::uint8_t(std::uint64_t(n) >> (8 * i));
}

template <class TUint>
inline void AppendLE(std::vector<std::uint8_t>& a, TUint n) {
    for (std::size_t i = 0; i < sizeof(TUint); ++i) a.push_back(std::uint8_t(std::uint64_t(n) >> (8 * i)));
}

}  // namespace tarnwick::tables
