// Small board tests that only the trial-based scorer of White's lists asks: lines, edges and
// pawns around a square. None of them changes the board.
#pragma once

#include <cstdint>

#include "core/chessboard.h"

namespace tarnwick {

// The White attackers of the squares next to the Black king, summed over those squares: unpinned
// ones, x-rays behind their own men included (CountWhiteAttackersAroundBlackKing), or every one
// the x-ray list gives (CountWhiteXrayAttackersAroundBlackKing).
[[nodiscard]] int CountWhiteAttackersAroundBlackKing(const TChessboard& b) noexcept;
[[nodiscard]] int CountWhiteXrayAttackersAroundBlackKing(const TChessboard& b) noexcept;

// Empty squares stepping from nSq towards the Black king (the sign of each coordinate difference)
// up to the first man or the edge, plus those stepping the opposite way; nSq itself not counted.
// On the king's square (no direction) 0.
[[nodiscard]] int CountEmptyDiagonalRun(const TChessboard& b, int nSq) noexcept;

// The side of the board the Black king is pressed against: 0 first rank, 1 a-file, 2 eighth rank,
// 3 h-file; 255 none (a corner, b2 g2 b7 g7, or two or more squares from every edge).
[[nodiscard]] std::uint8_t BlackKingEdgeSide(const TChessboard& b) noexcept;
// Along that side, nSq lies more than nMore squares away from the king (1), or not (0); 255 when
// the king is not pressed against a side. The scorers ask it with nMore 1 of a move's square
// of departure and nMore 2 of its arrival.
[[nodiscard]] std::uint8_t IsFarAlongEdge(const TChessboard& b, int nSq, int nMore) noexcept;

// Every square below nSq on its file is empty and not attacked by White.
[[nodiscard]] bool IsFileBelowFree(const TChessboard& b, int nSq) noexcept;
// On the file a Black pawn of ranks 3 to 7 stands blocked (the square below occupied) and no White
// man stands diagonally below it.
[[nodiscard]] bool IsBlackPawnBlockedOnFile(const TChessboard& b, int nFile) noexcept;
// The rank (1 to 7, counted from 0) of the first pawn of either colour below (nFile, nRank), 0 none;
// *pBetween is set to true when another man stood on the way.
[[nodiscard]] int NearestPawnBelow(const TChessboard& b, int nFile, int nRank, bool* pBetween) noexcept;

// After a checking move of ucMoving (the man's code before the move) to nTo: Black keeps one
// officer and the checking man also hits it by geometry, stands where only the king might take it
// and then only unguarded, the officer has no Black defender and stands out of the king's reach (three
// steps away, or two with every square between covered by White).
[[nodiscard]] bool CheckAlsoHitsLoneBlackOfficer(const TChessboard& child, std::uint8_t ucMoving, int nTo) noexcept;

// Black has one officer more than the thread's guard list holds squares, and every Black officer
// off the node's guard squares is a rook next to the Black king. Needs search data.
[[nodiscard]] bool AreBlackPiecesHeldOnDLFUSquares(const TChessboard& node) noexcept;

// No move of the line above the node (up to the thread's root) arrived on nSq.
[[nodiscard]] bool IsSquareUntouchedByLine(const TChessboard& node, int nSq) noexcept;

// A White pawn's double step to nTo that the Black reply answers from the square beside it (nTo + 1
// or nTo - 1 on the same rank), while the square one file further out holds a White pawn with the
// two squares in front of it empty: the reply opens that pawn's way.
[[nodiscard]] bool IsDoubleStepAnsweredBesideFreePawn(const TChessboard& b, int nTo, const TMove& reply) noexcept;

// The first Black pawn from a1 stands on a file whose first-rank square at least three White men
// (the king not counted) bear on. False without a Black pawn.
[[nodiscard]] bool IsFirstBlackPawnFileBaseCovered(const TChessboard& b, int* pBaseSquare) noexcept;

// nSq lies on an edge file or rank and only knights (and perhaps the king, at least one knight)
// of Black's men attack it; then it counts as guarded by knights alone when it is more than one
// step from the Black king, or when White defends it.
[[nodiscard]] bool IsEdgeSquareKnightGuarded(const TChessboard& b, int nSq) noexcept;

// White's last two moves swapped two rooks' lines (a rook went a1-d1 after the other went d8-a8,
// or the same along files): the earlier rook's square x 256 + the last rook's square; 0 none. Needs
// three ancestors.
[[nodiscard]] std::uint16_t FindWhiteRookSwap(const TChessboard& node) noexcept;

// The White move could be played on b as far as a quick look tells: the from-square holds a White
// man, the to-square none, no man stands between them on a line, a king does not step into an
// attack and another man is not pinned off its line to its own king.
[[nodiscard]] bool IsWhiteMovePlayable(const TChessboard& b, const TMove& move) noexcept;

// White's last move was quiet (no capture) or a pass, and after it the White bishop on nSq checked
// the Black king along a free diagonal. Needs the grandparent to tell a capture; false without it.
[[nodiscard]] bool DidBishopCheckAfterQuietMove(const TChessboard& node, int nSq) noexcept;

}  // namespace tarnwick
