// Detection tests that search or make moves: a mate with the lone promoting Black pawn taken off,
// Black pawn pushes that White's bishops cover, and the capturable sole guard of a square next to
// the Black king. The node needs search data; it is left as it was.
#pragma once

#include "core/chessboard.h"
#include "core/types.h"

namespace tarnwick {

// More than 13 plies remain, the Black pawn on the lowest square stands on the 2nd rank more than
// two steps from its king and is Black's only pawn there, and with it removed White mates (plain
// mate check) while Black is not in check.
[[nodiscard]] bool IsMateWithoutPromotingBlackPawn(TChessboard& node);

// At least 16 plies, White bishops, three or more Black pawns and no Black man with a safe move:
// more than two Black pawns can only step onto squares a White bishop covers (none may capture).
[[nodiscard]] bool AreBlackPawnPushesCoveredByBishops(TChessboard& node);

// The lone White guard of a square next to the Black king that Black can win (see the cpp); its
// square is added to the list, which then holds one square. False when there is none.
bool FindCapturableSoleGuard(TChessboard& node, TSquareList& list) noexcept;

// A probe searches the position briefly (the reply-mate probe, which enforces the heuristics
// through the node check) under a trial heuristic set: true when Black found no defence. Without
// an installed reply probe, and when the run stops it, the probe answers "Black escaped", so no
// heuristic is committed on a probe that did not run.
//
// The answers are kept for one detection, keyed by (Heur, HeurParams): a probe asked again at the
// same or a smaller depth is answered from the cache. The detection empties it on entry.
void ResetDetectionProbeCache() noexcept;
// Probes the node's own Heur and HeurParams; nDepth 0 lets the position choose the depth (2 to
// 10 plies of look-ahead, even).
[[nodiscard]] bool ProbeHeuristicsCached(TChessboard& node, int nDepth);
// The depth a probe of the node chooses.
[[nodiscard]] int ChooseHeuristicsProbeDepth(TChessboard& node);
// Probes with Heur replaced by uHeur (the key figure kept beside the edge rule, below the root
// and at the root unless White's rook sweeps), the one-colour state off and the problem in safe
// mode; everything is restored before it returns.
[[nodiscard]] bool ProbeWithHeuristics(TChessboard& node, std::uint32_t uHeur, int nDepth = 0);
// The edge rule (with the promoted-queen rule when bPromotedQueen) probed under the given
// strictness; the thread's strictness flags are put back afterwards.
[[nodiscard]] bool ProbeKeepKingOnEdge(TChessboard& node, bool bStrict, bool bAlmostStrict, bool bPromotedQueen = false);
// The edge rule alone, strict and almost strict, six plies deep.
[[nodiscard]] bool ProbeStrictKeepKingOnEdge(TChessboard& node);

// Tests each guard-list entry (only nIndex unless 255) with a probe under SH_DONTLETFIGUREUNBLOCK
// (and the strict edge against a large Black force facing at most two minor White pieces); an
// entry whose probe fails is removed, and the heuristic goes when the list empties. Returns the
// number of entries removed.
int PruneDLFUSquaresByProbe(TChessboard& node, int nIndex);

// Every Black bishop, rook, queen and knight (AddBlackPawnsToDLFU: every Black pawn) in square
// order goes into the guard list as AddDLFUSquare takes it. Returns how many were added.
int AddBlackPiecesToDLFU(TChessboard& node);
int AddBlackPawnsToDLFU(TChessboard& node);

// Takes the two squares of the shuttling piece (pSquares, else the sea-snake record's squares
// while SH_SEASNAKE is on) off the guard list; the heuristic goes when the list empties.
void RemoveSeaSnakeSquaresFromDLFU(TChessboard& node, const std::uint8_t* pSquares = nullptr);

}  // namespace tarnwick
