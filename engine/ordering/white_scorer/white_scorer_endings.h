// Ending tests of the scorer of White's lists: the Black pawn that runs against a lone queen, the
// White pawn on the seventh rank nothing stops, the Black king's region, the Black piece a lone
// minor piece hunts, the White pieces that are trapped, and the win of Black's last officer.
#pragma once

#include <cstdint>

#include "core/chessboard.h"
#include "core/types.h"

namespace tarnwick {

// The first Black pawn (ranks 2 to 4, square order) that runs free of White's pawns and king;
// 255 when none, or when a White queen blocks one or Black guards a candidate's stop square.
[[nodiscard]] std::uint8_t FindRunawayBlackPawn(const TChessboard& node) noexcept;
// A White pawn on the seventh rank promotes whatever the Black king does.
[[nodiscard]] bool HasUnstoppableSeventhRankPawn(const TChessboard& node) noexcept;
// The smaller of the numbers of files and ranks the Black king's region spans; 0 when empty.
[[nodiscard]] int MeasureBlackKingRegionWidth(TChessboard& node);
// Black's first bishop, else knight, else rook, else queen; 255 none.
[[nodiscard]] std::uint8_t FindBlackTargetPiece(const TChessboard& node) noexcept;
// A Black man other than the king stands next to the Black king.
[[nodiscard]] bool HasBlackManNextToBlackKing(const TChessboard& node) noexcept;
// Black men on the eight neighbours of the square.
[[nodiscard]] int CountBlackMenAroundSquare(const TChessboard& node, int nSq) noexcept;
// White's bishops, rooks, queens and knights the trapped-piece tests find trapped.
[[nodiscard]] int CountTrappedWhiteOfficers(TChessboard& node);
// The same, listing their squares from a1 into pSquares (room for 64; may be null).
int ListTrappedWhiteOfficers(TChessboard& node, std::uint8_t* pSquares);
// Before White's move (to-square t): Black's lone officer falls to a safe capture that Black cannot
// answer on t. Uses the child slot of the node stack; the caller restores its child afterwards.
[[nodiscard]] bool CanWhiteWinLoneBlackOfficer(TChessboard& node, const TMove& move);

// Black in check: the checker cannot be taken, every reply is a king move, and after each king move
// that does not go nearer the edge White keeps a forcing attack (CanWhiteContinueAttack).
[[nodiscard]] bool DoesCheckDriveKingToEdge(TChessboard& child);

}  // namespace tarnwick
