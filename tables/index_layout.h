#pragma once
// Position indexes of a material, in mixed radix. From the least significant digit:
//   White king   pawn layout: radix 32, file + 4 x rank with the king mirrored onto files a-d
//                pawnless:    radix 10, the king's place in the triangle a1-d1-d4
//   Black king   radix 64, its square
//   men          one digit per letter of the PosType (the last letter least significant):
//                a pawn radix 48 (square - 8), a piece radix 64 (square); with combination
//                mapping (six or more men) a run of K equal letters is one digit of radix C(N, K)
// The pawn layout (a P or p in the type) mirrors files so the White king stands on a-d; the
// pawnless layout also mirrors ranks and the a1-h8 diagonal so it stands in the triangle. A
// White king on the diagonal gets no diagonal reflection, so such a position and its diagonal
// image have two indexes; the generator evaluates every index, so both hold the right value.
// Some indexes decode to no placement ("broken": touching kings, two men on one square).

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tables/combination_index.h"

namespace tarnwick::tables {

// A placement: the 64 squares (piece codes) with the kings' squares.
struct TPlacement {
    std::array<std::uint8_t, 64> m_aBoard{};
    int m_nWhiteKing = 0;
    int m_nBlackKing = 0;
};

inline constexpr std::array<std::uint8_t, 10> kTriangleSquares = {0, 1, 2, 3, 9, 10, 11, 18, 19, 27};

class TIndexLayout {
public:
    // The layout of a canonical or any-order PosType of one to five letters (X and x refused).
    // Combination mapping is used only when asked and the type has six or more men, a run of
    // equal letters among them.
    [[nodiscard]] static std::optional<TIndexLayout> Create(std::string_view sPosType, bool bCombination);

    [[nodiscard]] const std::string& PosType() const noexcept { return m_sPosType; }
    [[nodiscard]] bool IsPawnLayout() const noexcept { return m_bPawnLayout; }
    [[nodiscard]] bool UsesCombinationMapping() const noexcept { return m_bCombination; }
    // Whether a table of the type is written with combination mapping (Create with it on then
    // uses it): six or more men with equal ones among them.
    [[nodiscard]] static bool CanUseCombinationMapping(std::string_view sPosType);
    [[nodiscard]] std::uint64_t IndexCount() const noexcept { return m_nCount; }
    [[nodiscard]] std::size_t MenCount() const noexcept { return m_sPosType.size() + 2; }

    // The index of a board holding exactly the type's men (kings included).
    [[nodiscard]] std::uint64_t Encode(const std::uint8_t* pBoard, int nWhiteKing, int nBlackKing) const noexcept;
    // The placement of an index; false for a broken index or one at or beyond the count.
    [[nodiscard]] bool Decode(std::uint64_t nIndex, TPlacement& placement) const noexcept;

private:
    struct TGroup {
        std::size_t m_nFirst = 0;  // first letter
        std::uint32_t m_nSize = 1;
        std::uint8_t m_ucCode = 0;
        bool m_bPawn = false;
        std::uint64_t m_nRadix = 64;
        std::uint32_t m_nOccurrence = 0;  // unmapped: which occurrence of the code on the board
        std::shared_ptr<const CMappingCombinationIndexIntoSetBase> m_pMapping;
    };

    std::string m_sPosType;
    bool m_bPawnLayout = false;
    bool m_bCombination = false;
    std::uint64_t m_nCount = 0;
    std::vector<TGroup> m_aGroups;
};

}  // namespace tarnwick::tables
