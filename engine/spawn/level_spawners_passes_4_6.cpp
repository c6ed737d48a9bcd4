// Spawner instances of the pass levels 4 to 6.
#include "engine/spawn/level_spawners.h"

namespace tarnwick {

#define TARNWICK_DEFINE_SPAWNER(P, V, L, T, D, Q) \
    template TSearchResult SpawnLevelThreads<P, V, L, T, D, Q>(TChessboard&, std::uint8_t, const TMove*);
TARNWICK_SPAWN_PASSES_4_6(TARNWICK_DEFINE_SPAWNER)

#undef TARNWICK_DEFINE_SPAWNER

}  // namespace tarnwick
