// Queen-against-rook win search and key-square goal tests: a small AND-OR search over checks and
// mate threats that wins Black's rook, a refutation test for one Black reply, and goal tests on
// the position after a White move. They steer move ordering and pruning only; the main search
// still proves the mate.
//
// Children are byte copies on this thread's C++ stack (m_pParent set); the node is unchanged.
#pragma once

#include <cstdint>

#include "core/chessboard.h"
#include "core/types.h"

namespace tarnwick {

// White to move: White wins Black's rook (or Black runs out of replies in check) within n moves
// of checks and mate threats. False without a White queen, and at once while a pause, switch or
// stop concerns this thread.
[[nodiscard]] bool CanWhiteWinRookInMoves(TChessboard& node, int n) noexcept;
// The same; on success through a White move, that move goes into *pMove (n = 1 records nothing).
[[nodiscard]] bool FindMoveWinningRook(TChessboard& node, int n, TMove* pMove) noexcept;
// Black to move after White's try: every reply still loses the rook within n - 1 White moves.
[[nodiscard]] bool DoAllRepliesLoseRook(TChessboard& node, int n) noexcept;
// The smallest n in 1..nMax for which FindMoveWinningRook succeeds (its move in *pMove); 0 none.
[[nodiscard]] int FindQuickestRookWin(TChessboard& node, TMove* pMove, int nMax) noexcept;
// White to move after Black's reply: the reply refutes White's try (the king left the edge under
// the strict edge rule, a safe Black queen promotion, a check White cannot simply answer, no White
// queen, a Black rook or queen out of reach far from the White king, or a repetition).
[[nodiscard]] bool EvaluateBlackReply(TChessboard& node) noexcept;
// Black to move: White's queen is winning (no Black rook and no Black promotion threat, mate,
// corner patterns, or the rook lost after any reply).
[[nodiscard]] bool IsWinningQueenPosition(TChessboard& node) noexcept;
// Black to move after White's move to the key square: every Black reply is answered.
[[nodiscard]] bool IsKeySquareMoveDecisive(TChessboard& node) noexcept;
// Black to move: the key-square search should look deeper here.
[[nodiscard]] bool ShouldExtendKeySquareSearch(TChessboard& node) noexcept;
// A Black pawn push ends diagonally above nSq (a push of one, or a double step onto the 5th rank
// when nSq is on the 4th), pins honoured.
[[nodiscard]] bool CanBlackPawnStepToAttack(const TChessboard& node, int nSq) noexcept;

// Black to move: replies scored (-128 a mate of White; else checks, captures, promotions, king
// moves towards the edge first, pieces White takes at once last) and sorted; the count of made
// replies, or 255 when a reply refutes White's try (255 from the make-move or EvaluateBlackReply).
// fnRate judges each made reply in place of EvaluateBlackReply.
using TBlackReplyRater = bool (*)(TChessboard& node) noexcept;
std::uint8_t SortBlackRepliesByThreat(TChessboard& node, std::uint8_t nCount, TMove* pMoves,
                                      TBlackReplyRater fnRate = EvaluateBlackReply) noexcept;

}  // namespace tarnwick
