// Node tests that only the trial-based scorer of White's lists asks for its late corrections: how
// well the lines through a square serve White's rooks, whether a guarded Black figure can be taken
// back where it stands, and a short drive of the Black king to the edge. None changes the node.
#pragma once

#include <cstdint>

#include "core/chessboard.h"

namespace tarnwick {

// The rank and the file through (f, r) as lines for White's rooks and queens, one flag per bit:
//   1 the rank passes            2 the file passes
//   4 the rank holds another White rook or queen (R)    8 the file holds one
//  16 R of the rank is attacked by Black               32 R of the file is
//  64 R of the rank reaches the Black king's zone     128 R of the file does
// Bits 16 to 128 need a clear line between the square and R (IsClearRookLineBetween: heavy men
// only, at most one of the other colour). A rank passes when its inner squares
// (files b to g) hold no White man but rooks and queens and at most one Black man, that one either
// loose and away from the king, or (a rook or queen, or a man beside the king) attacked by White
// with the square emptied, or a heavy piece pinned off the rank. The file is the same with files and
// ranks swapped, except that its Black men must not be defended twice (a singly defended one needs
// a White rook or queen on the file).
[[nodiscard]] std::uint8_t RateRookLinesThroughSquare(const TChessboard& node, int f, int r) noexcept;

// A rook or queen on nSq bears on the squares next to the Black king: it stands next to the king,
// or its file (rank) lies within one line of the king's and a walk along it towards the king's rank
// (file) reaches a square within one line of it before any man.
[[nodiscard]] bool ReachesBlackKingZone(const TChessboard& b, int nSq) noexcept;

// nSq is one of the node's guarded-figure squares in force (among the first entries, as many as
// the thread's guard list counts).
[[nodiscard]] bool IsGuardedFigureSquare(const TChessboard& node, int nSq) noexcept;

// A short drive of the Black king to the edge, nPlies deep. White to move: true at once when the
// Black king stands on the edge and (bKingsTwoApart clear, or the kings stand exactly two king
// steps apart); otherwise some move of a White officer (no king, no pawn) succeeds: one after which
// a White queen stands where no Black man but the king can take it (and, next to the Black king,
// defended), or, with plies left, one after which every Black reply leads to a drive of one ply
// less. Black to move: every reply Black's make-move accepts leads to a drive (no reply: true only
// when Black is mated). Works on copies; the node is unchanged.
[[nodiscard]] bool CanDriveBlackKingToEdge(TChessboard& node, int nPlies, bool bKingsTwoApart) noexcept;

// White has a safe check among the moves of the thread's hand-over list (m_pHandOverMoves, in
// order): a move the make-move accepts that checks, where an uncovered check's man next to the
// Black king is defended with the king lifted, and a direct check's man is defended when next to
// the king, cannot be taken by another Black man and is no pawn double step that Black takes en
// passant. A king step is tried only when it uncovers a line to the Black king. With Black to
// move (not in check) the test runs after a Black pass. Empty list: false. The node is unchanged.
[[nodiscard]] bool HasSafeWhiteCheckInList(TChessboard& node) noexcept;

// The island analyses cached for the problem (the cache the thread shares with the threads cloned
// from it) hold at least one entry.
[[nodiscard]] bool HasCachedIslandAnalyses(const TChessboard& node);

// Black to move: the most flight squares the Black king has (king lifted) after any legal reply,
// 0 to 8; 9 when the heuristics reject a reply; 0 without a reply. The node is unchanged.
[[nodiscard]] int MaxBlackKingFlightsAfterReply(TChessboard& node) noexcept;

// White to move: White keeps a forcing attack that mates within the plies left: a chain of checks
// each leaving Black a single escape; under 7 plies the short form, the forcing check lines that
// leave Black one defence.
[[nodiscard]] bool CanWhiteContinueAttack(TChessboard& node);

// What White threatens in the child (Black to move) if Black could pass: -1 when Black is in check
// (no pass), 1 when White then mates in one, 2 when White mates in two (on a three-ply copy), in
// three or four by the register-backed searches, or keeps a forcing attack
// (CanWhiteContinueAttack); 0 otherwise. Works on the next stack node.
[[nodiscard]] int WhiteThreatAfterBlackPass(TChessboard& child);

}  // namespace tarnwick
