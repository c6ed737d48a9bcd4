#include "solving/defence_ranking.h"

#include <algorithm>
#include <bit>
#include <limits>

#include "core/types.h"
#include "problem/chess_problem.h"
#include "solving/short_mate_probes.h"
#include "solving/threats.h"
#include "solving/user_moves.h"

namespace tarnwick {

namespace {

bool StopAsked(const std::atomic<bool>* pStop) noexcept { return pStop && pStop->load(); }

// The position with exactly nPlies left (the searches and the checks read the plies off it).
TChessboard WithPlies(const TChessboard& position, int nPlies) {
    TChessboard c = position;
    c.m_nMoves = std::uint16_t(nPlies);
    return c;
}

// White's moves that mate at once (the first two with bTwoAreEnough): no search needed.
std::vector<TMove> MatesInOne(const TChessboard& position, bool bTwoAreEnough) {
    std::vector<TMove> vMates;
    TChessboard probe = PlainCopy(position);
    probe.m_nMoves = 1;
    if (!IsQuickMateWithin(probe, 1)) return vMates;
    for (const TMove& m : GuiLegalMoves(position)) {
        TChessboard after;
        if (MakeGuiMove(position, m, after) && IsCheckmated(after)) vMates.push_back(m);
        if (bTwoAreEnough && vMates.size() == 2) break;
    }
    return vMates;
}

// Every mating first move within nPlies. A search that did not end complete answers nothing: a
// stop ends the trials as stopped, any other end fails them (never read as "no mate" or "not
// unique").
std::vector<TMove> MatingMoves(const TChessboard& position, int nPlies, const TMatingMovesSearch& fnSearch,
                               const std::atomic<bool>* pStop, bool bTwoAreEnough = false) {
    if (StopAsked(pStop)) throw TTrialStopped{};
    if (nPlies == 1) return MatesInOne(position, bTwoAreEnough);
    std::optional<std::vector<TMove>> vKeys = fnSearch(WithPlies(position, nPlies), nPlies, bTwoAreEnough);
    if (!vKeys) {
        if (StopAsked(pStop)) throw TTrialStopped{};
        throw TTrialFailed{};
    }
    return std::move(*vKeys);
}

// The quick skips of a stage: the reply loses too fast to be a defence.
bool LosesTooFast(const TChessboard& after, int nPlies, int nStage) {
    const int nLeft = int(after.m_nMoves);
    if (nLeft > 1 && IsQuickMateWithin(after, 1)) return true;
    if (nPlies <= 1) return false;
    if (nStage == 1 && IsQuickMateWithin(after, 1)) return true;
    if (nStage <= 3 && nPlies > 3 && nLeft >= 3 && IsQuickMateWithin(after, 2)) return true;
    if (nStage <= 5 && nPlies > 5 && nLeft >= 5 && IsQuickMateWithin(after, 3)) return true;
    return false;
}

}  // namespace

bool IsDualFreeAfterMove(const TChessboard& node, const TMove& move, int nPlies, const TMatingMovesSearch& fnSearch,
                         const std::atomic<bool>* pStop) {
    if (nPlies < 2) return false;
    TChessboard after;
    if (!MakeGuiMove(node, move, after)) return false;
    return HasDualFreeLine(WithPlies(after, nPlies - 1), nPlies - 1, fnSearch, pStop);
}

bool HasDualFreeLine(const TChessboard& node, int nPlies, const TMatingMovesSearch& fnSearch,
                     const std::atomic<bool>* pStop) {
    if (nPlies < 2) return false;
    for (const TMove& reply : GuiLegalMoves(node)) {
        TChessboard after;
        if (!MakeGuiMove(node, reply, after)) continue;
        const int nLeft = nPlies - 1;
        const std::vector<TMove> vKeys = MatingMoves(after, nLeft, fnSearch, pStop, true);
        if (vKeys.size() != 1) continue;
        if (nLeft == 1 || IsDualFreeAfterMove(WithPlies(after, nLeft), vKeys.front(), nLeft, fnSearch, pStop))
            return true;
    }
    return false;
}

TTrialOutcome FindBestDefenceBySearch(const TChessboard& nodeIn, int nPlies, const std::optional<TMove>& threat,
                                      const TMatingMovesSearch& fnSearch, const std::atomic<bool>* pStop,
                                      const std::function<bool(const TMove&)>& fnCandidate) {
    TTrialOutcome outcome;
    const TChessboard node = PlainCopy(nodeIn);
    if (node.WhiteToMove() || nPlies < 1 || int(node.m_nMoves) < nPlies + 1) return outcome;
    const std::vector<TMove> vReplies = GuiLegalMoves(node);
    int nFewest = std::numeric_limits<int>::max();
    std::size_t nThreatHits = 0;
    for (int nStage = 1; nStage < nPlies || (nPlies == 1 && nStage == 1); nStage += 2) {
        ++outcome.m_nStages;
        outcome.m_chosen.reset();
        // First every reply's mating moves (a reply not mated ends the stage there), then the
        // counts: the dual-free rule is asked only where it can change the outcome.
        struct TTried {
            TMove m_reply;
            TChessboard m_after;
            std::vector<TMove> m_vKeys;
        };
        std::vector<TTried> vTried;
        bool bFailed = false;
        for (const TMove& reply : vReplies) {
            if (fnCandidate && !fnCandidate(reply)) continue;
            if (StopAsked(pStop)) throw TTrialStopped{};
            TChessboard after;
            if (!MakeGuiMove(node, reply, after)) continue;
            // A reply the run knows to hold out to the length tried escapes every skip but the
            // first: a mate in one with plies to spare is too fast whatever the length.
            if (fnCandidate ? nPlies == 1 && after.m_nMoves > 1 : LosesTooFast(after, nPlies, nStage)) continue;
            std::vector<TMove> vKeys = MatingMoves(after, nPlies, fnSearch, pStop);
            if (vKeys.empty()) {
                bFailed = true;
                break;
            }
            vTried.push_back(TTried{reply, after, std::move(vKeys)});
        }
        // A single reply left with one mating move is the best whether or not its line is
        // dual-free, unless an earlier stage's count of one or none still stands beside it.
        const std::size_t nSingles = std::size_t(
            std::count_if(vTried.begin(), vTried.end(), [](const TTried& t) { return t.m_vKeys.size() == 1; }));
        const bool bDualFreeDecides = nPlies >= 5 && (bFailed || nSingles > 1 || nFewest <= 1);
        for (TTried& t : vTried) {
            TDefenceRecord record{t.m_reply, threat && t.m_vKeys.size() == 1 && IsSameMove(t.m_vKeys.front(), *threat)};
            if (record.m_bThreat) ++nThreatHits;
            int nCount = int(t.m_vKeys.size());
            // A mate unique at every step of a line counts as none: the cleanest main line.
            if (nCount == 1 && bDualFreeDecides &&
                IsDualFreeAfterMove(WithPlies(t.m_after, nPlies), t.m_vKeys.front(), nPlies, fnSearch, pStop))
                nCount = 0;
            if (nCount < nFewest) {
                nFewest = nCount;
                outcome.m_chosen = t.m_reply;
                outcome.m_vRecords.clear();
                outcome.m_vRecords.push_back(record);
            } else if (nCount == nFewest) {
                outcome.m_vRecords.push_back(record);
            }
        }
        if (bFailed) {
            // Records and the fewest count stay: a later stage chooses only by a smaller count.
            outcome.m_chosen.reset();
            continue;
        }
        if (outcome.m_chosen) break;
    }
    if (!outcome.m_chosen) return outcome;
    if (nThreatHits > 0 &&
        std::any_of(outcome.m_vRecords.begin(), outcome.m_vRecords.end(), [](const TDefenceRecord& r) { return r.m_bThreat; })) {
        std::stable_partition(outcome.m_vRecords.begin(), outcome.m_vRecords.end(),
                              [](const TDefenceRecord& r) { return !r.m_bThreat; });
        outcome.m_chosen = outcome.m_vRecords.front().m_move;
    }
    return outcome;
}

std::optional<TMove> SingleThreat(const TChessboard& node, const std::atomic<bool>* pStop) {
    const int nLeft = int(node.m_nMoves);
    const int nPlies = nLeft >= 10 ? 9 : nLeft >= 8 ? 7 : nLeft >= 6 ? 5 : nLeft >= 4 ? 3 : 1;
    TThreatMap threats;
    (void)FindThreats(PlainCopy(node), nPlies, threats, pStop);
    if (threats.size() != 1 || threats.begin()->second.size() != 1) return std::nullopt;
    return threats.begin()->second.front().m_move;
}

bool RanksDefencesAt(int nPlies, bool bAllSolutions) noexcept {
    return nPlies >= 2 && (nPlies <= 8 || (nPlies == 10 && bAllSolutions));
}

void RankLongestDefences(const TChessboard& node, TLongestDefence& longest, bool bAllSolutions,
                         const TMatingMovesSearch& fnSearch, const std::atomic<bool>* pStop) {
    if (!RanksDefencesAt(int(node.m_nMoves), bAllSolutions) || !longest.m_bComplete || longest.m_nMateMoves <= 0 ||
        longest.m_vBest.empty())
        return;
    if (StopAsked(pStop)) {
        longest.m_eRankingEnd = TLongestDefence::TRankingEnd::Stopped;
        return;
    }
    const int nPlies = 2 * longest.m_nMateMoves - 1;
    TTrialOutcome trials;
    try {
        const std::optional<TMove> threat = SingleThreat(node, pStop);
        if (StopAsked(pStop)) throw TTrialStopped{};
        // The replies mated sooner than the longest lose too fast to be defences: the longest
        // defence's search proved it of every reply it does not list.
        const std::vector<TMove>& vLongest = longest.m_vBest;
        trials = FindBestDefenceBySearch(node, nPlies, threat, fnSearch, pStop, [&](const TMove& m) {
            return std::any_of(vLongest.begin(), vLongest.end(), [&](const TMove& b) { return IsSameMove(b, m); });
        });
    } catch (const TTrialStopped&) {
        longest.m_eRankingEnd = TLongestDefence::TRankingEnd::Stopped;
        return;
    } catch (const TTrialFailed&) {
        longest.m_eRankingEnd = TLongestDefence::TRankingEnd::Failed;
        return;
    }
    std::vector<TDefenceRecord>& vRecords = trials.m_vRecords;
    if (!trials.m_chosen || vRecords.empty()) return;
    // Of the best that avoid the threat, the first in generation order is played: what the
    // search worked on most would make the move played depend on how the lengths were found
    // (the tables find them without a search).
    if (vRecords.size() > 1) {
        // The queen promotion goes before an under-promotion of the same pawn move only when the
        // two are worth the same: one after which White's only mate is the threat stays behind
        // " | ", however the promotion is made.
        const std::uint8_t ucKind = vRecords.front().m_move.PromotionKind() & FIG_KIND_MASK;
        if (ucKind != 0 && ucKind != FIG_QUEEN) {
            const bool bThreat = vRecords.front().m_bThreat;
            std::vector<TMove> vMoves;
            for (const TDefenceRecord& r : vRecords)
                if (r.m_bThreat == bThreat) vMoves.push_back(r.m_move);
            PreferQueenPromotion(vMoves);
            // Only the first and one queen promotion change places: the flags follow their moves.
            for (std::size_t i = 1; i < vRecords.size(); ++i)
                if (vRecords[i].m_bThreat == bThreat && IsSameMove(vRecords[i].m_move, vMoves.front()))
                    std::swap(vRecords.front(), vRecords[i]);
        }
    }
    longest.m_vBest.clear();
    for (const TDefenceRecord& r : vRecords) longest.m_vBest.push_back(r.m_move);
    longest.m_nSeparator = std::size_t(std::count_if(vRecords.begin(), vRecords.end(),
                                                     [](const TDefenceRecord& r) { return !r.m_bThreat; }));
    longest.m_bRanked = true;
}

TLongestDefence ChooseLostPositionDefence(TChessProblem& defence, const TChessboard& node, TReplyMates& mates,
                                          bool bAllSolutions, const std::atomic<bool>* pStop,
                                          const std::function<void()>& fnTrials) {
    TLongestDefence longest = FindLongestDefence(mates);
    RankLostPositionDefence(defence, node, mates, longest, bAllSolutions, pStop, fnTrials);
    return longest;
}

void RankLostPositionDefence(TChessProblem& /*defence*/, const TChessboard& node, TReplyMates& mates,
                             TLongestDefence& longest, bool bAllSolutions, const std::atomic<bool>* pStop,
                             const std::function<void()>& fnTrials) {
    if (longest.m_bComplete && longest.m_nMateMoves > 0 && longest.m_nLegalReplies > 1)
        longest.m_onlyShortMateEscape = FindOnlyReplyAvoidingShortMate(mates);
    if (longest.m_vBest.size() < 2 || !RanksDefencesAt(int(node.m_nMoves), bAllSolutions)) return;
    if (StopAsked(pStop)) {
        if (longest.m_bComplete) longest.m_eRankingEnd = TLongestDefence::TRankingEnd::Stopped;
        return;
    }
    if (fnTrials) fnTrials();
    RankLongestDefences(node, longest, bAllSolutions,
                        [&mates](const TChessboard& position, int nPlies, bool bTwoAreEnough) {
                            return mates.MatingMoves(position, nPlies, bTwoAreEnough);
                        },
                        pStop);
}

std::vector<TMove> DefencesInReportOrder(const TLongestDefence& longest) {
    std::vector<TMove> vDefence = longest.m_vBest;
    if (longest.m_bRanked || vDefence.empty()) return vDefence;
    const std::optional<TMove>& escape = longest.m_onlyShortMateEscape;
    const auto itEscape = escape ? std::find_if(vDefence.begin(), vDefence.end(),
                                                [&](const TMove& m) { return IsSameMove(m, *escape); })
                                 : vDefence.end();
    if (itEscape != vDefence.end())
        std::rotate(vDefence.begin(), itEscape, itEscape + 1);
    else
        PreferQueenPromotion(vDefence);
    return vDefence;
}

}  // namespace tarnwick
