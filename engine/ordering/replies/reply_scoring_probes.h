// Probes of a Black reply that checks: does every White move then let Black mate? Both run on
// the position after the reply (White to move) and answer exactly in plain chess (Heur 0); a
// false answer means White cannot mate after the reply.
#pragma once

#include "core/chessboard.h"

namespace tarnwick {

// White has a move after which no Black reply mates White at once (a White move that mates, or
// leaves Black no move, counts). Black's checking moves are tried; one the active heuristics
// reject fails the White move.
// Writes the node-stack slots of the node's plies and the one below; the node is unchanged.
[[nodiscard]] bool ProbeWhiteMovesWithReplies(TChessboard& node);

// White has a move after which mate in one follows: a check that mates, a check every legal
// answer of which allows mate in one, or a quiet move after which White would mate in one if
// Black passed. False with one ply left. A Black answer the active heuristics reject defeats the
// White move. Writes the node-stack slots of the node's plies and the one below.
[[nodiscard]] bool ProbeMateInOneAfterReplies(TChessboard& node);

// White wins the Black man on nSq by a check (White to move): a safe check that takes it, a check
// Black cannot meet, or a check after every legal answer to which the man (where it then stands)
// is won. An answer that takes back at least half the man's worth (less what the check took)
// defeats the check; with a loss of two or more the man must be capturable outright (a capture
// Black cannot take back), otherwise won by the en-prise rule. A check after which White could
// not take the man even without the Black king is tried only when the king has no flight. A Black
// answer the active heuristics reject defeats the check. Writes the node-stack slots of the
// node's plies and the one below; the node is unchanged.
[[nodiscard]] bool ProbeWhiteMovesAgainstPiece(TChessboard& node, int nSq);

// White's only queen wins the Black man on nSq by a fork (White to move): a legal checking queen
// move onto nSq that Black cannot answer by taking the queen, with the Black king too far to take
// her or the square guarded by White; or a check along an open line from a square that also bears
// on nSq, safe for the queen, with the Black king more than two steps from nSq (two only when
// White covers every square of the king's way). The first check onto nSq itself decides. False
// without a queen or with two. Writes the queen's square into the node's cached square when the
// cache is not valid (leaving it not valid), and the node-stack slot of the node's plies.
[[nodiscard]] bool ProbeWhiteQueenMoves(TChessboard& node, int nSq);

// White has a move after which Black cannot force mate in two. Each position after a White move
// is judged as a board of its own: mirrored with the colours swapped (Black then moves as White),
// no line above it, hence no en-passant capture for the first move. A board that would suggest a
// castling right to either side is not judged (the move counts as stopping the mate), so no
// right is ever made up for either side. Writes the slot of the node's plies; the node is
// unchanged.
[[nodiscard]] bool WhiteHasMoveStoppingBlackMateInTwo(TChessboard& node);

// Flight squares of the Black king counted with the king lifted off its square (lines through
// its square count); the board is as it was on return.
[[nodiscard]] int LiftedBlackKingFlights(TChessboard& b) noexcept;

// The index of nSq among the first (thread's DLFU count) entries of the node's guarded-figure
// squares, 255 when absent or when the node's Heur lacks SH_DONTLETFIGUREUNBLOCK.
[[nodiscard]] std::uint8_t FindDLFUIndexForSquare(const TChessboard& node, int nSq) noexcept;

// The board mirrored top to bottom with the colours swapped, White to move with nPlies (odd) left,
// without a parent, last move or heuristics. False when the board is no position (then dst is
// unspecified).
[[nodiscard]] bool MakeColourFlippedPosition(const TChessboard& src, TChessboard& dst, int nPlies) noexcept;

}  // namespace tarnwick
