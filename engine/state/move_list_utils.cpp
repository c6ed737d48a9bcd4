#include "engine/state/move_list_utils.h"

#include <algorithm>
#include <cstdlib>
#include <string>

#include "core/make_move.h"
#include "engine/state/search_thread_data.h"

namespace tarnwick {

bool MoveGivesCheck(TChessboard& node, const TMove& move) {
    TChessboard& child = PrepareChild(node);
    TMove m = move;
    if (!MakeWhiteMove(child, m)) return false;
    return child.IsBlackInCheck();
}

int LongestEqualScoreRun(const TChessboard&, const TMove* pMoves, int nCount) {
    if (nCount < 2) return 1;
    int nLongest = 1, nRun = 1;
    for (int i = 1; i < nCount; ++i) {
        nRun = pMoves[i].m_score == pMoves[i - 1].m_score ? nRun + 1 : 1;
        nLongest = std::max(nLongest, nRun);
    }
    return nLongest;
}

int CountLeadingEqualScores(const TChessboard&, const TMove* pMoves, int nCount) {
    if (nCount <= 1) return 1;
    int n = 1;
    while (n < nCount && pMoves[n].m_score == pMoves[0].m_score) ++n;
    return n;
}

std::uint32_t GetAnswerCountFromMap(const TChessboard&, const TMove& move, const TOrderBuckets& buckets) {
    for (const auto& [nKey, aMoves] : buckets)
        for (const TMove& m : aMoves)
            if (IsSameMove(m, move)) return nKey;
    throw std::string("Error in GetAnswerCountFromMap!");
}

int MergeCandidatesWithAnswerCounts(const TChessboard& node, TMove* pCandidates, int nCandidates, const TMove* pOld,
                                    int nOld, const TOrderBuckets* pBuckets, int nCapacity) {
    int n = std::min(nCandidates, nCapacity);
    const int nListed = n;
    for (int i = 0; i < nOld; ++i) {
        TMove m = pOld[i];
        if (pBuckets) {
            const std::int32_t nKey = std::int32_t(GetAnswerCountFromMap(node, m, *pBuckets));
            m.m_score = std::int8_t(std::clamp(nKey, -128, 127));
        }
        TMove* const pEnd = pCandidates + nListed;
        TMove* const pSame = std::find_if(pCandidates, pEnd, [&](const TMove& c) {
            return (c.m_from & 63) == (m.m_from & 63) && c.m_to == m.m_to && c.PromotionKind() == m.PromotionKind();
        });
        if (pSame != pEnd) *pSame = m;
        else if (n < nCapacity) pCandidates[n++] = m;
    }
    return n;
}

TAnswerCountResult BuildAnswerCountMaps(const TChessboard& node, TMove* pMoves, int nCount, const TTablebaseMoves& tb) {
    const int p = node.m_nMoves;
    std::set<TMove, TMoveOrder> setA, setB, setC;
    for (const auto& [k, moves] : tb) {
        if (k > 0 && k <= p) setA.insert(moves.begin(), moves.end());
        else if (k == 32767) setB.insert(moves.begin(), moves.end());
        else if (k == 0 || (k > p && k < 32767)) setC.insert(moves.begin(), moves.end());
    }
    TAnswerCountResult result{nCount, 0};
    auto bInA = [&](const TMove& m) { return setA.count(m) != 0; };
    auto bInB = [&](const TMove& m) { return setB.count(m) != 0; };
    if (!setA.empty() || !setB.empty()) {
        int nOut = 0;
        for (int i = 0; i < nCount; ++i)
            if (bInA(pMoves[i]) || bInB(pMoves[i])) pMoves[nOut++] = pMoves[i];
        if (!setA.empty() && !setB.empty())
            std::partition(pMoves, pMoves + nOut, bInA);  // mates first; order within not kept
        result.m_nCount = nOut;
        result.m_nFirstGroup = int(std::count_if(pMoves, pMoves + nOut, bInA));
    } else if (!setC.empty()) {
        int nOut = 0;
        for (int i = 0; i < nCount; ++i)
            if (!setC.count(pMoves[i])) pMoves[nOut++] = pMoves[i];
        result.m_nCount = nOut;
    }
    return result;
}

bool IsFirstBlackPawnWithinReach(const TChessboard& node) {
    for (int sq = 0; sq < 64; ++sq)
        if (IsBlackPawn(node.m_board[sq])) {
            int r = RankOf(sq);
            if (r == 6) r = 5;
            return std::uint8_t(node.m_nMoves / 2) >= r + 1;
        }
    return false;
}

bool IsSquareInBlackKingCross(const TChessboard& node, int nSq) {
    const int kf = node.m_cBlackKingFile, kr = node.m_cBlackKingRank;
    const int f = FileOf(nSq), r = RankOf(nSq);
    const int df = std::abs(f - kf), dr = std::abs(r - kr);
    if (df <= 1 && dr <= 1) return true;
    if (df >= 2 && dr >= 2) return false;
    auto step = [](int from, int to) { return to > from ? 1 : (to < from ? -1 : 0); };
    int tf, tr;
    if (df <= dr) {
        tf = f;
        tr = kr + step(kr, r);
    } else {
        tf = kf + step(kf, f);
        tr = r;
    }
    const int nTarget = SquareOf(tf, tr);
    if (node.m_board[nSq] != WHITE_ROOK) {
        const int sf = step(f, tf), sr = step(r, tr);
        for (int cf = f + sf, cr = r + sr; cf != tf || cr != tr; cf += sf, cr += sr)
            if (node.m_board[SquareOf(cf, cr)] != EMPTY) return false;
    }
    return node.m_board[nTarget] != WHITE_PAWN;
}

TSquareList& FilterSquaresNearKing(const TChessboard& node, TSquareList& out, const TSquareList& in) {
    out.Clear();
    for (std::uint8_t sq : in)
        if (sq < 64 && IsSquareInBlackKingCross(node, sq)) out.Add(sq);
    return out;
}

TSquareList& FilterRookOrQueenSquares(const std::uint8_t* pBoard, TSquareList& out, const TSquareList& in) {
    out.Clear();
    for (std::uint8_t sq : in)
        if (sq < 64 && (pBoard[sq] & 0x08)) out.Add(sq);
    return out;
}

bool IsSameSet(const TSquareList& a, const TSquareList& b) noexcept {
    if (a.m_count != b.m_count) return false;
    for (std::uint8_t sq : a)
        if (!b.Contains(sq)) return false;
    return true;
}

}  // namespace tarnwick
