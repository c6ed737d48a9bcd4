// Whether a White move, just made, may be searched under the child's active special heuristics
// (the reply-mate probe skips a move that fails and calls its answer conditional).
#include <cstdint>
#include <cstdlib>

#include "core/attackers.h"
#include "core/attacks.h"
#include "core/checking_moves.h"
#include "core/evasions.h"
#include "core/heuristic_flags.h"
#include "core/mate_tests.h"
#include "core/predicates.h"
#include "core/types.h"
#include "engine/heuristics/positions/relaxation_patterns.h"
#include "engine/nodecheck/node_check.h"
#include "engine/nodecheck/node_check_blocks.h"
#include "engine/search/node/node_detection_tests.h"
#include "engine/search/node/node_flights.h"
#include "engine/search/node/node_scoring.h"
#include "engine/state/search_thread_data.h"

namespace tarnwick {

namespace {

bool OnDiagonalOf(int s, int kf, int kr) noexcept { return std::abs((s & 7) - kf) == std::abs((s >> 3) - kr); }

// A White bishop that stood on a diagonal through the Black king leaves all of them.
bool LeavesKingDiagonal(const TChessboard& c, const TChessboard& p) noexcept {
    const TMove& m = c.m_lastMove;
    if (m.IsPass() || p.m_board[m.m_from & 63] != WHITE_BISHOP) return false;
    const int kf = c.m_cBlackKingFile, kr = c.m_cBlackKingRank;
    return OnDiagonalOf(m.m_from, kf, kr) && !OnDiagonalOf(m.m_to, kf, kr);
}

// After a reply the node check marked, the strict promoted-man option asks White to restore the
// guarded men and to take a promoted piece the reply moved.
bool RefusedAfterMarkedReply(const TChessboard& c, const TChessboard& p, const TSearchStatePlain& td) {
    const TMove& reply = p.m_lastMove;
    if (!td.m_bPromotedMoveStrict || reply.IsPass()) return false;
    if (p.Heur & SH_DONTLETFIGUREUNBLOCK) {
        for (int i = 0; i < 8; ++i)
            if (c.DLFUSquares[i] != 255 && c.DLFUSquares[i] != td.m_DLFU.m_aucSquares[std::size_t(i)]) return true;
    }
    if ((c.m_usNodeFlags & 0x0003) == 0) return false;
    const int t = reply.m_to & 63;
    if (!c.m_lastMove.IsPass() && c.m_lastMove.m_to == t) return false;  // White takes the man
    const std::uint8_t ucMan = p.m_board[t];
    const bool bByPromotion = reply.PromotionKind() != 0;
    if ((p.Heur & SH_DONTLETPROMOTEDQUEENMOVE) && ucMan == BLACK_QUEEN && !bByPromotion && IsPromotedPiece(p, t))
        return true;
    return (p.Heur & SH_DONTLETPROMOTEDFIGUREMOVE) && !bByPromotion && ucMan != BLACK_KING && ucMan != BLACK_PAWN &&
           IsBlackMan(ucMan) && IsPromotedPiece(p, t);
}

int WhitePieces(const TChessboard& b) noexcept {
    return b.m_nWhiteQueens + b.m_nWhiteRooks + b.m_nWhiteBishops + b.m_nWhiteKnights;
}
bool IsPieceCode(std::uint8_t x) noexcept { return x != EMPTY && PieceKind(x) >= FIG_BISHOP; }
bool IsEdgeLineSquare(int s) noexcept { return FileOf(s) == 0 || FileOf(s) == 7; }
bool IsEdgeRankSquare(int s) noexcept { return RankOf(s) == 0 || RankOf(s) == 7; }

// The square lies on the Black king's file on the a- or h-file, or on its rank on rank 1 or 8.
bool OnKingsEdgeLine(int s, int k) noexcept {
    return (FileOf(s) == FileOf(k) && IsEdgeLineSquare(s)) || (RankOf(s) == RankOf(k) && IsEdgeRankSquare(s));
}

int FirstBlackPawn(const TChessboard& b) noexcept {
    for (int s = 0; s < 64; ++s)
        if (b.m_board[s] == BLACK_PAWN || b.m_board[s] == (BLACK_PAWN | FIG_MARKED)) return s;
    return -1;
}

// SH_SWEEPINGWHITEROOK: the rook sweeps only from safe squares behind the Black pawns; a White
// capture that leaves the king a flight and cannot be taken back ends the heuristic for the line.
bool SweepingRookAdmits(TChessboard& c, const TChessboard& p) {
    const TMove& m = c.m_lastMove;
    const int from = m.m_from & 63, to = m.m_to & 63, k = c.BlackKingSquare();
    const std::uint8_t ucTaken = m.IsPass() ? EMPTY : p.m_board[to];
    const TSearchStatePlain& td = ThreadState(c);
    if (!m.IsPass() && p.m_board[from] == WHITE_ROOK && RankOf(to) >= 1) {
        bool bTest = true;
        if (td.m_nQuickerMateNesting && !OnKingsEdgeLine(from, k)) bTest = false;
        if (bTest && RankOf(from) != 0 && !OnKingsEdgeLine(from, k) && OnKingsEdgeLine(to, k)) bTest = false;
        if (bTest && (c.IsBlackInCheck() || FindPinnedBlackPieceOnRank(c, to) != 0)) bTest = false;
        if (bTest) {
            const int nPawn = FirstBlackPawn(c);
            if (ucTaken == EMPTY && nPawn >= 0 && RankOf(nPawn) <= RankOf(to) &&
                (RankOf(to) != RankOf(k) || IsLastMovedManEnPrise(c) || !td.m_nQuickerMateNesting ||
                 !PassAndTestMateInOne(c)))
                return false;
            std::uint8_t ucEntry = 0;
            const bool bKingTakes = KingDistance(k, to) == 1 && !IsAttackedByWhite(c, FileOf(to), RankOf(to));
            if (FindBlackAttackerNoKing(c, FileOf(to), RankOf(to), &ucEntry) || bKingTakes) return false;
            if (ucTaken == BLACK_PAWN && nPawn >= 0 && RankOf(nPawn) <= 1 && !PassAndTestMateInOne(c)) return false;
        }
    }
    if (IsPieceCode(ucTaken) && p.m_pParent) {
        const TMove& black = p.m_lastMove;
        const bool bWhere = RankOf(to) >= 1 || to != (black.m_to & 63) ||
                            (td.m_nWhiteScorerNesting == 0 && black.PromotionKind() == 0);
        if (bWhere && BlackKingHasFlightSquare(c, FileOf(k), RankOf(k)) && !CanBlackTakeOnSquare(c, to)) {
            c.Heur &= ~SH_SWEEPINGWHITEROOK;
        }
    }
    return true;
}

// White has just taken a queen, or was in check before its move and took a queen the move before.
bool QueenException(const TChessboard& c, const TChessboard& p) noexcept {
    if (!c.m_nWhiteQueens || c.m_nBlackQueens) return false;
    const std::uint8_t ucNow = c.m_lastMove.IsPass() ? EMPTY : p.m_board[c.m_lastMove.m_to & 63];
    if (ucNow == BLACK_QUEEN) return true;
    const TChessboard* g = p.m_pParent;
    const TChessboard* gg = g ? g->m_pParent : nullptr;
    if (!p.IsWhiteInCheck() || !g || !gg || g->m_lastMove.IsPass()) return false;
    return gg->m_board[g->m_lastMove.m_to & 63] == BLACK_QUEEN;
}

// SH_ASSERTBLACKKINGSURROUNDED: after White's move the Black king may keep only as many flights
// as White can still take away.
bool SurroundAdmits(TChessboard& c, TChessboard& p, const TSearchStatePlain& td) {
    if (td.m_bStrictAssertBKS) return !BlackKingHasMoreFlightsEdgeOnce(c, 2);
    if (c.m_cBlackKingCheck == 64) return true;
    const TMove& m = c.m_lastMove;
    const std::uint8_t ucTaken = m.IsPass() ? EMPTY : p.m_board[m.m_to & 63];
    const int nPieces = WhitePieces(c), nEdge = c.BlackKingEdgeDistance();
    const bool bCheck = c.IsBlackInCheck();
    int b = bCheck ? 3 : ((c.Heur & SH_SAVEQUEENROOK) && nPieces == 1 ? 3 : 2);
    bool bPawnHigh = false;
    for (int s = 48; s < 64 && !bPawnHigh; ++s) bPawnHigh = c.m_board[s] == WHITE_PAWN;
    int k = b;
    if (c.m_nWhiteQueens >= 2 || (c.m_shPositionTraits & 0x400) ||
        (c.m_nWhiteRooks && nEdge == 0 && (c.m_nWhiteQueens || bPawnHigh)))
        k = c.m_nWhiteQueens > 2 && nPieces < 5 ? b + 2 : b + 1;
    if (!m.IsPass() && m.PromotionKind() == FIG_QUEEN) ++k;
    if (IsPieceCode(ucTaken)) ++k;

    if (c.m_shPositionTraits & 0x2) {
        const int nNear = KingDistance(c.WhiteKingSquare(), c.BlackKingSquare()) < 4 ? 1 : 0;
        if ((c.m_nWhiteQueens || c.m_nWhiteRooks) && nPieces + nNear > 2) return !BlackKingHasMoreFlightsEdgeOnce(c, k);
        return CountLiftedBlackKingFlights(c) <= k;
    }
    if (bCheck) {
        const int m2 = MinMovesToCoverBlackKingFlights(c, k, 254);
        if (m2 <= k || QueenException(c, p)) return true;
        const int nChecker = c.m_cBlackKingCheck;
        const bool bQueenChecks = nChecker < 64 && c.m_board[nChecker] == WHITE_QUEEN;
        const TChessboard* g = p.m_pParent;
        if (bQueenChecks && (m.m_to & 63) == nChecker && RankOf(m.m_from) == 7 && g &&
            !g->m_lastMove.IsPass() && g->m_lastMove.PromotionKind() == FIG_QUEEN)
            return true;
        return bQueenChecks && nPieces + (nEdge == 0 ? 1 : 0) >= 4;
    }
    if (CountBlackPieces(c) == 0 && nPieces >= 3) {
        ++k;
        if (ucTaken == WHITE_PAWN || ucTaken == BLACK_PAWN) ++k;
    }
    // The cover test's flag: a queen and a rook, or two queens; a single heavy piece counts
    // double only with a pawn about to promote safely beside it.
    const int nHeavy = c.m_nWhiteQueens + (c.m_nWhiteRooks ? 1 : 0);
    const int nFlag = nHeavy >= 2 ? 1 : nHeavy == 1 && HasWhitePawnWithSafePromotion(c) ? 1 : 0;
    const int m2 = MinMovesToCoverBlackKingFlights(c, k, nFlag);
    if (m2 <= k || QueenException(c, p)) return true;
    if (k < 3 && m2 - k <= 1 && c.m_nWhiteRooks && nEdge == 1) {
        const int bk = c.BlackKingSquare();
        bool bFound = false;
        for (int s = 0; s < 64 && !bFound; ++s) {
            if (c.m_board[s] != WHITE_ROOK) continue;
            for (const int t : {SquareOf(FileOf(s), RankOf(bk)), SquareOf(FileOf(bk), RankOf(s))}) {
                if (t == s || IsWhiteMan(c.m_board[t]) || !geom::IsClear(c.m_board, s, t)) continue;
                if (t != bk && geom::SharesLine(t, bk) && !geom::IsClear(c.m_board, t, bk)) continue;
                if (IsAttackedByBlack(c, FileOf(t), RankOf(t))) continue;
                bFound = true;
                break;
            }
        }
        if (bFound && !HasBlackKingCentralFlight(c)) return true;
    }
    // The final test: fewer uncovered flights than the king had before White's move.
    const int pk = p.BlackKingSquare();
    p.m_board[pk] = EMPTY;
    const int n = CountBlackKingFlightSquares(p);
    p.m_board[pk] = BLACK_KING;
    if (m2 < n) return true;
    return c.m_nWhiteQueens && nEdge <= 1 && CanWinPieceNextToBlackKing(c) &&
           MinMovesToCoverBlackKingFlightsEdgeWeighted(c, k, nFlag) <= k;
}

}  // namespace

bool IsWhiteMoveAdmittedByHeuristics(TChessboard& c) {
    if (!c.m_pParent || !c.m_pSearchData || c.Heur == 0) return true;
    TChessboard& p = *c.m_pParent;
    const TSearchStatePlain& td = ThreadState(c);
    if ((c.Heur & SH_SWEEPINGWHITEROOK) && (CountBlackPieces(c) > 0 || WhitePieces(c) == 0) && !SweepingRookAdmits(c, p))
        return false;
    if ((c.Heur & SH_ASSERTBLACKKINGSURROUNDED) && (!(c.Heur & SH_FINDFORCEDMATE) || td.m_bFFMCustom == 0) &&
        !SurroundAdmits(c, p, td))
        return false;
    if ((c.Heur & SH_KEEPKINGONTHEEDGE) && (c.Heur & SH_DONTLEAVEMAINDIAGONAL) && td.m_bStrictKingOnEdge &&
        LeavesKingDiagonal(c, p))
        return false;
    if (p.m_lastMove.m_promotion & MOVE_MARK_WHITE) {
        if (RefusedAfterMarkedReply(c, p, td)) return false;
        if ((c.Heur & SH_DONTLOSEANYFIGURES) && !p.m_lastMove.IsPass() && p.m_pParent) {
            const std::uint8_t ucTaken = p.m_pParent->m_board[p.m_lastMove.m_to & 63];
            if (IsWhiteMan(ucTaken) && PieceKind(ucTaken) >= FIG_BISHOP) c.m_usNodeFlags |= 0x2000;
        }
    }
    return true;
}

}  // namespace tarnwick
