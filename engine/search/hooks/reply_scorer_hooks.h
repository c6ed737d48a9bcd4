// The Black reply scorers as the search reaches them. The scorers live in the move-ordering
// folder above the search; they are installed here at start-up (InstallReplyScorers there).
// Without an installed scorer, or with the scorers switched off, the Black node keeps every
// reply in its own checks-first order. A scorer only orders: it never drops a legal reply, and
// its negative answers are exact verdicts the node passes on.
#pragma once

#include "core/chessboard.h"
#include "core/types.h"

namespace tarnwick {

// node: Black to move, in the thread's node stack (or a root with search data); the array holds
// the node's legal replies. Returns the number of replies to search, first in the array, or a
// verdict: -1 doubtful, -2 the node is not mated, -3 repetition (the thread's repetition entry at
// the node's plies raised); 1 with the first entry overwritten: the reply the heuristics reject.
// Whether the installed scorers are called unless a setting says otherwise.
inline constexpr bool kBlackReplyScorersDefault = true;

using TBlackReplyScorer = int (*)(TChessboard& node, int nCount, TMove* pMoves);

// The scorer of each Black-node form of the plain search: the model ordering and its moves-log
// twin, the light ordering and its moves-log twin. Null entries leave that form unscored.
struct TBlackReplyScorers {
    TBlackReplyScorer m_fnModel = nullptr;
    TBlackReplyScorer m_fnModelLog = nullptr;
    TBlackReplyScorer m_fnLight = nullptr;
    TBlackReplyScorer m_fnLightLog = nullptr;
    TBlackReplyScorer m_fnDefenceRoot = nullptr;     // the best-defence root: reports refutations
    TBlackReplyScorer m_fnDefenceRootLog = nullptr;  // its moves-log twin
    TBlackReplyScorer m_fnPlainCheck = nullptr;   // the short plain mate checks: light, no node check
};

void SetBlackReplyScorers(const TBlackReplyScorers& scorers) noexcept;
// Whether the search calls the installed scorers (set before searches start; tests and
// benchmarks compare both). The default is kBlackReplyScorersDefault.
void SetBlackReplyScorersEnabled(bool bOn) noexcept;
[[nodiscard]] bool AreBlackReplyScorersEnabled() noexcept;
// The scorer the Black node of the given form calls now: null when none is installed or the
// scorers are off.
[[nodiscard]] TBlackReplyScorer BlackReplyScorerFor(bool bLight, bool bLogMoves) noexcept;
[[nodiscard]] TBlackReplyScorer BlackReplyScorerForDefenceRoot(bool bLogMoves = false) noexcept;
[[nodiscard]] TBlackReplyScorer BlackReplyScorerForPlainCheck() noexcept;

}  // namespace tarnwick
