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
#include "engine/search/shortcuts/reply_probe_driver.h"

namespace tarnwick {

[[nodiscard]] TReplyProbeResult ReplyMateProbeWhite(TChessboard& node, std::uint16_t d);
[[nodiscard]] TReplyProbeResult ReplyMateProbeBlack(TChessboard& node, std::uint16_t d);
// White's list at a probe node of depth d comes from the forced-mate pass's candidate generator
// (GenerateFFMCandidatesAux) rather than from every White move: SH_FINDFORCEDMATE in force, the
// pass not preliminary, and d at least FFMPassLevel - 2.
[[nodiscard]] bool UsesFFMCandidatesInProbe(const TChessboard& node, std::uint16_t d) noexcept;
// 1 a mate is known (or found by the mate-in-one / mate-in-two shortcuts from depth 6), 0 the
// main store knows no mate within the plies, 254 nothing known.
[[nodiscard]] std::uint8_t FindNodeInTempRegister(TChessboard& node, std::uint16_t d);

// Installs the probe into the search's driver (start-up, before searches run).
void InstallReplyMateProbe() noexcept;

// The probe series of the Black reply scorer, after its cut. First each kept reply but the first
// is made and probed through the gate; then, in deep nodes outside the searches that restrict
// White's play, a second series probes deeper (from two plies beyond the gate's last depth to 6,
// or 8 with more than 20 plies left): every kept reply when the line was forcing, else the
// replies that take an officer, promote or land on a guarded figure's square. A verdict ends the
// scoring with -v (for 3 after the repetition entry is copied up). Returns 0 when no verdict
// came. The node is Black to move.
[[nodiscard]] int RunReplyProbeSeries(TChessboard& node, int nKept, TMove* pMoves);

// The second series' parts, for tests. Minor-piece mode: White has no rook or queen, at most two
// minor men, and SH_ASSERTBLACKKINGSURROUNDED is on.
[[nodiscard]] bool IsMinorPieceProbeMode(const TChessboard& node) noexcept;
// The series runs at all: more than 13 plies left, no White scorer under way, none of the
// heuristics that bend White's play, and under SH_FINDFORCEDMATE only in a verifying pass.
[[nodiscard]] bool SecondProbeSeriesRuns(const TChessboard& node) noexcept;
// Every kept reply is probed: few heavy men early in the line, or Black's last move took (an
// officer; in minor-piece mode also a pawn just below a Black king with a flight) or promoted, or
// Black's move before took so and White's answer checked.
[[nodiscard]] bool SecondProbeSeriesForcing(TChessboard& node) noexcept;
// child (the node after one kept reply) is probed.
[[nodiscard]] bool SecondProbeSeriesProbesReply(const TChessboard& node, const TChessboard& child,
                                                bool bForcing) noexcept;

}  // namespace tarnwick
