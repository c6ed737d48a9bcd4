// The Black reply scorers: given a Black-to-move node and its legal replies, each reply is made
// on the node's child slot, rated, and the list sorted with the replies most likely to refute
// White's last move first. Scores only order: every legal reply is kept (the refused ones get
// 127 and are cut behind the kept ones), and a negative answer is given only when the node is
// decided exactly or by the rules of the active heuristics:
//   n >= 0  search the first n replies in array order
//   1       (after a reply that make-move accepted but the heuristics reject) that reply,
//           copied into the first entry, is searched alone
//   -1      doubtful (the heuristics narrowed the answer)
//   -2      not mated: a reply mates White, or the register knows a reply's position as not
//           mated
//   -3      repetition: a reply returns to an earlier position of the line; the thread's
//           repetition entry at the node's plies is raised to that position's plies
// With no heuristic in force (Heur 0) and in the exhaustive pass (search type 2) the answers are
// the count, -2 or -3 only.
//
// ScoreBlackReplies<bLogMoves, bCheckHeuristics, bReportRefutations>: bLogMoves writes moves-log
// lines before the verdict returns; bCheckHeuristics 0 (the forced-mate searches) restricts Heur
// to SH_FINDFORCEDMATE while scoring and never runs the node check; bReportRefutations (the
// best-defence search) goes on past a refuting reply instead of returning. There is no
// reporting instance without the node check.
//
// ScoreBlackRepliesLight<bLogMoves, bCheckHeuristics>: the cheaper scorer of the light
// ordering and the plain mate checks, with the same frame and answers (no -2).
#pragma once

#include "core/chessboard.h"
#include "core/types.h"

namespace tarnwick {

template <bool bLogMoves, bool bCheckHeuristics, bool bReportRefutations>
inline constexpr bool kIsBlackReplyScorerInstance = bCheckHeuristics || !bReportRefutations;

template <bool bLogMoves, bool bCheckHeuristics>
inline constexpr bool kIsLightBlackReplyScorerInstance = bCheckHeuristics || !bLogMoves;

// node: Black to move with search data; pMoves[0..nCount) its legal replies (a pass among them
// in one-colour play). The node is as it was on return; the thread's nesting counter, the node's
// Heur and HeurParams are back to their entry values on every return.
template <bool bLogMoves, bool bCheckHeuristics, bool bReportRefutations>
[[nodiscard]] int ScoreBlackReplies(TChessboard& node, int nCount, TMove* pMoves);

template <bool bLogMoves, bool bCheckHeuristics>
[[nodiscard]] int ScoreBlackRepliesLight(TChessboard& node, int nCount, TMove* pMoves);

extern template int ScoreBlackReplies<false, true, false>(TChessboard&, int, TMove*);
extern template int ScoreBlackReplies<true, true, false>(TChessboard&, int, TMove*);
extern template int ScoreBlackReplies<false, false, false>(TChessboard&, int, TMove*);
extern template int ScoreBlackReplies<true, false, false>(TChessboard&, int, TMove*);
extern template int ScoreBlackReplies<false, true, true>(TChessboard&, int, TMove*);
extern template int ScoreBlackReplies<true, true, true>(TChessboard&, int, TMove*);
extern template int ScoreBlackRepliesLight<false, false>(TChessboard&, int, TMove*);
extern template int ScoreBlackRepliesLight<false, true>(TChessboard&, int, TMove*);
extern template int ScoreBlackRepliesLight<true, true>(TChessboard&, int, TMove*);

// Installs the scorers into the plain search's Black nodes (model and light orderings, with
// their moves-log twins). Call once at start-up after InstallSearchEngine; repeat calls do
// nothing more. Whether the search calls them is SetBlackReplyScorersEnabled's setting.
void InstallReplyScorers();

}  // namespace tarnwick
