// Recognising the sea snake at the root: a Black piece that only shuttles between two squares while
// every other Black man is frozen, and a White king that can walk to the piece and lose a tempo on
// a triangle. The record found steers the candidate generator under SH_SEASNAKE; it only orders
// and narrows White's moves, so a key found under it is still searched to a real mate.
#pragma once

#include <array>
#include <map>
#include <vector>

#include "core/chessboard.h"
#include "engine/heuristics/seasnake/island_map.h"
#include "engine/heuristics/seasnake/sea_snake_compute.h"
#include "engine/heuristics/seasnake/sea_snake_plan.h"
#include "engine/state/sea_snake_record.h"

namespace tarnwick {

struct TSeaSnakeDetection {
    TSeaSnakeState m_record;     // void: no pattern
    TIslandMap m_island;         // the White king's island (route length 0 when none was asked)
    std::map<std::uint8_t, TSquareList> m_routes;  // the island's route cache
    TSeaSnakeLists m_lists;
    TGuardDutiesMap m_duties;
    TSeaSnakeRoute m_route;      // the king's walk while a bishop keeps a pin
    TSquareList m_blockedPawns;
    bool m_bRejected = false;    // a pattern was seen and then given up by the planning
};

// The detection on one node (White to move). The node is left as it was found. bStored: the
// pattern is the thread's record as the user gave it (its two pendulum squares kept, the Black men
// that do not fit it listed instead of ending the search for it); the candidate filters do not run.
[[nodiscard]] TSeaSnakeDetection DetectSeaSnake(TChessboard& node, bool bStored = false);

// The root rule of the detection: when a pattern is found, SH_SEASNAKE is set on the node and the
// record goes into the thread data. Nothing changes otherwise.
// When the root shows no pattern, the key-move search looks one or two moves deep.
void ApplySeaSnakeDetection(TChessboard& node);

// The sea snake the user gave in the heuristics dialog, at the root: the pendulum squares
// (aucSquares: pendulum square 2, where the piece stands; pendulum square 1; the approach square;
// the turn-back square, 255 when none) and the first moves after which it applies. With moves,
// they lead the root's list as found key moves do; without, the pattern is worked out from the
// given squares as the detection would (the approach and turn-back squares given stay). Nothing
// else of the root changes; SH_SEASNAKE is the caller's.
void ApplyGivenSeaSnake(TChessboard& node, const std::array<std::uint8_t, 4>& aucSquares, const std::vector<TMove>& vOnlyAfter);

// Writes a detection's record and lists into the node's thread data (a void record clears the
// lists and leaves the record as it was).
void StoreSeaSnakeDetection(TChessboard& node, const TSeaSnakeDetection& d);

// The Black pawns beside a Black bishop entombed by its own men (first such bishop per pawn).
[[nodiscard]] TSquareList CollectEntombedBishopPawns(const TChessboard& node) noexcept;

}  // namespace tarnwick
