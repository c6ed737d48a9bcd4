#pragma once
// The fuzz loops of the file readers: each seed file of a folder under tests/data/fuzz, damaged
// in many reproducible ways (bytes changed, cut, inserted, a span copied, random bytes). The
// readers run under the sanitizer presets with the rest of the suite; TARNWICK_FUZZ_ROUNDS sets
// the rounds per seed (default 1000).

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

namespace tarnwick::test {

using TSeedBytes = std::vector<std::uint8_t>;

inline std::vector<std::pair<std::string, TSeedBytes>> ReadFuzzSeeds(const std::string& sFolder,
                                                                     const std::string& sExtension = {}) {
    std::vector<std::pair<std::string, TSeedBytes>> aSeeds;
    const std::filesystem::path folder = std::filesystem::path(TARNWICK_SOURCE_DIR) / "tests/data/fuzz" / sFolder;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        if (!entry.is_regular_file()) continue;
        if (!sExtension.empty() && entry.path().extension() != sExtension) continue;
        std::ifstream in(entry.path(), std::ios::binary);
        aSeeds.emplace_back(entry.path().filename().string(),
                            TSeedBytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>()));
    }
    std::sort(aSeeds.begin(), aSeeds.end());
    return aSeeds;
}

inline int FuzzRounds() {
    const char* sz = std::getenv("TARNWICK_FUZZ_ROUNDS");
    const int n = sz != nullptr ? std::atoi(sz) : 0;
    return n > 0 ? n : 1000;
}

// One damaged copy of the seed.
inline TSeedBytes Mutate(const TSeedBytes& aSeed, std::mt19937& rng) {
    TSeedBytes a = aSeed;
    auto fnAt = [&](std::size_t nSize) { return nSize == 0 ? std::size_t{0} : std::size_t(rng() % nSize); };
    switch (rng() % 6) {
    case 0:  // a single bit
        if (!a.empty()) a[fnAt(a.size())] ^= std::uint8_t(1u << (rng() % 8));
        break;
    case 1:  // a few bytes
        for (int k = 0, n = 1 + int(rng() % 6); k < n && !a.empty(); ++k) a[fnAt(a.size())] = std::uint8_t(rng());
        break;
    case 2: a.resize(fnAt(a.size() + 1)); break;
    case 3: a.insert(a.begin() + std::ptrdiff_t(fnAt(a.size() + 1)), std::size_t(1 + rng() % 8), std::uint8_t(rng())); break;
    case 4:  // a span copied over another place
        if (a.size() > 8) {
            const std::size_t nLen = 1 + fnAt(std::min<std::size_t>(a.size() / 2, 80));
            const std::size_t nFrom = fnAt(a.size() - nLen), nTo = fnAt(a.size() - nLen);
            std::copy_n(aSeed.begin() + std::ptrdiff_t(nFrom), nLen, a.begin() + std::ptrdiff_t(nTo));
        }
        break;
    default:
        a.resize(fnAt(400));
        for (auto& c : a) c = std::uint8_t(rng());
        break;
    }
    return a;
}

}  // namespace tarnwick::test
