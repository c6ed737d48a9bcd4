// The preparation of White's first moves at the root of a mate search: each first move is tried
// once to count Black's answers, and the moves are ordered so that those after which Black has
// few answers come first (the answer-count order). The order never changes an answer: every move
// that can be a key stays in the list; only moves that cannot mate (illegal ones, and moves that
// stalemate Black) leave it.
#pragma once

#include <cstdint>
#include <vector>

#include "core/chessboard.h"
#include "core/heuristic_rules.h"
#include "core/types.h"
#include "engine/search/stores/table_probe.h"
#include "engine/state/move_list_utils.h"
#include "engine/state/white_move_trial_record.h"

namespace tarnwick {

// White to move at the root. Rewrites the list in place (filtered, ordered, score byte = ordering
// key, bit 0x80 of the promotion byte on moves whose key is below 2) and returns the new count.
// *pProvenKeys is the number of leading moves already proved to mate (always 0 until a scorer of
// White's moves proves any). A lone Black king against king and bishops of one square colour
// returns 0: White cannot mate.
[[nodiscard]] int PrepareFirstMoves(TChessboard& node, int nCount, TMove* pMoves, int* pProvenKeys);

// The order in which the road without special heuristics would take the root's first moves: the
// preparation above run with the detection off for this problem (as `--heuristics off` runs it),
// on a copy of the list. The root's heuristics, traits and line state, and the problem's
// remembered zugzwang positions, are as they were after it; the real preparation follows. The
// searches without heuristics of the default road take the first moves in this order: in a bare
// ending the order under heuristics can cost the search without them many times its work (a
// king's step first, whose tree the pawn's advance would have stored for it).
[[nodiscard]] std::vector<TMove> OrderFirstMovesWithoutHeuristics(TChessboard& node, int nCount, const TMove* pMoves);

// Whether a root takes that order: a root of the run's start (no later position) on the default
// road (the detection on and the pass without heuristics after the passes under them) with at
// most five men, where the road's budget runs (engine/state/road_budget.h).
[[nodiscard]] bool TakesOrderWithoutHeuristics(const TChessboard& root) noexcept;

// Whether the road's budget runs for a root whose passes under heuristics the pass without them
// follows: at most five men, and heuristics chosen or the detection on (a root it left without
// any has its pass under them all the same, whose "no mate" is not final either; the road
// without heuristics has none).
[[nodiscard]] bool IsRoadBudgetRoot(const TChessboard& root, const TChessProblem& problem) noexcept;

// Some ordering layer orders the thread's searches (engine/state/ordering_layers.h): the scorer of
// White's moves or its route, the scorers of Black's replies or the quicker-mate ladder is on, and
// the thread does not hold them off.
[[nodiscard]] bool AreOrderingLayersInUse() noexcept;

// The indices of the list's moves in that order (the moves it lacks after them, in list order).
[[nodiscard]] std::vector<int> IndicesInOrder(const std::vector<TMove>& vOrder, const TMove* pMoves, int nCount);

// The trial of one first move (the move ordering's single-position trial, installed at start-up
// by InstallMoveOrdering): the score, -1 for a refused move, and the record filled.
using TFirstMoveTrial = std::uint16_t (*)(TChessboard& node, TWhiteMoveTrialRecord& record, bool bShallow,
                                         bool bCountUnpinnedPieces);
void SetFirstMoveTrial(TFirstMoveTrial fnTrial) noexcept;
[[nodiscard]] TFirstMoveTrial InstalledFirstMoveTrial() noexcept;
// Whether the preparation runs the installed trial (on by default); off, or with no trial
// installed, the preparation counts Black's legal answers to each move instead, as it does for
// every key of a problem of up to six moves and ten men at its own root. Set before searches
// start.
void SetFirstMoveTrialEnabled(bool bOn) noexcept;
[[nodiscard]] bool IsFirstMoveTrialEnabled() noexcept;
[[nodiscard]] bool IsFirstMoveTrialInUse() noexcept;

// For the ordering of a root's first moves, at every thread count: no table is read (the order is
// the one the search takes without tables on the disk, so that a key the tables prove comes no
// further forward), and the root's precalculated-data bit, which the ordering's own admission
// tests would clear meanwhile, is given back as it was for the passes that follow.
class TOrderWithoutTables {
public:
    explicit TOrderWithoutTables(TChessboard& root) noexcept
        : m_root(root), m_uCoverage(std::uint16_t(root.m_shPositionTraits & TRAIT_PRECALCULATED_DATA)) {}
    ~TOrderWithoutTables() {
        m_root.m_shPositionTraits = std::uint16_t((m_root.m_shPositionTraits & ~TRAIT_PRECALCULATED_DATA) | m_uCoverage);
    }
    TOrderWithoutTables(const TOrderWithoutTables&) = delete;
    TOrderWithoutTables& operator=(const TOrderWithoutTables&) = delete;

private:
    TNoTablesScope m_noTables;
    TChessboard& m_root;
    std::uint16_t m_uCoverage;
};

// The proof probe of the root of a solve (the capture-knight probe of the move ordering,
// installed at start-up by InstallMoveOrdering): true with the proven first move in *pMove.
using TRootProofProbe = bool (*)(TChessboard& root, TMove* pMove);
void SetRootProofProbe(TRootProofProbe fnProbe) noexcept;

// The root's proof probe around the ordering of its first moves, whatever orders them (the
// preparation, the scorer, checks first) and at every thread count: Run() probes once, after
// the root's heuristics are chosen, and holds the probe off for the rest of the scope so that a
// scorer the ordering calls does not probe again; PutProvenFirst() then moves the proven move
// to the front. The proof only orders: the passes still prove every key.
class TRootProofProbeScope {
public:
    explicit TRootProofProbeScope(TChessboard& root) noexcept : m_root(root) {}
    ~TRootProofProbeScope();
    TRootProofProbeScope(const TRootProofProbeScope&) = delete;
    TRootProofProbeScope& operator=(const TRootProofProbeScope&) = delete;

    void Run();
    void PutProvenFirst(TMove* pMoves, int nCount) const noexcept;

private:
    TChessboard& m_root;
    TMove m_proven{};
    bool m_bProven = false;
    bool m_bHeld = false;
};

// Over the 24 squares within two files and two ranks of the Black king (its own square left out,
// squares off the board skipped): the sum of the Black (White) men other than the king that
// attack each square, in 8-bit arithmetic.
[[nodiscard]] std::uint8_t CountBlackGuardsNearBlackKing(const TChessboard& node) noexcept;
[[nodiscard]] std::uint8_t CountWhitePressureNearBlackKing(const TChessboard& node) noexcept;

// For a White rook or queen moving by the move and a count of at least 2: the count falls by a
// third of the reach the man gains (rises by a third of what it loses), never below 2.
void AdjustAnswerCountForMobility(TChessboard& node, const TMove& move, int& nCount);

// Puts the moves an online answer claims to win first: claimed mates within the node's plies by
// ascending length, then wins of unstated length, then moves of unknown value, then the rest;
// each group keeps its list order. Nothing is removed: the claim is outside input, and a claimed
// mate is a key only when the search proves it. Returns the count (unchanged).
[[nodiscard]] int KeepTablebaseWinningMoves(const TChessboard& node, TMove* pMoves, int nCount, const TTablebaseMoves& tb);

// King and bishops of one square colour against a lone king: no mate is possible.
[[nodiscard]] bool IsHopelessBishopEnding(const TChessboard& node) noexcept;

}  // namespace tarnwick
