// The recursive mate search: FindMate decides whether White, to move in a node, mates within
// the node's remaining plies; FindMateBlackReplies decides whether every Black reply still
// loses. Each makes its moves into the thread's node stack (the child of a node with p plies
// lives in element p) and asks the other about the child.
//
// Result bytes (TSearchResult, read as signed by the callers):
//   1     mate within the remaining plies (proved, or taken from the register)
//   0     no mate within the remaining plies; also the answer of a stopped node, which marks
//         its thread data as interrupted (m_bSearchInterrupted) so that nobody trusts it
//   0xFF  doubtful: no mate found while a heuristic narrowed the search
//   0xFD  repetition: the outcome depends on a position above this node
// A node answers exactly what plain chess says (no heuristic is active while Heur is 0); only
// answers that do not depend on the line above are stored in the temporary register.
#pragma once

#include "core/chessboard.h"

namespace tarnwick {
class TChessProblem;
}

namespace tarnwick {

// White to move, odd plies >= 1; the node lives in the thread's node stack (or is the root) and
// has search data. bUseTempRegister 0 skips the register probe of this node (stores still run).
// bLogMoves writes the moves log. bRecordMatingMove: the mating-move recording search, which
// clears the thread's m_RecordedMatingMove on entry, never takes a mate from the register, and on
// a result of 1 leaves there the first White move of the mate it proved (the key move); every
// node below it is an ordinary one.
template <bool bLogMoves = false, int nReplyOrdering = 0, bool bRecordMatingMove = false>
[[nodiscard]] TSearchResult FindMate(TChessboard& node, bool bUseTempRegister);

// Black to move, even plies >= 0.
template <bool bLogMoves = false, int nReplyOrdering = 0>
[[nodiscard]] TSearchResult FindMateBlackReplies(TChessboard& node);

// The same question, first under the strict king-on-the-edge heuristic, then without it; Heur,
// HeurParams and the strict flag are as they were on return.
template <bool bLogMoves = false, int nReplyOrdering = 0>
[[nodiscard]] TSearchResult FindMateBlackRepliesWithRetry(TChessboard& node);

// The board alone identifies the position: no en-passant capture is open and the castling
// rights still held are exactly what the kings and rooks on their squares suggest. Only such
// nodes are looked up in or stored into the temporary register.
[[nodiscard]] bool BoardIdentifiesPosition(const TChessboard& node) noexcept;

// The castling rights that remain at a node, judged against the thread's root position and the
// moves of the parent chain: bit 1 the queen-side right, bit 0 the king-side right of the side.
[[nodiscard]] unsigned RemainingCastlingRights(const TChessboard& node, bool bWhite) noexcept;

// The last move opened an en-passant capture: a pawn's two-square step with an enemy pawn beside
// it, the side to move out of check or checked by that pawn alone. Whether the capture would be
// legal is not looked at.
[[nodiscard]] bool IsEnPassantCaptureOpen(const TChessboard& node) noexcept;

// Neither side keeps a castling right and no en-passant capture is open, outside the one-colour
// mode: the board and the side to move are the whole position, as the endgame tables and the
// online tablebase know it. The rights are those the line holds (the root's and the moves
// since), not what kings and rooks on their squares would suggest: a rook that has just moved
// into its corner, or a right the root never had, leaves none.
[[nodiscard]] bool HasNoCastlingOrEnPassantRights(const TChessboard& node) noexcept;

// The earlier position of the line that c repeats: walking up in steps of two plies while the
// moves between stay reversible (the first comparison four plies up), the first node with the
// same board and the same castling rights of Black, with non-zero plies at most nBound; null when
// there is none.
[[nodiscard]] const TChessboard* FindRepeatedAncestor(const TChessboard& c, int nBound) noexcept;

// The number of moves, from c up its parent chain, that are reversible (neither a capture nor a
// pawn move) before the first that is not or the chain's end: how far FindRepeatedAncestor may
// look. Values from kReversiblePliesCap up read as the cap ("at least that many"). Taken from the
// node's mark when the mark belongs to the node's last move, else counted along the chain.
inline constexpr int kReversiblePliesCap = 14;
[[nodiscard]] int ReversiblePlies(const TChessboard& c) noexcept;
// Stamps a node just made from its parent with its count (from the parent's) and returns it.
int MarkReversiblePlies(TChessboard& child) noexcept;

// Best-defence mode: true when the analysis recorded the node's board under its heuristic key;
// the recorded work is then added to the problem's node and analysis counters.
[[nodiscard]] bool LookUpAnalysedPositionAndCount(TChessProblem& problem, const TChessboard& node);

// Adds the nodes the node's thread counted and has not yet added to its problem's node counter.
// Every search driver calls it when a search ends (and may call it at any time).
void FlushNodeCount(TChessboard& node) noexcept;

// Mate-in-one probe of a White-to-move node (the quicker-mate probe of one ply).
[[nodiscard]] bool LookForQuickerMate1(TChessboard& node);

// White to move with search data: true when a move mates at once; that move (castling as the
// king's move, fourth byte as make-move left it) is written to the thread's m_RecordedMatingMove.
// Nothing is written on false.
[[nodiscard]] bool FindMateInOneMove(TChessboard& node);

}  // namespace tarnwick
