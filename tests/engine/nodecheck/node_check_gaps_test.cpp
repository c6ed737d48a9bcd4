// The node check below a seven-ply root and in the passes without heuristics: a Black node whose
// only reply walks into the back-rank mate stays open (mate or doubtful, never "no mate"), and
// the longer peer problems never ask the check in search type 2; a table entry with no length
// stored leaves a reply unknown.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "core/fen.h"
#include "core/heuristic_flags.h"
#include "core/heuristic_rules.h"
#include "engine/heuristics/detection/heuristics_detection.h"
#include "engine/nodecheck/node_check.h"
#include "engine/ordering/replies/score_black_replies.h"
#include "engine/search/main/find_mate.h"
#include "engine/state/heur_params.h"
#include "engine/search/hooks/heuristic_pass_hooks.h"
#include "engine/search/hooks/reply_scorer_hooks.h"
#include "engine/search/main/search_engine.h"
#include "engine/state/search_thread_data.h"
#include "engine/search/shortcuts/node_mate_tests.h"
#include "engine/search/main/solve.h"
#include "engine/threads/engine_entry.h"
#include "engine/search/stores/table_probe.h"
#include "problem/chess_problem.h"
#include "tables/generator.h"
#include "tables/table_files.h"
#include "tests/platform/temp_dir.h"
#include "tests/support/directmates.h"
#include "tests/support/reference_solver.h"

