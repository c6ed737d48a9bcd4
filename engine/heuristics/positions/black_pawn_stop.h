// Is a Black pawn stopped for good? The walk down its file looks at the capture squares and the
// square in front: a blocking man, White pawns that will take it (collected in the stop-pawns
// list), a White rook that covers the promotion square while Black stays in zugzwang, or a way on.
// Used where the sea-snake pattern needs Black without spare pawn moves; a judgement for the
// heuristics, not a proof. Trial moves are made on copies and the thread's node stack; the node
// leaves as it came.
#pragma once

#include <cstdint>

#include "core/chessboard.h"
#include "core/types.h"

namespace tarnwick {

// The Black pawn on (a, b) is stopped. guards: White men known to guard a square (read only);
// stopPawns: the White pawns that stop it (added to); *pucCoverRook: the square of a White rook
// whose move covers the promotion square (255 otherwise); ucPendulum: the pendulum square of the
// pattern (255: none, no promotion cover tried); bAfterPass: the capture squares of the first step
// are not examined.
[[nodiscard]] bool IsBlackPawnStopped(TChessboard& node, int a, int b, const TSquareList& guards, TSquareList& stopPawns,
                                      std::uint8_t* pucCoverRook, std::uint8_t ucPendulum, bool bAfterPass);

// Some White attacker of (f, r) (not pin-marked, neither king nor pawn) is walled in by its own men.
[[nodiscard]] bool HasWalledInWhiteAttacker(TChessboard& node, int f, int r) noexcept;
// The White pawn diagonally below-left of (f, r) when it is not listed, else the one below-right;
// 255 when neither (and on the first rank).
[[nodiscard]] std::uint8_t FindWhitePawnGuardingSquare(const TChessboard& node, int f, int r,
                                                       const TSquareList& list) noexcept;
// White's move from nFrom to nTo keeps Black in zugzwang: every Black reply but pawn moves and
// moves of the pendulum man is no capture and leaves White a zugzwang move.
[[nodiscard]] bool IsWhiteMoveKeepingZugzwang(TChessboard& node, int nFrom, int nTo, std::uint8_t ucPendulum);
// White (to move) has a move after which every Black reply is mated quickly, shuffles back, or
// leaves Black no piece move that avoids mate; the move goes to *pMove.
[[nodiscard]] bool FindWhiteZugzwangMove(TChessboard& node, TMove* pMove);

}  // namespace tarnwick
