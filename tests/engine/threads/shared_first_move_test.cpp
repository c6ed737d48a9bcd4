// Runs whose first moves are searched by several threads at once: the first move's own Black
// node shares its replies with helpers, so the key is proved partly by threads that did not take
// it, and a stop may reach those helpers inside it. The run gives exactly the peer table's keys
// whoever proves them, and a stop inside a shared first move leaves the run stopped, with
// nothing stored that a later run could take for a proof.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "core/heuristic_rules.h"
#include "core/make_move.h"
#include "core/movegen.h"
#include "engine/ordering/replies/score_black_replies.h"
#include "engine/search/hooks/move_split_hooks.h"
#include "engine/search/hooks/reply_scorer_hooks.h"
#include "engine/search/shortcuts/quicker_mate_probes.h"
#include "engine/search/main/search_engine.h"
#include "engine/search/main/solve.h"
#include "engine/state/move_lists.h"
#include "engine/threads/first_move_threads.h"
#include "engine/threads/move_split.h"
#include "problem/chess_problem.h"
#include "tests/support/board_text.h"
#include "tests/support/directmates.h"

namespace tarnwick {
namespace {

using namespace std::chrono_literals;

// A mate in five of the peer table with one key (mt0114, 1.Qe8): after it every Black reply
// leaves a mate in four, so the key's node searches all of its replies, which the split hands
// out one at a time.
constexpr const char* kPeer = "mt0114";
constexpr int kFirstMovePlies = 8;  // the Black node after a first move of a mate in five

test::TDirectmateRow PeerRow() {
    for (const test::TDirectmateRow& r : test::PeerTable())
        if (r.m_sId == kPeer) return r;
    ADD_FAILURE() << kPeer << " is not in the peer table";
    return {};
}

// The first moves' own Black nodes shared, every worker at once (no head start), the run's
// statistics on; the quicker-mate probes and reply scorers off, so that the key's node is proved
// by the search of its replies rather than before it splits. All restored afterwards (they are
// process-wide).
struct TSharedFirstMovesScope {
    TMoveSplitSettings m_saved = MoveSplitSettings();
    bool m_bSavedStats = CollectThreadRunStats.load();
    std::uint32_t m_nSavedHeadStart = ShortRunHeadStartMs.load();
    TSharedFirstMovesScope() {
        InstallCoreHeuristicRules();
        InstallSearchEngine();
        InstallReplyScorers();
        ShortRunHeadStartMs.store(0);
        TMoveSplitSettings& st = MoveSplitSettings();
        st.m_nMinBlackPlies = kFirstMovePlies;
        st.m_nMinMovesLeft = 2;
        CollectThreadRunStats.store(true);
        SetQuickerMateLadderEnabled(false);
        SetBlackReplyScorersEnabled(false);
    }
    ~TSharedFirstMovesScope() {
        SetSharedMoveObserver(nullptr);
        SetQuickerMateLadderEnabled(true);
        SetBlackReplyScorersEnabled(kBlackReplyScorersDefault);
        MoveSplitSettings() = m_saved;
        CollectThreadRunStats.store(m_bSavedStats);
        ShortRunHeadStartMs.store(m_nSavedHeadStart);
    }
};

// What the observer saw of the replies claimed from the shared lists of first moves' nodes: the
// threads that claimed under the watched first move, and how many claims there were in all.
// Claims are slowed down so that helpers get replies of their own.
struct TClaims {
    std::mutex m_mutex;
    std::uint8_t m_aWatchedBoard[64] = {};
    std::set<std::thread::id> m_setUnderWatched;
    std::atomic<int> m_nClaims{0};
    // At this many claims (0: never) the observer asks the run to stop.
    int m_nStopAtClaim = 0;
    TChessProblem* m_pProblem = nullptr;
};
TClaims g_claims;

void ObserveFirstMoveClaims(const TChessboard& node, const TMove&) {
    if (node.m_nMoves != kFirstMovePlies) return;
    const int n = g_claims.m_nClaims.fetch_add(1) + 1;
    {
        std::lock_guard lock(g_claims.m_mutex);
        if (std::memcmp(node.m_board, g_claims.m_aWatchedBoard, 64) == 0)
            g_claims.m_setUnderWatched.insert(std::this_thread::get_id());
    }
    if (g_claims.m_nStopAtClaim != 0 && n == g_claims.m_nStopAtClaim) g_claims.m_pProblem->RequestStop();
    std::this_thread::sleep_for(1ms);
}

struct TRun {
    TRun() {
        const test::TDirectmateRow row = PeerRow();
        std::string sError;
        EXPECT_TRUE(SetUpProblemFromFen(*pProblem, history, row.m_sFen, row.m_nMoves, sError)) << sError;
    }
    // The board after the first move sText (the node whose claims the observer watches).
    void Watch(const std::string& sText) {
        TChessboard root = *pProblem->GetPosition();
        TMove aMoves[kMoveListCapacity + 1];
        const int n = GenerateAllWhiteMoves(root, aMoves);
        for (int i = 0; i < n; ++i) {
            if (MoveToLongAlgebraic(aMoves[i]) != sText) continue;
            TChessboard child = root;
            child.m_pParent = &root;
            TMove m = aMoves[i];
            ASSERT_TRUE(MakeWhiteMove(child, m));
            std::lock_guard lock(g_claims.m_mutex);
            std::memcpy(g_claims.m_aWatchedBoard, child.m_board, 64);
            g_claims.m_setUnderWatched.clear();
            return;
        }
        FAIL() << sText << " is no first move";
    }
    TSolveOutcome Solve(int nThreads, bool bAll) {
        TSolveRequest request;
        request.m_nThreads = nThreads;
        request.m_bAllSolutions = bAll;
        return SolveProblemWithThreads(*pProblem, request);
    }
    TRootHistory history;
    std::unique_ptr<TChessProblem> pProblem = std::make_unique<TChessProblem>();
};

// The keys of the peer table (checked there against the reference solver and the peers).
std::vector<std::string> ReferenceKeys() { return PeerRow().m_keysUci; }

// The key is proved while helpers search its replies: every thread count gives exactly the
// peer table's keys (the first key alone: one of them), and from eight threads on, where places
// are free while the key is searched, more than one thread claimed replies under the key. A split
// that lost a helper's mate, or read a helper's unfinished search as an answer, would lose the key
// or report a move that is none.
TEST(SharedFirstMove, AKeyProvedInsideASharedFirstMoveIsReportedAtEveryThreadCount) {
    const TSharedFirstMovesScope scope;
    const std::vector<std::string> aExpected = ReferenceKeys();
    ASSERT_EQ(aExpected, std::vector<std::string>{"a4e8"});
    SetSharedMoveObserver(&ObserveFirstMoveClaims);
    for (const int nThreads : {3, 8, 32}) {
        for (const bool bAll : {true, false}) {
            SCOPED_TRACE(std::to_string(nThreads) + " threads, " + (bAll ? "all keys" : "first key"));
            // Whether a helper wakes in time to take a reply of the key is up to the scheduler:
            // the run is repeated (each one checked in full) until one did, or the test gives up.
            const bool bMustShare = nThreads >= 8;
            std::size_t nClaimers = 0;
            for (int nTry = 0; nTry < (bMustShare ? 10 : 2) && nClaimers < 2; ++nTry) {
                TRun run;
                run.Watch("a4e8");
                const TSolveOutcome o = run.Solve(nThreads, bAll);
                ASSERT_EQ(o.m_eCompletion, TSearchCompletion::Complete) << o.m_sError;
                EXPECT_EQ(SortedMoveTexts(o.m_vKeys), aExpected);
                EXPECT_LE(LastThreadRunStats().m_nServedJobs, LastThreadRunStats().m_nHelperJobs);
                std::lock_guard lock(g_claims.m_mutex);
                nClaimers = g_claims.m_setUnderWatched.size();
            }
            if (bMustShare) {
                EXPECT_GE(nClaimers, 2u) << "no helper took a reply of the key";
            }
        }
    }
}

// A stop that comes while helpers claim replies inside a first move: the run ends stopped (or, if
// it had proved everything by then, complete with the right keys), never failed and never "no
// solution"; then a second run of the same problem, on the register the stopped one left, gives
// exactly the reference keys, so no helper stopped midway stored an answer it had not proved.
TEST(SharedFirstMove, AStopWhileHelpersAreInsideAFirstMoveLeavesNothingFalseBehind) {
    const TSharedFirstMovesScope scope;
    const std::vector<std::string> aExpected = ReferenceKeys();
    SetSharedMoveObserver(&ObserveFirstMoveClaims);
    int nStopped = 0;
    for (const int nStopAt : {1, 2, 4, 8, 16}) {
        for (const bool bAll : {true, false}) {
            SCOPED_TRACE("stop at claim " + std::to_string(nStopAt) + (bAll ? ", all keys" : ", first key"));
            TRun run;
            g_claims.m_nClaims.store(0);
            g_claims.m_pProblem = run.pProblem.get();
            g_claims.m_nStopAtClaim = nStopAt;
            const TSolveOutcome stopped = run.Solve(8, bAll);
            g_claims.m_nStopAtClaim = 0;
            ASSERT_NE(stopped.m_eCompletion, TSearchCompletion::Failed) << stopped.m_sError;
            for (const std::string& sKey : SortedMoveTexts(stopped.m_vKeys))
                EXPECT_NE(std::find(aExpected.begin(), aExpected.end(), sKey), aExpected.end()) << sKey << " is no key";
            if (stopped.m_eCompletion == TSearchCompletion::Complete) {
                if (bAll) EXPECT_EQ(SortedMoveTexts(stopped.m_vKeys), aExpected);
                else EXPECT_EQ(stopped.m_vKeys.size(), 1u) << "no solution after a stop";
            } else {
                EXPECT_EQ(stopped.m_eCompletion, TSearchCompletion::Stopped);
                ++nStopped;
            }
            // The same problem again, its register kept, nobody stopping it.
            run.pProblem->Run().m_RunControl.Reset();
            const TSolveOutcome again = run.Solve(8, true);
            ASSERT_EQ(again.m_eCompletion, TSearchCompletion::Complete) << again.m_sError;
            EXPECT_EQ(SortedMoveTexts(again.m_vKeys), aExpected);
        }
    }
    EXPECT_GT(nStopped, 0) << "no stop reached a run inside a shared first move";
}

}  // namespace
}  // namespace tarnwick
