// The engine's families join the search through hook tables of the folders below them. Every
// program (the command line, the window, the benchmarks) installs them alike at start-up, so a
// problem is solved the same way wherever it is run.
//
// The road a solve takes is the set of engine layers switched on. The default road has every
// layer on: the special heuristics chosen at the root with their relaxation down to the
// exhaustive pass (and the node check they bring), the forced-mate passes the choice asks for,
// the scorer of White's lists with its trial-based route, the Black reply scorers, the trial of
// the first moves and the quicker-mate ladder of the Black nodes. The plain road has them all
// off: the exhaustive search alone. A layer only orders, prunes under heuristics or proves
// sooner: keys are proved against every reply on either road, and "no solution" comes only from
// the exhaustive pass.
#pragma once

namespace tarnwick {

// Installs every family once; further calls change nothing (the road is left as it is).
void InstallEngineFamilies();

struct TEngineRoad {
    bool m_bHeuristics = true;       // the root's special heuristics, their relaxation, the node check
    bool m_bForcedMatePasses = true; // the forced-mate passes the choice of heuristics asks for
    bool m_bWhiteScorer = true;      // the general scorer of White's lists
    bool m_bSpecialScorer = true;    // the scorer's trial-based route in endings with few officers
    bool m_bReplyScorers = true;     // the scorers of Black's replies
    bool m_bMoveTrial = true;        // the trial of each first move ordering the root's list
    bool m_bQuickerMates = true;     // the Black nodes' quicker-mate ladder (off: mate in one only)

    [[nodiscard]] static constexpr TEngineRoad Plain() noexcept {
        return {false, false, false, false, false, false, false};
    }
    friend constexpr bool operator==(const TEngineRoad&, const TEngineRoad&) = default;
};

// Sets every layer's switch (process-wide; before searches start).
void SetEngineRoad(const TEngineRoad& road) noexcept;
// The switches as they stand.
[[nodiscard]] TEngineRoad CurrentEngineRoad() noexcept;

}  // namespace tarnwick
