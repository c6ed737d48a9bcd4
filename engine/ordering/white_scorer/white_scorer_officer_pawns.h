// White's king and officers against Black's pawns: does one White man win a given pawn within a
// few plies whatever Black does, can the king and the single officer share two pawns, does a
// Black pawn outside the king's reach win its race against White's pawns, and does a White pawn's
// push run into a Black pawn that threatens to promote. Moves are tried on the next slots of the
// thread's node stack; the node is left as it came.
#pragma once

#include "core/chessboard.h"
#include "core/types.h"

namespace tarnwick {

// The White man on nMan (king or officer) takes or reaches the Black pawn on nPawn within nPlies
// whatever Black replies: 1, else 0. nPlies odd with White to move (callers pass 3), even with
// Black to move (2). A Black reply the heuristics reject gives 0; Black without a reply gives 1.
[[nodiscard]] int RateOfficerAgainstPawn(TChessboard& node, int nPawn, int nMan, int nPlies);

// White has exactly one officer: the king (offered each pawn first, when within two squares) and
// the officer each win one of the exactly two Black pawns on the list's squares.
[[nodiscard]] bool CanKingAndOfficerStopTwoPawns(TChessboard& node, const TSquareList& list);

// The Black pawn on nPawn, outside the White king's reach, is not outrun by a White pawn (one that
// runs as far or farther, or whose next step meets a Black threat) and no White officer stops it.
[[nodiscard]] bool BlackPawnWinsRace(TChessboard& node, int nPawn);

// The White pawn moving from nFrom to nTo heads into a Black threat White cannot take (the front
// threats): on a rim file the pawn mirrored across the board, else one on the target's file below
// the from-rank with nothing between.
[[nodiscard]] bool FacesDangerousBlackPawn(TChessboard& node, int nFrom, int nTo);

}  // namespace tarnwick
