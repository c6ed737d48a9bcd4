// Spawner instances of the pass levels 0 to 3.
#include "engine/spawn/level_spawners.h"

namespace tarnwick {

#define TARNWICK_DEFINE_SPAWNER(P, V, L, T, D, Q) \
    template TSearchResult SpawnLevelThreads<P, V, L, T, D, Q>(TChessboard&, std::uint8_t, const TMove*);
TARNWICK_SPAWN_PASSES_0_3(TARNWICK_DEFINE_SPAWNER)

#undef TARNWICK_DEFINE_SPAWNER

}  // namespace tarnwick
