// Can a Black line piece get out? The square-safety tests a Black queen, rook or bishop is judged
// by (a square is safe when White cannot simply win the piece there), the escape walks along its
// lines, and the immobility tests built on them. The watchers list collects the White men that
// keep a Black piece off a square; a test that finds a way out restores it as it was.
//
// All tests read the node; the queen test moves the queen for one trial and puts the node back.
#pragma once

#include <cstdint>

#include "core/chessboard.h"
#include "core/types.h"

namespace tarnwick {

// The cheapest White attacker in an attacker list (x-ray entries skipped; one marked as pinned
// only when nTarget is given and HasOpenLinesToOwnKingAndSquare holds for it and nTarget), 255
// when none.
[[nodiscard]] std::uint8_t PickCheapestWhiteAttacker(const TChessboard& b, int nCount, const std::uint8_t* pList,
                                                     int nTarget) noexcept;

// The man on s shares an open file, rank or diagonal with its own king (a White man with the
// White king, anything else with the Black king) and an open line with t; the lines may differ.
[[nodiscard]] bool HasOpenLinesToOwnKingAndSquare(const TChessboard& node, int s, int t) noexcept;

// A Black piece from (hf, hr) would be safe on (tf, tr): no White man takes there, or Black
// defends it (a single defender other than the piece itself). A pawn as cheapest attacker makes it
// unsafe; an undefended square adds its attacker to the watchers. *pbOneAttacker: exactly one
// White attacker (cleared by a pawn attacker).
[[nodiscard]] bool IsSquareSafeForBlackPiece(const TChessboard& b, int tf, int tr, int hf, int hr,
                                             std::uint8_t* pbOneAttacker, TSquareList& watchers) noexcept;

// Along the lines from (f, r), a square a Black piece from (hf, hr) could use: a White rook or
// queen to take (bAnyPiece: any White piece but king and pawn), or a safe square beyond the
// squares next to home. The diagonal form also counts three safe squares with a single attacker.
[[nodiscard]] bool HasBlackPieceOrthogonalEscape(const TChessboard& b, int f, int r, int hf, int hr, bool bAnyPiece,
                                                 TSquareList& watchers) noexcept;
[[nodiscard]] bool HasBlackPieceDiagonalEscapes(const TChessboard& b, int f, int r, int hf, int hr, bool bAnyPiece,
                                                TSquareList& watchers) noexcept;

// The Black rook (bishop) on (f, r) has no way out along its lines; *pucSafe counts its own square
// and the safe squares met.
[[nodiscard]] bool IsBlackRookImmobile(const TChessboard& b, int f, int r, std::uint8_t* pucSafe,
                                       TSquareList& watchers) noexcept;
[[nodiscard]] bool IsBlackBishopImmobile(const TChessboard& b, int f, int r, std::uint8_t* pucSafe,
                                         TSquareList& watchers, bool bAnyPiece) noexcept;
// The Black queen on (f, r) cannot get out: a first step to a safe square that leads nowhere is
// listed in squares; a safe square next to the White-to-move mate of a queen beside her king is no
// escape.
[[nodiscard]] bool IsBlackQueenImmobile(TChessboard& b, int f, int r, TSquareList& squares,
                                        TSquareList& watchers) noexcept;

// Every knight jump from (f, r) on the board lands on a Black man (the Black king only with
// bKingCounts).
[[nodiscard]] bool IsBlackKnightBlocked(const TChessboard& b, int f, int r, bool bKingCounts) noexcept;

// The Black piece on nSq is walled in by its own men (bKingBlocks: the king as a wall); with
// bCheckSquares a free neighbour still walls it in when the piece is immobile. False for a pawn, a
// king or an empty square.
[[nodiscard]] bool IsBlackPieceWalledIn(TChessboard& b, int nSq, bool bKingBlocks, bool bCheckSquares) noexcept;
[[nodiscard]] bool IsBlackRookWalledIn(const TChessboard& b, int f, int r, std::uint8_t* pucSafe, TSquareList& watchers,
                                       bool bKingBlocks, bool bCheckSquares) noexcept;
[[nodiscard]] bool IsBlackQueenWalledIn(TChessboard& b, int f, int r, TSquareList& queens, TSquareList& watchers,
                                        bool bKingBlocks, bool bCheckSquares) noexcept;
[[nodiscard]] bool IsBlackBishopWalledIn(const TChessboard& b, int f, int r, std::uint8_t* pucSafe, TSquareList& watchers,
                                         bool bKingBlocks, bool bSkipPawnTest, bool bCheckSquares, bool bAnyPiece) noexcept;

}  // namespace tarnwick