namespace tarnwick {
namespace {

// The node check is reached through the reply scorers, which are off by default.
struct TScorersOn {
    TScorersOn() { SetBlackReplyScorersEnabled(true); }
    ~TScorersOn() { SetBlackReplyScorersEnabled(kBlackReplyScorersDefault); }
    TScorersOn(const TScorersOn&) = delete;
    TScorersOn& operator=(const TScorersOn&) = delete;
};

// Black to move after the rook sacrifice on g8: Kxg8 is the only reply and leaves the back-rank
// node (rook d2 against the king behind its three pawns, three plies left), where Rd8 mates. A
// check that called that node lost would turn this Black node into "no mate".
TEST(NodeCheckGaps, BlackNodeAboveTheBackRankIsNeverNoMate) {
    InstallCoreHeuristicRules();
    InstallSearchEngine();
    InstallReplyScorers();
    TScorersOn scorersOn;
    SetNodeCheckCounting(true);
    for (const std::uint32_t uHeur : {0u, SH_FINDFORCEDMATE}) {
        TChessboard black;
        bool bMismatch = false, bEp = false;
        ASSERT_TRUE(ParseFEN(black, "6Rk/5ppp/8/8/8/8/3R4/2K5 b - - 0 1", bMismatch, bEp));
        black.m_nMoves = 4;
        black.m_nRootMoves = 7;
        AttachSearchData(black);
        black.m_ucSearchType = 1;
        black.Heur = uHeur;
        black.HeurParams = ComputeHeurParams(black);
        TSearchStatePlain& td = ThreadState(black);
        td.m_pRootNode = &black;
        const std::uint64_t nBefore = NodeChecksCounted();
        const TSearchResult r = FindMateBlackReplies<false, 0>(black);
        EXPECT_NE(r, RESULT_NO_MATE) << "Heur " << uHeur;
        EXPECT_TRUE(r == RESULT_MATE || r == RESULT_DOUBTFUL) << "Heur " << uHeur << ": " << int(r);
        EXPECT_GT(NodeChecksCounted(), nBefore) << "Heur " << uHeur << ": the check was asked";
        EXPECT_EQ(td.m_nSpecialHeuristicsCheckNesting, 0);
        FreeSearchData(black);
    }
    SetNodeCheckCounting(false);
}

// Three quick five- and six-movers of the peer table, solved with and without the heuristics:
// the passes of search type 2 never ask the node check, and the keys stay the table's.
TEST(NodeCheckGaps, LongerPeerProblemsNeverAskTheCheckWithoutHeuristics) {
    InstallCoreHeuristicRules();
    InstallSearchEngine();
    InstallReplyScorers();
    InstallHeuristics();
    TScorersOn scorersOn;
    const std::set<std::string> kIds = {"mt0269", "mt0184", "mt0506"};
    int nRun = 0;
    std::uint64_t nChecksUnderHeuristics = 0;
    SetNodeCheckCounting(true);
    for (const bool bHeuristics : {false, true}) {
        SetSpecialHeuristicsDetection(bHeuristics);
        for (const test::TDirectmateRow& row : test::PeerTable()) {
            if (!kIds.count(row.m_sId)) continue;
            ASSERT_TRUE(row.m_nMoves == 5 || row.m_nMoves == 6) << row.m_sId;
            TChessProblem problem;
            TRootHistory history;
            std::string sError;
            ASSERT_TRUE(SetUpProblemFromFen(problem, history, row.m_sFen, row.m_nMoves, sError)) << sError;
            const std::uint64_t nType2Before = NodeChecksCountedInSearchType2();
            const std::uint64_t nBefore = NodeChecksCounted();
            const TSolveOutcome outcome = SolveProblem(problem, TSolveRequest{});
            ASSERT_EQ(outcome.m_eCompletion, TSearchCompletion::Complete) << row.m_sId;
            EXPECT_EQ(NodeChecksCountedInSearchType2(), nType2Before) << row.m_sId;
            if (!bHeuristics || outcome.m_uRootHeur == 0) {
                EXPECT_EQ(NodeChecksCounted(), nBefore) << row.m_sId;
            }
            ASSERT_FALSE(outcome.m_vKeys.empty()) << row.m_sId;
            EXPECT_TRUE(std::find(row.m_keysUci.begin(), row.m_keysUci.end(),
                                  MoveToLongAlgebraic(outcome.m_vKeys.front())) != row.m_keysUci.end())
                << row.m_sId;
            if (bHeuristics) nChecksUnderHeuristics += NodeChecksCounted() - nBefore;
            ++nRun;
        }
    }
    SetSpecialHeuristicsDetection(false);
    SetNodeCheckCounting(false);
    EXPECT_EQ(nRun, 6);
    EXPECT_GT(nChecksUnderHeuristics, 0u) << "the passes under heuristics ask the check";
}

// The rook table rewritten so that every position has "no length stored", under a manifest that
// holds: the table is read, yet its entry covers no reply. Kg8 (the only reply, Ra8 mates) stays
// unknown (255), never mated.
TEST(NodeCheckGaps, TableEntryWithoutLengthLeavesTheReplyUnknown) {
    InstallSearchEngine();
    platform::test::TTempDir dir;
    const tables::TTableFolders folders{dir.Path(), {}};
    {
        tables::TGlobalRegisterMap map(folders);
        tables::TGeneratorOptions options;
        options.m_nThreads = 8;
        const auto result = tables::GeneratePrecalculatedData(map, "R", options);
        ASSERT_TRUE(result.m_bOk) << result.m_sError;
    }
    const auto fnAnswer = [] {
        TChessboard black;
        bool bMismatch = false, bEp = false;
        EXPECT_TRUE(ParseFEN(black, "7k/8/6K1/8/8/8/8/R7 b - - 0 1", bMismatch, bEp));
        black.m_nMoves = black.m_nRootMoves = 2;
        AttachSearchData(black);
        const int a = AreAllBlackRepliesMatedByGlobalRegister(black);
        FreeSearchData(black);
        return a;
    };
    const std::size_t nTables = EnableTableProbes(folders);
    ASSERT_GT(nTables, 0u);
    EXPECT_EQ(fnAnswer(), 1) << "the table as generated covers Kg8";
    DisableTableProbes();

    const auto path = dir.Path() / "Precalc" / "R.precalc";
    std::string sError;
    const auto oManifest = tables::ReadManifest(path, sError);
    ASSERT_TRUE(oManifest) << sError;
    ASSERT_EQ(oManifest->m_nWidth, 1u);
    std::vector<char> aBytes;
    {
        std::ifstream in(path, std::ios::binary);
        aBytes.assign(std::istreambuf_iterator<char>(in), {});
    }
    for (std::size_t i = 1; i < aBytes.size(); ++i) aBytes[i] = char(tables::kUnknownValue);
    std::ofstream(path, std::ios::binary | std::ios::trunc).write(aBytes.data(), std::streamsize(aBytes.size()));
    const auto oNew = tables::ManifestOfFile(path, oManifest->m_sPosType, oManifest->m_nCount, oManifest->m_nWidth,
                                             oManifest->m_nFlags);
    ASSERT_TRUE(oNew);
    ASSERT_TRUE(tables::WriteManifest(path, *oNew, sError)) << sError;

    EXPECT_EQ(EnableTableProbes(folders), nTables) << "the manifest holds: the table is read";
    EXPECT_EQ(fnAnswer(), 255);
    DisableTableProbes();
}

}  // namespace
}  // namespace tarnwick
