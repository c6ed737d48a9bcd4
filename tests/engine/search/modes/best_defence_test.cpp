// The best-defence root against the reference solver: after a White first move of a peer
// problem, the refutations it reports are exactly the Black replies after which the reference
// finds no mate in the remaining moves.
#include "engine/search/modes/best_defence.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include <unistd.h>

#include "core/fen.h"
#include "core/make_move.h"
#include "engine/ordering/replies/score_black_replies.h"
#include "engine/search/main/move_lists.h"
#include "engine/search/hooks/reply_scorer_hooks.h"
#include "engine/search/main/search_engine.h"
#include "engine/search/main/search_thread_data.h"
#include "engine/search/main/solve.h"
#include "problem/chess_problem.h"
#include "problem/options.h"
#include "tests/support/directmates.h"
#include "tests/support/reference_solver.h"

namespace tarnwick {
namespace {

struct TEngineInstalled {
    TEngineInstalled() { InstallSearchEngine(); }
};

std::set<std::string> ReferenceRefutations(TChessboard& black, int nMoves, int* pLegal = nullptr) {
    std::set<std::string> out;
    if (pLegal) *pLegal = 0;
    TMove aReplies[kMoveListCapacity + 8];
    const int nCount = GenerateAllBlackReplies(black, aReplies);
    for (int k = 0; k < nCount; ++k) {
        TChessboard& child = PrepareChild(black);
        TMove m = aReplies[k];
        if (MakeBlackMove(child, m, 0) == 0) continue;
        if (pLegal) ++*pLegal;
        if (!test::ReferenceWhiteMates(child, nMoves)) out.insert(MoveToLongAlgebraic(aReplies[k]));
    }
    return out;
}

struct TDefenceRun : TEngineInstalled {
    TChessProblem m_problem;
    TBestDefenceOutcome Run(const std::string& sFen, int nMoves) {
        std::string sError;
        EXPECT_TRUE(SetUpDefenceFromFen(m_problem, sFen, nMoves, sError)) << sError << " " << sFen;
        return SolveBestDefence(m_problem);
    }
};

std::set<std::string> AsText(const std::vector<TMove>& v) {
    std::set<std::string> out;
    for (const TMove& m : v) out.insert(MoveToLongAlgebraic(m));
    return out;
}

// For the two- and three-movers of the peer table: the position after each of the first five
// White moves and after every key, as a FEN with Black to move; with the reply scorers (which
// report refutations of their own at the root) and without them.
class BestDefenceScorers : public testing::TestWithParam<bool> {};

TEST_P(BestDefenceScorers, RefutationsAgreeWithTheReferenceSolver) {
    InstallSearchEngine();
    InstallReplyScorers();
    SetBlackReplyScorersEnabled(GetParam());
    const auto rows = test::PeerTable();
    ASSERT_FALSE(rows.empty());
    int nCompared = 0, nRefuted = 0;
    for (const auto& row : rows) {
        if (row.m_nMoves < 2 || row.m_nMoves > 3) continue;
        TChessProblem problem;
        TRootHistory history;
        std::string sError;
        ASSERT_TRUE(SetUpProblemFromFen(problem, history, row.m_sFen, row.m_nMoves, sError)) << sError;
        TChessboard& root = *problem.GetPosition();
        TMove aMoves[kMoveListCapacity + 8];
        const int nCount = GenerateAllWhiteMoves(root, aMoves);
        int nTried = 0;
        for (int i = 0; i < nCount; ++i) {
            const std::string sMove = MoveToLongAlgebraic(aMoves[i]);
            const bool bKey = std::find(row.m_keysUci.begin(), row.m_keysUci.end(), sMove) != row.m_keysUci.end();
            if (!bKey && nTried >= 5) continue;
            TChessboard& black = PrepareChild(root);
            TMove m = aMoves[i];
            if (!MakeWhiteMove(black, m)) continue;
            const std::string sFen = GetFENString(black, false);
            if (sFen.find(" b ") == std::string::npos) continue;
            // An open en-passant capture needs the line that made it.
            std::vector<std::string> aFields;
            for (std::size_t p = 0; p < sFen.size();) {
                const std::size_t q = sFen.find(' ', p);
                aFields.push_back(sFen.substr(p, q == std::string::npos ? std::string::npos : q - p));
                if (q == std::string::npos) break;
                p = q + 1;
            }
            if (aFields.size() >= 4 && aFields[3] != "-") continue;
            ++nTried;
            int nLegal = 0;
            const std::set<std::string> expected = ReferenceRefutations(black, row.m_nMoves - 1, &nLegal);

            TDefenceRun run;
            const TBestDefenceOutcome outcome = run.Run(sFen, row.m_nMoves - 1);
            ASSERT_EQ(outcome.m_eCompletion, TSearchCompletion::Complete) << outcome.m_sError;
            EXPECT_EQ(AsText(outcome.m_vRefutations), expected) << row.m_sId << " after " << sMove << ": " << sFen;
            EXPECT_EQ(outcome.m_vRefutations.size(), AsText(outcome.m_vRefutations).size()) << "reported twice";
            if (bKey) {
                EXPECT_TRUE(expected.empty()) << row.m_sId << " key " << sMove;
            }
            // Stalemate is no mate; checkmate is.
            const bool bMated = expected.empty() && (nLegal > 0 || black.IsBlackInCheck());
            const TSearchResult ucExpected = bMated ? RESULT_MATE : RESULT_NO_MATE;
            EXPECT_EQ(outcome.m_ucResult, ucExpected) << row.m_sId << " after " << sMove;
            ++nCompared;
            nRefuted += expected.empty() ? 0 : 1;
        }
    }
    SetBlackReplyScorersEnabled(kBlackReplyScorersDefault);
    EXPECT_GT(nCompared, 100);
    EXPECT_GT(nRefuted, 50);
}
INSTANTIATE_TEST_SUITE_P(BestDefence, BestDefenceScorers, testing::Values(false, true),
                         [](const testing::TestParamInfo<bool>& p) { return p.param ? "ScorersOn" : "ScorersOff"; });

// With LogMoves on, the root runs its moves-log form with the logging reporting scorer: the same
// refutations and result as without the log, and a log with a line for every reply made.
TEST(BestDefence, MovesLogFormAgreesWithThePlainRoot) {
    InstallSearchEngine();
    InstallReplyScorers();
    SetBlackReplyScorersEnabled(true);
    const std::filesystem::path old = std::filesystem::current_path();
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("tarnwick_defence_log_" + std::to_string(::getpid()));
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    std::filesystem::current_path(dir);
    const bool bOldLog = Options().m_bLogMoves;
    const struct {
        const char* m_szFen;
        int m_nMoves;
    } kRows[] = {
        {"1Q6/8/8/8/8/8/8/2k1K2R b K - 0 1", 1},
        {"8/8/8/8/8/8/5Q2/2k1K2R b K - 0 1", 1},
        {"k7/8/1QK5/8/8/8/8/8 b - - 0 1", 1},
        {"r3k3/8/8/8/8/8/5Q2/4K2R b K - 0 1", 2},
    };
    for (const auto& row : kRows) {
        SCOPED_TRACE(row.m_szFen);
        Options().m_bLogMoves = false;
        TDefenceRun plain;
        const TBestDefenceOutcome expected = plain.Run(row.m_szFen, row.m_nMoves);
        Options().m_bLogMoves = true;
        TDefenceRun logged;
        const TBestDefenceOutcome outcome = logged.Run(row.m_szFen, row.m_nMoves);
        EXPECT_EQ(outcome.m_eCompletion, TSearchCompletion::Complete);
        EXPECT_EQ(outcome.m_ucResult, expected.m_ucResult);
        EXPECT_EQ(AsText(outcome.m_vRefutations), AsText(expected.m_vRefutations));
    }
    Options().m_bLogMoves = bOldLog;
    SetBlackReplyScorersEnabled(kBlackReplyScorersDefault);
    int nLines = 0, nReplyLines = 0;
    for (const auto& entry : std::filesystem::directory_iterator(dir)) {
        std::ifstream in(entry.path());
        for (std::string s; std::getline(in, s);) {
            ++nLines;
            if (s.find(" ... ") != std::string::npos) ++nReplyLines;
        }
    }
    std::filesystem::current_path(old);
    std::filesystem::remove_all(dir);
    EXPECT_GT(nLines, 0);
    EXPECT_GT(nReplyLines, 0);
}

// Edge cases of the root: checkmated and stalemated Black, a reply refuted in an earlier pass,
// and positions the set-up refuses.
TEST(BestDefence, RootEdgeCases) {
    struct TCase {
        const char* szFen;
        int nMoves;
        TSearchResult ucResult;
        const char* szRefutations;
    };
    const TCase aCases[] = {
        {"k7/1Q6/1K6/8/8/8/8/8 b - - 0 1", 1, RESULT_MATE, ""},      // checkmated
        {"k7/8/1QK5/8/8/8/8/8 b - - 0 1", 1, RESULT_NO_MATE, ""},   // stalemated: no reply, no mate
        {"1Q6/8/8/8/8/8/8/2k1K2R b K - 0 1", 1, RESULT_NO_MATE, "c1c2"},
        {"8/8/8/8/8/8/5Q2/2k1K2R b K - 0 1", 1, RESULT_MATE, ""},   // 1...Kb1 2.O-O#
    };
    for (const TCase& c : aCases) {
        TDefenceRun run;
        const TBestDefenceOutcome outcome = run.Run(c.szFen, c.nMoves);
        EXPECT_EQ(outcome.m_eCompletion, TSearchCompletion::Complete) << c.szFen;
        EXPECT_EQ(outcome.m_ucResult, c.ucResult) << c.szFen;
        std::string s;
        for (const TMove& m : outcome.m_vRefutations) s += (s.empty() ? "" : " ") + MoveToLongAlgebraic(m);
        EXPECT_EQ(s, c.szRefutations) << c.szFen;
    }

    // A reply refuted in an earlier pass (listed, unmarked) is skipped: the root answers 0 at once
    // and does not report it again.
    TDefenceRun run;
    std::string sError;
    ASSERT_TRUE(SetUpDefenceFromFen(run.m_problem, "1Q6/8/8/8/8/8/8/2k1K2R b K - 0 1", 1, sError));
    TChessboard& root = *run.m_problem.GetPosition();
    run.m_problem.m_vFirstMoves.clear();
    int nReports = 0;
    run.m_problem.m_fnSolutions = [&](std::uint32_t, const char*, std::uint32_t, const wchar_t*) { ++nReports; };
    root.m_pSearchData->m_State.Reset(true);
    run.m_problem.m_vFirstMoves.push_back(MakeMove(2, 10));  // c1c2
    run.m_problem.m_vFirstMoveMarks.push_back(false);
    root.m_ucSearchType = 2;
    EXPECT_EQ((FindMateBlackReplies<false, 1>(root)), RESULT_NO_MATE);
    EXPECT_EQ(nReports, 0);
    ASSERT_EQ(run.m_problem.m_vFirstMoves.size(), 1u);
    // Marked, it is searched again, reported, and its entry stays as an unmarked refutation.
    run.m_problem.m_vFirstMoveMarks[0] = true;
    EXPECT_EQ((FindMateBlackReplies<false, 1>(root)), RESULT_NO_MATE);
    EXPECT_EQ(nReports, 1);
    ASSERT_EQ(run.m_problem.m_vFirstMoves.size(), 1u);
    EXPECT_FALSE(run.m_problem.m_vFirstMoveMarks[0]);

    const char* aRefused[] = {"8/8/8/8/8/8/5Q2/2k1K2R w K - 0 1",       // White to move
                              "4k3/8/8/3pP3/8/8/8/4K3 b - d6 0 1",      // en-passant field
                              "4k3/8/8/8/8/8/4r3/4K3 b - - 0 1"};       // White in check
    for (const char* szFen : aRefused) {
        TDefenceRun bad;
        EXPECT_FALSE(SetUpDefenceFromFen(bad.m_problem, szFen, 1, sError)) << szFen;
        EXPECT_EQ(SolveBestDefence(bad.m_problem).m_eCompletion, TSearchCompletion::Failed) << szFen;
    }
}

}  // namespace
}  // namespace tarnwick
