// Key-square win search: while the thread holds a key square, can White force within a few moves
// a position the queen goal tests (IsWinningQueenPosition, IsKeySquareMoveDecisive) call won? An
// AND-OR search over all White moves and all Black replies; it only guides the scorers.
#pragma once

#include <cstdint>

#include "core/chessboard.h"

namespace tarnwick {

// White to move: White reaches a won goal position within nMoves White moves whatever Black
// replies (a mate on the way counts, a stalemate does not; a reply the heuristics judge hopeless
// for White refutes). False without a key square, and at once while a pause, switch or stop
// concerns this thread. The node needs search data.
[[nodiscard]] bool KeySquareWinSearch(TChessboard& node, std::uint16_t nMoves);
// The same at the root of the analysis; on success the first White move is kept in the thread's
// m_KeySquareWinMove.
[[nodiscard]] bool FindKeySquareWin(TChessboard& node, std::uint16_t nMoves);

// FindKeySquareWin in which a White move after which the queen faces the lone rook with the kings
// in opposition (ShouldExtendKeySquareSearch) is searched with two more White moves below it; such
// a success does not end the search at once (a later one replaces the kept move), a plain one does.
[[nodiscard]] bool FindKeySquareWinExtended(TChessboard& node, std::uint16_t nMoves);

// The pawn-guard pair: the same searches in which a Black reply by the pawn on the thread's
// m_KeySquarePawnGuard that White cannot answer with mate at once is a defence.
[[nodiscard]] bool KeySquareWinSearchPawnGuard(TChessboard& node, std::uint16_t nMoves);
[[nodiscard]] bool FindKeySquareWinPawnGuard(TChessboard& node, std::uint16_t nMoves);

// White to move after Black's reply: EvaluateBlackReply, or the reply moved the guarding pawn and
// White has no mate in one.
[[nodiscard]] bool EvaluateBlackReplyPawnGuard(TChessboard& node) noexcept;
// SortBlackRepliesByThreat with EvaluateBlackReplyPawnGuard as the reply rater.
std::uint8_t SortBlackRepliesByThreatPawnGuard(TChessboard& node, std::uint8_t nCount, TMove* pMoves) noexcept;

}  // namespace tarnwick
