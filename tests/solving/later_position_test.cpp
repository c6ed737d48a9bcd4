// A run from a later position of a problem: its first moves, the heuristics it brings along or
// chooses, the snapshot the start run leaves for it, and the settings it runs under.
#include "solving/depth_ladder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <mutex>
#include <string>
#include <vector>

#include "core/heuristic_flags.h"
#include "core/make_move.h"
#include "core/perft.h"
#include "engine/search/hooks/score_white_moves_hooks.h"
#include "engine/search/main/find_mate_entry.h"
#include "engine/state/move_lists.h"
#include "engine/search/main/search_engine.h"
#include "engine/search/main/solve.h"
#include "engine/search/main/start_position.h"
#include "engine/threads/first_move_threads.h"
#include "engine/forcedmate/level_predicates.h"
#include "engine/workers/worker_loop.h"
#include "problem/options.h"
#include "solving/engine_setup.h"
#include "solving/solve_run.h"
#include "solving/user_moves.h"
#include "tests/support/directmates.h"
#include "tests/support/reference_solver.h"

namespace tarnwick {
namespace {

// The first moves the root searches, in the order it searches them; every one refuted.
std::mutex g_mxSearched;
std::vector<TMove> g_vSearched;
TSearchResult RecordFirstMove(TChessboard& child) {
    std::lock_guard lock(g_mxSearched);
    g_vSearched.push_back(child.m_lastMove);
    return RESULT_NO_MATE;
}

// The window's road: every engine layer on.
void InstallDefaultRoad() {
    InstallSearchEngine();
    InstallEngineFamilies();
    SetEngineRoad(TEngineRoad{});
}

std::vector<std::string> Uci(const std::vector<TMove>& v) {
    std::vector<std::string> s;
    for (const TMove& m : v) s.push_back(MoveToUci(m));
    return s;
}

// A later position searched by one thread is ordered by the scorer of White's moves, not with
// the checks first; every first move is searched all the same.
TEST(LaterPosition, OneThreadSearchesTheRootInTheScorersOrder) {
    InstallDefaultRoad();
    ASSERT_NE(WhiteMoveScorerInUse(), nullptr);
    int nRows = 0, nDiffering = 0;
    for (const test::TDirectmateRow& row : test::RequireDirectmates(TARNWICK_PEER_TABLE)) {
        if (row.m_nMoves != 3 || nRows >= 10) continue;
        ++nRows;
        std::string sError;
        TChessProblem problem;
        TRootHistory history;
        ASSERT_TRUE(SetUpProblemFromFen(problem, history, row.m_sFen, row.m_nMoves, sError)) << sError;
        const TLaterPositionRun later(problem, nullptr);
        // The two orders, on a copy of the root as the search sets it up.
        TChessboard root = *problem.GetPosition();
        InitProblemStartPosition(root, std::uint16_t(problem.m_nPlies), false);
        root.m_ucSearchType = 1;
        std::array<TMove, kMoveListCapacity + 1> aScored{};
        const int nCount = GenerateAllWhiteMoves(root, aScored.data());
        std::vector<TMove> vChecksFirst(aScored.begin(), aScored.begin() + nCount);
        std::stable_partition(vChecksFirst.begin(), vChecksFirst.end(), [&](const TMove& m) {
            TChessboard& child = PrepareChild(root);
            TMove move = m;
            return MakeWhiteMove(child, move) && child.IsBlackInCheck();
        });
        int nMateFound = 0;
        std::uint8_t ucProved = 0;
        (void)WhiteMoveScorerInUse()(root, nCount, aScored.data(), &nMateFound, &ucProved, false, nullptr);
        // Moves the make-move refuses never reach the search.
        auto Made = [&](std::vector<TMove> v) {
            std::erase_if(v, [&](const TMove& m) {
                TChessboard& child = PrepareChild(root);
                TMove move = m;
                return !MakeWhiteMove(child, move);
            });
            return v;
        };
        const std::vector<TMove> vScored = Made({aScored.begin(), aScored.begin() + nCount});
        vChecksFirst = Made(vChecksFirst);

        g_vSearched.clear();
        FirstMoveReplySearchStandIn.store(&RecordFirstMove);
        const TSolveOutcome o = SolveProblemWithThreads(problem, TSolveRequest{true, 1});
        FirstMoveReplySearchStandIn.store(nullptr);
        ASSERT_EQ(o.m_eCompletion, TSearchCompletion::Complete) << row.m_sId << ' ' << o.m_sError;
        EXPECT_TRUE(o.m_vKeys.empty()) << row.m_sId;
        EXPECT_EQ(Uci(g_vSearched), Uci(vScored)) << row.m_sId;
        if (Uci(vScored) != Uci(vChecksFirst)) ++nDiffering;
    }
    EXPECT_GE(nDiffering, 3) << "positions whose scored order is not the checks-first one";
}

// A scorer that orders the list backwards and keeps only its first half.
int CuttingScorer(TChessboard&, int nCount, TMove* pMoves, int* pMateFound, std::uint8_t* pProvedCount, bool,
                  std::uint8_t*) {
    *pMateFound = 0;
    *pProvedCount = 0;
    std::reverse(pMoves, pMoves + nCount);
    return nCount / 2;
}

// The root's list serves the pass without heuristics as well: whatever the scorer of White's
// moves cuts under heuristics, every legal first move of a later position is searched, by one
// thread (the scorer's order) and by the first-move threads (the preparation, which hands a
// list of 13 plies or more to the scorer).
TEST(LaterPosition, TheRootKeepsEveryMoveTheScorerCuts) {
    InstallDefaultRoad();
    const TWhiteMoveScorer fnInstalled = WhiteMoveScorerInUse();
    ASSERT_NE(fnInstalled, nullptr);
    struct TCase {
        int m_nMoves;
        int m_nThreads;
    };
    for (const TCase& c : {TCase{3, 1}, TCase{7, 1}, TCase{7, 2}, TCase{8, 4}}) {
        std::string sError;
        TChessProblem problem;
        TRootHistory history;
        ASSERT_TRUE(SetUpProblemFromFen(problem, history, "7k/8/5K2/8/8/8/8/6R1 w - - 0 1", c.m_nMoves, sError))
            << sError;
        // Every legal move is searched, except that the preparation may drop a stalemating one.
        std::vector<std::string> vLegal, vMustSearch;
        for (const TMove& m : GuiLegalMoves(*problem.GetPosition())) {
            vLegal.push_back(MoveToUci(m));
            TChessboard after;
            ASSERT_TRUE(MakeGuiMove(*problem.GetPosition(), m, after));
            if (after.IsBlackInCheck() || !GuiLegalMoves(after).empty()) vMustSearch.push_back(MoveToUci(m));
        }
        std::sort(vLegal.begin(), vLegal.end());
        std::sort(vMustSearch.begin(), vMustSearch.end());
        const TLaterPositionRun later(problem, nullptr);
        g_vSearched.clear();
        SetWhiteMoveScorer(&CuttingScorer);
        FirstMoveReplySearchStandIn.store(&RecordFirstMove);
        const TSolveOutcome o = SolveProblemWithThreads(problem, TSolveRequest{true, c.m_nThreads});
        FirstMoveReplySearchStandIn.store(nullptr);
        SetWhiteMoveScorer(fnInstalled);
        ASSERT_EQ(o.m_eCompletion, TSearchCompletion::Complete) << o.m_sError;
        std::vector<std::string> vSearched = Uci(g_vSearched);
        std::sort(vSearched.begin(), vSearched.end());
        vSearched.erase(std::unique(vSearched.begin(), vSearched.end()), vSearched.end());
        EXPECT_TRUE(std::includes(vLegal.begin(), vLegal.end(), vSearched.begin(), vSearched.end()));
        EXPECT_TRUE(std::includes(vSearched.begin(), vSearched.end(), vMustSearch.begin(), vMustSearch.end()))
            << c.m_nMoves << " moves, " << c.m_nThreads << " threads: " << vSearched.size() << " searched of "
            << vMustSearch.size();
    }
}

// A key recorded by a start run leaves the heuristics it was found under, whatever the thread
// count; a snapshot held for the same board is kept, and one of a later position gives way.
TEST(LaterPosition, TheStartRunKeepsOneRankedSnapshot) {
    InstallDefaultRoad();
    // A mate in four: its key is proved by a pass of the search, not by the quick pass.
    const test::TDirectmateRow* pRow = nullptr;
    const std::vector<test::TDirectmateRow> vRows = test::RequireDirectmates(TARNWICK_PEER_TABLE);
    for (const test::TDirectmateRow& row : vRows)
        if (!pRow && row.m_nMoves == 4 && !row.m_keysUci.empty()) pRow = &row;
    ASSERT_NE(pRow, nullptr);
    struct TCase {
        int m_nThreads;
        std::int8_t m_nHeldLevel;   // 0 none held
        std::int8_t m_nLevelAfter;
        bool m_bHeldKept;
    };
    for (const TCase& c : {TCase{1, 0, 1, false}, TCase{4, 0, 1, false}, TCase{1, 1, 1, true}, TCase{4, 1, 1, true},
                           TCase{1, -1, 1, false}, TCase{4, -1, 1, false}}) {
        std::string sError;
        TChessProblem problem;
        TRootHistory history;
        ASSERT_TRUE(SetUpProblemFromFen(problem, history, pRow->m_sFen, pRow->m_nMoves, sError)) << sError;
        if (c.m_nHeldLevel != 0) {
            problem.m_bLaterPositionRun = c.m_nHeldLevel < 0;
            problem.GetPosition()->Heur = SH_SKIPWORSTWHITEMOVES;   // a mark no search chooses here
            problem.StoreHeuristicsSnapshot(*problem.GetPosition());
            problem.GetPosition()->Heur = 0;
            problem.m_bLaterPositionRun = 0;
        }
        const TSolveOutcome o = SolveProblemWithThreads(problem, TSolveRequest{false, c.m_nThreads});
        ASSERT_EQ(o.m_eCompletion, TSearchCompletion::Complete) << o.m_sError;
        ASSERT_FALSE(o.m_vKeys.empty());
        const THeuristicsSnapshot& s = problem.m_Snapshot;
        EXPECT_EQ(s.m_nLevel, c.m_nLevelAfter) << c.m_nThreads << " threads, held " << int(c.m_nHeldLevel);
        EXPECT_TRUE(std::equal(s.m_aBoard.begin(), s.m_aBoard.end(), problem.GetPosition()->m_board));
        EXPECT_EQ(s.m_nHeur == SH_SKIPWORSTWHITEMOVES, c.m_bHeldKept)
            << c.m_nThreads << " threads, held " << int(c.m_nHeldLevel);
    }
}

TEST(LaterPosition, SchedulerLevelsFollowTheDepth) {
    struct TCase {
        int m_nRootPlies;
        std::uint16_t m_uTraits;
        std::int16_t m_nLevels;
        std::int16_t m_nExpected;
    };
    for (const TCase& c : {TCase{15, 0, 6, 0}, TCase{17, 0, 6, 1}, TCase{23, 0, 6, 4}, TCase{23, 0x2, 6, 3},
                           TCase{17, 0x2, 6, 0}, TCase{41, 0, 6, 6}, TCase{41, 0, 0, 0}, TCase{23, 0, -1, -1}}) {
        TChessboard root{};
        root.m_nRootMoves = std::uint16_t(c.m_nRootPlies);
        root.m_shPositionTraits = c.m_uTraits;
        EXPECT_EQ(LimitSchedulerLevels(root, c.m_nLevels), c.m_nExpected)
            << c.m_nRootPlies << " plies, traits " << c.m_uTraits << ", " << c.m_nLevels << " levels";
    }
}

// The run sets the problem's safe mode (on unless the quick mode is on and the shown problem
// does not ask for it; a snapshot it applies brings its own) and the levels the scheduler
// juggles, from the depth of the position.
TEST(LaterPosition, TheRunSetsSafeModeAndSchedulerLevels) {
    InstallDefaultRoad();
    const TOptions saved = Options();
    const char* const szFen = "7k/8/5K2/8/8/8/8/6R1 w - - 0 1";
    struct TCase {
        bool m_bQuickMode;
        bool m_bProblemSafeMode;
        int m_nSnapshotSafeMode;   // -1 no snapshot held
        int m_nMoves;
        std::uint8_t m_ucSafeMode;
        std::uint8_t m_ucSchedulerLevels;
    };
    for (const TCase& c : {TCase{true, false, -1, 2, 0, 0}, TCase{true, true, -1, 2, 1, 0}, TCase{false, false, -1, 2, 1, 0},
                           TCase{false, false, 0, 2, 0, 0}, TCase{true, false, 1, 2, 1, 0}, TCase{true, false, -1, 12, 0, 4},
                           TCase{true, false, -1, 9, 0, 1}, TCase{true, false, -1, 30, 0, 6}}) {
        Options().m_bQuickMode = c.m_bQuickMode;
        Options().m_nSchedulerLevels = 6;
        std::string sError;
        TChessProblem shown;
        TRootHistory history;
        ASSERT_TRUE(SetUpProblemFromFen(shown, history, szFen, c.m_nMoves, sError)) << sError;
        if (c.m_bProblemSafeMode) shown.m_nOptions |= OPT_SAFEMODE;
        if (c.m_nSnapshotSafeMode >= 0) {
            shown.m_bSafeMode = std::uint8_t(c.m_nSnapshotSafeMode);
            shown.StoreHeuristicsSnapshot(*shown.GetPosition());
        }
        std::unique_ptr<TPositionProblem> pWork =
            MakePositionProblem(*shown.GetPosition(), 2 * c.m_nMoves - 1, sError);
        ASSERT_TRUE(pWork) << sError;
        TChessProblem& work = pWork->m_problem;
        work.m_bSafeMode = 7;
        work.m_nSchedulerLevels = 7;
        {
            const TLaterPositionRun later(work, &shown);
            EXPECT_EQ(work.m_bSafeMode, c.m_ucSafeMode) << "row with " << c.m_nMoves << " moves";
            EXPECT_EQ(work.m_nSchedulerLevels, c.m_ucSchedulerLevels) << "row with " << c.m_nMoves << " moves";
        }
    }
    Options() = saved;
}

// Later positions of longer solved problems (mates in five and six after the key and a reply):
// from six plies on the first-move threads prepare the root as the start position's is prepared,
// under the heuristics the start run left or, without them, under the heuristics chosen for the
// position itself. Every mating move within the plies left is found, as the reference finds it.
TEST(LaterPosition, LongerLaterPositionsFindEveryMatingMoveOnBothRoads) {
    InstallDefaultRoad();
    int nPositions = 0, nSnapshots = 0, nChosen = 0, nRows = 0;
    for (const test::TDirectmateRow& row : test::RequireDirectmates(TARNWICK_PEER_TABLE)) {
        if (row.m_nMoves != 5 || row.m_keysUci.empty() || nRows >= 6) continue;
        std::string sError;
        TChessProblem shown;
        TRootHistory history;
        ASSERT_TRUE(SetUpProblemFromFen(shown, history, row.m_sFen, row.m_nMoves, sError)) << sError;
        ++nRows;
        {
            // Alternately one thread and four: both roads leave their snapshot.
            TSolveRun start;
            ASSERT_TRUE(start.Start(shown, TSolveRequest{false, nRows % 2 ? 1 : 4}, nullptr));
            start.Join();
            ASSERT_EQ(start.Outcome().m_eCompletion, TSearchCompletion::Complete) << row.m_sId;
            EXPECT_EQ(shown.m_Snapshot.m_nLevel, 1) << row.m_sId;
        }
        TChessboard root = PlainCopy(*shown.GetPosition());
        root.m_pParent = nullptr;
        std::optional<TMove> key;
        for (const TMove& m : GuiLegalMoves(root))
            if (MoveToUci(m) == row.m_keysUci.front()) key = m;
        if (!key) continue;
        TChessboard afterKey;
        ASSERT_TRUE(MakeGuiMove(root, *key, afterKey)) << row.m_sId;
        const std::vector<TMove> vReplies = GuiLegalMoves(afterKey);
        if (vReplies.empty()) continue;
        TChessboard later;
        ASSERT_TRUE(MakeGuiMove(afterKey, vReplies.back(), later)) << row.m_sId;
        TChessboard copy = PlainCopy(later);
        std::vector<std::string> vExpected = Uci(test::ReferenceMatingKeys(copy, (later.m_nMoves + 1) / 2));
        std::sort(vExpected.begin(), vExpected.end());
        const THeuristicsSnapshot startSnapshot = shown.m_Snapshot;
        for (const bool bSnapshot : {true, false}) {
            shown.m_Snapshot = bSnapshot ? startSnapshot : THeuristicsSnapshot{};
            for (const int nThreads : {1, 4}) {
                TSolveRun run;
                ASSERT_TRUE(run.StartPosition(shown, MakePositionProblem(later, later.m_nMoves, sError),
                                              TRunKind::LaterPosition, TSolveRequest{true, nThreads}, nullptr))
                    << sError;
                run.Join();
                const TSolveOutcome o = run.Outcome();
                ASSERT_EQ(o.m_eCompletion, TSearchCompletion::Complete) << row.m_sId << ' ' << o.m_sError;
                const TChessProblem& work = *run.SearchedPosition()->m_pProblem;
                EXPECT_EQ(work.m_bSnapshotApplied != 0, bSnapshot) << row.m_sId;
                if (bSnapshot) ++nSnapshots;
                // Without a snapshot one thread searches the position as it stands; the
                // preparation of the threads chooses heuristics of its own.
                if (!bSnapshot && nThreads == 1) {
                    EXPECT_EQ(o.m_uRootHeur, 0u) << row.m_sId;
                }
                if (!bSnapshot && nThreads > 1 && o.m_uRootHeur != 0) ++nChosen;
                std::vector<std::string> vFound = Uci(o.m_vKeys);
                std::sort(vFound.begin(), vFound.end());
                EXPECT_EQ(vFound, vExpected) << row.m_sId << " after " << MoveToUci(vReplies.back()) << ", "
                                             << nThreads << " threads, snapshot " << bSnapshot;
            }
        }
        ++nPositions;
        shown.m_Snapshot = startSnapshot;
    }
    EXPECT_GE(nPositions, 5);
    EXPECT_GE(nSnapshots, 10);
    EXPECT_GE(nChosen, 2) << "later positions prepared with heuristics of their own";
}

// The line a shown position was played on: White took Black's queen, Black answered. Start:
// White Kg1 Rd1 Rd2 Rd3 f2 g2 h2, Black Kh8 Ra8 Rb8 Qd4 a7 g7 h7; the line Rxd4 a6. White then
// mates in three by checks alone (Rd8+ and two recaptures on d8), in no fewer.
struct TQueenCaptureLine {
    TChessProblem m_start;
    TRootHistory m_history;
    TChessboard m_root, m_afterCapture, m_shown;
    TQueenCaptureLine() {
        std::string sError;
        EXPECT_TRUE(SetUpProblemFromFen(m_start, m_history, "rr5k/p5pp/8/8/3q4/3R4/3R1PPP/3R2K1 w - - 0 1", 4, sError))
            << sError;
        m_root = PlainCopy(*m_start.GetPosition());
        m_root.m_pParent = nullptr;
        EXPECT_TRUE(MakeGuiMove(m_root, Find(m_root, "d3d4"), m_afterCapture));
        EXPECT_TRUE(MakeGuiMove(m_afterCapture, Find(m_afterCapture, "a7a6"), m_shown));
    }
    static TMove Find(const TChessboard& node, const char* szUci) {
        for (const TMove& m : GuiLegalMoves(node))
            if (MoveToUci(m) == szUci) return m;
        ADD_FAILURE() << szUci;
        return TMove{};
    }
    // The start run's choice as the heuristics dialog leaves it: the forced-mate cycle at "#4",
    // with or without the heuristics fallback.
    void StoreSnapshot(bool bFallback) {
        TChessboard& root = *m_start.GetPosition();
        const std::uint32_t uHeur = root.Heur;
        TSearchStatePlain& td = ThreadState(root);
        const TSearchStatePlain saved = td;
        root.Heur = SH_FINDFORCEDMATE;
        td.FFMPassLevel = 8;
        td.m_ucFFMStartPassLevel = 8;
        td.m_ucFFMDepth = 0;
        td.VerifyHeuristics = 0;
        td.m_bHeuristicsFallback = bFallback ? 1 : 0;
        m_start.m_Snapshot = THeuristicsSnapshot{};
        m_start.StoreHeuristicsSnapshot(root);
        root.Heur = uHeur;
        td = saved;
    }
};

// The run's problem keeps the line (the root's own parent stays as its FEN makes it, so the
// searches' walks up the line end at the root); the probe's test reads the line only at the root
// of a later-position run.
TEST(LaterPosition, TheShownLineIsKeptForTheQueenCaptureProbe) {
    InstallDefaultRoad();
    TQueenCaptureLine line;
    std::string sError;
    std::unique_ptr<TPositionProblem> pWork = MakePositionProblem(line.m_shown, line.m_shown.m_nMoves, sError);
    ASSERT_TRUE(pWork) << sError;
    TChessProblem& work = pWork->m_problem;
    const TChessboard& root = *work.GetPosition();
    EXPECT_EQ(root.m_pParent, nullptr);
    ASSERT_NE(work.m_pLineParent, nullptr);
    EXPECT_TRUE(std::equal(std::begin(line.m_afterCapture.m_board), std::end(line.m_afterCapture.m_board),
                           work.m_pLineParent->m_board));
    ASSERT_NE(work.m_pLineParent->m_pParent, nullptr);
    EXPECT_TRUE(std::equal(std::begin(line.m_root.m_board), std::end(line.m_root.m_board),
                           work.m_pLineParent->m_pParent->m_board));
    EXPECT_EQ(work.m_pLineParent->m_pParent->m_pParent, nullptr);
    EXPECT_EQ(work.m_pLineParent->m_pSearchData, nullptr);
    EXPECT_FALSE(IsQueenCaptureProbeDue(root)) << "not during a later-position run";
    {
        const TLaterPositionRun later(work, &line.m_start);
        EXPECT_TRUE(IsQueenCaptureProbeDue(root));
        work.m_pLineParent = nullptr;
        EXPECT_FALSE(IsQueenCaptureProbeDue(root)) << "without the line";
        work.m_pLineParent = &pWork->m_pLine[0];
    }
    // A copy of the problem does not own the line.
    const TChessProblem copy(work);
    EXPECT_EQ(copy.m_pLineParent, nullptr);
    // A best-defence run keeps none.
    TChessboard afterReply;
    ASSERT_TRUE(MakeGuiMove(line.m_shown, TQueenCaptureLine::Find(line.m_shown, "g2g3"), afterReply));
    std::unique_ptr<TPositionProblem> pDefence = MakePositionProblem(afterReply, afterReply.m_nMoves, sError);
    ASSERT_TRUE(pDefence) << sError;
    EXPECT_EQ(pDefence->m_problem.m_pLineParent, nullptr);
    EXPECT_EQ(pDefence->m_pLine, nullptr);
}

std::atomic<int> g_nProbes{0}, g_nProbeMates{0};
void CountProbe(const TWorkerTuple&, bool bMate) {
    ++g_nProbes;
    if (bMate) ++g_nProbeMates;
}

// Solving the shown position right after White took Black's queen, under the start run's
// forced-mate cycle at "#4": with the heuristics fallback the worker loops first try the
// narrow level-2 search of their move, and it proves the mates; without it they never do. The
// keys are the reference's either way, on one thread and on four.
TEST(LaterPosition, TheQueenCaptureProbeRunsOnTheShownPosition) {
    InstallDefaultRoad();
    TQueenCaptureLine line;
    TChessboard copy = PlainCopy(line.m_shown);
    copy.m_pParent = nullptr;
    std::vector<std::string> vExpected = Uci(test::ReferenceMatingKeys(copy, 3));
    std::sort(vExpected.begin(), vExpected.end());
    ASSERT_FALSE(vExpected.empty());
    ASSERT_TRUE(test::ReferenceMatingKeys(copy, 2).empty()) << "the worker loops of the last depth find the key";
    SetTopFallbackObserver(&CountProbe);
    for (const bool bFallback : {true, false}) {
        line.StoreSnapshot(bFallback);
        for (const int nThreads : {1, 4}) {
            g_nProbes = 0;
            g_nProbeMates = 0;
            std::string sError;
            TSolveRun run;
            ASSERT_TRUE(run.StartPosition(line.m_start, MakePositionProblem(line.m_shown, 5, sError),
                                          TRunKind::LaterPosition, TSolveRequest{true, nThreads}, nullptr))
                << sError;
            run.Join();
            const TSolveOutcome o = run.Outcome();
            ASSERT_EQ(o.m_eCompletion, TSearchCompletion::Complete) << o.m_sError;
            EXPECT_TRUE(run.SearchedPosition()->m_pProblem->m_bSnapshotApplied);
            std::vector<std::string> vFound = Uci(o.m_vKeys);
            std::sort(vFound.begin(), vFound.end());
            EXPECT_EQ(vFound, vExpected) << nThreads << " threads, fallback " << bFallback;
            if (bFallback) {
                EXPECT_GT(g_nProbeMates.load(), 0) << nThreads << " threads, " << g_nProbes.load() << " probes";
            } else {
                EXPECT_EQ(g_nProbes.load(), 0) << nThreads << " threads";
            }
        }
    }
    SetTopFallbackObserver(nullptr);
}

}  // namespace
}  // namespace tarnwick
