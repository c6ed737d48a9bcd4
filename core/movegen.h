// Move generation: the moves of one man of either colour written into a caller-owned TMove array,
// White's moves man by man (the move counts and the window's legal moves walk them; the searches
// build their lists in engine/state/move_lists.cpp), Black's legal moves and the test whether a
// stored move is still possible on a board.
//
// Generators are pseudo-legal: king steps do not test their target and pinned men are not
// filtered (White's make-move refuses illegal moves; Black's list goes through
// FilterLegalBlackMoves). Castling and en passant are not stored rights: castling needs king and
// rook on their squares now and on the root board, no move of the line arriving on either, an
// empty path, the king not in check and the squares it crosses and reaches not attacked; en
// passant needs the node's last move to be the enemy pawn's double step next to the pawn.
//
// A generator writes from, to and the promotion byte of each move, leaves the score byte alone,
// and returns the number written. It never allocates; callers give arrays of kMaxMovesPerNode.
#pragma once

#include <cstddef>
#include <cstdint>

#include "core/chessboard.h"
#include "core/evasions.h"
#include "core/make_move.h"
#include "core/types.h"

namespace tarnwick {

// Room for every move one node can produce (a position has at most 218 legal moves; the
// pseudo-legal lists and evasion lists stay below this as well).
inline constexpr std::size_t kMaxMovesPerNode = 256;

// The moves of the man on nSq by its code; 0 for an empty square or a man of the other colour.
// The marked Black pawn 0xA2 yields nothing. A White pawn's moves while the White king is in
// check are its check evasions only.
std::uint8_t GenerateWhiteManMoves(TChessboard& b, int nSq, TMove* pOut) noexcept;
std::uint8_t GenerateBlackManMoves(TChessboard& b, int nSq, TMove* pOut) noexcept;

// King steps in the order (0,-1) (-1,-1) (+1,-1) (0,+1) (-1,+1) (+1,+1) (-1,0) (+1,0) onto squares
// without a man of the king's colour, then castling king-side and queen-side from e1 / e8.
std::uint8_t GenerateWhiteKingMoves(const TChessboard& b, int f, int r, TMove* pOut) noexcept;
std::uint8_t GenerateBlackKingMoves(const TChessboard& b, int f, int r, TMove* pOut) noexcept;
// Push (promotions Q, R, B, N), double step, captures towards the lower file then the higher,
// en passant. White in check: GenerateWhitePawnEvasions instead.
std::uint8_t GenerateWhitePawnMoves(TChessboard& b, int f, int r, TMove* pOut) noexcept;
std::uint8_t GenerateBlackPawnMoves(const TChessboard& b, int f, int r, TMove* pOut) noexcept;
std::uint8_t GenerateWhiteKnightMoves(const TChessboard& b, int f, int r, TMove* pOut) noexcept;
std::uint8_t GenerateBlackKnightMoves(const TChessboard& b, int f, int r, TMove* pOut) noexcept;
// Rays in a fixed order: rooks up, down, right, left; bishops +9, +7, -7, -9. A queen's moves are
// the rook moves followed by the bishop moves.
std::uint8_t GenerateWhiteBishopMoves(const TChessboard& b, int nSq, TMove* pOut) noexcept;
std::uint8_t GenerateBlackBishopMoves(const TChessboard& b, int nSq, TMove* pOut) noexcept;
std::uint8_t GenerateWhiteRookMoves(const TChessboard& b, int nSq, TMove* pOut) noexcept;
std::uint8_t GenerateBlackRookMoves(const TChessboard& b, int nSq, TMove* pOut) noexcept;

// The next batch of White's moves. In check: adds the count of all White check evasions to
// *pCount and returns false (one batch). Otherwise finds the next square from *pCursor upwards
// holding a White man with at least one move: *pCount := that number, *pCursor := the square
// after it, true. When the board is exhausted: false, count and cursor untouched. Start the
// cursor at 0.
bool GenerateNextWhiteManMoves(TChessboard& b, TMove* pOut, std::uint8_t* pCount, std::uint8_t* pCursor) noexcept;

// Black's legal moves: every Black man's moves in square order and the pass of the one-colour
// mode, or the check evasions; then FilterLegalBlackMoves. Returns the count.
std::uint8_t GenerateLegalBlackMoves(TChessboard& b, TMove* pOut) noexcept;

// Geometry and path of a stored move on this board (the colour of a man on the to-square is not
// examined); a pass only while OneColorPlayState is not 0.
[[nodiscard]] bool IsMovePseudoLegal(const TChessboard& b, const TMove* pMove) noexcept;

// All White moves, unfiltered: the check evasions, or every White man's moves in square order.
// A man starts only while nListSize leaves room for the most moves one man has (27 + 1).
[[nodiscard]] inline std::uint8_t GenerateWhiteMoveList(TChessboard& b, TMove* pOut,
                                                        int nListSize = int(kMaxMovesPerNode)) noexcept {
    if (b.IsWhiteInCheck()) return GenerateWhiteCheckEvasions(b, pOut);
    int n = 0;
    for (std::uint64_t u = SquaresWithColour(b.m_board, FIG_WHITE); u != 0 && n + 28 <= nListSize; u &= u - 1)
        n += GenerateWhiteManMoves(b, __builtin_ctzll(u), pOut + n);
    return std::uint8_t(n);
}

// All Black replies, unfiltered: the check evasions, or every Black man's moves in square order
// plus the pass of the one-colour mode. MakeBlackMove refuses the illegal ones.
[[nodiscard]] inline std::uint8_t GenerateBlackReplyList(TChessboard& b, TMove* pOut,
                                                         int nListSize = int(kMaxMovesPerNode)) noexcept {
    if (b.IsBlackInCheck()) return GenerateBlackCheckEvasions(b, pOut);
    int n = 0;
    for (std::uint64_t u = SquaresWithColour(b.m_board, FIG_BLACK); u != 0 && n + 28 <= nListSize; u &= u - 1)
        n += GenerateBlackManMoves(b, __builtin_ctzll(u), pOut + n);
    if (b.OneColorPlayState() != 0 && n < nListSize) pOut[n++] = MakeMove(b.BlackKingSquare(), b.BlackKingSquare());
    return std::uint8_t(n);
}

// A copy of parent linked to it: the first step of a move made on a local board.
inline void CopyChild(TChessboard& child, TChessboard& parent) noexcept {
    child = parent;
    child.m_pParent = &parent;
}

// Black to move at node: every reply of the list that Black's make-move accepts passes
// fnHolds(child, made move), the child a linked copy of node. A hopeless reply fails at once; with
// no reply made it holds only when Black is in check (checkmate, not stalemate).
template <class F>
bool EveryMadeBlackReply(TChessboard& node, const TMove* pReplies, std::uint8_t nReplies, F&& fnHolds) {
    bool bMade = false;
    TChessboard child;
    for (std::uint8_t i = 0; i < nReplies; ++i) {
        CopyChild(child, node);
        TMove m = pReplies[i];
        const std::int8_t v = MakeBlackMove(child, m, 0);
        if (v == MAKE_REFUSED) continue;
        if (v == MAKE_HOPELESS) return false;
        bMade = true;
        if (!fnHolds(child, m)) return false;
    }
    return bMade || node.IsBlackInCheck();
}

// The last move of the node was the double step of the pawn now on nSq (a White pawn from rank 2
// to 4, or a Black pawn from rank 7 to 5): en passant against it is open.
[[nodiscard]] inline bool IsLastMoveDoubleStepTo(const TChessboard& b, int nSq) noexcept {
    if (!b.m_pParent || b.m_lastMove.m_to != nSq) return false;
    const int nFrom = b.m_lastMove.m_from;
    const std::uint8_t ucPawn = b.m_board[nSq];
    if (ucPawn == WHITE_PAWN) return RankOf(nSq) == 3 && nFrom == nSq - 16;
    if (ucPawn == BLACK_PAWN) return RankOf(nSq) == 4 && nFrom == nSq + 16;
    return false;
}

}  // namespace tarnwick
