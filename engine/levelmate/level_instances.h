// The blocks of level-search instances the build compiles (see CMakeLists.txt): each returns the
// addresses of its 24 grid rows; the nine rows off the grid come from one further block.
#pragma once

#include <cstddef>

#include "engine/threads/level_threads.h"

namespace tarnwick::levelmate::detail {

inline constexpr std::size_t kLevelBlockRows = 24;
static_assert(kLevelBlockRows * 30 == kLevelGridRows);

#define TARNWICK_LEVEL_BLOCKS_OF_PASS(P)                                   \
    const TFindMateLevelFn* LevelInstanceBlock_##P##_0() noexcept;        \
    const TFindMateLevelFn* LevelInstanceBlock_##P##_1() noexcept;        \
    const TFindMateLevelFn* LevelInstanceBlock_##P##_2() noexcept;
TARNWICK_LEVEL_BLOCKS_OF_PASS(0)
TARNWICK_LEVEL_BLOCKS_OF_PASS(1)
TARNWICK_LEVEL_BLOCKS_OF_PASS(2)
TARNWICK_LEVEL_BLOCKS_OF_PASS(3)
TARNWICK_LEVEL_BLOCKS_OF_PASS(4)
TARNWICK_LEVEL_BLOCKS_OF_PASS(5)
TARNWICK_LEVEL_BLOCKS_OF_PASS(6)
TARNWICK_LEVEL_BLOCKS_OF_PASS(7)
TARNWICK_LEVEL_BLOCKS_OF_PASS(8)
TARNWICK_LEVEL_BLOCKS_OF_PASS(9)
#undef TARNWICK_LEVEL_BLOCKS_OF_PASS

// Rows 720-728.
const TFindMateLevelFn* LevelInstanceSpecialBlock() noexcept;

}  // namespace tarnwick::levelmate::detail
