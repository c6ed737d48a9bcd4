/*
 * A Black taker other than the king is looked up first, then its moves onto the square are made on
 * a child and checked for a White mate in one. With White to move the same question is put again
 * to a child holding a White pass.
 */
#include "engine/search/node/black_safe_capture.h"

#include "core/attackers.h"
#include "core/make_move.h"
#include "core/mate_tests.h"
#include "core/movegen.h"
#include "core/types.h"
#include "engine/state/search_thread_data.h"

namespace tarnwick {

bool CanBlackTakeOnSquareSafely(TChessboard& node, int f, int r) {
    const int nTarget = SquareOf(f, r);
    std::uint8_t ucEntry = 0;
    if (node.WhiteToMove()) {
        if (node.IsWhiteInCheck()) return FindBlackAttackerNoKing(node, f, r, &ucEntry);
        TChessboard& pass = PrepareChild(node);
        const int nKing = node.WhiteKingSquare();
        // The pass is recorded as the king moving onto its own square, and the move count drops by
        // one as for a real move.
        pass.m_lastMove = MakeMove(nKing, nKing);
        pass.m_nMoves = std::uint16_t(node.m_nMoves - 1);
        // Repetition entries are indexed by move count and shared by the whole thread, so this one
        // is zeroed before the pass is examined.
        ThreadState(node).m_ashRepetitionPly[pass.m_nMoves] = 0;
        return CanBlackTakeOnSquareSafely(pass, f, r);
    }
    if (!FindBlackAttackerNoKing(node, f, r, &ucEntry)) return false;
    const int nFrom = ucEntry & ATTACKER_SQUARE_MASK;
    TMove aMoves[kMaxMovesPerNode];
    const int n = GenerateBlackManMoves(node, nFrom, aMoves);
    for (int i = 0; i < n; ++i) {
        // A pawn capturing onto the last rank can have several moves with this target, so one
        // failure does not end the loop.
        if (aMoves[i].m_to != nTarget) continue;
        TChessboard& child = PrepareChild(node);
        TMove m = aMoves[i];
        const std::int8_t v = MakeBlackMove(child, m, 0);
        if (v == MAKE_HOPELESS) return true;
        // With no moves left in the child White cannot mate any more, so the capture stands
        // without the mate test.
        if (v == MAKE_DONE && (child.m_nMoves < 1 || !IsWhiteMateInOne(child))) return true;
    }
    return false;
}

}  // namespace tarnwick
