// Black pieces a reply leaves to be won: those a White line piece attacks through the square the
// reply vacated, and any Black officer White wins where it stands. Board scans on the position
// after the reply (White to move); nothing is changed.
#pragma once

#include <cstdint>

#include "core/chessboard.h"

namespace tarnwick {

// White wins the Black man on nSq against the attackers listed (entries as the attacker lists
// write them, a pinned man marked): its cheapest unpinned direct attacker is worth less than it, or
// no other Black man defends it (the attacker's square emptied when it is the only one) and either
// two attackers are listed or the Black king stands two or more steps away.
[[nodiscard]] bool BlackPieceIsWon(TChessboard& b, int nSq, const std::uint8_t* pList, int nCount) noexcept;

// The White man on nSq wins a Black officer at once: the king one that Black leaves unguarded
// beside it, a pawn any it can take (pins honoured), a line piece or knight the first officer on
// its lines or jumps that BlackPieceIsWon gives it as the only attacker. With the sweeping-rook
// heuristic only a rook wins among the line pieces and knights. The board is as it was on return.
[[nodiscard]] bool WhiteManCanCaptureBlackPiece(TChessboard& b, int nSq) noexcept;

// A Black officer beside the Black king hangs by a lone attacker: White can take it (in check
// only the checker, or the king on a square left unguarded), no Black man but the king defends it,
// and White's attacker list of its square (x-ray and pinned entries counted) holds exactly one man.
[[nodiscard]] bool TestBlackRecaptures(TChessboard& b) noexcept;

// A Black piece (not a pawn, not the king) that a White bishop, rook or queen now attacks through
// the square the last move left, and that White wins (a cheaper line piece, or one Black cannot
// take back with the line piece lifted); 255 when none or when White is in check.
[[nodiscard]] std::uint8_t FindBlackPieceExposedByLastMove(TChessboard& b) noexcept;

// White wins the Black man on nSq by BlackPieceIsWon against White's attackers of it (x-ray
// entries included; with the sweeping-rook heuristic only White rooks).
[[nodiscard]] bool IsBlackManEnPrise(TChessboard& b, int nSq) noexcept;

// The first Black officer White wins where it stands (queens, rooks, bishops, knights, each from
// a1 up); with the sweeping-rook heuristic only White rooks count as attackers. 255 when none.
[[nodiscard]] std::uint8_t FindEnPriseBlackPiece(TChessboard& b) noexcept;

// The Black pieces White wins by a line opened through the empty square nVacated: targets and
// their attackers written in parallel (room for 8 entries each); returns the count.
int ListDiscoveredAttacksThroughSquare(TChessboard& b, int nVacated, std::uint8_t* pTargets,
                                       std::uint8_t* pAttackers) noexcept;

// The same through the last move's origin, and after an en-passant capture by Black also through
// the taken pawn's square (room for 16 entries each).
int CollectForVacatedSquares(TChessboard& b, std::uint8_t* pTargets, std::uint8_t* pAttackers) noexcept;

// The hanging Black pieces of the node before a reply (squares and flags as FindHangingBlackPieces
// writes them), rated on the position after it: positive, the most a still hanging piece is worth
// (B values, a bishop or knight 3 with no queen or rook on the board and nExtra 0); negative,
// minus the most a piece that is merely defended now is worth, when that is more. Pieces on the
// reply's from-square, and squares now empty, are left out.
[[nodiscard]] int RateHangingBlackPiecesAfterReply(TChessboard& b, int nCount, const std::uint8_t* pSquares,
                                                   const std::uint8_t* pFlags, int nExtra) noexcept;

}  // namespace tarnwick
