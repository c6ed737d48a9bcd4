#include "engine/ordering/replies/reply_black_king_zone.h"

#include <array>

#include "core/attackers.h"
#include "core/attacks.h"
#include "core/types.h"

namespace tarnwick {
namespace {

constexpr std::int8_t kUnknown = -1;
constexpr std::int8_t kOnPath = -2;
constexpr std::int8_t kNoWay = 64;

[[nodiscard]] constexpr bool IsCentreSquare(int s) noexcept {
    return FileOf(s) >= 2 && FileOf(s) <= 5 && RankOf(s) >= 2 && RankOf(s) <= 5;
}

struct TPathTables {
    std::array<std::int8_t, 64> m_aAttacked;  // -1 not asked yet, else IsAttackedByWhite
    std::array<std::int8_t, 64> m_aSteps;     // -1 not searched, -2 on the current path, else steps
};

// Depth d counts the king steps from its square to s along the current path. A square's first
// result is kept, also when neighbours on the path were closed meanwhile: the neighbour order
// decides such results, so it stays file-major, -1 to +1.
template <bool bThroughWhiteMan>
std::int8_t SearchPathToCentre(TChessboard& b, int s, TPathTables& t, int d) noexcept {
    if (t.m_aSteps[std::size_t(s)] >= 0) return t.m_aSteps[std::size_t(s)];
    std::int8_t& cAttacked = t.m_aAttacked[std::size_t(s)];
    if (cAttacked == kUnknown) cAttacked = IsAttackedByWhite(b, FileOf(s), RankOf(s)) ? 1 : 0;
    if (d > 0 && cAttacked) return kNoWay;
    if (IsCentreSquare(s) && b.m_board[s] == EMPTY) return 0;
    t.m_aSteps[std::size_t(s)] = kOnPath;
    std::int8_t cBest = kNoWay;
    for (int df = -1; df <= 1; ++df) {
        const int f = FileOf(s) + df;
        if (f < 0 || f > 7) continue;
        for (int dr = -1; dr <= 1; ++dr) {
            const int r = RankOf(s) + dr;
            if ((df == 0 && dr == 0) || r < 0 || r > 7) continue;
            const int n = f + 8 * r;
            if (t.m_aSteps[std::size_t(n)] == kOnPath) continue;
            const std::uint8_t ucMan = b.m_board[n];
            const bool bEnter = ucMan == EMPTY || (bThroughWhiteMan && d == 1 && IsWhiteMan(ucMan));
            if (!bEnter) continue;
            const int nSteps = SearchPathToCentre<bThroughWhiteMan>(b, n, t, d + 1) + 1;
            if (nSteps < cBest) cBest = std::int8_t(nSteps);
        }
    }
    t.m_aSteps[std::size_t(s)] = cBest;
    return cBest;
}

template <bool bThroughWhiteMan>
std::int8_t CountStepsToCentre(TChessboard& b) noexcept {
    const int k = b.BlackKingSquare();
    const std::uint8_t ucKing = b.m_board[k];
    b.m_board[k] = EMPTY;  // squares behind the king on a White line count as attacked
    TPathTables t;
    t.m_aAttacked.fill(kUnknown);
    t.m_aSteps.fill(kUnknown);
    const std::int8_t r = SearchPathToCentre<bThroughWhiteMan>(b, k, t, 0);
    b.m_board[k] = ucKing;
    return r <= 6 ? r : std::int8_t(6);
}

[[nodiscard]] constexpr bool IsWhiteOfficer(std::uint8_t c) noexcept {
    return IsWhiteMan(c) && (c & 0x5C) >= 0x44;
}

}  // namespace

std::int8_t CountBlackKingStepsToCentre(TChessboard& b) noexcept { return CountStepsToCentre<true>(b); }

std::int8_t CountBlackKingStepsToCentreThroughEmpty(TChessboard& b) noexcept {
    return CountStepsToCentre<false>(b);
}

bool HasBlackPawnNearKingLostGuard(const TChessboard& b) noexcept {
    const TChessboard* pParent = b.m_pParent;
    if (!pParent) return false;
    for (int f = b.m_cBlackKingFile - 3; f <= b.m_cBlackKingFile + 3; ++f) {
        if (f < 0 || f > 7) continue;
        for (int r = b.m_cBlackKingRank - 3; r <= b.m_cBlackKingRank + 3; ++r) {
            if (r < 0 || r > 7 || b.m_board[f + 8 * r] != BLACK_PAWN) continue;
            if (!IsAttackedByBlack(b, f, r) && IsAttackedByBlack(*pParent, f, r)) return true;
        }
    }
    return false;
}

std::uint16_t CountWhiteOfficersNextToBlackKing(const TChessboard& b) noexcept {
    std::uint8_t aSquares[8];
    int n = 0;
    for (int df = -1; df <= 1; ++df) {
        const int f = b.m_cBlackKingFile + df;
        if (f < 0 || f > 7) continue;
        for (int dr = -1; dr <= 1; ++dr) {
            const int r = b.m_cBlackKingRank + dr;
            if ((df == 0 && dr == 0) || r < 0 || r > 7) continue;
            if (IsWhiteOfficer(b.m_board[f + 8 * r])) aSquares[n++] = std::uint8_t(f + 8 * r);
        }
    }
    if (n < 2) return std::uint16_t(n);
    std::uint8_t aGuards[8];      // the count of guards per officer; 0 once the king can take it
    std::uint8_t aOnlyGuard[8];   // the first guard entry (a pinned guard carries + 64)
    bool aTaken[8] = {};
    int nTaken = 0;
    for (int i = 0; i < n; ++i) {
        std::uint8_t aList[kAttackerListCapacity];
        aGuards[i] = ListWhiteAttackersPinMarked(b, FileOf(aSquares[i]), RankOf(aSquares[i]), aList);
        aOnlyGuard[i] = aList[0];
        if (aGuards[i] == 0) aTaken[i] = true, ++nTaken;
    }
    // An officer whose only guard the king takes first falls next, and so on.
    if (nTaken > 0 && nTaken < n) {
        for (bool bAdded = true; bAdded;) {
            bAdded = false;
            for (int i = 0; i < n; ++i) {
                if (aTaken[i] || aGuards[i] != 1) continue;
                for (int j = 0; j < n; ++j) {
                    if (aTaken[j] && aSquares[j] == aOnlyGuard[i]) {
                        aTaken[i] = true, aGuards[i] = 0, ++nTaken, bAdded = true;
                        break;
                    }
                }
            }
        }
    }
    return std::uint16_t(nTaken * 256 + n);
}

}  // namespace tarnwick
