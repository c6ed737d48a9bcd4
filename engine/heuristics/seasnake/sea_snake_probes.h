// The small position tests the sea-snake detection asks before it looks for a shuttling Black
// piece: how many Black officers can move at all and how safely, whether a Black pawn runs to
// promotion, whether Black's checks hunt the White king, whether the shuttling piece is needed to
// stop a quick mate. Judgements for the heuristics, never proofs. Moves are made on copies or on
// the thread's node stack; every test leaves the node as it found it.
#pragma once

#include <cstdint>

#include "core/chessboard.h"
#include "core/predicates.h"

namespace tarnwick {


// Black officers (no king, no pawn) with a legal move, Black moving (after a White pass when White
// is to move; out of check the checking man counts at once). Counting stops at 2. *pnNoted, when
// given, receives the square of the last officer counted (255 none).
[[nodiscard]] int CountMobileBlackOfficers(TChessboard& node, std::uint8_t* pnNoted = nullptr);
// The same scan stopped at the first mobile officer: 1 and its square noted, or 0.
[[nodiscard]] int FindMobileBlackOfficer(TChessboard& node, std::uint8_t* pnNoted);

// Black to move: moves of the Black man on nSq the make-move accepts that the heuristics call
// hopeless or that leave the man safe (not en prise after a quiet move, no uncovered queen, no
// mate in one).
[[nodiscard]] int CountSafeBlackManMoves(TChessboard& node, int nSq);
// The same from either side to move: White to move and not in check after a White pass; White in
// check: 1 when no evasion is made, or each evasion made keeps off nSq and leaves the man a safe
// move; else 0.
[[nodiscard]] int CountSafeBlackManMovesAfterWhite(TChessboard& node, int nSq);

// Black's checks leave the White king no step after which Black has no escape by check (White to
// move, in check or facing such a check; Black to move not in check: after a Black pass).
[[nodiscard]] bool IsWhiteKingHuntedByChecks(TChessboard& node);

// Black officers that have a move White neither mates at once, nor answers with a pawn it
// promotes safely by force, nor wins the piece after (Black moving after a White pass). An officer whose only such moves are hopeless or en prise is let
// off the first time and counted from then on. At most 127.
[[nodiscard]] int CountActiveBlackOfficers(TChessboard& node);

// The Black pawn on nSq can run to promotion; HasRunawayBlackPawn: some Black pawn can.
[[nodiscard]] bool IsRunawayBlackPawn(TChessboard& node, int nSq);
[[nodiscard]] bool HasRunawayBlackPawn(TChessboard& node);

// White to move: -1 when the Black king is in check or the man on nSq shields its king from a
// White slider; 0 when it shields the White king from a Black slider; otherwise whether White
// (heuristics off) mates in one with one ply left, else in two, with the man lifted (1 or 0).
// Black to move: 0.
[[nodiscard]] int IsMateWithoutBlackMan(TChessboard& node, int nSq);

// With the man on nSq lifted Black is stalemated (White to move: after a White pass; false when
// White is in check).
[[nodiscard]] bool IsBlackStalematedWithManLifted(TChessboard& node, int nSq);

// The first gate of the pattern: enough plies (more than 14), not only queens and rooks, a White
// king with a flight, no runaway Black pawn, one or two mobile Black officers (one only when it has
// at most two safe moves), no hunt by checks, fewer than four active officers. Black to move is
// not examined here: false.
[[nodiscard]] bool IsSeaSnakeCandidate(TChessboard& node);

}  // namespace tarnwick
