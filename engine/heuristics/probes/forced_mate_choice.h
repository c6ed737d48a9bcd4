// The choice of the forced-mate passes' settings at the root: a catalogue of endings and attacks
// keyed on the material, the Black king's surroundings and White's kinds of men gives a code whose
// low byte is the number of widening steps and whose high byte raises the first stage
// (ApplyFindForcedMateParams turns it into the thread data's fields). The board tests only this
// choice uses are here too. Every test leaves the node as it came.
#pragma once

#include <cstdint>

#include "core/chessboard.h"
#include "core/types.h"

namespace tarnwick {

// The code for the root: 0 (no setting), or the depth code in the low byte and the stage raise in
// the high byte. W and B are the two sides' material (queen 9, rook 5, minor piece 3, pawn 1);
// nFlights the Black king's flights with the king lifted.
[[nodiscard]] std::uint16_t ChooseFindForcedMateParams(TChessboard& node, int W, int B, int nFlights);

// Ending and attack patterns that take precedence: 0 none, 1 to 3, or 0x302 (stage raised by 3).
[[nodiscard]] std::uint16_t DetectForcedMateEnding(TChessboard& node, int W, int B, int nFlights);
// The code when White's attack rests on minor pieces or idle rooks: 0 to 4.
[[nodiscard]] std::uint8_t ChooseMinorPieceForcedMateCode(TChessboard& node, int W, int B, bool bPassiveRooks);

// The position takes the verified setting (stage 3, depth chosen by the detection) instead of the
// material choice: the king off the edge with few flights, Black not behind, at most two free
// White officers, and (with flights) enough of them untrapped.
[[nodiscard]] bool IsVerifiedFindForcedMateCase(TChessboard& node, int W, int B, int nFlights);
// A Black queen with a single safe square (not guarded against the White queen next to it), or a
// hemmed-in Black rook.
[[nodiscard]] bool IsBlackMajorPieceVulnerable(TChessboard& node);
[[nodiscard]] bool IsBlackRookHemmed(TChessboard& node, int nSq);

// Black's pawns on the second rank with a free step or a capture onto the first count 2 more.
[[nodiscard]] int AdjustBlackMaterialForPromotion(const TChessboard& node, int B) noexcept;
// 8 more for a promotion White threatens, 7 less for a lone queen Black wins at once.
[[nodiscard]] int AdjustWhiteMaterialForPromotion(TChessboard& node, int W);

// The White rook on nSq does nothing for the attack: cut off from the Black king, or (on a full
// board) behind a crowd around the king.
[[nodiscard]] bool IsWhiteRookPassive(TChessboard& node, int nSq);
[[nodiscard]] bool IsWhiteRookCutOffFromBlackKing(TChessboard& node, int nSq);
// 2: nSq is orthogonally next to the Black king; 1: along its file or rank (within one line of the
// king's) the way to a square next to the king is free; else 0.
[[nodiscard]] int RookLineReachesBlackKingBox(const TChessboard& node, int nSq) noexcept;
// Occupied squares within nRadius of the Black king, the king not counted.
[[nodiscard]] int CountMenAroundBlackKing(const TChessboard& node, int nRadius) noexcept;
// The squares the Black king could walk to from nSq (the king lifted), appended to the list.
void CollectBlackKingRegion(TChessboard& node, int nSq, TSquareList64& list);
// White pawns with a free square ahead or something to take.
[[nodiscard]] int CountUnlockedWhitePawns(const TChessboard& node) noexcept;

// The square a man on nSq would go to next on its way to nTarget (255: none).
[[nodiscard]] std::uint8_t GetApproachSquare(const std::uint8_t* pBoard, int nSq, int nTarget) noexcept;
// White can take the Black man on nSq, or block its way to nTarget with a pawn step.
[[nodiscard]] bool CanWhiteInterceptGuard(TChessboard& node, int nSq, int nTarget);
[[nodiscard]] bool IsCorneredBlackKingShielded(TChessboard& node);
[[nodiscard]] bool CanBlackRookReachBlackKingLine(const TChessboard& node, int nSq) noexcept;
[[nodiscard]] int CountWhiteUnitsInRangeOfBlackKing(const TChessboard& node) noexcept;

// Shared board tests of the choice.
[[nodiscard]] int CountBlackDangerousChecks(TChessboard& node);
[[nodiscard]] bool TestKingZoneWithPieceLifted(TChessboard& node, int nSq);
[[nodiscard]] int CountBlackPawnsOnSecondRank(const TChessboard& node) noexcept;
// Mirrors the board top to bottom and swaps the colours of the men; the caller derives the rest
// (UpdateFromBoard) and restores its copy afterwards. Twice gives the board back.
void FlipBoardColours(TChessboard& node) noexcept;

}  // namespace tarnwick
