// The mate search against the reference solver (an exhaustive plain search that shares no code
// with it), and the contract around it: a stopped search is reported as stopped, deep lines do
// not overflow, results found under heuristics never reach the main store.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "core/heuristic_hooks.h"
#include "core/heuristic_flags.h"
#include "core/make_move.h"
#include "engine/search/main/find_mate.h"
#include "engine/search/main/find_mate_entry.h"
#include "engine/state/heur_params.h"
#include "engine/search/hooks/heuristic_pass_hooks.h"
#include "engine/search/hooks/score_white_moves_hooks.h"
#include "engine/search/run/progress.h"
#include "engine/search/stores/register_access.h"
#include "engine/search/main/search_engine.h"
#include "engine/state/search_thread_data.h"
#include "engine/search/main/solve.h"
#include "engine/threads/engine_entry.h"
#include "problem/chess_problem.h"
#include "registers/temporary/temporary_register.h"
#include "tests/support/fen_root.h"
#include "tests/support/reference_solver.h"
#include "tests/engine/search/small_directmates.h"

namespace tarnwick {
namespace {

std::string SortedKeys(const std::vector<TMove>& aMoves) {
    std::vector<std::string> a;
    for (const TMove& m : aMoves) a.push_back(MoveToLongAlgebraic(m));
    std::sort(a.begin(), a.end());
    std::string s;
    for (const std::string& k : a) s += (s.empty() ? "" : " ") + k;
    return s.empty() ? "-" : s;
}

using TCase = test::TSmallDirectmate;
constexpr const auto& kCases = test::kSmallDirectmates;

class MateSearchTable : public testing::TestWithParam<TCase> {};

TEST_P(MateSearchTable, AgreesWithTheReferenceSolver) {
    InstallSearchEngine();
    const TCase& c = GetParam();
    TChessProblem problem;
    TRootHistory history;
    std::string sError;
    ASSERT_TRUE(SetUpProblemFromFen(problem, history, c.m_szFen, c.m_nMoves, sError)) << sError;
    const TSolveOutcome outcome = SolveProblem(problem, TSolveRequest{});
    ASSERT_EQ(outcome.m_eCompletion, TSearchCompletion::Complete) << outcome.m_sError;
    const std::string sOurs = SortedKeys(outcome.m_vKeys);

    TChessboard plain;
    TRootHistory plainHistory;
    ASSERT_TRUE(SetUpRootFromFen(plain, plainHistory, c.m_szFen, c.m_nMoves, sError)) << sError;
    const std::string sReference = SortedKeys(test::ReferenceMatingKeys(plain, c.m_nMoves));
    EXPECT_EQ(sOurs, sReference);
    if (*c.m_szExpected) {
        EXPECT_EQ(sOurs, c.m_szExpected);
    }
}

// The passes the window's solve takes (a quick pass over the register, a pass counted as the
// heuristic one, then the plain pass) find the same keys.
TEST_P(MateSearchTable, AllPassesFindTheSameKeys) {
    InstallSearchEngine();
    const TCase& c = GetParam();
    TChessProblem problem;
    TRootHistory history;
    std::string sError;
    ASSERT_TRUE(SetUpProblemFromFen(problem, history, c.m_szFen, c.m_nMoves, sError)) << sError;
    problem.m_nEngineMode = ENGINE_ALL_SOLUTIONS;
    TChessboard& root = *problem.GetPosition();
    TMoveList solutions;
    const TFindMateEntryResult r = FindMateEntry(&root, 2 * c.m_nMoves - 1, &solutions);
    EXPECT_EQ(r.m_eCompletion, TSearchCompletion::Complete);
    EXPECT_EQ(r.m_ucResult, solutions.m_moves.empty() ? kEntryNoKey : kEntryKeyFound);
    const TSolveOutcome outcome = SolveProblem(problem, TSolveRequest{});  // a second run on the filled register
    EXPECT_EQ(SortedKeys(solutions.m_moves), SortedKeys(outcome.m_vKeys));
    if (*c.m_szExpected) {
        EXPECT_EQ(SortedKeys(solutions.m_moves), c.m_szExpected);
    }
}

INSTANTIATE_TEST_SUITE_P(SmallDirectmates, MateSearchTable, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<TCase>& param) { return std::string(param.param.m_szName); });

// Without --all the search may stop at the first key; what it reports is still a key.
TEST(MateSearch, SingleSolutionModeStopsAtARealKey) {
    InstallSearchEngine();
    TChessProblem problem;
    TRootHistory history;
    std::string sError;
    ASSERT_TRUE(SetUpProblemFromFen(problem, history, "8/3Q4/5k2/8/8/3PB1P1/8/K2B4 w - - 0 1", 2, sError));
    TSolveRequest request;
    request.m_bAllSolutions = false;
    const TSolveOutcome outcome = SolveProblem(problem, request);
    EXPECT_EQ(outcome.m_eCompletion, TSearchCompletion::Complete);
    ASSERT_EQ(outcome.m_vKeys.size(), 1u);
    const std::string sKey = MoveToLongAlgebraic(outcome.m_vKeys[0]);
    EXPECT_TRUE(sKey == "d1b3" || sKey == "d1h5") << sKey;
}

// A stop that arrives while the first moves are searched ends the search; it is reported as
// stopped, never as "no solution", and it reports no key that was not proved.
TChessProblem* g_pStopTarget = nullptr;
int g_nCallbacks = 0;
void StopAfterFirstMove(TChessboard*, void*) {
    ++g_nCallbacks;
    if (g_pStopTarget) g_pStopTarget->RequestStop();
}

TEST(MateSearch, StopIsReportedAsStopped) {
    InstallSearchEngine();
    TChessProblem problem;
    TRootHistory history;
    std::string sError;
    // cp01: no solution, so a complete search would say "none".
    ASSERT_TRUE(SetUpProblemFromFen(problem, history, "8/8/8/8/8/8/8/k1K5 w - - 0 1", 3, sError));
    g_pStopTarget = &problem;
    g_nCallbacks = 0;
    ProgressLineCallback = &StopAfterFirstMove;
    const TSolveOutcome outcome = SolveProblem(problem, TSolveRequest{});
    ProgressLineCallback = nullptr;
    g_pStopTarget = nullptr;
    EXPECT_EQ(outcome.m_eCompletion, TSearchCompletion::Stopped);
    EXPECT_TRUE(outcome.m_vKeys.empty());
    EXPECT_GE(g_nCallbacks, 1);
}

// A stop for another thread's number does not stop this one.
TChessProblem* g_pOtherStopTarget = nullptr;
void StopAnotherThread(TChessboard*, void*) {
    if (g_pOtherStopTarget) g_pOtherStopTarget->TryRaiseRunState(RunState::Stop, 7);
}

TEST(MateSearch, StopForAnotherThreadIsIgnored) {
    InstallSearchEngine();
    TChessProblem problem;
    TRootHistory history;
    std::string sError;
    ASSERT_TRUE(SetUpProblemFromFen(problem, history, "8/3Q4/5k2/8/8/3PB1P1/8/K2B4 w - - 0 1", 2, sError));
    g_pOtherStopTarget = &problem;
    ProgressLineCallback = &StopAnotherThread;
    const TSolveOutcome outcome = SolveProblem(problem, TSolveRequest{});
    ProgressLineCallback = nullptr;
    g_pOtherStopTarget = nullptr;
    EXPECT_TRUE(problem.GetRunState().m_eState == RunState::Stop && problem.GetRunState().m_nSelector == 7);
    EXPECT_EQ(outcome.m_eCompletion, TSearchCompletion::Complete);
    EXPECT_EQ(SortedKeys(outcome.m_vKeys), "d1b3 d1h5");
}

// A switch request between first moves reorders them; every key is still found.
TChessProblem* g_pSwitchTarget = nullptr;
int g_nSwitches = 0;
void SwitchOnce(TChessboard*, void*) {
    if (!g_pSwitchTarget || g_nSwitches++ != 1) return;
    TSwitchRequest req;
    req.m_nThread = 0;
    req.m_nPly = 599;
    req.m_nMode = 2;       // the move searched last goes to the end
    req.m_nArgument = 1;   // then search on at the same index
    EXPECT_TRUE(g_pSwitchTarget->RequestSwitch(req));
}

TEST(MateSearch, SwitchBetweenFirstMovesKeepsEveryKey) {
    InstallSearchEngine();
    TChessProblem problem;
    TRootHistory history;
    std::string sError;
    ASSERT_TRUE(SetUpProblemFromFen(problem, history, "8/3Q4/5k2/8/8/3PB1P1/8/K2B4 w - - 0 1", 2, sError));
    g_pSwitchTarget = &problem;
    g_nSwitches = 0;
    ProgressLineCallback = &SwitchOnce;
    const TSolveOutcome outcome = SolveProblem(problem, TSolveRequest{});
    ProgressLineCallback = nullptr;
    g_pSwitchTarget = nullptr;
    EXPECT_GE(g_nSwitches, 2);
    EXPECT_EQ(problem.GetRunState().m_eState, RunState::Run);  // the switch was consumed
    EXPECT_EQ(outcome.m_eCompletion, TSearchCompletion::Complete);
    EXPECT_EQ(SortedKeys(outcome.m_vKeys), "d1b3 d1h5");
}

// A line of 599 plies: the search walks to the bottom of its first line (king and knight never
// mate a lone king; two bare kings are cut off before any search) without overflowing the node stack or the thread's stack; a stop deep down unwinds it.
int g_nDeepest = 0;
void StopWhenDeep(TChessboard* pNode, void*) {
    g_nDeepest = std::max(g_nDeepest, int(pNode->m_nRootMoves) - int(pNode->m_nMoves));
    if (g_nDeepest >= 580 && pNode->m_pProblem) pNode->m_pProblem->RequestStop();
}

TEST(MateSearch, DeepestLineFitsTheStacks) {
    InstallSearchEngine();
    TChessProblem problem;
    TRootHistory history;
    std::string sError;
    ASSERT_TRUE(SetUpProblemFromFen(problem, history, "8/8/3k4/8/8/4K3/8/6N1 w - - 0 1", 300, sError));
    g_nDeepest = 0;
    ProgressLineCallback = &StopWhenDeep;
    const TSolveOutcome outcome = SolveProblem(problem, TSolveRequest{});
    ProgressLineCallback = nullptr;
    EXPECT_GE(g_nDeepest, 580);
    EXPECT_EQ(outcome.m_eCompletion, TSearchCompletion::Stopped);
    EXPECT_TRUE(outcome.m_vKeys.empty());
}

// Results proved while special heuristics narrowed the search go to the sub-register of their
// key: the plain search never reads them as "no mate".
TEST(MateSearch, HeuristicNoMateStaysInItsSubRegister) {
    InstallSearchEngine();
    TChessProblem problem;
    TRootHistory history;
    std::string sError;
    ASSERT_TRUE(SetUpProblemFromFen(problem, history, "8/8/8/8/8/8/8/k1K5 w - - 0 1", 6, sError));
    TChessboard& node = *problem.GetPosition();
    TAggregatedTemporaryChessboardRegister* pRegister = problem.EnsureTempRegister();
    ASSERT_NE(pRegister, nullptr);
    pRegister->SetHashSize(0x4000, false);
    node.Heur = SH_KEEPKINGONTHEEDGE;
    node.HeurParams = 5;
    RegisterStoreResult(node, 11, false);
    EXPECT_EQ(RegisterFindResult(node, 11), kRegisterDoubtful);
    node.Heur = 0;
    node.HeurParams = 0;
    EXPECT_EQ(RegisterFindResult(node, 11), kRegisterUnknown);
    RegisterStoreResult(node, 11, false);
    EXPECT_EQ(RegisterFindResult(node, 11), kRegisterNoMate);
}

// A played line for the repetition walk: the moves from the FEN (White first, castling as the
// king's step) and plies whose position repeats an earlier one of the line ({ply, earlier ply},
// -1: none), checked beside the walk over the whole line.
struct TRepetitionLine {
    const char* m_szFen;
    std::vector<const char*> m_aMoves;
    std::vector<std::pair<int, int>> m_aAnchors;
};

int SquareOfText(const char* p) { return (p[1] - '1') * 8 + p[0] - 'a'; }

// The line's own account: the earlier node nPly repeats by the rule the walk stands for (same
// board and Black castling rights, an even distance of at least four reversible plies, plies
// non-zero and within the bound), or -1.
int RepeatedPlyOf(const std::vector<TChessboard*>& aLine, const std::vector<int>& aReversible, int nPly, int nBound) {
    const TChessboard& c = *aLine[std::size_t(nPly)];
    for (int d = 4; d <= aReversible[std::size_t(nPly)]; d += 2) {
        const TChessboard& a = *aLine[std::size_t(nPly - d)];
        if (a.m_nMoves != 0 && a.m_nMoves <= nBound && std::memcmp(a.m_board, c.m_board, 64) == 0 &&
            RemainingCastlingRights(a, false) == RemainingCastlingRights(c, false))
            return nPly - d;
    }
    return -1;
}

// The count of reversible plies that the search stamps on the nodes it makes gives the walk's
// own answers, whether every node of the line, none or only some carry it: through shuffles,
// pawn moves, castling of both sides, captures, a rook's return that cost Black a castling right,
// and lines longer than the count holds.
TEST(RepetitionWalk, StampedCountsAgreeWithTheLine) {
    InstallSearchEngine();
    const TRepetitionLine aLines[] = {
        {"r3k1nr/p2p3p/8/8/8/8/P2P3P/R3K1NR w KQkq - 0 1",
         {"g1f3", "g8f6", "f3g1", "f6g8", "g1f3", "g8f6", "a2a3", "a7a6", "f3g1", "f6g8", "g1f3", "g8f6",
          "f3g1", "h8g8", "g1f3", "g8h8", "e1c1", "e8c8", "c1b1", "c8b8", "b1c1", "b8c8", "f3e5", "f6e4",
          "e5d7", "e4d2", "d7e5", "d2e4", "e5d7", "e4d2"},
         {{4, 0}, {5, 1}, {6, 2}, {10, -1}, {12, 8}, {16, -1}, {22, 18}, {26, -1}, {30, 26}}},
        {"4k1n1/8/8/8/8/8/8/4K1N1 w - - 0 1",
         {"g1f3", "g8f6", "f3g5", "f6g8", "g5h3", "g8f6", "h3g1", "f6g8", "g1f3", "g8f6", "f3g5", "f6g8",
          "g5h3", "g8f6", "h3g1", "f6g8", "g1f3", "g8f6", "f3g5", "f6g8", "g5h3", "g8f6", "h3g1", "f6g8"},
         {{4, -1}, {8, 0}, {16, 8}, {24, 16}}},
    };
    for (const TRepetitionLine& line : aLines) {
        for (const int nStampEvery : {1, 0, 3}) {
            SCOPED_TRACE(std::string(line.m_szFen) + " stamped every " + std::to_string(nStampEvery));
            TChessboard root;
            TRootHistory history;
            std::string sError;
            ASSERT_TRUE(SetUpRootFromFen(root, history, line.m_szFen, 20, sError)) << sError;
            ASSERT_EQ(root.m_pParent, nullptr);
            AttachSearchData(root);
            const int nBound = root.m_nMoves;
            std::vector<TChessboard*> aLine{&root};
            std::vector<int> aReversible{0};
            for (std::size_t i = 0; i < line.m_aMoves.size(); ++i) {
                const char* sz = line.m_aMoves[i];
                TChessboard& parent = *aLine.back();
                const int nFrom = SquareOfText(sz), nTo = SquareOfText(sz + 2);
                const bool bIrreversible = (parent.m_board[nFrom] & FIG_KIND_MASK) == FIG_PAWN || parent.m_board[nTo] != EMPTY;
                TChessboard& child = PrepareChild(parent);
                TMove move = MakeMove(nFrom, nTo);
                ASSERT_TRUE(parent.WhiteToMove() ? MakeWhiteMove(child, move) != 0 : MakeBlackMove(child, move, 0) != 0) << sz;
                aReversible.push_back(bIrreversible ? 0 : aReversible.back() + 1);
                aLine.push_back(&child);
                const int nPly = int(i) + 1;
                const int nExpected = std::min(aReversible.back(), kReversiblePliesCap);
                if (nStampEvery != 0 && nPly % nStampEvery == 0) {
                    EXPECT_EQ(MarkReversiblePlies(child), nExpected) << sz;
                }
                EXPECT_EQ(ReversiblePlies(child), nExpected) << "ply " << nPly;
                const int nRepeated = RepeatedPlyOf(aLine, aReversible, nPly, nBound);
                const TChessboard* pFound = FindRepeatedAncestor(child, nBound);
                EXPECT_EQ(pFound, nRepeated < 0 ? nullptr : aLine[std::size_t(nRepeated)]) << "ply " << nPly;
                for (const auto& [nAt, nEarlier] : line.m_aAnchors)
                    if (nAt == nPly) {
                        EXPECT_EQ(nRepeated, nEarlier) << "ply " << nPly;
                    }
            }
            FreeSearchData(root);
        }
    }
}

// The board-identity rule: an open en-passant capture or a castling right that the board alone
// does not show keeps a position out of the register.
TEST(MateSearch, BoardIdentityTest) {
    InstallSearchEngine();
    std::string sError;
    {
        TChessboard root;
        TRootHistory history;
        ASSERT_TRUE(SetUpRootFromFen(root, history, "7R/7p/5P1k/4PKpP/8/8/8/8 w - g6 0 1", 2, sError));
        EXPECT_FALSE(BoardIdentifiesPosition(root));
    }
    {
        TChessboard root;
        TRootHistory history;
        ASSERT_TRUE(SetUpRootFromFen(root, history, "7R/7p/5P1k/4PKpP/8/8/8/8 w - - 0 1", 2, sError));
        EXPECT_TRUE(BoardIdentifiesPosition(root));
    }
    {
        TChessboard root;
        TRootHistory history;
        ASSERT_TRUE(SetUpRootFromFen(root, history, "8/Q7/8/8/8/8/8/2k1K2R w K - 0 1", 2, sError));
        EXPECT_TRUE(BoardIdentifiesPosition(root));
        EXPECT_EQ(RemainingCastlingRights(root, true), 1u);
    }
    {
        TChessboard root;
        TRootHistory history;
        ASSERT_TRUE(SetUpRootFromFen(root, history, "8/Q7/8/8/8/8/8/2k1K2R w - - 0 1", 2, sError));
        EXPECT_FALSE(BoardIdentifiesPosition(root));
        EXPECT_EQ(RemainingCastlingRights(root, true), 0u);
    }
}

TEST(MateSearchEntry, RemoveSolutionMovesKeepsTheOrder) {
    TChessboard node;
    TMove aMoves[4] = {MakeMove(1, 2), MakeMove(3, 4, 12), MakeMove(3, 4, 8), MakeMove(5, 6)};
    TMoveList solutions;
    EXPECT_EQ(RemoveSolutionMoves(node, 4, aMoves, solutions), 4);
    solutions.m_moves = {MakeMove(3, 4, 12 | MOVE_MARK_WHITE), MakeMove(5, 6)};
    ASSERT_EQ(RemoveSolutionMoves(node, 4, aMoves, solutions), 2);
    EXPECT_TRUE(IsSameMove(aMoves[0], MakeMove(1, 2)));
    EXPECT_TRUE(IsSameMove(aMoves[1], MakeMove(3, 4, 8)));
}

TEST(MateSearchEntry, CountFewAnswerMoves) {
    TChessboard node;
    const TMove aMoves[4] = {MakeMove(1, 2, MOVE_MARK_WHITE, 3), MakeMove(1, 3, MOVE_MARK_WHITE, 0), MakeMove(1, 4, 0, 5),
                             MakeMove(1, 5, 12 | MOVE_MARK_WHITE, -1)};
    EXPECT_EQ(CountFewAnswerMoves(node, 4, aMoves), 2);
}

// The killer reply is tried first only when it is a move of the node: after the key of a mate
// in two (Ka6: Black has only ...c6 and ...c5, both mated by Nb6) each stored move below, which
// would let Black escape if it were made, is skipped.
TEST(MateSearch, AKillerThatIsNotAMoveOfTheNodeIsSkipped) {
    InstallSearchEngine();
    struct TStored {
        const char* m_szName;
        TMove m_Reply;
    };
    const TStored aCases[] = {
        {"king two squares", MakeMove(56, 58)},
        {"king into check", MakeMove(56, 49)},
        {"pawn promotes backwards", MakeMove(50, 58, FIG_QUEEN)},
        {"pawn three squares", MakeMove(50, 26)},
        {"pawn takes on an empty square", MakeMove(50, 41)},
        {"a White man", MakeMove(24, 41)},
        {"an empty square", MakeMove(7, 63)},
    };
    TChessProblem problem;
    TRootHistory history;
    std::string sError;
    ASSERT_TRUE(SetUpProblemFromFen(problem, history, "k7/P1p5/1K6/8/N7/8/8/8 w - - 0 1", 2, sError)) << sError;
    TChessboard& root = *problem.GetPosition();
    root.m_pProblem = &problem;
    TSearchStatePlain& td = ThreadState(root);
    td.m_pRootNode = &root;
    for (const TStored& c : aCases) {
        SCOPED_TRACE(c.m_szName);
        if (auto* pRegister = problem.EnsureTempRegister()) pRegister->Clear(0, false);
        TChessboard& child = PrepareChild(root);
        TMove w = MakeMove(41, 40);  // Kb6-a6
        ASSERT_TRUE(MakeWhiteMove(child, w));
        td.m_aKillerReplies.fill(TMove{});
        td.m_aKillerReplies[child.m_nMoves] = c.m_Reply;
        EXPECT_EQ(FindMateBlackReplies(child), RESULT_MATE);
    }
}

// A mate found under special heuristics leaves White's move for the search without them, which
// tries it first; whatever the hint names, the answer is the reference solver's. Hints that are
// no move of the position (an empty square, a Black man, a step the piece cannot make, a move
// into check) are skipped; a legal move that does not mate is searched and dropped; a hint left
// while no heuristic was in force, or for a node too short, is never read.
TEST(MateSearch, HintsOfHeuristicMatesOrderButNeverDecide) {
    InstallSearchEngine();
    struct THint {
        const char* m_szWhy;
        TMove m_Move;
    };
    struct TPosition {
        const char* m_szFen;
        int m_nMoves;
        std::vector<THint> m_aHints;
    };
    const TPosition aPositions[] = {
        // Mate in three: Kc7-b6 (the key), Bc4-d5+ and e6-e7 (tries) among the hints.
        {"k7/2K5/4P3/8/2B5/8/8/8 w - - 0 1", 3,
         {{"the key", MakeMove(50, 41)},
          {"a legal move that does not mate", MakeMove(44, 52)},
          {"a check that does not mate", MakeMove(26, 35)},
          {"from an empty square", MakeMove(0, 8)},
          {"the Black king", MakeMove(56, 57)},
          {"a bishop's step as a rook", MakeMove(26, 27)},
          {"the king into check", MakeMove(50, 49)},
          {"a pawn promoting on its way", MakeMove(44, 52, FIG_QUEEN)}}},
        // No mate in three: every hint is searched or skipped and the answer stays.
        {"k7/P7/K7/5p2/8/7B/4p1P1/8 w - - 0 1", 3,
         {{"a bishop's move", MakeMove(23, 30)},
          {"a king's step", MakeMove(40, 41)},
          {"the pawn two squares", MakeMove(14, 30)},
          {"onto a White man", MakeMove(23, 14)}}},
    };
    for (const TPosition& position : aPositions) {
        TChessboard plain;
        TRootHistory plainHistory;
        std::string sError;
        ASSERT_TRUE(SetUpRootFromFen(plain, plainHistory, position.m_szFen, position.m_nMoves, sError)) << sError;
        const bool bMate = test::ReferenceWhiteMates(plain, position.m_nMoves);
        for (const THint& hint : position.m_aHints) {
            SCOPED_TRACE(std::string(position.m_szFen) + ": " + hint.m_szWhy);
            TChessProblem problem;
            TRootHistory history;
            ASSERT_TRUE(SetUpProblemFromFen(problem, history, position.m_szFen, position.m_nMoves, sError)) << sError;
            TChessboard& root = *problem.GetPosition();
            root.m_pProblem = &problem;
            ThreadState(root).m_pRootNode = &root;
            if (auto* pRegister = problem.EnsureTempRegister()) pRegister->Clear(0, false);
            root.m_nMoves = std::uint16_t(2 * position.m_nMoves - 1);
            root.Heur = 0;

            RememberHeuristicMate(root, hint.m_Move);
            EXPECT_TRUE(problem.m_mateHints.Empty()) << "no heuristic in force: nothing to remember";
            root.Heur = SH_KEYSQUARE;
            RememberHeuristicMate(root, hint.m_Move);
            ASSERT_FALSE(problem.m_mateHints.Empty());
            EXPECT_TRUE(HeuristicMateHint(root).IsPass()) << "a search under heuristics reads no hint";
            root.Heur = 0;
            root.m_ucSearchType = 2;
            const TMove read = HeuristicMateHint(root);
            EXPECT_TRUE(IsSameMove(read, hint.m_Move)) << MoveToLongAlgebraic(read);
            root.m_nMoves = std::uint16_t(kMateHintPlies - 2);
            EXPECT_TRUE(HeuristicMateHint(root).IsPass()) << "too short a node reads no hint";
            root.m_nMoves = std::uint16_t(2 * position.m_nMoves - 1);

            EXPECT_EQ(FindMate(root, true), bMate ? RESULT_MATE : RESULT_NO_MATE);
        }
    }
}

// The scorer of White's lists orders a node from nine plies left, and in the pass without
// heuristics of a search of thirteen plies or more from thirteen: below that the pass lists the
// checks first. The stand-in scorer keeps the list as it comes and notes the nodes it is asked
// for.
const TChessboard* g_pScoredNode = nullptr;
int g_nScoredNodeCalls = 0;
int NotingScorer(TChessboard& node, int nCount, TMove*, int* pMateFound, std::uint8_t* pProvedCount, bool,
                 std::uint8_t*) {
    *pMateFound = 0;
    *pProvedCount = 0;
    if (&node == g_pScoredNode) ++g_nScoredNodeCalls;
    return nCount;
}

TEST(MateSearch, WhiteScorerDepthByPass) {
    InstallSearchEngine();
    const TWhiteMoveScorer fnInstalled = WhiteMoveScorerInUse();
    SetWhiteMoveScorer(&NotingScorer);
    struct TDepthCase {
        std::uint8_t m_ucSearchType;
        std::uint16_t m_nRootPlies;
        std::uint16_t m_nPlies;  // White's node
        bool m_bScored;
    };
    for (const TDepthCase& c :
         {TDepthCase{1, 15, 7, false}, TDepthCase{1, 15, 9, true}, TDepthCase{1, 15, 11, true},
          TDepthCase{2, 15, 7, false}, TDepthCase{2, 15, 9, false}, TDepthCase{2, 15, 11, false},
          TDepthCase{2, 15, 13, true}, TDepthCase{2, 13, 11, false}, TDepthCase{2, 11, 9, true},
          TDepthCase{2, 11, 7, false}}) {
        SCOPED_TRACE("search type " + std::to_string(c.m_ucSearchType) + ", " + std::to_string(c.m_nPlies) + " of " +
                     std::to_string(c.m_nRootPlies) + " plies");
        // King and rook against the king in the corner: White mates within four moves, not in one.
        TFenRoot root("7k/8/5K2/8/8/8/8/6R1 w - - 0 1", 9);
        TChessboard& black = root.BlackToMoveAfter("g1g2", std::uint16_t(c.m_nPlies + 1));
        TChessboard& white = PlayBlackReply(black, "h8h7");
        white.m_ucSearchType = c.m_ucSearchType;
        white.m_nRootMoves = c.m_nRootPlies;
        white.Heur = 0;
        white.HeurParams = 0;
        g_pScoredNode = &white;
        g_nScoredNodeCalls = 0;
        const TSearchResult r = FindMate<false, 0, false>(white, true);
        EXPECT_EQ(r, RESULT_MATE);
        EXPECT_EQ(g_nScoredNodeCalls > 0, c.m_bScored);
    }
    g_pScoredNode = nullptr;
    SetWhiteMoveScorer(fnInstalled);
}

// Under the sea snake, White's capture of a Black pawn that leaves a tracked White pawn beside
// it a free road to the last rank ends the pattern: the node drops the heuristic and searches
// White's ordinary moves. Any other capture keeps the sea snake's list.
int g_nSeaSnakeListsAsked = 0;

TEST(MateSearch, SeaSnakeEndsWhenAPawnCaptureFreesATrackedPawn) {
    InstallSearchEngine();
    struct TCaptureCase {
        const char* m_szWhy;
        const char* m_szFen;
        bool m_bTracked;
        bool m_bReleased;
    };
    // Rd1xd5, then Ka8-b8; the tracked pawn stands on c4.
    const TCaptureCase aCases[] = {
        {"the pawn's road is free", "k7/8/8/3p4/2P5/8/8/3R3K w - - 0 1", true, true},
        {"a Black pawn is left above the capture square", "k7/8/3p4/3p4/2P5/8/8/3R3K w - - 0 1", true, false},
        {"a Black pawn covers the road", "k7/8/1p6/3p4/2P5/8/8/3R3K w - - 0 1", true, false},
        {"a knight was taken, not a pawn", "k7/8/8/3n4/2P5/8/8/3R3K w - - 0 1", true, false},
        {"no pawn is tracked", "k7/8/8/3p4/2P5/8/8/3R3K w - - 0 1", false, false},
    };
    const auto savedGenerator = SpecialHeuristicsHooks().fnGenerateWhiteCandidates;
    SpecialHeuristicsHooks().fnGenerateWhiteCandidates = [](TChessboard&, TMove*, std::uint8_t& bMate) {
        ++g_nSeaSnakeListsAsked;
        bMate = 0;
        return 0;
    };
    for (const TCaptureCase& c : aCases) {
        SCOPED_TRACE(c.m_szWhy);
        TChessProblem problem;
        TRootHistory history;
        std::string sError;
        ASSERT_TRUE(SetUpProblemFromFen(problem, history, c.m_szFen, 3, sError)) << sError;
        TChessboard& root = *problem.GetPosition();
        root.m_pProblem = &problem;
        TSearchStatePlain& td = ThreadState(root);
        td.m_pRootNode = &root;
        td.m_SeaSnakeStopPawns = TSquareList{};
        if (c.m_bTracked) (void)td.m_SeaSnakeStopPawns.Add(26);  // c4
        TChessboard& afterWhite = PrepareChild(root);
        TMove w = MakeMove(3, 35);  // Rd1xd5
        ASSERT_TRUE(MakeWhiteMove(afterWhite, w));
        TChessboard& node = PrepareChild(afterWhite);
        TMove b = MakeMove(56, 57);  // Ka8-b8
        ASSERT_EQ(MakeBlackMove(node, b, 0), MAKE_DONE);
        node.Heur = SH_SEASNAKE;
        node.HeurParams = ComputeHeurParams(node);
        g_nSeaSnakeListsAsked = 0;
        (void)FindMate(node, false);
        EXPECT_EQ(g_nSeaSnakeListsAsked, c.m_bReleased ? 0 : 1);
        EXPECT_EQ((node.Heur & SH_SEASNAKE) == 0, c.m_bReleased);
        if (c.m_bReleased) {
            EXPECT_EQ(node.HeurParams, ComputeHeurParams(node));
        }
    }
    SpecialHeuristicsHooks().fnGenerateWhiteCandidates = savedGenerator;
}

// Under SH_ZUGZWANG White plays only towards the positions to return to. With none: near the end
// (13 plies or fewer) the node drops the heuristic and searches every move; farther up its list
// stays empty and its "no mate" is doubtful, never a plain one.
TEST(MateSearch, ZugzwangWithoutReturnMoves) {
    InstallSearchEngine();
    struct TZugzwangCase {
        const char* m_szWhy;
        int m_nPlies;
        TSearchResult m_eResult;
        bool m_bBitKept;
    };
    const TZugzwangCase aCases[] = {
        {"near the end: every move", 3, RESULT_MATE, false},
        {"far from the end: nothing to search", 15, RESULT_DOUBTFUL, true},
    };
    for (const TZugzwangCase& c : aCases) {
        SCOPED_TRACE(c.m_szWhy);
        TChessProblem problem;
        TRootHistory history;
        std::string sError;
        ASSERT_TRUE(SetUpProblemFromFen(problem, history, "k7/P1p5/1K6/8/N7/8/8/8 w - - 0 1", (c.m_nPlies + 1) / 2, sError))
            << sError;
        TChessboard& root = *problem.GetPosition();
        root.m_pProblem = &problem;
        ThreadState(root).m_pRootNode = &root;
        TChessboard& node = root;
        ASSERT_EQ(node.m_nMoves, c.m_nPlies);
        node.m_ucSearchType = 1;
        node.Heur = SH_ZUGZWANG;
        node.HeurParams = ComputeHeurParams(node);
        EXPECT_EQ(FindMate(node, false), c.m_eResult);
        EXPECT_EQ((node.Heur & SH_ZUGZWANG) != 0, c.m_bBitKept);
        EXPECT_EQ(node.HeurParams, ComputeHeurParams(node));
    }
}

}  // namespace
}  // namespace tarnwick
