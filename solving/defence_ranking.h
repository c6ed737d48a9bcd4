// The best defence of a lost position as a problem's reader sees it: among the replies that hold
// out longest, the one that leaves White the fewest ways to mate. Each reply is tried at the
// mate length found: White's mating first moves after it are counted (a line in which White's
// mating move is unique at every step counts as none), the fewest win, and a reply after which
// White's only mate is the threat is listed after the others, behind " | ".
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <vector>

#include "core/chessboard.h"
#include "core/types.h"
#include "solving/longest_defence.h"

namespace tarnwick {

class TChessProblem;

// White to move at the position: every first move of White that mates within nPlies (odd), in
// any order, or with bTwoAreEnough the first two found (whether the mate is unique is all that
// is asked); nothing when the search was stopped or failed.
using TMatingMovesSearch =
    std::function<std::optional<std::vector<TMove>>(const TChessboard& position, int nPlies, bool bTwoAreEnough)>;

struct TDefenceRecord {
    TMove m_move{};
    bool m_bThreat = false;   // White's only mating first move after it is the threat
};

struct TTrialOutcome {
    std::vector<TDefenceRecord> m_vRecords;   // the equally best, those avoiding the threat first
    std::optional<TMove> m_chosen;            // none when no stage chose one
    int m_nStages = 0;                        // the stages that ran
};

// The trial search stopped (a stop asked for at the start of a trial, or during one).
struct TTrialStopped {};
// A trial's search failed (it ended neither complete nor stopped): what it would have counted
// is not known, so no ranking is.
struct TTrialFailed {};

// Black to move at node; nPlies (odd) the length of White's mate to try each reply at. The
// replies are taken in generation order, in stages 1, 3, 5, ... below nPlies (one stage when it
// is 1): a stage skips the replies White mates in one, and, while it is at most 3 (5), those
// mated in two (three) moves when the mate tried is longer; each other reply is searched, and a
// reply not mated within nPlies ends the stage without a choice (the next one skips less).
// fnCandidate (may be empty) names what the run knows: the replies it refuses lose sooner and are
// skipped, those it accepts hold out to the length tried and need no quick skip.
// Throws TTrialStopped when *pStop is raised at the start of a trial or stops one, and
// TTrialFailed when a trial's search fails.
[[nodiscard]] TTrialOutcome FindBestDefenceBySearch(const TChessboard& node, int nPlies,
                                                    const std::optional<TMove>& threat,
                                                    const TMatingMovesSearch& fnSearch,
                                                    const std::atomic<bool>* pStop,
                                                    const std::function<bool(const TMove&)>& fnCandidate = {});

// White to move at node with nPlies to mate in: after White's move some Black reply leaves White
// a single mating move, and so on down to the mate (HasDualFreeLine of the position after it).
[[nodiscard]] bool IsDualFreeAfterMove(const TChessboard& node, const TMove& move, int nPlies,
                                       const TMatingMovesSearch& fnSearch, const std::atomic<bool>* pStop);
// Black to move at node, White mating within nPlies: some Black reply leaves White exactly one
// mating first move, and that move mates at once (one ply left) or is dual-free in its turn.
[[nodiscard]] bool HasDualFreeLine(const TChessboard& node, int nPlies, const TMatingMovesSearch& fnSearch,
                                   const std::atomic<bool>* pStop);

// The one threat of a position with Black to move (White's mate after a Black pass, the shortest
// length that has any, up to nine plies as the plies left allow): a move only when exactly one
// threatens.
[[nodiscard]] std::optional<TMove> SingleThreat(const TChessboard& node, const std::atomic<bool>* pStop);

// The trials are made for lost positions of at most 8 plies left (10 when every solution is
// asked for).
[[nodiscard]] bool RanksDefencesAt(int nPlies, bool bAllSolutions) noexcept;

// Ranks the longest defences of a lost position at node (Black to move) in place: longest's
// m_vBest becomes the equally best of the trials in generation order, those after which White's
// only mate is the threat after m_nSeparator; the first is played (a queen promotion before an
// under-promotion of the same pawn move). The order depends on the position alone, not on how
// the lengths were found. Nothing changes when the position is not ranked or the trials chose
// nothing; a trial stopped or failed leaves the order as it was and says so (m_eRanking).
void RankLongestDefences(const TChessboard& node, TLongestDefence& longest, bool bAllSolutions,
                         const TMatingMovesSearch& fnSearch, const std::atomic<bool>* pStop);

// Every reply at node is mated (defence, the problem the defence search ran on, proved it, or the
// register did): the replies that hold out longest (on what mates knows of them), the one reply
// that escapes every short mate, and the ranking of the trials. fnTrials (may be empty) is told
// when the trials begin. Both programs name a lost position's defence by it.
[[nodiscard]] TLongestDefence ChooseLostPositionDefence(TChessProblem& defence, const TChessboard& node,
                                                        TReplyMates& mates, bool bAllSolutions,
                                                        const std::atomic<bool>* pStop,
                                                        const std::function<void()>& fnTrials = {});

// The longest defences known (longest: by the search of mates, or exactly by the tables): the one
// reply that escapes every short mate, and the ranking of the trials, as for
// ChooseLostPositionDefence, so that the list named does not depend on how the lengths were
// found. mates: the node's replies, every one mated (TakeAllMated).
void RankLostPositionDefence(TChessProblem& defence, const TChessboard& node, TReplyMates& mates,
                             TLongestDefence& longest, bool bAllSolutions, const std::atomic<bool>* pStop,
                             const std::function<void()>& fnTrials = {});

// The defences of a lost position in the order the report names them and the first is played:
// the ranked order; unranked, the one reply that escapes every short mate first when it is one
// of them, else a queen promotion before an under-promotion of the same pawn move.
[[nodiscard]] std::vector<TMove> DefencesInReportOrder(const TLongestDefence& longest);

}  // namespace tarnwick
