// The level-thread spawners: one instance of SpawnLevelThreads (engine/threads/level_threads.h)
// for every FindMateLevel tuple, 729 in all. Each is the one spawner body with its own tuple, which
// it writes into the record of every level thread it starts; that tuple makes the thread run
// the same FindMateLevel instance on its share of the node's moves. The level searches include
// this header, so every call of a spawner links to the instance built here.
#pragma once

#include <array>
#include <cstddef>

#include "engine/threads/level_threads.h"

// X(P, V, L, T, D, Q) for every tuple: the grid of pass levels 0-9, verification +1, 0, -1,
// moves log 0 and 1, register on and off, depth cap on and off, quicker-mate depth 9, 11 and
// 32767 (720 tuples), then the six top-node searches of the worker loops (pass level 2, depth
// -11 and -32767) and the three searches of the node check.
#define TARNWICK_SPAWN_Q(X, P, V, L, T, D) X(P, V, L, T, D, 9) X(P, V, L, T, D, 11) X(P, V, L, T, D, 32767)
#define TARNWICK_SPAWN_TD(X, P, V, L) \
    TARNWICK_SPAWN_Q(X, P, V, L, 1, 1) TARNWICK_SPAWN_Q(X, P, V, L, 1, 0) TARNWICK_SPAWN_Q(X, P, V, L, 0, 1) TARNWICK_SPAWN_Q(X, P, V, L, 0, 0)
#define TARNWICK_SPAWN_L(X, P, V) TARNWICK_SPAWN_TD(X, P, V, 0) TARNWICK_SPAWN_TD(X, P, V, 1)
#define TARNWICK_SPAWN_PASS(X, P) TARNWICK_SPAWN_L(X, P, 1) TARNWICK_SPAWN_L(X, P, 0) TARNWICK_SPAWN_L(X, P, -1)
#define TARNWICK_SPAWN_PASSES_0_3(X) \
    TARNWICK_SPAWN_PASS(X, 0) TARNWICK_SPAWN_PASS(X, 1) TARNWICK_SPAWN_PASS(X, 2) TARNWICK_SPAWN_PASS(X, 3)
#define TARNWICK_SPAWN_PASSES_4_6(X) TARNWICK_SPAWN_PASS(X, 4) TARNWICK_SPAWN_PASS(X, 5) TARNWICK_SPAWN_PASS(X, 6)
#define TARNWICK_SPAWN_PASSES_7_9(X) TARNWICK_SPAWN_PASS(X, 7) TARNWICK_SPAWN_PASS(X, 8) TARNWICK_SPAWN_PASS(X, 9)
#define TARNWICK_SPAWN_BESIDE_GRID(X)                                                                 \
    X(2, 1, 0, 1, 0, -11) X(2, 0, 0, 1, 0, -11) X(2, -1, 0, 1, 0, -11) X(2, 1, 0, 1, 0, -32767)       \
    X(2, 0, 0, 1, 0, -32767) X(2, -1, 0, 1, 0, -32767) X(0, 0, 0, 1, 1, 0) X(3, 0, 0, 1, 1, 0) \
    X(3, 0, 0, 1, 0, 3)
#define TARNWICK_FOR_EACH_LEVEL_TUPLE(X) \
    TARNWICK_SPAWN_PASSES_0_3(X) TARNWICK_SPAWN_PASSES_4_6(X) TARNWICK_SPAWN_PASSES_7_9(X) TARNWICK_SPAWN_BESIDE_GRID(X)

namespace tarnwick {

#define TARNWICK_DECLARE_SPAWNER(P, V, L, T, D, Q) \
    extern template TSearchResult SpawnLevelThreads<P, V, L, T, D, Q>(TChessboard&, std::uint8_t, const TMove*);
TARNWICK_FOR_EACH_LEVEL_TUPLE(TARNWICK_DECLARE_SPAWNER)
#undef TARNWICK_DECLARE_SPAWNER

// The tuples of the spawner instances, in the order of TARNWICK_FOR_EACH_LEVEL_TUPLE.
#define TARNWICK_SPAWN_TUPLE(P, V, L, T, D, Q) TLevelTuple{P, V, L, T, D, Q},
inline constexpr std::array<TLevelTuple, 729> kLevelSpawnerTuples{{TARNWICK_FOR_EACH_LEVEL_TUPLE(TARNWICK_SPAWN_TUPLE)}};
#undef TARNWICK_SPAWN_TUPLE

// The spawners are exactly the level searches' tuples: each one a row of the tuple table, none twice.
[[nodiscard]] constexpr bool LevelSpawnersMatchTheTupleTable() noexcept {
    std::array<bool, kLevelTupleCount> aSeen{};
    for (const TLevelTuple& t : kLevelSpawnerTuples) {
        const int n = LevelTupleIndex(t);
        if (n < 0 || aSeen[std::size_t(n)]) return false;
        aSeen[std::size_t(n)] = true;
    }
    return kLevelSpawnerTuples.size() == kLevelTupleCount;
}
static_assert(LevelSpawnersMatchTheTupleTable());

}  // namespace tarnwick
