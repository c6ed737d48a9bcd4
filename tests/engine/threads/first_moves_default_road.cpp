// The first-move threads on the engine's default road (special heuristics detected at the root,
// every layer on), where the workers of a short search share the passes under heuristics and the
// pass without them.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <functional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "engine/search/main/prepare_first_moves.h"
#include "engine/state/move_lists.h"
#include "engine/state/search_thread_data.h"
#include "engine/threads/first_move_threads.h"
#include "engine/threads/move_split.h"
#include "problem/chess_problem.h"
#include "problem/options.h"
#include "registers/temporary/temporary_register.h"
#include "tests/support/directmates.h"
#include "tests/support/engine_road.h"

namespace tarnwick {
namespace {

std::string SortedKeys(const std::vector<TMove>& aKeys) {
    std::string s;
    for (const TMove& m : aKeys) s += " " + MoveToLongAlgebraic(m);
    return test::SortedKeyText(s);
}

// A short search for all keys searches every first move once without heuristics: a worker out
// of free moves serves the splits (the setting that lets two workers take one move stays on)
// and never searches a move that another worker searches in the same pass. The five-mover has
// 47 first moves: the first worker searches the front ones under heuristics, the others take the
// rest without them and, once the list is taken, those the first worker left.
TEST(FirstMovesDefaultRoad, AllKeysShortSearchTakesEachFirstMoveOnceWithoutHeuristics) {
    const test::TRoadScope road{TEngineRoad{}};
    ASSERT_TRUE(Options().m_bLetAnalyzeTheSameMoveInTwoThreads);
    CollectThreadRunStats.store(true);
    struct TRestore {
        ~TRestore() { CollectThreadRunStats.store(false); }
    } restore;
    const std::vector<test::TDirectmateRow> aRows = test::PeerTable();
    const auto it = std::find_if(aRows.begin(), aRows.end(), [](const auto& r) { return r.m_sId == "mt0179"; });
    ASSERT_NE(it, aRows.end());
    for (int nRun = 0; nRun < 3; ++nRun) {
        TChessProblem problem;
        TRootHistory history;
        std::string sError;
        ASSERT_TRUE(SetUpProblemFromFen(problem, history, it->m_sFen, it->m_nMoves, sError)) << sError;
        TSolveRequest request;
        request.m_bAllSolutions = true;
        request.m_nThreads = 32;
        const TSolveOutcome o = SolveProblemWithThreads(problem, request);
        ASSERT_EQ(o.m_eCompletion, TSearchCompletion::Complete) << o.m_sError;
        EXPECT_EQ(SortedKeys(o.m_vKeys), test::SortedKeyText(it->m_sKeysUci));
        std::vector<int> aPlainSearches;
        for (const TFirstMoveSpan& span : LastThreadRunStats().m_vFirstMoves)
            if (span.m_ucSearchType == 2) aPlainSearches.push_back(span.m_nMove);
        std::sort(aPlainSearches.begin(), aPlainSearches.end());
        EXPECT_FALSE(aPlainSearches.empty());
        const auto twice = std::adjacent_find(aPlainSearches.begin(), aPlainSearches.end());
        EXPECT_EQ(twice, aPlainSearches.end()) << "run " << nRun << ": first move #" << (twice != aPlainSearches.end() ? *twice : -1)
                                               << " searched twice without heuristics";
    }
}

// The first moves of a peer as the driver prepares them before its workers start, the trials
// spread by pSpread (null: one after another), and the root's heuristics and traits after it.
struct TPreparedFirstMoves {
    std::vector<TMove> m_vMoves;
    std::uint32_t m_uHeur = 0;
    std::uint16_t m_usTraits = 0;
};
TPreparedFirstMoves PrepareFirstMovesOf(const test::TDirectmateRow& row, const TFirstMoveTrialSpread* pSpread) {
    TChessProblem problem;
    TRootHistory history;
    std::string sError;
    EXPECT_TRUE(SetUpProblemFromFen(problem, history, row.m_sFen, row.m_nMoves, sError)) << sError;
    TChessboard& root = *problem.GetPosition();
    EXPECT_NE(root.m_pSearchData, nullptr);
    root.m_pSearchData->m_State.Reset(true);
    root.m_ucSearchType = 1;
    if (TAggregatedTemporaryChessboardRegister* pRegister = problem.EnsureTempRegister()) pRegister->SetHashSize(0x4000, true);
    TMove aMoves[kMoveListCapacity + 8];
    const int nCount = GenerateAllWhiteMoves(root, aMoves);
    int nProven = 0;
    const int nOut = PrepareFirstMoves(root, nCount, aMoves, &nProven, pSpread);
    return {std::vector<TMove>(aMoves, aMoves + nOut), root.Heur, root.m_shPositionTraits};
}

// The trials of the first moves spread over threads, each part on its own copy of the root, give
// the order, scores, marks, heuristics and traits of the trials run one after another, on the
// five- and six-movers of the peer table (the trial and the heuristics detection of the road).
TEST(FirstMovesDefaultRoad, TrialsSpreadOverThreadsGiveTheOrderOfOneThread) {
    const test::TRoadScope road{TEngineRoad{}};
    ASSERT_TRUE(IsFirstMoveTrialInUse());
    std::atomic<int> nPartsRun{0};
    TFirstMoveTrialSpread spread;
    spread.m_nParts = 4;
    spread.m_fnRun = [&](int nParts, const std::function<void(int)>& fnPart) {
        std::vector<std::thread> vThreads;
        for (int k = 1; k < nParts; ++k) vThreads.emplace_back([&fnPart, k] { fnPart(k); });
        fnPart(0);
        for (std::thread& t : vThreads) t.join();
        nPartsRun += nParts;
    };
    int nChecked = 0;
    for (const test::TDirectmateRow& row : test::PeerTable()) {
        if (row.m_nMoves < 5 || nChecked >= 16) continue;
        const TPreparedFirstMoves alone = PrepareFirstMovesOf(row, nullptr);
        const TPreparedFirstMoves spreadOut = PrepareFirstMovesOf(row, &spread);
        ASSERT_EQ(alone.m_vMoves.size(), spreadOut.m_vMoves.size()) << row.m_sId;
        for (std::size_t i = 0; i < alone.m_vMoves.size(); ++i) {
            const TMove &a = alone.m_vMoves[i], &b = spreadOut.m_vMoves[i];
            EXPECT_TRUE(IsSameMove(a, b) && a.m_score == b.m_score && a.m_promotion == b.m_promotion)
                << row.m_sId << " at " << i << ": " << MoveToLongAlgebraic(a) << " " << int(a.m_score) << " against "
                << MoveToLongAlgebraic(b) << " " << int(b.m_score);
        }
        EXPECT_EQ(alone.m_uHeur, spreadOut.m_uHeur) << row.m_sId;
        EXPECT_EQ(alone.m_usTraits, spreadOut.m_usTraits) << row.m_sId;
        ++nChecked;
    }
    EXPECT_EQ(nChecked, 16);
    EXPECT_GE(nPartsRun.load(), 2 * nChecked);  // every preparation took the spread
}

}  // namespace
}  // namespace tarnwick
