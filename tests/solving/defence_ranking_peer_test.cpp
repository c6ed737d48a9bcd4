// The ranking of a lost position's equally long defences, as both programs name it (the defence
// search, then the longest replies, then the trials), against the reference solver on the
// positions after each key of the peer problems in three and four moves: the longest replies,
// White's mating first moves after each (a line unique at every step counts as none), the
// fewest, and which of them leave White only the threat. Every trial is a search of its own, so
// one search that ends on two keys must not make the next ones read as failed.
#include "solving/defence_ranking.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "core/fen.h"
#include "engine/search/main/best_defence.h"
#include "engine/threads/engine_entry.h"
#include "problem/chess_problem.h"
#include "solving/user_moves.h"
#include "tests/support/directmates.h"
#include "tests/support/fen_root.h"
#include "tests/support/reference_solver.h"

namespace tarnwick::test {
namespace {


// White to move at the position's board (its line's rights as the FEN keeps them): every first
// move that mates within nMoves, by the reference solver.
std::vector<TMove> RefKeys(const TChessboard& position, int nMoves) {
    TFenRoot root(GetFENString(position, false), nMoves);
    return test::ReferenceMatingKeys(*root.m_pNode, nMoves);
}

bool RefHasDualFreeLine(const TChessboard& node, int nPlies);

// White to move: after move, some Black reply leaves a single mating move, and so on to the mate.
bool RefDualFreeAfter(const TChessboard& position, const TMove& move, int nPlies) {
    if (nPlies < 2) return false;
    TChessboard after;
    if (!MakeGuiMove(position, move, after)) return false;
    after.m_nMoves = std::uint16_t(nPlies - 1);
    return RefHasDualFreeLine(after, nPlies - 1);
}

bool RefHasDualFreeLine(const TChessboard& node, int nPlies) {
    if (nPlies < 2) return false;
    for (const TMove& reply : GuiLegalMoves(node)) {
        TChessboard after;
        if (!MakeGuiMove(node, reply, after)) continue;
        const int nLeft = nPlies - 1;
        after.m_nMoves = std::uint16_t(nLeft);
        const std::vector<TMove> vKeys = RefKeys(after, (nLeft + 1) / 2);
        if (vKeys.size() != 1) continue;
        if (nLeft == 1 || RefDualFreeAfter(after, vKeys.front(), nLeft)) return true;
    }
    return false;
}

struct TRanked {
    std::set<std::string> m_first, m_threatOnly;   // the equally best, before and after " | "
};

std::set<std::string> Texts(const std::vector<TMove>& v, std::size_t nFrom, std::size_t nTo) {
    std::set<std::string> s;
    for (std::size_t i = nFrom; i < nTo && i < v.size(); ++i) s.insert(MoveToLongAlgebraic(v[i]));
    return s;
}

// The reference's ranking of a lost position (Black to move, every reply mated within the plies).
TRanked ReferenceRanking(const TChessboard& node, const std::optional<TMove>& threat) {
    const int nMost = int(node.m_nMoves) / 2;
    struct TReply {
        TMove m_move;
        TChessboard m_after;
        int m_nMate = 0;
    };
    std::vector<TReply> vReplies;
    int nLongest = 0;
    for (const TMove& reply : GuiLegalMoves(node)) {
        TChessboard after;
        if (!MakeGuiMove(node, reply, after) || IsCheckmated(after)) continue;
        int nMate = 0;
        for (int k = 1; k <= nMost && nMate == 0; ++k)
            if (!RefKeys(after, k).empty()) nMate = k;
        EXPECT_GT(nMate, 0) << MoveToLongAlgebraic(reply) << " is mated";
        nLongest = std::max(nLongest, nMate);
        vReplies.push_back(TReply{reply, after, nMate});
    }
    TRanked ranked;
    const int nPlies = 2 * nLongest - 1;
    int nFewest = 1 << 20;
    std::vector<std::pair<std::string, bool>> vBest;
    for (const TReply& r : vReplies) {
        if (r.m_nMate != nLongest) continue;
        TChessboard after = r.m_after;
        after.m_nMoves = std::uint16_t(nPlies);
        const std::vector<TMove> vKeys = RefKeys(after, nLongest);
        int nCount = int(vKeys.size());
        if (nCount == 1 && nPlies >= 5 && RefDualFreeAfter(after, vKeys.front(), nPlies)) nCount = 0;
        const bool bThreat = threat && vKeys.size() == 1 && IsSameMove(vKeys.front(), *threat);
        if (nCount < nFewest) nFewest = nCount, vBest.clear();
        if (nCount == nFewest) vBest.emplace_back(MoveToLongAlgebraic(r.m_move), bThreat);
    }
    for (const auto& [s, bThreat] : vBest) (bThreat ? ranked.m_threatOnly : ranked.m_first).insert(s);
    if (ranked.m_first.empty()) std::swap(ranked.m_first, ranked.m_threatOnly);
    return ranked;
}

// Checks the peer problems of nFewest..nMost moves (their positions after each key) with the
// defence search on nThreads; returns how many rankings were compared.
int CheckPeerRankings(int nFewestMoves, int nMostMoves, int nThreads) {
    int nRanked = 0;
    for (const test::TDirectmateRow& row : test::PeerTable()) {
        if (row.m_nMoves < nFewestMoves || row.m_nMoves > nMostMoves) continue;
        for (const std::string& sKey : row.m_keysUci) {
            SCOPED_TRACE(row.m_sId + " after " + sKey + " on " + std::to_string(nThreads) + " threads");
            TFenRoot root(row.m_sFen, row.m_nMoves);
            TChessboard afterKey;
            bool bMade = false;
            for (const TMove& m : GuiLegalMoves(*root.m_pNode))
                if (MoveToLongAlgebraic(m) == sKey) bMade = MakeGuiMove(*root.m_pNode, m, afterKey);
            EXPECT_TRUE(bMade);
            if (!bMade || IsCheckmated(afterKey)) continue;
            TChessProblem problem;
            TRootHistory history;
            std::string sError;
            EXPECT_TRUE(SetUpDefenceFromFen(problem, history, GetFENString(afterKey, false), row.m_nMoves - 1, sError))
                << sError;
            problem.m_nThreadsPreset = std::uint8_t(nThreads);
            problem.m_nModePreset = nThreads > 1 ? 5 : 1;
            const TBestDefenceOutcome defence = SolveBestDefence(problem);
            EXPECT_EQ(defence.m_eCompletion, TSearchCompletion::Complete);
            EXPECT_EQ(defence.m_ucResult, RESULT_MATE) << "the key mates after every reply";
            if (defence.m_ucResult != RESULT_MATE || !defence.m_vRefutations.empty()) continue;
            const TChessboard& node = *problem.GetPosition();
            TReplyMates mates(PlainCopy(node), nullptr, nullptr);
            mates.TakeAllMated();
            mates.TakeDefenceSearch(problem);
            const TLongestDefence longest = ChooseLostPositionDefence(problem, node, mates, false, nullptr);
            EXPECT_TRUE(longest.m_bComplete);
            if (!longest.m_bComplete) continue;
            EXPECT_EQ(longest.m_eRankingEnd, TLongestDefence::TRankingEnd::NotCut);
            const std::vector<TMove> vNamed = DefencesInReportOrder(longest);
            const TRanked expected = ReferenceRanking(node, SingleThreat(node, nullptr));
            if (vNamed.size() < 2 && expected.m_first.size() + expected.m_threatOnly.size() < 2 &&
                !longest.m_bRanked) {
                EXPECT_EQ(Texts(vNamed, 0, 1), expected.m_first);
                continue;
            }
            EXPECT_TRUE(longest.m_bRanked);
            // Every best leaving White only the threat: no " | " divides them.
            const std::size_t nSeparator =
                longest.m_nSeparator == 0 ? vNamed.size() : std::min(longest.m_nSeparator, vNamed.size());
            EXPECT_EQ(Texts(vNamed, 0, nSeparator), expected.m_first);
            EXPECT_EQ(Texts(vNamed, nSeparator, vNamed.size()), expected.m_threatOnly);
            ++nRanked;
        }
    }
    return nRanked;
}

// Three-movers: every trial a mate in two. Four-movers: trials of mates in three, where the
// dual-free rule asks for the second key and ends its search there.
TEST(DefenceRankingPeers, ThreeAndFourMoversAgreeWithTheReference) {
    for (const int nThreads : {1, 4}) {
        EXPECT_GE(CheckPeerRankings(3, 3, nThreads), 5);
        EXPECT_GE(CheckPeerRankings(4, 4, nThreads), 5);
    }
}

}  // namespace
}  // namespace tarnwick::test
