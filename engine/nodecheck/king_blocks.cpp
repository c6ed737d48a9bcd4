// SH_AREKINGSNEAR and SH_KEEPKINGNEARCORNER, and the small node tests the blocks share.
#include <algorithm>
#include <cstdint>
#include <cstdlib>

#include "core/attackers.h"
#include "core/attacks.h"
#include "core/check_tests.h"
#include "core/evasions.h"
#include "core/heuristic_flags.h"
#include "core/king_zone.h"
#include "core/make_move.h"
#include "core/mate_tests.h"
#include "core/movegen.h"
#include "core/position_tests.h"
#include "core/predicates.h"
#include "engine/heuristics/positions/relaxation_patterns.h"
#include "engine/nodecheck/node_check_blocks.h"
#include "engine/search/node/node_captures.h"
#include "engine/state/search_thread_data.h"

namespace tarnwick {

namespace {

int KingDistanceOf(int nA, int nB) noexcept {
    return std::max(std::abs((nA & 7) - (nB & 7)), std::abs((nA >> 3) - (nB >> 3)));
}

constexpr int kEdgeDistance[8] = {0, 1, 2, 3, 3, 2, 1, 0};

// Black men other than the king that can take on nSq (pins marked and left out).
int CountBlackTakers(const TChessboard& b, int nSq) noexcept {
    std::uint8_t a[kAttackerListCapacity];
    const int n = ListBlackAttackersNoKing(b, nSq & 7, nSq >> 3, a);
    int nFree = 0;
    for (int i = 0; i < n; ++i)
        if (!(a[i] & ATTACKER_PINNED)) ++nFree;
    return nFree;
}

// The Black king can take on nSq: it stands next to it and White does not guard the square.
bool CanBlackKingTake(const TChessboard& b, int nSq) noexcept {
    return KingDistanceOf(b.BlackKingSquare(), nSq) == 1 && !IsAttackedByWhite(b, nSq & 7, nSq >> 3);
}

// A White pawn other than the one on nExcept, unpinned, guards nSq.
bool HasSecondPawnGuard(const TChessboard& b, int nSq, int nExcept) noexcept {
    const int f = nSq & 7, r = nSq >> 3;
    for (const int df : {-1, 1}) {
        const int pf = f + df, pr = r - 1;
        if (pf < 0 || pf > 7 || pr < 1) continue;
        const int s = pf + 8 * pr;
        if (s == nExcept || b.m_board[s] != WHITE_PAWN) continue;
        if (!IsWhiteMovePinnedWithSquareEmptied(b, pf, pr, f, r, nSq)) return true;
    }
    return false;
}

}  // namespace

int CountBlackPieces(const TChessboard& b) noexcept {
    return b.m_nBlackQueens + b.m_nBlackRooks + b.m_nBlackBishops + b.m_nBlackKnights;
}

std::uint8_t CapturedByLastMove(const TChessboard& node) noexcept {
    if (!node.m_pParent || node.m_lastMove.IsPass()) return EMPTY;
    return node.m_pParent->m_board[node.m_lastMove.m_to];
}

namespace {

// Some promotion of a White pawn on the seventh rank (a push onto the empty square ahead, or a
// capture of a Black man other than the king diagonally ahead) passes fnSafe(pawn square, pawn
// file, target square); pawns in square order, the push first.
template <class F>
bool AnySeventhRankPromotion(const TChessboard& b, F&& fnSafe) {
    if (!b.m_nWhitePawns) return false;
    for (int s = 48; s < 56; ++s) {
        if (b.m_board[s] != WHITE_PAWN) continue;
        const int f = s & 7;
        for (const int df : {0, -1, 1}) {
            const int tf = f + df;
            if (tf < 0 || tf > 7) continue;
            const int t = tf + 56;
            const std::uint8_t c = b.m_board[t];
            if (df == 0 ? c != EMPTY : !IsBlackMan(c) || c == BLACK_KING) continue;
            if (fnSafe(s, f, t)) return true;
        }
    }
    return false;
}

}  // namespace

bool HasSafeWhitePromotion(TChessboard& b) noexcept {
    const bool bInCheck = b.IsWhiteInCheck();
    if (bInCheck && b.m_cWhiteKingCheck == 64) return false;
    return AnySeventhRankPromotion(b, [&](int s, int f, int t) {
        const int tf = t & 7;
        if (bInCheck && t != b.m_cWhiteKingCheck) return false;
        if (IsWhiteMovePinnedWithSquareEmptied(b, f, 6, tf, 7, t)) return false;
        // Black's answers are judged with the pawn gone from its square and arrived.
        const std::uint8_t c = b.m_board[t];
        b.m_board[s] = EMPTY;
        b.m_board[t] = WHITE_QUEEN;
        const bool bKing = CanBlackKingTake(b, t);
        const int nTakers = CountBlackTakers(b, t) + (bKing ? 1 : 0);
        bool bSafe = nTakers == 0;
        if (!bSafe && HasSecondPawnGuard(b, t, s)) bSafe = nTakers < 2;
        b.m_board[t] = c;
        b.m_board[s] = WHITE_PAWN;
        return bSafe;
    });
}

bool HasWhitePawnWithSafePromotion(TChessboard& b) noexcept {
    const int nKing = b.BlackKingSquare();
    return AnySeventhRankPromotion(b, [&](int s, int, int t) {
        if (KingDistanceOf(nKing, t) <= 1) return false;
        // The pawn's own square no longer shields the promotion square once it has moved.
        b.m_board[s] = EMPTY;
        const bool bAttacked = IsAttackedByBlackExceptKing(b, t & 7, 7);
        b.m_board[s] = WHITE_PAWN;
        return !bAttacked;
    });
}

bool CanWhiteWinPawnRace(TChessboard& b) noexcept {
    if (!b.m_nWhitePawns) return false;
    if (b.m_nWhiteQueens + b.m_nWhiteRooks + b.m_nWhiteBishops + b.m_nWhiteKnights < 2) return false;
    const auto PawnInTime = [](const TChessboard& x, int nWhiteMoves) {
        for (int s = 55; s >= 8; --s)
            if (x.m_board[s] == WHITE_PAWN) return 7 - (s >> 3) <= nWhiteMoves;
        return false;
    };
    const int nBlackMen = CountBlackPieces(b) + b.m_nBlackPawns;
    if (nBlackMen == 0) return PawnInTime(b, (b.m_nMoves + 1) / 2);
    if (nBlackMen != 1) return false;
    int nMan = 0;
    while (nMan < 64 && !(IsBlackMan(b.m_board[nMan]) && b.m_board[nMan] != BLACK_KING)) ++nMan;
    if (nMan == 64) return false;
    return AnyWhiteCaptureOnto(b, nMan, [&](TChessboard& child) {
        return CountBlackPieces(child) + child.m_nBlackPawns == 0 && PawnInTime(child, child.m_nMoves / 2);
    });
}

// ---- SH_AREKINGSNEAR --------------------------------------------------------------------------

TBlockOutcome CheckKingsNearBlock(TChessboard& b) {
    if (!b.m_pParent) return TBlockOutcome::Go;
    if (b.m_pParent->m_lastMove.PromotionKind() != 0) return TBlockOutcome::Go;

    // Only a king-and-pawns force, or a lone queen, must stay near.
    if (b.m_nWhiteQueens) {
        if (b.m_nWhiteQueens != 1 || b.m_nWhiteRooks || b.m_nWhiteBishops || b.m_nWhiteKnights) return TBlockOutcome::Go;
        if (HasSafeWhitePromotion(b)) return TBlockOutcome::Go;
    }
    const int W = (b.m_nMoves + 1) / 2;
    const int nCut = b.m_pSearchData ? std::max<int>(0, ThreadState(b).m_nQuickerMateShortening) : 0;
    if (KingDistanceOf(b.WhiteKingSquare(), b.BlackKingSquare()) <= nCut + 1 + W) return TBlockOutcome::Go;
    if (CanWhiteWinPawnRace(b)) return TBlockOutcome::Go;

    const int kf = b.m_cBlackKingFile, kr = b.m_cBlackKingRank;
    const bool bEdge = b.BlackKingEdgeDistance() == 0;
    if (bEdge && kr >= 2 &&
        HasWhitePawnInBox(b, std::max(0, kf - 1), kr <= 5 ? 1 : kr - 3, std::min(7, kf + 1), kr - 1) &&
        CollectWhiteGuardsOfBlackKingZone(b, nullptr) >= 3)
        return TBlockOutcome::Go;

    const bool bCorner = IsBlackKingInCorner(b);
    if (b.m_nWhiteQueens && b.m_nBlackRooks == 1 && !b.m_nBlackQueens && !b.m_nBlackBishops && !b.m_nBlackKnights &&
        bEdge) {
        // Queen against a lone rook: the rook next to its king holds the draw's shape unless White
        // mates at once.
        bool bMate = false;
        if (!bCorner) {
            bMate = IsWhiteMateInOne(b);
            if (!bMate) return TBlockOutcome::Reject;
        }
        int nRook = 0;
        while (nRook < 64 && b.m_board[nRook] != BLACK_ROOK) ++nRook;
        if (nRook < 64 && KingDistanceOf(nRook, b.BlackKingSquare()) <= 1)
            return bMate ? TBlockOutcome::Pass : TBlockOutcome::Go;
    }
    if (!bCorner && BlackKingHasFlightSquare(b, kf, kr)) return TBlockOutcome::Reject;
    return IsWhiteMateInOne(b) ? TBlockOutcome::Pass : TBlockOutcome::Reject;
}

// ---- SH_KEEPKINGNEARCORNER ----------------------------------------------------------------------

TBlockOutcome CheckKingNearCornerBlock(TChessboard& b) {
    const int k = b.m_pSearchData ? ThreadState(b).m_cNearCornerLimit : 0;
    const int ef = kEdgeDistance[b.m_cBlackKingFile], er = kEdgeDistance[b.m_cBlackKingRank];
    const bool bOutside = k >= 1 ? ef + er > k : std::max(ef, er) > -k;
    // A mate in one keeps the node, yet the later blocks still judge it.
    if (bOutside && !IsWhiteMateInOne(b)) return TBlockOutcome::Reject;
    return TBlockOutcome::Go;
}

}  // namespace tarnwick
