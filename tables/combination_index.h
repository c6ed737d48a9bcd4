#pragma once
// Ranking of a group of K equal men: a sorted K-subset of the N squares they may stand on
// (64 from square 0 for pieces, 48 from square 8 for pawns) maps to its rank among all
// K-subsets in lexicographic order, 0 to C(N, K) - 1, and back. A table index then spends
// one digit of radix C(N, K) on the group instead of K digits that count each set K! times.
//
// Unranking is one row address in the subset table (C(N, K) rows of K values relative to
// the range); ranking adds at most K - 2 reads of T(n, k, d) = C(n, k) - C(n - d, k), the
// number of k-subsets of an n-square range whose smallest square is among its first d.

#include <cstdint>
#include <memory>
#include <vector>

namespace tarnwick::tables {

// C(n, k) exactly, for the small arguments used here (n at most 64).
[[nodiscard]] constexpr std::uint64_t Binomial(std::uint64_t n, std::uint64_t k) noexcept {
    if (k > n) return 0;
    std::uint64_t r = 1;
    for (std::uint64_t i = 1; i <= k; ++i) r = r * (n - k + i) / i;  // exact at every step
    return r;
}

class CMappingCombinationIndexIntoSetBase {
public:
    virtual ~CMappingCombinationIndexIntoSetBase() = default;
    [[nodiscard]] virtual std::uint64_t GetCombinationCount() const noexcept = 0;
    // Row nIndex of the subset table: K ascending values relative to the range. Null for an
    // index at or beyond the count.
    [[nodiscard]] virtual const std::uint8_t* IndexToSet(std::uint64_t nIndex) const noexcept = 0;
    // The rank of K strictly ascending board squares inside the range (not checked).
    [[nodiscard]] virtual std::uint64_t SetToIndex(const std::uint8_t* pSquares) const noexcept = 0;
    [[nodiscard]] virtual std::uint32_t GetGroupSize() const noexcept = 0;
    [[nodiscard]] virtual std::uint32_t GetFirstSquare() const noexcept = 0;
};

template <std::uint32_t N, std::uint32_t K, std::uint32_t Offset>
    requires(K >= 2 && K <= 5 && K < N && N <= 64)
class CMappingCombinationIndexIntoSet final : public CMappingCombinationIndexIntoSetBase {
public:
    static constexpr std::uint64_t kCount = Binomial(N, K);

    // Builds both tables (about 38 MB for five men on 64 squares); throws std::bad_alloc.
    CMappingCombinationIndexIntoSet();

    [[nodiscard]] std::uint64_t GetCombinationCount() const noexcept override { return kCount; }
    [[nodiscard]] const std::uint8_t* IndexToSet(std::uint64_t nIndex) const noexcept override {
        return nIndex < kCount ? m_aSubsets.data() + nIndex * K : nullptr;
    }
    [[nodiscard]] std::uint64_t SetToIndex(const std::uint8_t* pSquares) const noexcept override;
    [[nodiscard]] std::uint32_t GetGroupSize() const noexcept override { return K; }
    [[nodiscard]] std::uint32_t GetFirstSquare() const noexcept override { return Offset; }

private:
    void InitCombinationTable();
    [[nodiscard]] std::uint64_t Below(std::uint32_t n, std::uint32_t k, std::uint32_t d) const noexcept {
        return m_anBelow[(std::size_t(n) * (K + 1) + k) * (N + 1) + d];
    }

    std::vector<std::uint8_t> m_aSubsets;    // kCount rows of K values
    std::vector<std::uint64_t> m_anBelow;    // T(n, k, d), indexed [n][k][d]
};

// The object for a group of nGroup equal men (2 to 5) of pawns (48 squares from 8) or pieces
// (64 squares); null for any other group size. Throws std::bad_alloc.
[[nodiscard]] std::unique_ptr<CMappingCombinationIndexIntoSetBase> MakeCombinationMapping(std::uint32_t nGroup,
                                                                                          bool bPawns);

}  // namespace tarnwick::tables
