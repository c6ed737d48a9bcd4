// White men the sea snake releases during a line: once a frozen Black man has been taken (or a
// Black pawn has taken a White pawn's blocker away), the White man that did it is free to act. The
// list lives in the thread data while traits bit 0x1000 runs down the line; its moves are offered
// when the king's walk has nothing better. Candidates only: the search proves every mate.
#pragma once

#include <cstdint>

#include "core/chessboard.h"
#include "core/types.h"

namespace tarnwick {

inline constexpr std::uint16_t TRAITS_SEASNAKE_RELEASED = 0x1000;  // the released list belongs to this line
inline constexpr std::uint16_t TRAITS_SEASNAKE_FORCED = 0x2000;    // the candidates were cut to a forced sequence

// Puts nSq into the released list; a line that starts using the list (bit 0x1000 clear) empties it
// first and sets the bit.
void ReleaseWhiteMan(TChessboard& node, int nSq);

// Below the root with bit 0x1000 set: a Black pawn that has just taken releases the White pawn
// below its starting square.
void NoteReleasedPawn(TChessboard& node);

// After a frozen Black man that could still move has moved: whether White's capture of it
// (pMoves, nCount: the captures on its square) releases the capturer. True when a capture by a
// piece or with promotion, or a pawn capture with its file open or its square held, or a king
// capture, finds every Black attacker of the square frozen or stopped.
[[nodiscard]] bool DoesCaptureReleaseMan(TChessboard& node, const TMove* pMoves, int nCount);

// The moves of the released men that leave Black no more useful moves than a pass would, then the
// stop pawns' moves (without those that give the boxed Black king a flight from inside its zone).
[[nodiscard]] int GenerateReleasedMenMoves(TChessboard& node, TMove* pMoves);

}  // namespace tarnwick
