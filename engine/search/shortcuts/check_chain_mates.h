// Chains of White checks (or quiet mate threats) that leave Black a single way out at every step:
// small recursive searches the node check and the short mate searches ask whether White still
// mates by force after the move under test. White to move at every node they are given.
//
// Each member calls only itself below the top level. Children are byte copies on this thread's C++
// stack linked to their parent; the node is the same on return as on entry. A Black reply the
// active heuristics reject (make-move 255) counts as an escape, so under heuristics the answers
// are the heuristics' own; with Heur == 0 a true is a forced mate within the plies asked.
#pragma once

#include <cstdint>

#include "core/chessboard.h"
#include "core/types.h"

namespace tarnwick {

// Black to move: 0 no single escape (two or more replies not met by mate in one, a reply the
// heuristics reject, or stalemate), 1 exactly one (written to out), 2 none at all (every reply is
// mated in one, or Black is mated now).
[[nodiscard]] std::uint8_t FindSingleEscapeFromMateInOne(TChessboard& node, TMove& out);

// A Black man other than the king attacks (f, r) once move m is played on the node's board
// (castling moves the rook, en passant removes the taken pawn). The node is unchanged on return.
[[nodiscard]] bool IsSquareAttackedAfterMove(TChessboard& node, int f, int r, const TMove& m) noexcept;

// The screening of a White check before a chain follows it: a discovered check is skipped when
// Black can take the discovering man after the move; a direct check when a Black man other than
// the king can take the checking man, or when the man lands next to the Black king undefended.
[[nodiscard]] bool PassesCheckScreening(TChessboard& node, const TMove& m) noexcept;
// The capture exception of the sacrificing chains: a check the screening skips is still tried
// when White has a queen, the check captures, the moving man is not White's only queen, and the
// lifted Black king has at most one flight.
[[nodiscard]] bool IsCheckAdmittedAsCapture(TChessboard& node, const TMove& m) noexcept;

// Mate within min(plies, nLimit) plies by a chain of checks, each leaving Black one answer:
//  - ...WithSingleEscape: screened checks; Black's answer is its single escape from mate in one;
//    an escape that takes the checking man ends the line;
//  - ...AllowingCapture: screened checks with the capture exception; Black's single defence, and
//    a defence that takes the checking man ends the line unless the exception admitted the check;
//  - ...AnyChecks: every check; Black's single defence followed whatever it takes.
// Each starts with the mate-in-one test; one ply gives only that.
[[nodiscard]] bool FindMateByChecksWithSingleEscape(TChessboard& node, int nLimit);
[[nodiscard]] bool FindMateByChecksAllowingCapture(TChessboard& node, int nLimit);
[[nodiscard]] bool FindMateByAnyChecks(TChessboard& node, int nLimit);

// The top level of the sacrificing chain with a limit of 7: checks only (no mate-in-one test
// here), screened with the capture exception (two queens let a queen sacrifice itself too).
[[nodiscard]] bool StartMateByChecksAllowingCapture(TChessboard& node);
// A chain of quiet White moves each threatening mate in one: the Black king keeps no flight, no
// Black rook or queen can move, Black is not in check and has a single escape (none: mate). An
// escape onto a square that was occupied before White's move is not followed.
[[nodiscard]] bool FindMateByQuietThreats(TChessboard& node);

}  // namespace tarnwick
