// The scorer of White's candidate lists as the search reaches it. The scorer lives in the
// move-ordering folder above the search and is installed at start-up (InstallWhiteMoveScorer
// there). Without an installed scorer, or with the scorer switched off, White's lists keep the
// search's own checks-first order.
#pragma once

#include <cstdint>

#include "core/chessboard.h"
#include "core/types.h"

namespace tarnwick {

// Whether the installed scorer is called unless a setting says otherwise.
inline constexpr bool kWhiteMoveScorerDefault = true;

// node: White to move, with search data; pMoves holds nCount candidates. Scores and reorders
// them in place and returns how many to try (refused moves lie behind that count). The int
// behind pMateFound and the byte behind pProvedCount are set to 0 and raised only by proofs.
using TWhiteMoveScorer = int (*)(TChessboard& node, int nCount, TMove* pMoves, int* pMateFound,
                                 std::uint8_t* pProvedCount, bool bFewPliesLeft, std::uint8_t* pDynamicDLFUApplied);

void SetWhiteMoveScorer(TWhiteMoveScorer fnScorer) noexcept;
// Whether the search calls the installed scorer (set before searches start; tests and
// benchmarks compare both). The default is kWhiteMoveScorerDefault.
void SetWhiteMoveScorerEnabled(bool bOn) noexcept;
[[nodiscard]] bool IsWhiteMoveScorerEnabled() noexcept;
// Whether the scorer's trial-based route is on (its own switch, SetCandidateScorerEnabled, sets
// this too): the search then calls the scorer even with the general scorer off.
void SetWhiteMoveScorerRouteEnabled(bool bOn) noexcept;
// The scorer the search calls now: null when none is installed or both the general scorer and
// its trial-based route are off.
[[nodiscard]] TWhiteMoveScorer WhiteMoveScorerInUse() noexcept;

}  // namespace tarnwick
