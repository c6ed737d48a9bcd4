// Zugzwang tests on the position after a White move: has Black a move that does not lose at once?
// (The threat tests, White's mate after a Black pass, are in engine/search/forcing_moves.h.)
//
// The node is not changed; children are byte copies on this thread's C++ stack, m_pParent set.
// A node with too few plies remaining for the question is asked on a copy with enough plies.
#pragma once

#include "core/chessboard.h"

namespace tarnwick {

// Black has a move that does not lose at once. White to move: asked after a White pass. Black to
// move: some man has a safe move (BlackManHasSafeMove); right after a White pass made while the
// White king was in check, any legal move counts, the checking man's included.
[[nodiscard]] bool BlackHasLegalMove(TChessboard& node);
// The Black man on nSq has a move (with bCapturesOnly: a capture, en passant included) after which
// the man is not lost to a profitable capture (as a quiet move or as the last moved man), White
// cannot take an uncovered Black queen, and White does not mate at once; a move after which White
// can no longer mate (255) counts too.
[[nodiscard]] bool BlackManHasSafeMove(TChessboard& node, int nSq, bool bCapturesOnly);
// The same without the test of the moved man left hanging.
[[nodiscard]] bool BlackManHasSafeMoveLenient(TChessboard& node, int nSq, bool bCapturesOnly);

// BlackManHasSafeMove in which a move that loses the man (or lets White take an uncovered queen)
// still counts when Black keeps a resource against every White move after it; a pawn push onto a
// square a White pawn covers, two White men take and only the Black king defends does not count.
[[nodiscard]] bool BlackManHasSafeMoveOrCounterplay(TChessboard& node, int nSq, bool bCapturesOnly);
// White to move: after every White move the Black king keeps a flight and a move that escapes
// mate in one, or Black can win material back at once (a White man or a promotion). True when
// White has no legal move.
[[nodiscard]] bool BlackKeepsResourceAfterEveryWhiteMove(TChessboard& node);

// After a Black move to an empty square: White wins material by taking the man that moved.
[[nodiscard]] bool IsQuietMoveEnPrise(TChessboard& node) noexcept;
// Black has exactly one queen, on a diagonal through the square its last move left, and White can
// take her without losing the taker at once (CanWhiteCaptureOn).
[[nodiscard]] bool CanWhiteTakeUncoveredBlackQueen(TChessboard& node) noexcept;

}  // namespace tarnwick
