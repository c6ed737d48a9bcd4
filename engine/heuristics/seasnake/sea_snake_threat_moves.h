// Quiet threats of one White man under the sea snake: moves that give no check, leave the man
// safe where it lands, and threaten mate at once (a Black pass is met by a mate in one or two).
#pragma once

#include <cstdint>

#include "core/chessboard.h"
#include "core/types.h"

namespace tarnwick {

// The man White has just put on nSq (child, Black to move) is safe there: not next to the Black
// king undefended, not attacked by another Black man, not open to an en-passant capture; after a
// discovered check, safe unless the king stands next to it and White does not cover the square.
[[nodiscard]] bool IsLandingSquareSafe(const TChessboard& child, int nSq) noexcept;

// Appends to pMoves (nCount held) the moves of the White man on nSq that are made, give no
// check, land safely and threaten mate; a move already listed is not added twice. Returns the
// new count.
[[nodiscard]] int AppendSafeThreatMovesOfMan(TChessboard& node, int nSq, int nCount, TMove* pMoves);

// White captures of a Black pawn by a piece (not king, not pawn) that give check and that Black
// can only meet by repeating: every evasion either is refused, or lets the piece go back with a
// check after which the evasion's reverse is Black's one legal reply; none may take. A capture
// that leaves Black no evasion at all is kept too. Appended to pMoves (nCount held); returns the
// new count.
[[nodiscard]] int GenerateRepeatingCheckCaptures(TChessboard& node, int nCount, TMove* pMoves);

// Black pawns on their second rank that can promote next move (the square ahead free, or a White
// man to take diagonally in front).
[[nodiscard]] int CountBlackPawnsReadyToPromote(const TChessboard& node) noexcept;

}  // namespace tarnwick
