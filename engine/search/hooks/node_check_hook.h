// The special-heuristics node check as the searches below its folder reach it. The check lives
// in engine/nodecheck, above the search and beside the heuristics; it installs itself here at
// start-up (InstallNodeCheck there). Without it installed nothing is rejected.
#pragma once

#include <cstdint>

#include "core/chessboard.h"
#include "core/types.h"

namespace tarnwick {

// The node after a Black reply (White to move); pReply the reply's record in the caller's list
// (may be null, and may get the check's marker bits). 0 passes; 1 rejects, 2 White is mated by
// the reply, 0xFF doubtful: a caller that asks for proof takes every non-zero answer as "White
// does not win here".
using TNodeCheckFn = std::uint8_t (*)(TChessboard& node, TMove* pReply);

void SetNodeCheckHook(TNodeCheckFn fn) noexcept;
// The installed check, or null.
[[nodiscard]] TNodeCheckFn NodeCheckHook() noexcept;

}  // namespace tarnwick
