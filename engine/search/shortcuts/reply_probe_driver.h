// The driver of the reply-mate probe: whether a position after a Black reply is worth probing,
// how deep, and the deepening loop. The probe itself (a short alternating search that looks for a
// Black defence it can prove) calls the Black reply scorer and the node check, so it lives in the
// move-ordering folder and is installed here at start-up; without it every probe answers 0.
//
// Results (TReplyProbeResult): 0 nothing proved; 1 Black defends, but the proof leans on the
// register, on a heuristic restriction of White's moves or on a repetition inside the probe;
// 2 Black defends in plain chess (stalemate, White mated, no White move, or a table verdict);
// 3 a repetition reaching above the node, or a stop for this thread. A scorer turns r into -r.
#pragma once

#include <cstdint>

#include "core/chessboard.h"

namespace tarnwick {

enum TReplyProbeResult : std::uint8_t {
    PROBE_NO_DEFENCE = 0,
    PROBE_DEFENCE_CONDITIONAL = 1,
    PROBE_DEFENCE = 2,
    PROBE_REPETITION_OR_STOP = 3,
};

// The probe's White node: White to move at node, d plies of look-ahead (even).
using TReplyProbeWhiteFn = TReplyProbeResult (*)(TChessboard& node, std::uint16_t d);
void SetReplyMateProbeWhite(TReplyProbeWhiteFn fn) noexcept;
[[nodiscard]] TReplyProbeWhiteFn ReplyMateProbeWhiteHook() noexcept;

// White to move (the node has search data). Probes at nFirst, nFirst + 2, ... up to nLast and
// returns the first non-zero result; 0 at once while a quicker-mate probe runs or when
// bTestMateFirst and White mates in one; at depth 6 it stops with 0 when White already mates in
// one or two. Counts its nesting in the thread's m_nReplyProbeNesting and records the outermost
// node in m_pReplyProbeRoot.
[[nodiscard]] TReplyProbeResult ReplyMateProbeDeepening(TChessboard& node, std::uint16_t nFirst,
                                                        std::uint16_t nLast, bool bTestMateFirst);

// The gate for a White-to-move node reached by one Black reply: 0 without probing when White
// mates in one, the root has fewer than 12 plies or the node fewer than 10, a quicker-mate or
// reply probe already runs, the one-colour mode is in states 1 or 2, or a loaded table judges the
// position; otherwise it picks the last depth from the root plies and the node's plies, keeps it
// in m_shReplyProbeDepth and runs the deepening from 2.
[[nodiscard]] TReplyProbeResult TryReplyMateProbe(TChessboard& node);
// The last depth the gate picks (the rule alone, for tests): nRoot root plies, nPlies the node's.
[[nodiscard]] std::uint16_t ReplyProbeLastDepth(const TChessboard& node, bool bBestDefence) noexcept;

}  // namespace tarnwick
