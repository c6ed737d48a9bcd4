#include "tables/combination_index.h"

#include <numeric>

namespace tarnwick::tables {

template <std::uint32_t N, std::uint32_t K, std::uint32_t Offset>
    requires(K >= 2 && K <= 5 && K < N && N <= 64)
CMappingCombinationIndexIntoSet<N, K, Offset>::CMappingCombinationIndexIntoSet()
    : m_aSubsets(std::size_t(kCount) * K), m_anBelow(std::size_t(N + 1) * (K + 1) * (N + 1)) {
    // Rows in lexicographic order: step the last value up and carry into the earlier ones.
    std::uint8_t a[K];
    std::iota(a, a + K, std::uint8_t(0));
    for (std::uint64_t r = 0; r < kCount; ++r) {
        std::copy(a, a + K, m_aSubsets.begin() + std::ptrdiff_t(r * K));
        int i = int(K) - 1;
        while (i >= 0 && a[i] == N - K + std::uint32_t(i)) --i;
        if (i < 0) break;
        ++a[i];
        for (std::uint32_t j = std::uint32_t(i) + 1; j < K; ++j) a[j] = std::uint8_t(a[j - 1] + 1);
    }
    InitCombinationTable();
}

template <std::uint32_t N, std::uint32_t K, std::uint32_t Offset>
    requires(K >= 2 && K <= 5 && K < N && N <= 64)
void CMappingCombinationIndexIntoSet<N, K, Offset>::InitCombinationTable() {
    for (std::uint32_t n = 1; n <= N; ++n)
        for (std::uint32_t k = 1; k <= K && k <= n; ++k) {
            std::uint64_t nSum = 0;
            for (std::uint32_t d = 1; d <= n - k + 1 && d <= N; ++d) {
                nSum += Binomial(n - d, k - 1);  // subsets whose smallest square is the d-th
                m_anBelow[(std::size_t(n) * (K + 1) + k) * (N + 1) + d] = nSum;
            }
        }
}

template <std::uint32_t N, std::uint32_t K, std::uint32_t Offset>
    requires(K >= 2 && K <= 5 && K < N && N <= 64)
std::uint64_t CMappingCombinationIndexIntoSet<N, K, Offset>::SetToIndex(const std::uint8_t* s) const noexcept {
    std::uint64_t nRank = 0;
    std::uint32_t n = N, k = K, nBase = Offset;
    while (k > 2) {
        const std::uint32_t x = *s++;
        if (x > nBase) {
            const std::uint32_t d = x - nBase;
            nRank += Below(n, k, d);
            n -= d + 1;
        } else {
            n -= 1;
        }
        --k;
        nBase = x + 1;
    }
    const std::uint64_t d = s[0] - nBase;
    return nRank + d * (2 * std::uint64_t(n) - d - 1) / 2 + (s[1] - nBase) - d - 1;
}

template class CMappingCombinationIndexIntoSet<64, 5, 0>;
template class CMappingCombinationIndexIntoSet<48, 5, 8>;
template class CMappingCombinationIndexIntoSet<64, 4, 0>;
template class CMappingCombinationIndexIntoSet<48, 4, 8>;
template class CMappingCombinationIndexIntoSet<64, 3, 0>;
template class CMappingCombinationIndexIntoSet<48, 3, 8>;
template class CMappingCombinationIndexIntoSet<64, 2, 0>;
template class CMappingCombinationIndexIntoSet<48, 2, 8>;

std::unique_ptr<CMappingCombinationIndexIntoSetBase> MakeCombinationMapping(std::uint32_t nGroup, bool bPawns) {
    switch (nGroup) {
        case 2: return bPawns ? std::unique_ptr<CMappingCombinationIndexIntoSetBase>(
                                    std::make_unique<CMappingCombinationIndexIntoSet<48, 2, 8>>())
                              : std::make_unique<CMappingCombinationIndexIntoSet<64, 2, 0>>();
        case 3: return bPawns ? std::unique_ptr<CMappingCombinationIndexIntoSetBase>(
                                    std::make_unique<CMappingCombinationIndexIntoSet<48, 3, 8>>())
                              : std::make_unique<CMappingCombinationIndexIntoSet<64, 3, 0>>();
        case 4: return bPawns ? std::unique_ptr<CMappingCombinationIndexIntoSetBase>(
                                    std::make_unique<CMappingCombinationIndexIntoSet<48, 4, 8>>())
                              : std::make_unique<CMappingCombinationIndexIntoSet<64, 4, 0>>();
        case 5: return bPawns ? std::unique_ptr<CMappingCombinationIndexIntoSetBase>(
                                    std::make_unique<CMappingCombinationIndexIntoSet<48, 5, 8>>())
                              : std::make_unique<CMappingCombinationIndexIntoSet<64, 5, 0>>();
        default: return nullptr;
    }
}

}  // namespace tarnwick::tables
