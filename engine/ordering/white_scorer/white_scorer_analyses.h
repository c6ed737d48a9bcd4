// The material analyses of the scorer of White's lists, made once per call before its terms: the
// lone-queen mode, the Black pawn that advances with White's support broken below it, White's
// officers against Black's pawns, and the rook-and-pawn shape of the no-move probe.
#pragma once

#include <cstdint>

#include "core/chessboard.h"
#include "core/predicates.h"
#include "core/types.h"

namespace tarnwick {

// The first Black pawn (square order, ranks 2 to 4) whose way down White's broken support leaves
// open; 255 when none (the walk stops at the first pawn above the fourth rank).
[[nodiscard]] std::uint8_t FindAdvancedBlackPawn(TChessboard& node);
// The Black men with at least one legal move, after a White pass at a White node; without
// bCountPawnPushes a pawn's plain pushes do not count.
[[nodiscard]] int CountBlackPieceMoves(TChessboard& node, bool bCountPawnPushes);
// 1, 0 or -1: White's officers (at most two, two only when both are minor) against Black's pawns
// alone; -1 when a White pawn runs while the Black king still has room.
[[nodiscard]] int TestOfficersVsPawns(TChessboard& node);
// White's only officer is one queen and the Black side suits the queen's plans: 1 or -1, else 0.
[[nodiscard]] int ComputeLoneQueen(TChessboard& node);
// Black's last officer falls to a White capture after which White's officers face Black's pawns
// (TestOfficersVsPawns gives 1). Uses the child slot of the node stack.
[[nodiscard]] bool CanWinLastBlackOfficer(TChessboard& node);
// Lone queen against a bishop beside a Black king on the rim: Black's pieces are stuck and no
// Black pawn can break free near the queen or the White king.
[[nodiscard]] bool QueenCornerPawnTest(TChessboard& node);
// The queen-corner shape (queen on the Black king's rim file above it, the kings two apart, the
// Black bishop beside the king on the queen's diagonal) with QueenCornerPawnTest: 1, else 0.
[[nodiscard]] int ComputeQueenCornerResult(TChessboard& node);
// White: one rook on its first rank and one pawn; Black: pawns only, at least two of them low and
// none on neighbouring files, the rook's diagonal neighbours free of unpinned Black pawns.
[[nodiscard]] bool IsNoMoveProbeShape(const TChessboard& node);
// A Black pawn on the file or a neighbouring one, above rank r and below the eighth rank.
[[nodiscard]] bool HasBlackPawnAheadNearFile(const TChessboard& node, int f, int r) noexcept;
// A Black pawn on file f above rank r, no higher than the seventh rank.
[[nodiscard]] bool HasBlackPawnAboveOnFile(const TChessboard& b, int f, int r) noexcept;
// Black attacks a square of file f from the seventh rank down to the rank above r: the way of a
// White pawn on (f, r) to its last rank is watched.
[[nodiscard]] bool IsFilePathAttackedByBlack(const TChessboard& node, int f, int r) noexcept;

}  // namespace tarnwick
