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

// A probe searches the position briefly under a trial heuristic set. It needs the node check
// that enforces the heuristics; until the search has one, every probe answers "Black escaped",
// as a stopped probe does, so no probed heuristic is ever committed.
[[nodiscard]] inline bool ProbeWithHeuristics(TChessboard&, std::uint32_t) noexcept { return false; }

// Tests each guard-list entry (only nIndex unless 255) with a probe under SH_DONTLETFIGUREUNBLOCK
// (and the strict edge against a large Black force facing at most two minor White pieces); an
// entry whose probe fails is removed, and the heuristic goes when the list empties. Returns the
// number of entries removed. While probes answer "escaped" every tested entry goes.
int PruneDLFUSquaresByProbe(TChessboard& node, int nIndex);

// Every Black bishop, rook, queen and knight (AddBlackPawnsToDLFU: every Black pawn) in square
// order goes into the guard list as AddDLFUSquare takes it. Returns how many were added.
int AddBlackPiecesToDLFU(TChessboard& node);
int AddBlackPawnsToDLFU(TChessboard& node);

// Takes the two squares of the shuttling piece (pSquares, else the sea-snake record's squares
// while SH_SEASNAKE is on) off the guard list; the heuristic goes when the list empties.
void RemoveSeaSnakeSquaresFromDLFU(TChessboard& node, const std::uint8_t* pSquares = nullptr);

}  // namespace tarnwick
