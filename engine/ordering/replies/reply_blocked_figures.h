// Blocked Black figures and the replies that let them loose. The thread keeps two lists: the
// guarded figures SH_DONTLETFIGUREUNBLOCK holds (each node follows them in DLFUSquares) and the
// figures the analysis of the Black king's area found blocked at the root. A reply that opens a
// way for one of them is a real defence and goes forward in the order.
#pragma once

#include <cstdint>

#include "core/chessboard.h"
#include "engine/ordering/replies/reply_scoring_probes.h"

namespace tarnwick {

// The square holds one of the node's guarded figures (SH_DONTLETFIGUREUNBLOCK on, entry in force).
[[nodiscard]] inline bool IsDLFUSquare(const TChessboard& node, int nSq) noexcept {
    return FindDLFUIndexForSquare(node, nSq) != 255;
}

// Black-to-move node before the reply nFrom -> nTo: 0 the reply frees no root-blocked figure that
// is not guarded anyway, 1 such a figure gains the square nFrom only, 2 it gains more. Needs
// search data; reads only.
[[nodiscard]] std::uint8_t CheckMoveAgainstBlockedFigureList(const TChessboard& node, int nFrom, int nTo) noexcept;

// Black-to-move node before the reply nFrom -> nTo: a guarded figure still hemmed in that the
// reply sets going: 2 when it gains more than the square nFrom, 1 when only that square, 0 none.
[[nodiscard]] std::uint8_t HasMobileDLFUFigure(const TChessboard& node, int nFrom, int nTo) noexcept;

// Node after a reply landing on nTo (White to move): a guarded figure still hemmed in (fewer than
// two free directions), listed near nTo, reaches nTo and could go on beyond it. Reads only.
[[nodiscard]] bool CheckBoardAgainstDLFUList(const TChessboard& node, int nFrom, int nTo) noexcept;

// The same after the node's guarded squares follow its last move (the entry on the move's origin
// takes its target; the change stays in the node): 1 or 0.
[[nodiscard]] std::uint8_t CheckBoardAgainstDLFUListAfterMove(TChessboard& node, int nFrom, int nTo) noexcept;

}  // namespace tarnwick

namespace tarnwick {

// The full scorers' guarded-figure term of a reply nFrom -> nTo (node before it, child after it),
// added to the primary score while uHeur (the node's heuristics; under the forced-mate restriction
// the ones it saved) holds SH_DONTLETFIGUREUNBLOCK and more than 2 plies remain:
// minus twice the guarded figure the reply sets going (less for an under-promotion), minus the
// root-blocked figure it frees (within 9 plies of the root), plus the guarded
// figure that reaches the landing square, and a guarded figure that moved and is nearly stuck
// comes earlier. bFollowLastMove: the child's guarded squares have not followed the reply yet.
[[nodiscard]] int RateGuardedFigureReply(const TChessboard& node, TChessboard& child, const TMove& reply,
                                         std::uint8_t ucCaptured, std::uint32_t uHeur, bool bFollowLastMove) noexcept;

// The key-square rule of the guarded-figure term, a change of the fine score: in a root the
// detection marked for a White king march (NODE_FLAG_WHITE_KING_MARCH) with SH_KEYSQUARE in uHeur
// (and SH_DONTLETFIGUREUNBLOCK, more than 2 plies left), a reply by the Black king, by a guarded
// figure, or by a pawn within three king steps of its king comes earlier (-6). Not in the scorer's
// reduced mode.
[[nodiscard]] int KeySquareGuardedFigureTerm(const TChessboard& node, const TMove& reply, std::uint32_t uHeur,
                                             bool bReduced) noexcept;

// The White king's approach in a king-march root, a change of the primary score: under the same
// conditions as the key-square rule but without SH_KEYSQUARE, a reply after which the White king
// finds no approach step toward the Black king (the route search installed for the White scorer,
// bit 0x80 of its answer) comes earlier (-4); one that leaves the Black king boxed in
// (TestBlackKingBox within three steps) later (+2). Without an installed route search only the box
// counts.
[[nodiscard]] int KingApproachGuardedFigureTerm(const TChessboard& node, TChessboard& child, std::uint32_t uHeur,
                                                bool bReduced);

}  // namespace tarnwick
