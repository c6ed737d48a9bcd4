// The solved-problem record of a start position: what a finished run leaves in it, and which
// later runs it answers.
#include "solving/solved_record.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>

#include "engine/search/main/search_engine.h"
#include "problem/chess_problem.h"
#include "registers/temporary/chessboard_register.h"

namespace tarnwick {
namespace {

class SolvedRecord : public ::testing::Test {
protected:
    void SetUp() override {
        static std::atomic<int> s_n{0};
        m_dir = std::filesystem::temp_directory_path() /
                ("tarnwick_record_" + std::to_string(::getpid()) + "_" + std::to_string(s_n++));
        m_previous = TChessboardRegister<bool>::DatabaseFolder();
        TChessboardRegister<bool>::SetDatabaseFolder(m_dir / "SolvedProblemsDB");
        InstallSearchEngine();
    }
    void TearDown() override {
        TChessboardRegister<bool>::SetDatabaseFolder(m_previous);
        std::error_code ec;
        std::filesystem::remove_all(m_dir, ec);
    }
    // A problem of its own for each FEN (the record is the board's, whatever the stipulation).
    TChessProblem& Problem(const char* szFen) {
        m_vProblems.push_back(std::make_unique<TProblemWithHistory>());
        std::string sError;
        EXPECT_TRUE(SetUpProblemFromFen(m_vProblems.back()->m_problem, m_vProblems.back()->m_history, szFen, 7, sError))
            << sError;
        return m_vProblems.back()->m_problem;
    }
    static TSolveOutcome Outcome(TSearchCompletion e, std::vector<TMove> vKeys) {
        TSolveOutcome o;
        o.m_eCompletion = e;
        o.m_vKeys = std::move(vKeys);
        o.m_fSeconds = 1.5;
        return o;
    }
    static std::size_t Keys(const std::optional<TStoredAnswer>& a) { return a ? a->m_vKeys.size() : 99; }

    struct TProblemWithHistory {
        TChessProblem m_problem;
        TRootHistory m_history;
    };
    std::filesystem::path m_dir, m_previous;
    std::vector<std::unique_ptr<TProblemWithHistory>> m_vProblems;
};

// Knight moves of the position below (no move of it mates at once).
constexpr const char* kFen = "k7/P7/K6p/8/8/8/8/4N3 w - - 0 1";
constexpr TMove kKey{4, 10, 0, 0}, kOther{4, 19, 0, 0}, kMarked{4, 21, 0x40, 17};

TEST_F(SolvedRecord, OnlyProvedResultsOfLongRunsAreKept) {
    TChessProblem& problem = Problem(kFen);
    const TChessboard& root = *problem.GetPosition();
    const struct {
        const char* m_szCase;
        int m_nPlies;
        bool m_bAll;
        TSearchCompletion m_eCompletion;
        std::vector<TMove> m_vKeys;
        bool m_bRecorded;
    } aRows[] = {
        {"twelve plies are too few", 11, false, TSearchCompletion::Complete, {kKey}, false},
        {"a stopped run without a key proves nothing", 13, false, TSearchCompletion::Stopped, {}, false},
        {"a stopped all-solutions run may miss keys", 13, true, TSearchCompletion::Stopped, {kKey}, false},
        {"a failed run", 13, false, TSearchCompletion::Failed, {kKey}, false},
        {"a stopped single-solution run keeps its key", 13, false, TSearchCompletion::Stopped, {kKey}, true},
    };
    for (const auto& r : aRows) {
        std::error_code ec;
        std::filesystem::remove_all(m_dir, ec);
        EXPECT_EQ(RecordFinishedRun(problem, r.m_nPlies, r.m_bAll, Outcome(r.m_eCompletion, r.m_vKeys)), r.m_bRecorded)
            << r.m_szCase;
        EXPECT_EQ(StoredAnswerFor(root, r.m_nPlies, false).has_value(), r.m_bRecorded) << r.m_szCase;
    }
    // The board alone must name the position: rights the board suggests but the position lacks
    // leave no record.
    const TChessProblem& castling = Problem("r3k3/8/8/8/8/8/8/4K2R w - - 0 1");
    EXPECT_FALSE(RecordFinishedRun(castling, 13, false, Outcome(TSearchCompletion::Complete, {})));
}

TEST_F(SolvedRecord, WhichRunsTheRecordAnswers) {
    TChessProblem& problem = Problem(kFen);
    const TChessboard& root = *problem.GetPosition();
    // Nothing recorded: nothing answered.
    EXPECT_FALSE(StoredAnswerFor(root, 13, false));
    // A key within 13 plies answers 13 plies or more, never fewer, never all solutions.
    ASSERT_TRUE(RecordFinishedRun(problem, 13, false, Outcome(TSearchCompletion::Complete, {kMarked})));
    const auto single = StoredAnswerFor(root, 15, false);
    ASSERT_TRUE(single);
    ASSERT_EQ(single->m_vKeys.size(), 1u);
    EXPECT_TRUE(IsSameMove(single->m_vKeys[0], kMarked));
    EXPECT_EQ(single->m_vKeys[0].m_promotion, 0) << "marks are not kept";
    EXPECT_FALSE(single->m_bAllSolutions);
    EXPECT_NE(single->m_nDate, 0u);
    EXPECT_EQ(StoredAnswerSuffix(*single).rfind(" (20", 0), 0u) << StoredAnswerSuffix(*single);
    EXPECT_EQ(Keys(StoredAnswerFor(root, 13, false)), 1u);
    EXPECT_FALSE(StoredAnswerFor(root, 11, false));
    EXPECT_FALSE(StoredAnswerFor(root, 13, true));
    // No key within 15 plies answers 15 plies or fewer.
    ASSERT_TRUE(RecordFinishedRun(problem, 15, false, Outcome(TSearchCompletion::Complete, {})));
    EXPECT_EQ(Keys(StoredAnswerFor(root, 13, false)), 0u);
    EXPECT_EQ(Keys(StoredAnswerFor(root, 15, false)), 0u);
    EXPECT_FALSE(StoredAnswerFor(root, 17, false));
    // Every key within 13 plies answers both kinds of run of exactly 13 plies.
    ASSERT_TRUE(RecordFinishedRun(problem, 13, true, Outcome(TSearchCompletion::Complete, {kKey, kOther})));
    const auto all = StoredAnswerFor(root, 13, true);
    ASSERT_TRUE(all);
    EXPECT_TRUE(all->m_bAllSolutions);
    EXPECT_EQ(all->m_vKeys.size(), 2u);
    EXPECT_EQ(Keys(StoredAnswerFor(root, 13, false)), 2u);
    EXPECT_FALSE(StoredAnswerFor(root, 15, true));
    // A record of every key at other plies leaves the single run's word out: none within 13
    // plies is no answer for 15 once the shared plies say 17.
    TChessProblem& other = Problem("k7/P7/K6p/8/8/8/8/3N4 w - - 0 1");
    const TChessboard& otherRoot = *other.GetPosition();
    ASSERT_TRUE(RecordFinishedRun(other, 13, false, Outcome(TSearchCompletion::Complete, {})));
    ASSERT_TRUE(RecordFinishedRun(other, 17, true, Outcome(TSearchCompletion::Complete, {TMove{3, 20, 0, 0}})));
    EXPECT_FALSE(StoredAnswerFor(otherRoot, 15, false));
    EXPECT_EQ(Keys(StoredAnswerFor(otherRoot, 17, false)), 1u);
    // A key dropped so is recorded again when a run finds it again.
    ASSERT_TRUE(RecordFinishedRun(other, 13, false, Outcome(TSearchCompletion::Complete, {TMove{3, 20, 0, 0}})));
    ASSERT_TRUE(RecordFinishedRun(other, 17, true, Outcome(TSearchCompletion::Complete, {TMove{3, 20, 0, 0}})));
    ASSERT_TRUE(RecordFinishedRun(other, 13, false, Outcome(TSearchCompletion::Complete, {TMove{3, 20, 0, 0}})));
    EXPECT_EQ(Keys(StoredAnswerFor(otherRoot, 13, false)), 1u);
    // A version other than this program's is named.
    TStoredAnswer old = *all;
    old.m_nVersion = 990;
    EXPECT_NE(StoredAnswerSuffix(old).find(", version: 990)"), std::string::npos);
}

}  // namespace
}  // namespace tarnwick

