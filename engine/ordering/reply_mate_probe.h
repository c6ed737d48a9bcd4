// The reply-mate probe: a short alternating search after one Black reply that looks for a Black
// defence it can prove within a few plies. Its two node functions recurse into each other; the
// Black node orders its replies with the Black reply scorer and, at the last level, asks the node
// check. The driver (deepening, gate) is the search's: engine/search/reply_probe_driver.h.
//
// What a result claims (see TReplyProbeResult): 2 only from plain-chess facts — stalemate, White
// checkmated, no White move at all, a table's verdict — reached against every White move of the
// full list. A reply that Black's make-move judges hopeless, a node-check rejection, a register
// answer, a repetition inside the probe, or a White list that the heuristics shortened give at
// most 1. Nothing is stored as a mate; a defence is stored as "no mate" only into the sub-register
// of the heuristics in force (never into the main store).
#pragma once

#include <cstdint>

#include "core/chessboard.h"
#include "engine/search/reply_probe_driver.h"

namespace tarnwick {

[[nodiscard]] TReplyProbeResult ReplyMateProbeWhite(TChessboard& node, std::uint16_t d);
[[nodiscard]] TReplyProbeResult ReplyMateProbeBlack(TChessboard& node, std::uint16_t d);
// 1 a mate is known (or found by the mate-in-one / mate-in-two shortcuts from depth 6), 0 the
// main store knows no mate within the plies, 254 nothing known.
[[nodiscard]] std::uint8_t FindNodeInTempRegister(TChessboard& node, std::uint16_t d);

// Installs the probe into the search's driver (start-up, before searches run).
void InstallReplyMateProbe() noexcept;

// The first probe series of the Black reply scorer, after its cut: each kept reply but the first
// is made and probed through the gate; a verdict ends the scoring with -v (for 3 after the
// repetition entry is copied up). Returns 0 when no verdict came. The node is Black to move.
[[nodiscard]] int RunReplyProbeSeries(TChessboard& node, int nKept, TMove* pMoves);

}  // namespace tarnwick
