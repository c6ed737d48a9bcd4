/*
 * Judges and orders a list of scored Black replies, and adds up the worth of Black's men. A lower
 * score byte means an earlier reply, so lowering a byte moves a reply forward, and the ascending
 * sorts leave dropped replies at the back. AllKeptMovesBySameMan relies on that layout because it
 * stops at the first dropped entry, and SortMovesByKingWing takes its man from entry 0.
 */
#include "engine/ordering/replies/reply_scoring_lists.h"

#include <algorithm>
#include <cstdlib>

#include "core/movegen.h"
#include "core/pins.h"

namespace tarnwick {

bool AllKeptMovesBySameMan(const TChessboard& node, const TMove* pMoves, int nCount) noexcept {
    if (nCount <= 0 || pMoves[0].m_score == SCORE_EXCLUDED || node.m_board[pMoves[0].m_from & 63] == BLACK_PAWN)
        return false;
    for (int i = 1; i < nCount && pMoves[i].m_score != SCORE_EXCLUDED; ++i)
        if (pMoves[i].m_from != pMoves[0].m_from) return false;
    return true;
}

void SortMovesByKingWing(const TChessboard& node, TMove* pMoves, int nCount) noexcept {
    if (nCount <= 0) return;
    constexpr int aBonus[3] = {18, 9, 5};
    const int kf = node.m_cWhiteKingFile, kr = node.m_cWhiteKingRank;
    const std::uint8_t ucFrom = pMoves[0].m_from;
    bool bChanged = false;
    auto Lower = [&](TMove& m, int nBy) {
        const std::int8_t c = LowerScoreSaturating(m.m_score, nBy);
        if (c != m.m_score) bChanged = true;
        m.m_score = c;
    };
    auto Kept = [&](const TMove& m) { return m.m_score != SCORE_EXCLUDED && m.m_from == ucFrom; };
    for (int d = 0; d < 3; ++d) {
        for (int i = 0; i < nCount; ++i) {
            TMove& m = pMoves[i];
            if (!Kept(m)) continue;
            const int f = FileOf(m.m_to), r = RankOf(m.m_to);
            // With the king on g1 (file 6, rank 0), a rook landing on f1 matches here at d = 1 and
            // loses 9; one landing on g2 matches the next test at d = 0 and loses 18.
            if ((kf == d || kf == 7 - d) && r == kr && std::abs(f - kf) == 1) Lower(m, aBonus[d]);
            if ((kr == d || kr == 7 - d) && f == kf && std::abs(r - kr) == 1) Lower(m, aBonus[d]);
        }
    }
    // Reached when no byte moved above, for instance with a king on d4, which is three lines from
    // every edge.
    if (!bChanged)
        for (int i = 0; i < nCount; ++i) {
            TMove& m = pMoves[i];
            if (!Kept(m)) continue;
            const int f = FileOf(m.m_to), r = RankOf(m.m_to);
            if ((f == kf && std::abs(r - kr) == 1) || (r == kr && std::abs(f - kf) == 1)) Lower(m, 4);
        }
    if (bChanged) SortMovesByScore(pMoves, pMoves + nCount);
}

void SortMovesByScore(TMove* pFirst, TMove* pEnd) noexcept {
    std::sort(pFirst, pEnd, [](const TMove& a, const TMove& b) { return a.m_score < b.m_score; });
}

void SortMovesByScoreStable(TMove* pFirst, TMove* pEnd) noexcept {
    // Insertion: the lists are short, and std::stable_sort would take its buffer from the heap.
    for (TMove* p = pFirst + (pFirst != pEnd); p < pEnd; ++p) {
        const TMove m = *p;
        TMove* q = p;
        // The strict comparison stops at an equal score, which is what keeps ties in their order.
        for (; q > pFirst && (q - 1)->m_score > m.m_score; --q) *q = *(q - 1);
        *q = m;
    }
}

int CountMobileBlackMaterial(TChessboard& node) noexcept {
    int nSum = 0;
    TMove aMoves[kMaxMovesPerNode];
    for (int s = 0; s < 64; ++s) {
        const std::uint8_t c = node.m_board[s];
        if (!IsBlackMan(c) || c == BLACK_KING) continue;
        if (c == BLACK_PAWN) {
            ++nSum;
            continue;
        }
        if (IsBlackManPinned(node, FileOf(s), RankOf(s)) || GenerateBlackManMoves(node, s, aMoves) == 0) continue;
        nSum += PieceValueTable[c & FIG_KIND_MASK];
    }
    return nSum;
}

// Each pawn added exactly 1 to the sum, so this holds only while m_nBlackPawns agrees with the
// board.
int CountBlackPieceMaterialSafe(TChessboard& node) noexcept { return CountMobileBlackMaterial(node) - node.m_nBlackPawns; }

}  // namespace tarnwick
