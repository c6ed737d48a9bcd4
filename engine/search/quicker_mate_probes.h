// Quicker-mate probes of the light ordering (the analysis below the best-defence root): before a
// White node is searched with its full plies, it is searched with 1, 3, 5, ... plies up to a
// limit; the first depth that mates proves the node. A probe leaves the node, the problem's node
// and analysis counters and the thread's quicker-mate words as it found them.
#pragma once

#include <cstdint>

#include "core/chessboard.h"

namespace tarnwick {

// The probe with a fixed limit N (used when the problem's quicker-mate depth is in use;
// otherwise the limit is the node's plies - 2, and the plies themselves for one ply).
[[nodiscard]] bool LookForQuickerMateLight(TChessboard& node, int nLimit);
// The probe whose limit comes from the problem's quicker-mate depth or the automatic rule.
[[nodiscard]] bool LookForQuickerMateAutoLight(TChessboard& node);

// The automatic limit for the node (plies, Heur, traits and flag words); bOutermost: no other
// probe is open around this one.
[[nodiscard]] int AutomaticQuickerMateLimit(const TChessboard& node, bool bOutermost);

// The probe a Black node of the light ordering runs on the White node after a reply, chosen by
// the problem's quicker-mate depth (automatic by default) and the child's plies. True: the child
// is proved mated.
[[nodiscard]] bool ProbeQuickerMateLight(TChessboard& child);

}  // namespace tarnwick
