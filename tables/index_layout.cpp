#include "tables/index_layout.h"

#include <algorithm>

#include "core/types.h"
#include "tables/pos_type.h"

namespace tarnwick::tables {
namespace {

constexpr auto kSquareToTriangle = [] {
    std::array<std::uint8_t, 64> a{};
    a.fill(255);
    for (std::size_t i = 0; i < kTriangleSquares.size(); ++i) a[kTriangleSquares[i]] = std::uint8_t(i);
    return a;
}();

[[nodiscard]] constexpr int MirrorFiles(int s) noexcept { return s + 7 - 2 * (s % 8); }
[[nodiscard]] constexpr int MirrorRanks(int s) noexcept { return (s % 8) + 8 * (7 - s / 8); }
[[nodiscard]] constexpr int MirrorDiagonal(int s) noexcept { return (s / 8) + 8 * (s % 8); }

}  // namespace

bool TIndexLayout::CanUseCombinationMapping(std::string_view sPosType) {
    const auto o = CanonicalPosType(sPosType);
    if (!o || o->size() + 2 < 6) return false;
    for (std::size_t i = 1; i < o->size(); ++i)
        if ((*o)[i] == (*o)[i - 1]) return true;
    return false;
}

std::optional<TIndexLayout> TIndexLayout::Create(std::string_view sPosType, bool bCombination) {
    const auto oCanonical = CanonicalPosType(sPosType);
    if (!oCanonical) return std::nullopt;
    TIndexLayout layout;
    layout.m_sPosType = *oCanonical;
    const std::string& s = layout.m_sPosType;
    layout.m_bPawnLayout = s.find_first_of("Pp") != std::string::npos;
    // Only a type of six or more men with a run of equal letters has a group to rank.
    bool bRun = false;
    for (std::size_t i = 1; i < s.size(); ++i) bRun = bRun || s[i] == s[i - 1];
    layout.m_bCombination = bCombination && layout.MenCount() >= 6 && bRun;
    std::uint64_t nCount = layout.m_bPawnLayout ? 32 * 64 : 10 * 64;
    for (std::size_t i = 0; i < s.size();) {
        std::size_t nRun = 1;
        while (i + nRun < s.size() && s[i + nRun] == s[i]) ++nRun;
        const bool bPawn = s[i] == 'P' || s[i] == 'p';
        const std::uint8_t ucCode = PieceCodeOfLetter[std::uint8_t(s[i])];
        if (layout.m_bCombination && nRun >= 2) {
            for (std::size_t nDone = 0; nDone < nRun;) {
                const auto nSize = std::uint32_t(std::min<std::size_t>(5, nRun - nDone));
                TGroup g;
                g.m_nFirst = i + nDone;
                g.m_nSize = nSize;
                g.m_ucCode = ucCode;
                g.m_bPawn = bPawn;
                if (nSize >= 2) {
                    g.m_pMapping = MakeCombinationMapping(nSize, bPawn);
                    g.m_nRadix = g.m_pMapping->GetCombinationCount();
                } else {
                    g.m_nRadix = bPawn ? 48 : 64;
                }
                // A cut run's later group takes the occurrences after the earlier one's.
                g.m_nOccurrence = std::uint32_t(nDone);
                layout.m_aGroups.push_back(std::move(g));
                nCount *= layout.m_aGroups.back().m_nRadix;
                nDone += nSize;
            }
        } else {
            for (std::size_t j = 0; j < nRun; ++j) {
                TGroup g;
                g.m_nFirst = i + j;
                g.m_ucCode = ucCode;
                g.m_bPawn = bPawn;
                g.m_nRadix = bPawn ? 48 : 64;
                g.m_nOccurrence = std::uint32_t(j);
                layout.m_aGroups.push_back(g);
                nCount *= g.m_nRadix;
            }
        }
        i += nRun;
    }
    layout.m_nCount = nCount;
    return layout;
}

std::uint64_t TIndexLayout::Encode(const std::uint8_t* pBoard, int nWhiteKing, int nBlackKing) const noexcept {
    // Squares per group, in letter order: a group's men are the first occurrences of its code
    // from a1 upwards after those of the groups of the same code before it.
    std::array<std::array<int, 5>, kMostTableMen> aaSquares{};
    for (std::size_t g = 0; g < m_aGroups.size(); ++g) {
        const TGroup& group = m_aGroups[g];
        std::uint32_t nSeen = 0, nTaken = 0;
        for (int s = 0; s < 64 && nTaken < group.m_nSize; ++s) {
            if (pBoard[s] != group.m_ucCode) continue;
            if (nSeen++ < group.m_nOccurrence) continue;
            aaSquares[g][nTaken++] = s;
        }
        for (; nTaken < group.m_nSize; ++nTaken) aaSquares[g][nTaken] = 255;  // not on the board
    }
    auto fnEach = [&](auto fnMap) {
        nWhiteKing = fnMap(nWhiteKing);
        nBlackKing = fnMap(nBlackKing);
        for (std::size_t g = 0; g < m_aGroups.size(); ++g)
            for (std::uint32_t k = 0; k < m_aGroups[g].m_nSize; ++k) aaSquares[g][k] = fnMap(aaSquares[g][k]);
    };
    std::uint64_t nKingDigit = 0;
    if (m_bPawnLayout) {
        if (nWhiteKing % 8 >= 4) fnEach(MirrorFiles);
        nKingDigit = std::uint64_t(nWhiteKing % 8 + 4 * (nWhiteKing / 8));
    } else {
        const int f = nWhiteKing % 8, r = nWhiteKing / 8;
        if (f >= 4) fnEach(MirrorFiles);
        if (r >= 4) fnEach(MirrorRanks);
        const int f2 = std::min(f, 7 - f), r2 = std::min(r, 7 - r);
        if (r2 > f2) fnEach(MirrorDiagonal);
        nKingDigit = kSquareToTriangle[std::size_t(nWhiteKing)];
    }
    std::uint64_t nMen = 0;
    for (std::size_t g = 0; g < m_aGroups.size(); ++g) {
        const TGroup& group = m_aGroups[g];
        std::uint64_t nDigit;
        if (group.m_pMapping) {
            std::uint8_t aSorted[5];
            for (std::uint32_t k = 0; k < group.m_nSize; ++k) aSorted[k] = std::uint8_t(aaSquares[g][k]);
            std::sort(aSorted, aSorted + group.m_nSize);
            nDigit = group.m_pMapping->SetToIndex(aSorted);
        } else {
            nDigit = std::uint64_t(aaSquares[g][0] - (group.m_bPawn ? 8 : 0));
        }
        nMen = nMen * group.m_nRadix + nDigit;
    }
    const std::uint64_t nKingRadix = m_bPawnLayout ? 32 : 10;
    return nKingDigit + nKingRadix * (std::uint64_t(nBlackKing) + 64 * nMen);
}

bool TIndexLayout::Decode(std::uint64_t nIndex, TPlacement& placement) const noexcept {
    placement.m_aBoard.fill(EMPTY);
    if (nIndex >= m_nCount) return false;
    std::uint64_t n = nIndex;
    if (m_bPawnLayout) {
        placement.m_nWhiteKing = int(n % 4) + 8 * int((n / 4) % 8);
        placement.m_nBlackKing = int((n / 32) % 64);
        n /= 2048;
    } else {
        placement.m_nWhiteKing = kTriangleSquares[std::size_t(n % 10)];
        placement.m_nBlackKing = int((n / 10) % 64);
        n /= 640;
    }
    const int w = placement.m_nWhiteKing, b = placement.m_nBlackKing;
    if (std::max(std::abs(w % 8 - b % 8), std::abs(w / 8 - b / 8)) < 2) return false;
    placement.m_aBoard[std::size_t(w)] = WHITE_KING;
    placement.m_aBoard[std::size_t(b)] = BLACK_KING;
    for (std::size_t g = m_aGroups.size(); g-- > 0;) {
        const TGroup& group = m_aGroups[g];
        const std::uint64_t nDigit = n % group.m_nRadix;
        n /= group.m_nRadix;
        std::uint8_t aSquares[5];
        if (group.m_pMapping) {
            const std::uint8_t* pRow = group.m_pMapping->IndexToSet(nDigit);
            for (std::uint32_t k = 0; k < group.m_nSize; ++k)
                aSquares[k] = std::uint8_t(pRow[k] + (group.m_bPawn ? 8 : 0));
        } else {
            aSquares[0] = std::uint8_t(nDigit + (group.m_bPawn ? 8 : 0));
        }
        for (std::uint32_t k = 0; k < group.m_nSize; ++k) {
            auto& ucSquare = placement.m_aBoard[aSquares[k]];
            if (ucSquare != EMPTY) return false;
            ucSquare = group.m_ucCode;
        }
    }
    return true;
}

}  // namespace tarnwick::tables
