// Short mate searches on a node with White to move: mate in two (with and without the temporary
// register), a restricted mate in three, the mate-in-one test of the short forced-mate searches
// and the short forced mates themselves.
//
// What an answer means (plain chess, Heur == 0):
//   - IsMateInTwo and its twins are exact: true exactly when White mates in at most two moves
//     (IsMateInTwoWithCastling: starting with a check).
//   - IsMateInThree, IsWhiteMateInOneForShortSearch and the FindShortForcedMate searches prove,
//     they do not refute: true is a forced mate (within 5, 3 and 5 / 7 plies); false says only
//     that the restricted search found none, except that false always means "no mate in two".
//   - Under special heuristics White moves that MakeWhiteMove refuses are not tried and a Black
//     reply it marks hopeless (255) fails the White move, so answers are the heuristics' own.
//
// Every search looks at least three plies deep (two White moves), whatever the node's plies
// remaining: a node with fewer is searched as a copy with three plies and never looked up or
// stored. Children are byte copies on this thread's C++ stack whose m_pParent points to their
// parent, so the line (castling, en passant) reads as in the node stack; the node is the same on
// return as on entry. The node stack is not written.
//
// The temporary register (root plies above 9, board identifying the position, see
// BoardIdentifiesPosition): look-ups read the main store only; stores follow StoreShortSearchResult.
#pragma once

#include <cstdint>

#include "core/chessboard.h"
#include "core/types.h"