namespace tarnwick {
namespace {

// A record is outside input (a forged one carries a valid check): what the position shows
// without a search refuses it with a word, and a key that mates at once is counted as checked.
TEST_F(SolvedRecord, AForgedRecordIsRefusedByWhatThePositionShows) {
    TChessProblem& problem = Problem(kFen);
    const TChessboard& root = *problem.GetPosition();
    const TMove kIllegal{4, 12, 0, 0}, kBlacksMove{56, 57, 0, 0};
    for (const TMove& m : {kIllegal, kBlacksMove}) {
        ASSERT_TRUE(RecordFinishedRun(problem, 13, false, Outcome(TSearchCompletion::Complete, {m})));
        std::string sWhy;
        EXPECT_FALSE(StoredAnswerFor(root, 13, false, &sWhy));
        EXPECT_NE(sWhy.find("is no legal move"), std::string::npos) << sWhy;
    }
    ASSERT_TRUE(RecordFinishedRun(problem, 13, true, Outcome(TSearchCompletion::Complete, {kKey, kKey})));
    std::string sTwice;
    EXPECT_FALSE(StoredAnswerFor(root, 13, true, &sTwice));
    EXPECT_NE(sTwice.find("twice"), std::string::npos) << sTwice;

    // Here Nc7 mates at once: a record of no solution is refused, one naming Nc7 is checked.
    TChessProblem& mating = Problem("k3N3/P7/K6p/8/8/8/8/8 w - - 0 1");
    const TChessboard& mroot = *mating.GetPosition();
    ASSERT_TRUE(RecordFinishedRun(mating, 13, false, Outcome(TSearchCompletion::Complete, {})));
    std::string sNone;
    EXPECT_FALSE(StoredAnswerFor(mroot, 13, false, &sNone));
    EXPECT_NE(sNone.find("mates at once"), std::string::npos) << sNone;
    ASSERT_TRUE(RecordFinishedRun(mating, 13, false, Outcome(TSearchCompletion::Complete, {TMove{60, 50, 0, 0}})));
    const auto checked = StoredAnswerFor(mroot, 13, false);
    ASSERT_TRUE(checked);
    EXPECT_EQ(checked->m_nConfirmedKeys, 1u);
    ASSERT_TRUE(RecordFinishedRun(problem, 13, false, Outcome(TSearchCompletion::Complete, {kKey})));
    const auto unchecked = StoredAnswerFor(root, 13, false);
    ASSERT_TRUE(unchecked);
    EXPECT_EQ(unchecked->m_nConfirmedKeys, 0u);
}

}  // namespace
}  // namespace tarnwick
