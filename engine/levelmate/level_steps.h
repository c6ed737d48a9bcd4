// The steps of a level-search node that do not depend on the instance's tuple. The template in
// find_mate_level_impl.h strings them together; keeping them here means the 729 instances share
// one copy of this code and differ only in what their tuple switches.
#pragma once

#include <cstdint>

#include "core/chessboard.h"
#include "core/types.h"

namespace tarnwick::levelmate {

// The ply budget of a depth in White moves: 2 x depth - 1 in 16 bits (depth 0 bounds nothing).
[[nodiscard]] constexpr std::uint16_t PlyBudget(std::uint16_t nDepth) noexcept {
    return std::uint16_t(2u * nDepth - 1u);
}

// Mate within min(budget, remaining) plies when that is 3 or less: mate in one, else mate in
// two (on a 3-ply copy when the node has more plies).
[[nodiscard]] bool ShortHorizonMate(TChessboard& node, std::uint16_t nBudget);

// The one-colour marker: while a Black bishop is kept off the board, register keys see one on the
// first empty square of its colour. Without such a square the node has no valid key, and Placed()
// says so: the caller then neither probes nor stores.
class TLevelKeyMarker {
public:
    explicit TLevelKeyMarker(TChessboard& node) noexcept;
    ~TLevelKeyMarker();
    TLevelKeyMarker(const TLevelKeyMarker&) = delete;
    TLevelKeyMarker& operator=(const TLevelKeyMarker&) = delete;
    [[nodiscard]] bool KeyValid() const noexcept { return m_bKeyValid; }

private:
    TChessboard& m_node;
    int m_nSquare = -1;
    bool m_bKeyValid = true;
};

// The one-colour switch of a level node. In the pass under special heuristics, a node below the
// run's start (or any node of a later position) that qualifies goes on with Black's lone bishop
// lifted and White kept to its bishop's colour, as the full search's lines do; the key such a
// line proves is searched again with the bishop on the board before it is reported. The node is
// given back as it came (bishop, mode byte, HeurParams) when the scope ends.
class TLevelBishopLift {
public:
    explicit TLevelBishopLift(TChessboard& node) noexcept;
    ~TLevelBishopLift();
    TLevelBishopLift(const TLevelBishopLift&) = delete;
    TLevelBishopLift& operator=(const TLevelBishopLift&) = delete;
    [[nodiscard]] bool Lifted() const noexcept { return m_nSquare >= 0; }

private:
    TChessboard& m_node;
    std::uint32_t m_uHeurParams = 0;
    int m_nSquare = -1;
};
// Level nodes searched with the bishop lifted on this process since start (all threads; tests).
[[nodiscard]] std::uint64_t LevelBishopLiftCount() noexcept;

// The register's answer for the node within nPlies: 1 mate, 0 no mate, -1 go on searching.
// uHeurAtEntry: the node's Heur when the call began (a sub-register no-mate counts only while it
// held SH_FINDFORCEDMATE).
[[nodiscard]] int ProbeLevelRegister(TChessboard& node, std::uint16_t nPlies, std::uint32_t uHeurAtEntry);
// Stores the node as mate within nPlies under the store guard.
void StoreLevelMate(TChessboard& node, std::uint16_t nPlies);
// The plies a proved mate is stored with: min(remaining, bound), plus the additional moves a
// quicker-mate probe accepted.
[[nodiscard]] std::uint16_t LevelMateLength(const TChessboard& node, int nBound) noexcept;

struct TLevelRepetition {
    bool m_bRaiseByTwo = false;  // the node repeats an early position
    bool m_bRaiseByOne = false;  // its grandparent does
};
[[nodiscard]] TLevelRepetition LevelRepetitionFlags(const TChessboard& node) noexcept;

// The progress line of a node (low five bits of the plies 11, at 11 plies or 11 plies below the
// root).
void ReportLevelProgress(TChessboard& node);

// Runs the rung of the quicker-mate ladder with the node's special heuristics prepared for the
// verification mode V (-1, 0, +1); Heur and HeurParams are back on every path. Returns the mate
// length (plies) when the rung proved mate, else 0.
[[nodiscard]] int RunQuickerMateLadder(TChessboard& node, std::int16_t nQ, std::int8_t cVerify, std::uint16_t nBudget,
                                       const TLevelRepetition& rep);

// Black's replies at the child (bounded by nCapacity): the check evasions when Black is in check
// or bEvasionsOnly, else every man's moves and, in one-colour play (any of the states 1 to 3:
// a bishop lifted, by colour or shut in), the pass in the lifted bishop's place.
[[nodiscard]] int GenerateLevelReplies(TChessboard& child, bool bEvasionsOnly, TMove* pList, int nCapacity);

// The line from the root to x returns to an earlier position (reversible moves, Black's castling
// rights equal) whose plies are non-zero and within the problem's.
[[nodiscard]] bool IsLevelLineRepeated(const TChessboard& x) noexcept;

// The child depth after White's move: depth - 1, capped at 4 after a White queen move while fewer
// than 3 unlisted Black officers stand on inner squares (bCapTest).
[[nodiscard]] std::uint16_t ChildDepth(const TChessboard& node, const TChessboard& child, std::uint16_t nDepth,
                                       bool bCapTest) noexcept;

// After a failed recursion: the full search without SH_FINDFORCEDMATE (and then with the edge
// heuristics traded for the material guards) in thin endgames. True: the reply is mated.
// bLogMoves selects the moves-log twin of FindMate. Only a grandchild whose remaining plies lie
// within the child's budget is tried, so that a proof never exceeds the node's bound.
[[nodiscard]] bool FallbackProvesReply(const TChessboard& node, TChessboard& child, TChessboard& grandchild,
                                       std::uint16_t nChildDepth, bool bLogMoves);

// The conditions of a level split other than the depth and the tuple.
[[nodiscard]] bool LevelSplitAllowed(const TChessboard& node, std::uint8_t ucHandOverMode, int nLeft) noexcept;


// The Black officers and their blockers (the fallback's entry test): after White took a Black
// officer, Black has none left, or each is hemmed in by its own men that cannot move either.
[[nodiscard]] bool AreBlackPiecesGoneOrBlocked(TChessboard& child) noexcept;

}  // namespace tarnwick::levelmate