namespace tarnwick {

// ---- register rules shared by the short searches ----------------------------------------------
// Main-store answer for the node within nBound plies: 1 mate, 0 no mate, -1 not looked up or not
// known. Looked up only when root plies > 9 and either plies remaining >= 3 or a quicker-mate probe
// with extra moves is running, and the board alone identifies the position.
[[nodiscard]] int LookUpShortSearchResult(TChessboard& node, int nBound);
// Stores a short search's verdict for nPlies. Nothing is stored at root plies up to 9, below 3
// plies remaining, after a stop or switch request concerning the thread, while the thread is being
// stopped or its no-store flag is set, or when the board does not identify the position. A result
// found while special heuristics were active (Heur != 0) goes only to the sub-register of the
// node's key; with Heur == 0 but the one-colour mode on, nothing is stored.
void StoreShortSearchResult(TChessboard& node, std::uint16_t nPlies, bool bMate);

// ---- mate in two --------------------------------------------------------------------------------
// White mates in at most two moves. Looked up and stored (3 plies, mate and no mate).
[[nodiscard]] bool IsMateInTwo(TChessboard& node);
// The same, trying only White's checking first moves; false at once without a check; stores
// mates only.
[[nodiscard]] bool IsMateInTwoWithCastling(TChessboard& node);
// IsMateInTwo without the look-up. On true the mating first move goes into the thread's
// mating-move slot (when the node has search data) and into *pMatingMove (when given).
[[nodiscard]] bool IsMateInTwoNoLookup(TChessboard& node, TMove* pMatingMove = nullptr);
// The bare search: no register at all.
[[nodiscard]] bool IsMateInTwoForEvaluation(TChessboard& node);

// ---- mate in three --------------------------------------------------------------------------------
// Mate in at most three moves where White's second move checks and leaves Black at most two legal
// replies. Looked up (bound min(plies, 5)) and stored: a mate as 5 plies when a second move was
// needed, else 3; a failure as no mate within 3 plies.
[[nodiscard]] bool IsMateInThree(TChessboard& node);
// IsMateInThree without the look-up. On true the mating first move goes into the thread's
// mating-move slot and into *pMatingMove (when given). Stored as IsMateInThree stores, under the
// node's own Heur: a "no mate" found while the heuristics refused moves stays under their key.
[[nodiscard]] bool IsMateInThreeNoLookup(TChessboard& node, TMove* pMatingMove = nullptr);

// A forcing line of White checks, each leaving Black at most one defence, mates within
// min(7, plies remaining) plies. No register use. Checks whose checking man Black can take (other
// than with the king), contact checks the king may take, and discovered checks whose slider Black
// attacks after the move are not tried. False at one ply remaining.
[[nodiscard]] bool FindForcingMateLine(TChessboard& node);

// The White slider (rook or queen on a file or rank, bishop or queen on a diagonal) whose clear
// line to the Black king the move m opens, en passant included; -1 when m discovers none.
[[nodiscard]] int FindDiscoveringSlider(const TChessboard& b, const TMove& m) noexcept;
// The move m read as a White en-passant capture (the taken pawn on m_to's file and m_from's rank):
// the square of the White slider checking the Black king through a square the capture empties,
// tried along the diagonal through the taken pawn, the capturing pawn's rank (when the king is on
// it), the taken pawn's file or rank, the diagonal through m_from, then m_from's file; 255 none.
[[nodiscard]] std::uint8_t TestMoveCheckLines(const TChessboard& b, const TMove& m) noexcept;

// ---- the short forced-mate searches -------------------------------------------------------------
// Mate in one, or (with more than one ply remaining) a forcing mate in two: a promotion, castling,
// discovered check or directly checking en passant, or a capture on a line to the Black king
// (White in check: a capturing evasion next to or on a line to the king), after which every Black
// reply allows mate in one. Moves are made with MakeWhiteMove. Records nothing.
[[nodiscard]] bool IsWhiteMateInOneForShortSearch(TChessboard& node);

// IsMateInThree without the look-up, with checks and line captures (and safe queen promotions) as
// second moves and any number of Black replies after a quiet one. On true the first move is in
// the thread's mating-move slot and in *pMatingMove. Stored as IsMateInThree does.
[[nodiscard]] bool FindShortForcedMateNoLookup(TChessboard& node, TMove* pMatingMove = nullptr);
// The same with a third level: after a Black check that White can capture every White move is a
// candidate second move, replies may be answered by the short search above or a mate in two, and
// one such check left unanswered may be met by a pawn move onto its square. Only mates within the
// node's plies remaining are claimed. A mate that needed the second level is stored as 9 plies.
[[nodiscard]] bool FindShortForcedMateDeepNoLookup(TChessboard& node, TMove* pMatingMove = nullptr);

// ---- verdicts from the registers ----------------------------------------------------------------
// Black to move: 1 every Black reply is proven mated within nPlies (0: the node's plies remaining
// - 1; 65535: each reply's own plies), or Black is checkmated; 255 no reply refutes it but some
// could not be proven; 0 a reply refutes it (the register knows it as not mated, or the
// make-move marks it hopeless), or Black is stalemated. Proofs come from the temporary register's
// main store, the mate-in-one test and the precalculated tables (when enabled); a reply none of
// them proves leaves the answer at 255.
[[nodiscard]] std::uint8_t AreAllBlackRepliesMatedByRegisters(TChessboard& node, std::uint16_t nPlies);
// Black to move, n plies: whether every Black reply leads to a position the registers know as
// mated within n - 1 plies, without searching. 1: every reply made is so known (or Black is
// checkmated); 0: some reply is known not to be (the temporary register's main store, its
// sub-register under the same heuristics, or a table), the make-move marks a reply hopeless, or
// Black is stalemated; 255: nothing refutes it but some reply is not known. The temporary
// register is asked first, the precalculated tables second; a table without a verdict for a reply
// (no length stored, a failed read) leaves it unknown, never mated.
[[nodiscard]] std::uint8_t AreAllBlackRepliesMatedByGlobalRegister(TChessboard& node);
// White to move, at most seven men: White takes the man Black just moved and reaches a position
// whose every reply the registers know as mated (AreAllBlackRepliesMatedByGlobalRegister gives
// 1). False at one ply remaining and above seven men.
[[nodiscard]] bool IsSmallMaterialNodeWithMateReply(TChessboard& node);

// ---- helpers ----------------------------------------------------------------------------------
// Black to move: every legal Black move (the pass of the one-colour mode included) is answered by
// mate in one or IsMateInTwo; false when Black has no move and is not in check.
[[nodiscard]] bool AllBlackRepliesAllowMateInTwo(TChessboard& node);

}  // namespace tarnwick
