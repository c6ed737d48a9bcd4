/*
 * Lists the moves of either side man by man from a1 to h8, or only the check evasions when that
 * side's king is in check. Callers still make each move to learn whether it stands.
 */
#include "engine/search/main/move_lists.h"

#include "core/evasions.h"
#include "core/movegen.h"

namespace tarnwick {

namespace {
[[noreturn]] void ThrowTooManyMoves() { throw ChessException("Too many moves in one position."); }
}  // namespace

int GenerateAllWhiteMoves(TChessboard& node, TMove* pMoves) {
    if (node.IsWhiteInCheck()) return GenerateWhiteCheckEvasions(node, pMoves);
    int n = 0;
    for (int sq = 0; sq < 64; ++sq) {
        if (!IsWhiteMan(node.m_board[sq])) continue;
        // Tested before each man is generated: with n at most capacity minus one man's maximum,
        // his moves still fit.
        if (n > kMoveListCapacity - kMaxMovesOfOneMan) ThrowTooManyMoves();
        n += GenerateWhiteManMoves(node, sq, pMoves + n);
    }
    return n;
}

int GenerateAllBlackReplies(TChessboard& node, TMove* pMoves) {
    if (node.IsBlackInCheck()) return GenerateBlackCheckEvasions(node, pMoves);
    int n = 0;
    for (int sq = 0; sq < 64; ++sq) {
        if (!IsBlackMan(node.m_board[sq])) continue;
        if (n > kMoveListCapacity - kMaxMovesOfOneMan) ThrowTooManyMoves();
        n += GenerateBlackManMoves(node, sq, pMoves + n);
    }
    return n;
}

}  // namespace tarnwick
