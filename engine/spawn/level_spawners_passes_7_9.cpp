// Spawner instances of the pass levels 7 to 9 and of the tuples beside the grid.
#include "engine/spawn/level_spawners.h"

namespace tarnwick {

#define TARNWICK_DEFINE_SPAWNER(P, V, L, T, D, Q) \
    template TSearchResult SpawnLevelThreads<P, V, L, T, D, Q>(TChessboard&, std::uint8_t, const TMove*);
TARNWICK_SPAWN_PASSES_7_9(TARNWICK_DEFINE_SPAWNER)
TARNWICK_SPAWN_BESIDE_GRID(TARNWICK_DEFINE_SPAWNER)
#undef TARNWICK_DEFINE_SPAWNER

}  // namespace tarnwick
