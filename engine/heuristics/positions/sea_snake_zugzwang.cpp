/*
 * Gives Black the move in a White-to-move position and looks through his king and pieces, square
 * by square, for one move that holds off a mate within two. TBlackToMove supplies the passed
 * position, the legal filter thins out a man's moves, and what is left is made on a fresh child
 * and judged by IsMateInTwoCapped.
 */
#include "engine/heuristics/positions/sea_snake_zugzwang.h"

#include "core/legal_filters.h"
#include "core/make_move.h"
#include "core/mate_tests.h"
#include "core/movegen.h"
#include "engine/heuristics/positions/black_to_move_copy.h"
#include "engine/search/shortcuts/node_mate_tests.h"

namespace tarnwick {

// Mate within two, never looking further than three plies: one ply left, mate in one; more than
// three, the test runs on a copy cut to three.
bool IsMateInTwoCapped(TChessboard& child) {
    if (child.m_nMoves <= 1) return IsWhiteMateInOne(child);
    if (child.m_nMoves <= 3) return IsMateInTwo(child);
    // Three plies are White's move, the reply and the mate: with 7 left the copy gets 3, and the
    // caller's child keeps its 7.
    TChessboard copy = child;
    copy.m_nMoves = 3;
    return IsMateInTwo(copy);
}

int HasBlackPieceMoveAvoidingMateInTwo(TChessboard& node) {
    TBlackToMove pos(node);
    TChessboard& b = pos.m_node;
    const bool bInCheckPass = pos.m_nChecker < 64;
    TMove aMoves[kMaxMovesPerNode];
    for (int s = 0; s < 64; ++s) {
        const std::uint8_t uc = b.m_board[s];
        if (!IsBlackMan(uc) || uc == BLACK_PAWN) continue;
        if (bInCheckPass && s == pos.m_nChecker) return 1;
        const std::uint8_t n = FilterLegalBlackMoves(b, aMoves, GenerateBlackManMoves(b, s, aMoves));
        if (n == 0) continue;
        if (bInCheckPass) return 1;
        for (std::uint8_t i = 0; i < n; ++i) {
            TChessboard child;
            CopyChild(child, b);
            TMove m = aMoves[i];
            const std::int8_t v = MakeBlackMove(child, m, 0);
            if (v == MAKE_REFUSED) continue;
            if (v < 0) return 1;
            if (!IsMateInTwoCapped(child)) return 1;
        }
    }
    return 0;
}

}  // namespace tarnwick
