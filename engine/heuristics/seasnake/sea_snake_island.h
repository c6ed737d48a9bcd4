// The White king's island in the sea snake when no bishop has to keep a pin: which of the two
// squares of the shuttling piece the king approaches, the square next to it the king has to reach,
// and the island map with the king's route from its turn-back square.
#pragma once

#include <cstdint>
#include <map>

#include "core/chessboard.h"
#include "core/types.h"
#include "engine/heuristics/seasnake/island_map.h"
#include "engine/state/sea_snake_record.h"
#include "registers/temporary/analysis_cache.h"

namespace tarnwick {

// Completes the record: the second square when missing, the approach square, the two squares
// swapped when the approach lies next to the piece's own square, the island map (with pCache the
// turn-back square too) and the route from the turn-back square to the approach square. No
// approach square, or a second square two Black men defend, voids the record. pRoutes, when
// given, receives the island's route cache; eTest is the island's reply test.
[[nodiscard]] TIslandMap BuildSeaSnakeIsland(TChessboard& node, TSeaSnakeState& record, const TSquareList& guards,
                                             const TSquareList& blockedPawns, const TSquareList& mateByCapture,
                                             TAnalysisCache* pCache,
                                             std::map<std::uint8_t, TSquareList>* pRoutes = nullptr,
                                             TIslandReplyTest eTest = TIslandReplyTest::A);

// The other square of the piece on nPiece: a square on its lines White cannot contest.
[[nodiscard]] std::uint8_t ChoosePendulumSquare(const TChessboard& node, int nPiece, const TSquareList& guards,
                                                const TSquareList& mateByCapture);

// A square next to one of the two squares that the White king can reach over squares it can hold
// and from which it attacks the shuttling piece; 255 none.
[[nodiscard]] std::uint8_t FindApproachSquare(TChessboard& node, int nP2, int nP1, const TSeaSnakeState& record);

// A square next to a Black man beside the Black king (no flight square for it) that only one White
// man attacks; 255 none.
[[nodiscard]] std::uint8_t FindApproachSquareNextToBlackMan(TChessboard& node);

// The square from which the White king makes a capture of the shuttling piece decisive (every
// Black reply mated within two), the one nearest the king; 255 none. The piece is put on its
// second square, then on its first; the node is left as it was found.
[[nodiscard]] std::uint8_t FindApproachSquareByCapture(TChessboard& node, const TSeaSnakeState& record);

}  // namespace tarnwick
