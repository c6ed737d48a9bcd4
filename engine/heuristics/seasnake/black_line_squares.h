// The squares a Black bishop or rook can use in the sea-snake pattern: its own square plus those it
// can go to without White winning by force (two squares make a pendulum, more break the pattern).
// On the way the White men whose threats keep a piece at home go into the guards list, and those
// that keep it off a square into the watchers list. Judgements for the heuristics, not proofs.
// Men are moved on the node for a trial and the node is put back before each test returns.
#pragma once

#include <cstdint>

#include "core/chessboard.h"
#include "core/types.h"

namespace tarnwick {

// The slider on nSlider (a White bishop or queen along a diagonal, a White rook along a line) pins
// the Black man on nMan to its king; a pawn that cannot move anyway is not counted as pinned.
[[nodiscard]] bool IsBlackManPinnedBySlider(const TChessboard& node, int nMan, int nSlider) noexcept;
// The White rook or bishop on nGuard may not leave its line towards nTarget: the squares beside it
// across that line are off the board, White, or defended Black men it does not pin.
[[nodiscard]] bool IsWhiteGuardTiedToLine(const TChessboard& node, int nGuard, int nTarget) noexcept;
// A Black piece may go to (f, r): two free Black defenders, or no White attacker that blocks it
// (one not on the guards list, or a guard tied to its line); a blocking attacker is watched.
[[nodiscard]] bool IsSquareOpenToBlackPiece(const TChessboard& node, int f, int r, const TSquareList& guards,
                                            TSquareList& watchers, const TSquareList64& frozen) noexcept;

// The White king steps at least two squares (out of check: one) from nSq to a square Black does not
// attack, preferring one where Black has no escape by check; the node keeps the step.
bool StepWhiteKingAwayFrom(TChessboard& node, int nSq);
bool StepWhiteKingOutOfCheck(TChessboard& node, int nSq);
// White (to move) has a capture after which every Black reply is mated (the plain deep check);
// the capture goes to *pMove.
[[nodiscard]] bool FindWinningWhiteCapture(TChessboard& node, TMove* pMove);

// The Black man on nFrom moved to nTo (nFrom == nTo: the position as it is): does White mate
// quickly? Heuristics are cleared for the test.
[[nodiscard]] bool DoesWhiteMateAfterBlackShift(TChessboard& node, int nFrom, int nTo);
// The Black rook from nRook would be safe on nTarget (guards are not counted as attackers).
[[nodiscard]] bool IsSquareSafeForBlackRook(TChessboard& node, int nTarget, int nRook, const TSquareList& guards);
// The same for a square on the rook's lines: a pawn or an undefended square's attacker is watched;
// *pbOneAttacker: exactly one White attacker.
[[nodiscard]] bool IsLineSquareSafeForBlackRook(TChessboard& node, int nTarget, int nRook, std::uint8_t* pbOneAttacker,
                                                TSquareList& watchers);
// Along the lines from nFrom the rook from nRook finds a White heavy piece to take or a safe square.
[[nodiscard]] bool HasBlackRookLineEscape(TChessboard& node, int nFrom, int nRook, TSquareList& watchers);

// The bishop's available squares; false when White mates quickly or it has more than two.
[[nodiscard]] bool CollectBlackBishopSquares(TChessboard& node, int nBishop, TSquareList& squares, TSquareList& guards,
                                             TSquareList& watchers, const TSquareList& mateByCapture,
                                             const TSquareList64& frozen);
// The rook finds no escape from its square or its neighbours.
[[nodiscard]] bool IsBlackRookBoxedIn(TChessboard& node, int nRook, TSquareList& squares, const TSquareList& guards,
                                      TSquareList& watchers, const TSquareList64& frozen);
// The squares the rook can reach safely stay on one file and one rank and number at most two.
[[nodiscard]] bool IsBlackRookRegionNarrow(TChessboard& node, int nRook, TSquareList& squares, const TSquareList& guards);
// 0: the rook breaks the pattern; 1: boxed in at home; 2: it moves within a narrow region.
[[nodiscard]] std::uint8_t ExtendBlackRookSquares(TChessboard& node, int nRook, TSquareList& squares,
                                                  const TSquareList& guards, TSquareList& watchers,
                                                  const TSquareList64& frozen);

}  // namespace tarnwick
