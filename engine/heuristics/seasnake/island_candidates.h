// White's candidate moves while the king walks over its island under the sea snake: the king's
// next step (with or without a lost tempo) and the ordering of the king's and the blocked pawns'
// moves. They only narrow and order White's moves under the heuristics; nothing here is a proof.
#pragma once

#include <array>
#include <cstdint>
#include <map>

#include "core/chessboard.h"
#include "core/types.h"
#include "engine/state/sea_snake_record.h"
#include "registers/temporary/analysis_cache.h"

namespace tarnwick {

// An island's route cache: per square, the only squares the king may take next from it.
using TIslandRoutes = std::map<std::uint8_t, TSquareList>;

// What the candidates read of an island: the map (1 or more: the king may use the square), the
// king's steps from each square to the approach square (-1 unknown), its first step (255) and the
// island's route cache (null: none).
struct TIslandTables {
    std::array<std::int8_t, 64> m_aIsland{};
    std::array<std::int8_t, 64> m_aDistance{};
    std::array<std::uint8_t, 64> m_aStep{};
    const TIslandRoutes* m_pRoutes = nullptr;
};

// Distances and first steps towards nApproach over the open squares of aIsland (the approach
// square counts as open), the king stepping from a square of the route cache only where its entry
// allows. A square outside the map gets its values from its open neighbours, so the king's own
// square is known even when the map closed it.
[[nodiscard]] TIslandTables BuildIslandTables(const std::array<std::int8_t, 64>& aIsland, int nApproach,
                                              const TIslandRoutes* pRoutes = nullptr);

// The Black pawns on the nRoute squares of pRoute or next to them, on open squares of the map,
// whose file below reaches an empty square or the White king over further Black pawns.
[[nodiscard]] TSquareList CollectIslandPawns(const TChessboard& node, const std::uint8_t* pRoute, int nRoute,
                                             const std::array<std::int8_t, 64>& aIsland);

// Whether the White king has to lose a tempo (1) or walks straight on (0); nStep receives its next
// square where one is known (left as it was otherwise), bPawnFlag whether a White pawn stands on
// the king's route. pTables null: only the parity of the plain distance decides. A Black pawn that
// can push into the island's route from the turn-back square (the thread's) makes the walk a
// tempo walk (1) unless the pendulum check flag is set: near the king's route a triangle is
// looked for, away from it the king heads for the first such pawn.
int ChooseIslandStep(const TChessboard& node, const TSeaSnakeState& record, const TIslandTables* pTables, int nPiece,
                     bool& bPawnFlag, std::uint8_t& nStep);

// The king steps between two squares over the map's open squares; 255 without a route.
[[nodiscard]] int IslandDistance(int nFrom, int nTo, const std::array<std::int8_t, 64>& aIsland) noexcept;

// Scores the moves (ascending: best first) and sorts them: towards the checkpoint and the
// approach square, onto the island, the chosen step first, king moves that win a race to a Black
// pawn on the island before them, pawn moves and captures of Black pawns by other men last.
// Returns nCount.
int ScoreIslandMoves(TChessboard& node, const TSeaSnakeState& record, int nCount, TMove* pMoves, int nCheckpoint,
                     int nApproach, int nStep, const std::array<std::int8_t, 64>& aIsland);

// The same order weighing the races against Black pawns on the island: a step onto the chosen
// square leads only for the king and only when the nearest pawn cannot win the race (the king's
// detour by it, against how far its push moves the tempo square); king moves that do not bring the
// king nearer a pawn, or towards a pawn whose push would catch the king, lose their lead.
int ScoreIslandMovesWithPawnRace(TChessboard& node, const TSeaSnakeState& record, int nCount, TMove* pMoves,
                                 int nCheckpoint, int nApproach, int nStep, const std::array<std::int8_t, 64>& aIsland);

// With the shuttling piece lifted, Black does not attack the square the king approaches through
// (the record's second square); the board is as it was afterwards.
[[nodiscard]] bool IsPendulumSquareFreeAfterLifting(TChessboard& node, const TSeaSnakeState& record) noexcept;

// The tracked pawns' moves kept back by the generator: captures (C) and pushes (P).
struct TIslandPawnMoves {
    const TMove* m_pCaptures = nullptr;
    int m_nCaptures = 0;
    const TMove* m_pPushes = nullptr;
    int m_nPushes = 0;
};

// The candidate list of the king's walk: the king's moves and the moves of the island's blocked
// pawns (or of the first White pawn above a square such a pawn has left), scored. An empty list
// when a stop or switch is pending for the thread. The nExtra moves of pExtra (winning captures
// found before) join the list unless it holds them already, and so do the pawn moves kept back:
// while the king has to lose a tempo the pushes lead (with the captures after them) unless the
// shuttling piece could check; otherwise the captures join, and the pushes that open a file.
// pIsland: the island of the node's position (null: the one the detection found at the root);
// pAnalysis: what its searches found (its route cache steers the king's steps, its turn-back
// square is the checkpoint while a tempo is lost; null: no route cache, the record's turn-back).
[[nodiscard]] int GenerateIslandCandidates(TChessboard& node, const TSeaSnakeState& record, int nPiece,
                                           const TMove* pExtra, int nExtra, TMove* pMoves,
                                           const TIslandPawnMoves& pawnMoves = {},
                                           const std::array<std::int8_t, 64>* pIsland = nullptr,
                                           const TAnalysisMap* pAnalysis = nullptr);

}  // namespace tarnwick
