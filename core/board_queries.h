// One-line position queries and attacker lists shared by the move scorers, the special-heuristics
// detection and node check and the level searches. They read the board, the counters and the king
// squares of a node; those that lift a man put it back, so the node is byte-identical on return.
#pragma once

#include <cstdint>

#include "core/chessboard.h"
#include "core/types.h"

namespace tarnwick {

// ---- small queries ----------------------------------------------------------------------------
// Square of the first White bishop, rook, queen or knight from a1 on; 255 when none.
[[nodiscard]] std::uint8_t FindFirstWhitePiece(const TChessboard& b) noexcept;
// The White pawn on the highest square; 255 when White has none.
[[nodiscard]] std::uint8_t FindMostAdvancedWhitePawn(const TChessboard& b) noexcept;
// White pawns on the files Black king -3 to +3 and the rank indices max(1, king - 3) to
// min(6, king + 1).
[[nodiscard]] std::uint8_t CountWhitePawnsInWideBlackKingBox(const TChessboard& b) noexcept;
// Adds (each once) the squares of the White men other than the king and the pawns that can capture
// on a square next to the Black king; returns the list's count.
std::uint8_t CollectBlackKingNeighbourInfo(const TChessboard& b, TSquareList& list) noexcept;
// A square next to the White king holds no White man and Black does not attack it (the king stays
// in place for the test).
[[nodiscard]] bool WhiteKingHasFlightSquare(const TChessboard& b) noexcept;
// A White pawn on the 7th rank, on the Black king's file or next to it, with the square in front empty.
[[nodiscard]] bool HasFreeSeventhRankPawnNearBlackKingFile(const TChessboard& b) noexcept;

// ---- attacker lists ---------------------------------------------------------------------------
// The Black men other than the king that can capture on (f, r): pawns, knights, bishops and
// queens on the diagonals (up-right, up-left, down-right, down-left), rooks and queens on the
// lines (down, up, left, right). A man pinned against its king for that capture is written as
// its square + 64. Returns the count (the list holds up to kAttackerListCapacity).
std::uint8_t FindBlackAttackersMarkPinned(const TChessboard& b, int f, int r, std::uint8_t* pList) noexcept;

// The Black officers White can win, in square order, each with a flag: a defended piece when an
// unpinned White pawn attacks it (flag 1) or, for the queen, a White attacker worth less than 6
// (flag 1); an undefended attacked piece with flag 1 when its cheapest attacker is worth less,
// else 0. Returns the count (at most 16 per array).
std::uint8_t FindHangingBlackPieces(const TChessboard& b, std::uint8_t* pSquares, std::uint8_t* pFlags) noexcept;

// The first White officer (knights, the queen, rooks, bishops) whose move onto the empty square
// (f, r) is geometrically possible over a free path (pins not tested); its square in *pFrom.
[[nodiscard]] bool FindWhiteOfficerReaching(const TChessboard& b, int f, int r, std::uint8_t* pFrom) noexcept;

// A White bishop, rook, queen or knight can take on (f, r) (or reach it when it is empty); with
// White in check by a man elsewhere only the king could, which is no officer.
[[nodiscard]] bool CanWhiteOfficerTakeOn(const TChessboard& b, int f, int r) noexcept;

// ---- White captures ----------------------------------------------------------------------------
// A White pawn attacks (f, r) and may take there without uncovering its king.
[[nodiscard]] bool IsSquareAttackedByWhitePawn(const TChessboard& b, int f, int r) noexcept;
// The first White man other than the king that attacks (f, r), its square in *pSquare (+ 64 when
// it is pinned for that capture); false when there is none (*pSquare untouched).
[[nodiscard]] bool FindWhiteCapturer(const TChessboard& b, int f, int r, std::uint8_t* pSquare) noexcept;
// A White pawn can legally take the man on nSq, en passant included; with White in check only the
// checker.
[[nodiscard]] bool CanWhitePawnCaptureOn(TChessboard& b, int nSq) noexcept;
// A Black bishop (not a queen) stands on a diagonal neighbour of (f, r).
[[nodiscard]] bool IsNextToBlackBishopDiagonally(const TChessboard& b, int f, int r) noexcept;

// ---- men that can step ----------------------------------------------------------------------------
// The Black man on nSq has a one-step move its pin allows: the king a flight, a pawn its push or a
// capture (not en passant), a line piece a neighbouring square in its directions without a Black man,
// a knight a jump onto a square without a Black man.
[[nodiscard]] bool CanBlackManStep(TChessboard& b, int nSq) noexcept;
// A Black man next to the piece on nSq in one of its directions (knight: on a jump target), with
// room beyond it (not for the knight), can step away.
[[nodiscard]] bool HasMobileBlackBlocker(TChessboard& b, int nSq) noexcept;
// With the White king lifted, a neighbour without a White man that Black does not attack.
[[nodiscard]] bool WhiteKingHasFreeSquare(TChessboard& b) noexcept;
// The White men on the squares the man on nSq reaches in one move (a White man: those it defends;
// a Black man: those it attacks), each + 64 when the man's pin forbids that move. Returns the count
// (pList: room for 64).
std::uint8_t ListWhiteMenInReach(const TChessboard& b, int nSq, std::uint8_t* pList) noexcept;

// ---- the White king's approach ---------------------------------------------------------------------
// The empty promotion square nSq in front of a White 7th-rank pawn that no other White man covers
// (the pawn lifted) and exactly one Black man attacks. Squares below the 8th rank: false.
[[nodiscard]] bool IsPromotionSquareWeaklyHeld(const TChessboard& b, int nSq) noexcept;
// Removes the moves from the Black king's square nKing that end within one step of nSq, keeping the
// order of the others; returns the new count.
int RemoveBlackKingStepsNear(TMove* pMoves, int nCount, int nKing, int nSq) noexcept;

// ---- stalemate ---------------------------------------------------------------------------------
// The Black pawn on (f, r), Black's only mobile man besides the king, stalemates itself when one of
// White's men arrives in front of it: Black has no officer, the square below the pawn is empty,
// every other Black pawn is stuck (blocked, not above the first listed square, and able to take only
// the man on that square when one square is listed), and no listed White man moved below the pawn
// (the pawn lifted) leaves the Black king a flight. An empty list: true.
[[nodiscard]] bool IsPawnPushStalemate(const TChessboard& b, int f, int r, const std::uint8_t* pSquares, int nCount) noexcept;
// Black, to move, is not in check and has no legal move.
[[nodiscard]] bool IsBlackStalemated(TChessboard& b) noexcept;

}  // namespace tarnwick
