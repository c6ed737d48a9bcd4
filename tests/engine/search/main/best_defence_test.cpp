// The best-defence root against the reference solver: after a White first move of a peer
// problem, the refutations it reports are exactly the Black replies after which the reference
// finds no mate in the remaining moves.
#include "engine/search/main/best_defence.h"

#include <gtest/gtest.h>

#include <bit>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include <unistd.h>

#include "core/fen.h"
#include "core/make_move.h"
#include "core/perft.h"
#include "engine/ordering/replies/score_black_replies.h"
#include "engine/state/move_lists.h"
#include "engine/search/hooks/reply_scorer_hooks.h"
#include "engine/search/main/search_engine.h"
#include "engine/state/search_thread_data.h"
#include "engine/search/main/solve.h"
#include "engine/threads/engine_entry.h"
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
    TRootHistory m_history;   // the line the FEN's castling and en-passant fields tell of
    TBestDefenceOutcome Run(const std::string& sFen, int nMoves) {
        std::string sError;
        EXPECT_TRUE(SetUpDefenceFromFen(m_problem, m_history, sFen, nMoves, sError)) << sError << " " << sFen;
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
// A pass that proves every reply mated schedules one of them for the next search from its work
// records (marked in the first-move list, the statistics map rebuilt); a pass with a refutation
// schedules nothing.
TEST(BestDefence, AllMatedPassSchedulesAReply) {
    for (const bool bRefuted : {false, true}) {
        SCOPED_TRACE(bRefuted);
        TDefenceRun run;
        const TBestDefenceOutcome outcome =
            run.Run(bRefuted ? "1Q6/8/8/8/8/8/8/2k1K2R b K - 0 1" : "8/8/8/8/8/8/5Q2/2k1K2R b K - 0 1", 1);
        ASSERT_EQ(outcome.m_eCompletion, TSearchCompletion::Complete);
        const TChessProblem& problem = run.m_problem;
        const long nMarked = std::count(problem.m_vFirstMoveMarks.begin(), problem.m_vFirstMoveMarks.end(), true);
        EXPECT_EQ(nMarked, bRefuted ? 0 : 1);
        if (!bRefuted) {
            ASSERT_EQ(problem.m_vFirstMoves.size(), 1u);
            EXPECT_TRUE(problem.m_mapFirstMoveStats.contains(std::bit_cast<std::uint32_t>(problem.m_vFirstMoves[0])));
        }
    }
}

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
    run.m_problem.Run().m_fnSolutions = [&](std::uint32_t, const char*, std::uint32_t, const wchar_t*) { ++nReports; };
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

// The FEN's castling and en-passant fields are the root's: the root's line gives Black the capture
// of the pawn that has just double-stepped and keeps or withholds each castling right, and its FEN
// reads back as given. An en-passant square no pawn can have just passed is refused with the
// reason; so is, by the set-up that keeps no line, every FEN that needs one.
TEST(BestDefence, TheFensCastlingAndEnPassantFieldsAreTheRoots) {
    // After the key f2-f4+ Black's only reply is g4xf3 e.p.; without the field Black is mated.
    const std::string sDoubleStep = "rn6/1Np2K2/p3B3/4k3/1R3Ppn/2pPr1Pb/3p3p/6b1 b - ";
    const struct {
        std::string m_sFen;
        const char* m_szReplies;   // Black's legal replies at the root, long algebraic, sorted
        bool m_bNeedsLine;         // only the set-up with a history takes it
    } aTaken[] = {
        {sDoubleStep + "f3 0 1", "g4f3", true},
        {sDoubleStep + "- 0 1", "", false},
        {"r3k3/8/8/8/8/8/8/4K3 b q - 0 1", "a8a1 a8a2 a8a3 a8a4 a8a5 a8a6 a8a7 a8b8 a8c8 a8d8 e8c8 e8d7 e8d8 e8e7 e8f7 e8f8", false},
        {"r3k3/8/8/8/8/8/8/4K3 b - - 0 1", "a8a1 a8a2 a8a3 a8a4 a8a5 a8a6 a8a7 a8b8 a8c8 a8d8 e8d7 e8d8 e8e7 e8f7 e8f8", true},
        // The double step and a withheld right together.
        {"r3k3/8/8/8/3pP3/8/8/4K3 b - e3 0 1", "a8a1 a8a2 a8a3 a8a4 a8a5 a8a6 a8a7 a8b8 a8c8 a8d8 d4d3 d4e3 e8d7 e8d8 e8e7 e8f7 e8f8", true},
    };
    for (const auto& c : aTaken) {
        TDefenceRun run;
        TRootHistory history;
        std::string sError;
        ASSERT_TRUE(SetUpDefenceFromFen(run.m_problem, history, c.m_sFen, 1, sError)) << c.m_sFen << ": " << sError;
        TChessboard root = *run.m_problem.GetPosition();
        EXPECT_EQ(GetFENString(root, false), c.m_sFen);
        std::vector<std::string> vReplies;
        for (const TMove& m : LegalMoves(root)) vReplies.push_back(MoveToLongAlgebraic(m));
        std::sort(vReplies.begin(), vReplies.end());
        std::string s;
        for (const std::string& m : vReplies) s += (s.empty() ? "" : " ") + m;
        EXPECT_EQ(s, c.m_szReplies) << c.m_sFen;
        TDefenceRun plain;
        EXPECT_EQ(SetUpDefenceFromFen(plain.m_problem, c.m_sFen, 1, sError), !c.m_bNeedsLine) << c.m_sFen;
        if (c.m_bNeedsLine) {
            EXPECT_NE(sError.find("needs a line"), std::string::npos) << sError;
        }
    }

    // The search takes the capture: it refutes a mate in one and loses to the mate in two.
    for (const int nMoves : {1, 2}) {
        TDefenceRun run;
        TRootHistory history;
        std::string sError;
        ASSERT_TRUE(SetUpDefenceFromFen(run.m_problem, history, sDoubleStep + "f3 0 1", nMoves, sError)) << sError;
        const TBestDefenceOutcome outcome = SolveBestDefence(run.m_problem);
        ASSERT_EQ(outcome.m_eCompletion, TSearchCompletion::Complete) << outcome.m_sError;
        EXPECT_EQ(outcome.m_ucResult, nMoves == 1 ? RESULT_NO_MATE : RESULT_MATE) << nMoves;
        ASSERT_EQ(outcome.m_vRefutations.size(), nMoves == 1 ? 1u : 0u) << nMoves;
        if (nMoves == 1) {
            EXPECT_EQ(MoveToLongAlgebraic(outcome.m_vRefutations.front()), "g4f3");
        }
    }

    const struct {
        std::string m_sFen;
        const char* m_szReason;
    } aRefused[] = {
        {sDoubleStep + "e3 0 1", "the en-passant square e3 does not fit the position: it needs a white pawn on e4"},
        {sDoubleStep + "f6 0 1", "the en-passant square must be on the third rank with Black to move"},
        {"rn6/1Np2K2/p3B3/4k3/1R4pn/2pPrPPb/3p3p/6b1 b - f3 0 1", "it needs a white pawn on f4"},
        {"r3k3/8/8/8/8/8/8/4K3 b k - 0 1", "castling right k needs the black king on e8 and a rook on h8"},
    };
    for (const auto& c : aRefused) {
        TDefenceRun run;
        TRootHistory history;
        std::string sError;
        EXPECT_FALSE(SetUpDefenceFromFen(run.m_problem, history, c.m_sFen, 1, sError)) << c.m_sFen;
        EXPECT_NE(sError.find(c.m_szReason), std::string::npos) << c.m_sFen << ": " << sError;
    }
}

}  // namespace
}  // namespace tarnwick
