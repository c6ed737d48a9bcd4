#include "engine/state/move_lists.h"

#include "core/evasions.h"
#include "core/movegen.h"

namespace tarnwick {

namespace {
[[noreturn]] void ThrowTooManyMoves() { throw ChessException("Too many moves in one position."); }
}  // namespace

int GenerateAllWhiteMoves(TChessboard& node, TMove* pMoves) {
    if (node.IsWhiteInCheck()) return GenerateWhiteCheckEvasions(node, pMoves);
    int n = 0;
    // The men's squares as a set, visited from a1 on: the empty squares cost nothing.
    for (std::uint64_t u = SquaresWithColour(node.m_board, FIG_WHITE); u != 0; u &= u - 1) {
        if (n > kMoveListCapacity - kMaxMovesOfOneMan) ThrowTooManyMoves();
        n += GenerateWhiteManMoves(node, __builtin_ctzll(u), pMoves + n);
    }
    return n;
}

int GenerateAllBlackReplies(TChessboard& node, TMove* pMoves) {
    if (node.IsBlackInCheck()) return GenerateBlackCheckEvasions(node, pMoves);
    int n = 0;
    for (std::uint64_t u = SquaresWithColour(node.m_board, FIG_BLACK); u != 0; u &= u - 1) {
        if (n > kMoveListCapacity - kMaxMovesOfOneMan) ThrowTooManyMoves();
        n += GenerateBlackManMoves(node, __builtin_ctzll(u), pMoves + n);
    }
    return n;
}

}  // namespace tarnwick
