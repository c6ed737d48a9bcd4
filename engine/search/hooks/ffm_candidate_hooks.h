// White's candidate lists of the forced-mate passes as the searches below their generators see
// them. The generators live above the search (engine/forcedmate); the reply scorers and the
// short reply-mate probe reach them through this table, filled by InstallFFMCandidateGenerators()
// at start-up. With no generator installed both dispatchers answer 0 and write nothing, which
// the callers read as "no candidate": they only order or narrow a heuristic pass, so a missing
// generator costs speed, never a wrong answer.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>

#include "core/chessboard.h"
#include "core/types.h"

namespace tarnwick {

// (node, pass level 0-9, bVerify, list out, knight-cycle flag, list capacity) -> count written.
using TFFMCandidateGenerator = std::uint8_t (*)(TChessboard& node, int nLevel, bool bVerify, TMove* pList,
                                                bool bKnightCycle, std::size_t nCapacity);

struct TFFMCandidateHooks {
    // The early-exit form: empty exactly when the full list would be.
    std::atomic<TFFMCandidateGenerator> m_fnFirst{nullptr};
    // The full list of the level.
    std::atomic<TFFMCandidateGenerator> m_fnFull{nullptr};
};

[[nodiscard]] TFFMCandidateHooks& FFMCandidateHooks() noexcept;

inline constexpr std::size_t kFFMCandidateListCapacity = 248;

// Whether the thread's pass takes the verifying generators: VerifyHeuristics +1, or custom
// forced-mate settings in force.
[[nodiscard]] bool UsesVerifyingFFMGenerators(const TChessboard& node) noexcept;

// The reply scorers' question whether White keeps a candidate after a Black reply: the
// early-exit generator of the thread's FFMPassLevel (0 to 9; above that 0 and nothing written),
// the bVerify form as UsesVerifyingFFMGenerators says. bKnightCycle is read at levels 1 and 2.
// node: White to move, with search data.
[[nodiscard]] std::uint8_t DispatchFFMCandidateGenerator(TChessboard& node, TMove* pList, bool bKnightCycle,
                                                         std::size_t nCapacity = kFFMCandidateListCapacity);

// White's full candidate list at the thread's FFMPassLevel for the short reply-mate probe; the
// same choice of level and form, above level 9 an empty list.
[[nodiscard]] std::uint8_t GenerateFFMCandidatesAux(TChessboard& node, TMove* pList, bool bKnightCycle,
                                                    std::size_t nCapacity = kFFMCandidateListCapacity);

}  // namespace tarnwick
