/*
 * Picks out the Black pawn replies the island test must look at. IsBlackPawnReplyExamined asks in
 * turn whether a Black piece was active already, whether the pawn could capture from its
 * destination, and whether a Black piece has a checking move once the reply and a White pass are
 * played on child boards.
 */
#include "engine/heuristics/seasnake/pawn_reply_filter.h"

#include "core/black_reach.h"
#include "core/legal_filters.h"
#include "core/make_move.h"
#include "core/movegen.h"
#include "engine/heuristics/seasnake/island_map.h"
#include "engine/heuristics/positions/checking_move_tests.h"
#include "engine/state/move_lists.h"
#include "engine/state/search_thread_data.h"

namespace tarnwick {

namespace {

// The pawn need not stand on (f, r) yet, as the filter passes the reply's destination. Callers
// keep f + nDf and r - 1 on the board.
[[nodiscard]] bool TakesWhiteMan(const TChessboard& node, int f, int r, int nDf) noexcept {
    const std::uint8_t c = node.m_board[SquareOf(f + nDf, r - 1)];
    return IsWhiteMan(c) && c != WHITE_KING && IsBlackPawnMoveFreeOfPin(node, f, r, nDf);
}

}  // namespace

bool TestBlackPawnCaptureSquare(const TChessboard& node, int f, int r) noexcept {
    if (r == 0) return false;
    if (f > 0 && TakesWhiteMan(node, f, r, -1)) return true;
    if (f == 7) return false;
    return TakesWhiteMan(node, f, r, 1);
}

bool AssessBlackPieces(const TChessboard& node) noexcept { return BlackPieceHasCheckingMove(node); }

// A result of 1 also covers the cases that cannot be followed further: a hopeless move, a failed
// pass or a check not answered here. 0 means a refused move or no checking move found.
std::uint8_t EvaluateAfterMoveAndPass(TChessboard& node, const TMove& move) {
    TChessboard& child = PrepareChild(node);
    TMove made = move;
    if (node.WhiteToMove()) {
        if (!MakeWhiteMove(child, made)) return 0;
    } else {
        const std::int8_t v = MakeBlackMove(child, made, 0);
        if (v == MAKE_REFUSED) return 0;
        if (v == MAKE_HOPELESS) return 1;
    }
    TChessboard* pAfter = &child;
    if (child.WhiteToMove()) {
        TChessboard& next = PrepareChild(child);
        if (!child.IsWhiteInCheck()) {
            if (!MakeWhitePass(next)) return 1;
        } else {
            // Only a single Black pawn's check that a White pawn can take is answered.
            const int nChecker = child.m_cWhiteKingCheck;
            if (nChecker >= 64 || !IsBlackPawn(child.m_board[nChecker])) return 1;
            const int kf = child.m_cWhiteKingFile, kr = child.m_cWhiteKingRank;
            // Mirrors the king's file across the checker's: with the king on file 4 and the pawn
            // on 3, the taker must stand on 2 * 3 - 4 = 2, on the king's rank.
            const int pf = 2 * FileOf(nChecker) - kf;
            if (pf < 0 || pf > 7 || child.m_board[SquareOf(pf, kr)] != WHITE_PAWN) return 1;
            TMove take = MakeMove(SquareOf(pf, kr), nChecker);
            if (!MakeWhiteMove(next, take)) return 1;  // the pawn is pinned
        }
        pAfter = &next;
    }
    return AssessBlackPieces(*pAfter) ? 1 : 0;
}

bool IsBlackPawnReplyExamined(TChessboard& node, const TMove& move, bool bPiecesActive) {
    // With a Black piece active before the move, a check found afterwards would not be owed to the
    // pawn.
    if (bPiecesActive) return false;
    const int nTo = move.m_to & 63;
    if (!TestBlackPawnCaptureSquare(node, FileOf(nTo), RankOf(nTo))) return false;
    return EvaluateAfterMoveAndPass(node, move) != 0;
}

}  // namespace tarnwick
