// The forced-mate worker loops: the selection and the dispatchers reach exactly one instance per
// setting; every instance proves a checking key and refutes nothing; the faults of the loop's
// older form stay mended (a fallback-proved reply does not end the trial, the queen-capture try
// of the high pass levels credits no other first move, the stored length is the node's own, a
// switch never yields a mate and the run-control word is left alone); the repetition rule.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <thread>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "core/evasions.h"
#include "core/heuristic_flags.h"
#include "core/make_move.h"
#include "core/movegen.h"
#include "engine/levelmate/find_mate_level.h"
#include "engine/search/main/find_mate.h"
#include "engine/search/hooks/forced_mate_worker_hooks.h"
#include "engine/state/move_lists.h"
#include "engine/search/run/moves_logger.h"
#include "engine/search/stores/register_access.h"
#include "engine/threads/level_threads.h"
#include "engine/workers/worker_loop.h"
#include "problem/chess_problem.h"
#include "tests/support/directmates.h"
#include "tests/support/fen_root.h"
#include "tests/support/moves_log_directory.h"
#include "tests/support/reference_solver.h"

namespace tarnwick {
namespace {

std::mutex g_mutex;
std::vector<TWorkerTuple> g_aSeen;
void Observe(const TWorkerTuple& t) {
    std::lock_guard lock(g_mutex);
    g_aSeen.push_back(t);
}

struct TObserved {
    TObserved() {
        g_aSeen.clear();
        SetWorkerLoopObserver(&Observe);
    }
    ~TObserved() { SetWorkerLoopObserver(nullptr); }
};

struct TRoot : TFenRoot {
    TRoot(const std::string& sFen, int nMoves) : TFenRoot(sFen, nMoves) {
        StartSearch(1);
        ClearFindMateLevelInstances();
        Td().m_bMovesLogOn = 0;  // the moves-log instances run without writing files
    }
    TSearchStatePlain& Td() { return ThreadState(*m_pNode); }
    TSearchResult RunLoop(TWorkerLoopFn fn, const TMove& move) {
        Td().m_FFMFirstMove = move;
        Td().m_ucMoveHandOverMode = 0;
        return fn(*m_pNode, 32767);
    }
};

[[nodiscard]] TMove Uci(const TChessboard& node, const std::string& s) {
    const int from = (s[0] - 'a') + 8 * (s[1] - '1'), to = (s[2] - 'a') + 8 * (s[3] - '1');
    (void)node;
    return MakeMove(from, to);
}

[[nodiscard]] bool GivesCheck(TChessboard& node, const TMove& m) {
    TChessboard& c = PrepareChild(node);
    TMove x = m;
    return MakeWhiteMove(c, x) && c.IsBlackInCheck();
}

// ---------------------------------------------------------------------------------------------
// Selection and dispatch.

TEST(WorkerDispatch, InstanceTableHoldsEachTupleOnce) {
    std::set<std::tuple<int, int, int, int>> seen;
    for (const TWorkerLoopRow& row : WorkerLoopInstances()) {
        const TWorkerTuple& t = row.m_tuple;
        EXPECT_TRUE(seen.emplace(t.FFMPassLevel, t.VerifyHeuristics, t.bLogMoves, t.m_shLookForQuickerMateDepth).second);
        EXPECT_LE(t.FFMPassLevel, 9);
        EXPECT_TRUE(t.m_shLookForQuickerMateDepth == 32767 || t.m_shLookForQuickerMateDepth == (t.FFMPassLevel <= 6 ? 9 : 11));
        EXPECT_NE(row.m_fn, nullptr);
    }
    EXPECT_EQ(seen.size(), 120u);
}

// Every setting of the thread and the problem reaches the instance of the table: group by
// VerifyHeuristics and the two flags, column by the sign of the quicker-mate depth; pass level
// 10 and above runs no loop and answers 0.
TEST(WorkerDispatch, SettingsReachExactlyTheirInstance) {
    TRoot root("8/Q7/8/8/8/8/8/2k1K2R w K - 0 1", 2);
    TObserved observed;
    struct TGroupCase {
        std::int8_t cVerify;
        std::uint8_t bPreliminary, bCustom;
        std::int8_t cGroup;
    };
    const TGroupCase aGroups[] = {{1, 0, 0, 1},  {0, 0, 0, 0},  {-1, 0, 0, -1}, {5, 0, 0, -1},
                                  {-1, 1, 0, 1}, {-1, 0, 1, 1}, {0, 0, 1, 1},   {0, 1, 1, 1}};
    std::set<std::tuple<int, int, int, int>> reached;
    for (const TGroupCase& g : aGroups)
        for (int nLog = 0; nLog < 2; ++nLog)
            for (int nPass = 0; nPass <= 11; ++nPass)
                for (const std::int16_t nLFQM : {std::int16_t(-1), std::int16_t(0), std::int16_t(7)}) {
                    TSearchStatePlain& td = root.Td();
                    td.VerifyHeuristics = g.cVerify;
                    td.m_bFFMPreliminary = g.bPreliminary;
                    td.m_bFFMCustom = g.bCustom;
                    td.FFMPassLevel = std::uint8_t(nPass);
                    td.m_FFMFirstMove = MakeMove(0, 0);  // in no list: the loop ends after its list
                    root.m_problem.m_nLFQMDepth = nLFQM;
                    g_aSeen.clear();
                    EXPECT_EQ(SelectFindMateWithScheduler(*root.m_pNode, nLog != 0), RESULT_NO_MATE);
                    if (nPass > 9) {
                        EXPECT_TRUE(g_aSeen.empty()) << nPass;
                        continue;
                    }
                    ASSERT_EQ(g_aSeen.size(), 1u);
                    const TWorkerTuple want{std::uint8_t(nPass), g.cGroup, std::uint8_t(nLog),
                                            std::int16_t(nLFQM < 0 ? (nPass <= 6 ? 9 : 11) : 32767)};
                    EXPECT_EQ(g_aSeen[0], want) << int(g.cVerify) << " " << nLog << " " << nPass << " " << nLFQM;
                    reached.emplace(want.FFMPassLevel, want.VerifyHeuristics, want.bLogMoves, want.m_shLookForQuickerMateDepth);
                }
    EXPECT_EQ(reached.size(), 120u);
    // The hook of the root drivers reaches the same selection.
    InstallWorkerLoops();
    root.Td().FFMPassLevel = 3;
    root.Td().VerifyHeuristics = 0;
    root.Td().m_bFFMPreliminary = 0;
    root.Td().m_bFFMCustom = 0;
    root.m_problem.m_nLFQMDepth = -1;
    g_aSeen.clear();
    root.m_pNode->Heur = SH_FINDFORCEDMATE;
    EXPECT_TRUE(UsesForcedMateWorker(*root.m_pNode, 1));
    EXPECT_FALSE(UsesForcedMateWorker(*root.m_pNode, 3));  // 3 plies: the entry searches itself
    EXPECT_EQ(RunForcedMateWorker(*root.m_pNode, MakeMove(0, 0), 0, false), 0xFF);  // 0 decides nothing
    EXPECT_EQ(root.m_pNode->Heur, SH_FINDFORCEDMATE);
    ASSERT_EQ(g_aSeen.size(), 1u);
    EXPECT_EQ(g_aSeen[0], (TWorkerTuple{3, 0, 0, 9}));
}

// ---------------------------------------------------------------------------------------------
// Every instance once on a small position.

// A #2 of the peer table whose key gives check, with a checking first move that is no key.
struct TCheckingKeyCase {
    std::string m_sFen;
    TMove m_key{}, m_noKey{};
    bool m_bHasNoKey = false;
};
TCheckingKeyCase FindCheckingKeyCase() {
    for (const test::TDirectmateRow& row : test::PeerTable()) {
        if (row.m_nMoves != 2 || row.m_keysUci.size() != 1) continue;
        TRoot root(row.m_sFen, 2);
        TChessboard& node = *root.m_pNode;
        const TMove key = Uci(node, row.m_keysUci[0]);
        if (row.m_keysUci[0].size() != 4 || !GivesCheck(node, key)) continue;
        TCheckingKeyCase c{row.m_sFen, key, {}, false};
        TMove aMoves[kMaxMovesPerNode];
        const int n = GenerateAllWhiteMoves(node, aMoves);
        for (int i = 0; i < n; ++i)
            if (!IsSameMove(aMoves[i], key) && GivesCheck(node, aMoves[i])) {
                c.m_noKey = aMoves[i];
                c.m_bHasNoKey = true;
                break;
            }
        if (c.m_bHasNoKey) return c;
    }
    return {};
}

TEST(WorkerInstances, EachInstanceProvesACheckingKeyAndNoOtherMove) {
    const TCheckingKeyCase c = FindCheckingKeyCase();
    ASSERT_TRUE(c.m_bHasNoKey) << "no #2 with a checking key in the peer table";
    TObserved observed;
    for (const TWorkerLoopRow& row : WorkerLoopInstances()) {
        TRoot root(c.m_sFen, 2);
        root.Td().FFMPassLevel = row.m_tuple.FFMPassLevel;
        g_aSeen.clear();
        EXPECT_EQ(root.RunLoop(row.m_fn, c.m_key), RESULT_MATE) << int(row.m_tuple.FFMPassLevel) << " "
                                                                << int(row.m_tuple.VerifyHeuristics);
        EXPECT_EQ(root.RunLoop(row.m_fn, c.m_noKey), RESULT_NO_MATE);
        ASSERT_EQ(g_aSeen.size(), 2u);
        EXPECT_EQ(g_aSeen[0], row.m_tuple);
        EXPECT_EQ(root.Td().m_ucMoveHandOverMode, 0);
    }
}

// The same with the level searches of the build as partners: every instance reaches its own
// level search (and retry) and proves the key, and no other checking move.
TEST(WorkerInstances, EachInstanceWithTheRealLevelSearches) {
    const TCheckingKeyCase c = FindCheckingKeyCase();
    ASSERT_TRUE(c.m_bHasNoKey);
    for (const TWorkerLoopRow& row : WorkerLoopInstances()) {
        TRoot root(c.m_sFen, 2);
        RegisterFindMateLevelInstances();
        const TWorkerTuple& t = row.m_tuple;
        ASSERT_NE(FindFindMateLevelInstance(TLevelTuple{t.FFMPassLevel, t.VerifyHeuristics, t.bLogMoves, 1, 0,
                                                        t.m_shLookForQuickerMateDepth}),
                  nullptr);
        root.Td().FFMPassLevel = t.FFMPassLevel;
        root.Td().VerifyHeuristics = t.VerifyHeuristics;
        EXPECT_EQ(root.RunLoop(row.m_fn, c.m_key), RESULT_MATE) << int(t.FFMPassLevel) << " " << int(t.VerifyHeuristics);
        EXPECT_EQ(root.RunLoop(row.m_fn, c.m_noKey), RESULT_NO_MATE);
    }
    ClearFindMateLevelInstances();
}

// At pass level 0 a quiet key is no candidate for the trial; from level 1 on it is tried.
TEST(WorkerInstances, QuietKeyOnlyFromPassLevelOne) {
    TRoot root("8/Q7/8/8/8/8/8/2k1K2R w K - 0 1", 2);  // 1.Qf2
    const TMove key = MakeMove(48 + 0, 8 + 5);
    EXPECT_EQ(root.RunLoop(&FindMateWithScheduler<0, 0, 0, 9>, key), RESULT_NO_MATE);
    root.Td().FFMPassLevel = 4;
    EXPECT_EQ(root.RunLoop(&FindMateWithScheduler<4, 0, 0, 9>, key), RESULT_MATE);
    EXPECT_EQ(root.RunLoop(&FindMateWithScheduler<4, 1, 1, 32767>, key), RESULT_MATE);
}

// ---------------------------------------------------------------------------------------------
// The level searches come from the dispatch table when it has them.

std::atomic<int> g_nLevelCalls{0};
TSearchResult CountingLevelSearch(TChessboard& node, std::uint16_t) {
    g_nLevelCalls.fetch_add(1);
    return FindMate(node, true) == RESULT_MATE ? RESULT_MATE : RESULT_NO_MATE;
}
TSearchResult NeverMates(TChessboard&, std::uint16_t) { return RESULT_NO_MATE; }

TEST(WorkerInstances, LevelSearchOfTheTupleAnswersEachReply) {
    TRoot root("8/Q7/8/8/8/8/8/2k1K2R w K - 0 1", 2);
    root.Td().FFMPassLevel = 5;
    RegisterFindMateLevelInstance({TLevelTuple{5, -1, 0, 1, 0, 9}, &CountingLevelSearch});
    g_nLevelCalls = 0;
    EXPECT_EQ(root.RunLoop(&FindMateWithScheduler<5, -1, 0, 9>, MakeMove(48, 13)), RESULT_MATE);
    EXPECT_GT(g_nLevelCalls.load(), 0);
    // A level search that never mates refutes the key under the pass: 0, never a false 1.
    RegisterFindMateLevelInstance({TLevelTuple{5, -1, 0, 1, 0, 9}, &NeverMates});
    EXPECT_EQ(root.RunLoop(&FindMateWithScheduler<5, -1, 0, 9>, MakeMove(48, 13)), RESULT_NO_MATE);
    ClearFindMateLevelInstances();
}

// ---------------------------------------------------------------------------------------------
// Faults of the older form.

// After White takes Black's last queen the plain-search fallback answers the replies the level
// search leaves; a reply it proves mated is counted and the others are still tried, so the
// loop proves the capture exactly when every reply is mated in plain chess.
TEST(WorkerFaults, FallbackProvedReplyDoesNotEndTheTrial) {
    // White: Rd1, Qe1, Bf1, Kg1; Black: Ka8, pawns a7 b7, Qd5. 1.Rxd5 takes the last queen.
    const std::string sFen = "k7/pp6/8/3q4/8/8/8/3RQBK1 w - - 0 1";
    const TMove capture = MakeMove(3, 35);
    int nKeys = 0, nNoKeys = 0;
    for (const int nMoves : {3, 4}) {
        TRoot root(sFen, nMoves);
        const std::vector<TMove> aRef = test::ReferenceMatingKeys(*root.m_pNode, nMoves);
        const bool bRealKey = std::any_of(aRef.begin(), aRef.end(), [&](const TMove& m) { return IsSameMove(m, capture); });
        (bRealKey ? nKeys : nNoKeys) += 1;
        root.Td().FFMPassLevel = 4;
        RegisterFindMateLevelInstance({TLevelTuple{4, 0, 0, 1, 0, 9}, &NeverMates});
        // With every level search failing, only the fallback can prove the replies.
        EXPECT_EQ(root.RunLoop(&FindMateWithScheduler<4, 0, 0, 9>, capture), bRealKey ? RESULT_MATE : RESULT_NO_MATE)
            << nMoves;
        ClearFindMateLevelInstances();
    }
    EXPECT_EQ(nKeys, 1);    // a key in four moves,
    EXPECT_EQ(nNoKeys, 1);  // not in three: some reply escapes the fallback
}

// A queen capture just before the worker node at pass levels 7-9: the level-2 try searches the
// assigned move only, so a mate by another first move does not make it a key.
TEST(WorkerFaults, QueenCaptureTryCreditsOnlyTheAssignedMove) {
    // White's queen goes a7-b6 and Black answers; the square b6 of the top node is then given a
    // Black queen, so that the move reads as a queen capture (only the try's test looks there).
    TRoot root("8/Q7/8/8/8/8/8/2k1K2R w K - 0 1", 4);
    TChessboard& top = *root.m_pNode;
    TChessboard& afterCapture = PrepareChild(top);
    TMove qb6 = MakeMove(48, 41);
    ASSERT_TRUE(MakeWhiteMove(afterCapture, qb6));
    TMove aReplies[kMaxMovesPerNode];
    const int nReplies = GenerateAllBlackReplies(afterCapture, aReplies);
    TChessboard& node = PrepareChild(afterCapture);
    bool bMade = false;
    for (int i = 0; i < nReplies && !bMade; ++i) {
        node = afterCapture;
        node.m_pParent = &afterCapture;
        TMove reply = aReplies[i];
        bMade = MakeBlackMove(node, reply, 0) == MAKE_DONE;
    }
    ASSERT_TRUE(bMade);
    ASSERT_EQ(node.m_nMoves, 5);
    top.m_board[41] = BLACK_QUEEN;
    const std::vector<TMove> aKeys = test::ReferenceMatingKeys(node, 3);
    TSearchStatePlain& td = root.Td();
    td.m_bHeuristicsFallback = 1;
    td.FFMPassLevel = 8;
    RegisterFindMateLevelInstance({TLevelTuple{2, 0, 0, 1, 0, 11}, &CountingLevelSearch});
    RegisterFindMateLevelInstance({TLevelTuple{8, 0, 0, 1, 0, 11}, &NeverMates});
    TMove aWhite[kMaxMovesPerNode];
    const int nWhite = GenerateAllWhiteMoves(node, aWhite);
    int nMating = 0, nOther = 0;
    for (int i = 0; i < nWhite; ++i) {
        const TMove m = aWhite[i];
        TChessboard& c = PrepareChild(node);
        TMove x = m;
        if (!MakeWhiteMove(c, x)) continue;
        const bool bKey = std::any_of(aKeys.begin(), aKeys.end(), [&](const TMove& k) { return IsSameMove(k, m); });
        td.m_FFMFirstMove = m;
        td.m_ucMoveHandOverMode = 0;
        EXPECT_EQ((FindMateWithScheduler<8, 0, 0, 11>(node, 32767)), bKey ? RESULT_MATE : RESULT_NO_MATE)
            << MoveToLongAlgebraic(m);
        (bKey ? nMating : nOther) += 1;
    }
    EXPECT_GT(nMating, 0);
    EXPECT_GT(nOther, 0);
    // The try writes no moves-log line, in the logging instance too.
    if (!aKeys.empty()) {
        test::TMovesLogDirectory dir("worker_try_log");
        td.m_bMovesLogOn = 1;
        td.m_FFMFirstMove = aKeys[0];
        td.m_ucMoveHandOverMode = 0;
        EXPECT_EQ((FindMateWithScheduler<8, 0, 1, 11>(node, 32767)), RESULT_MATE);
        CloseMovesLogger(*node.m_pSearchData);
        EXPECT_EQ(dir.Lines().size(), 0u);
        td.m_bMovesLogOn = 0;
    }
    // Without the option the try never runs: no move is proved by the failing level search.
    td.m_bHeuristicsFallback = 0;
    td.m_FFMFirstMove = aKeys.empty() ? TMove{} : aKeys[0];
    g_nLevelCalls = 0;
    TChessboard& c = PrepareChild(node);
    TMove x = td.m_FFMFirstMove;
    const bool bMateAtOnce = MakeWhiteMove(c, x) && c.IsBlackInCheck() && !CanBlackDefendCheck(c);
    if (!bMateAtOnce) {
        EXPECT_EQ((FindMateWithScheduler<8, 0, 0, 11>(node, 32767)), RESULT_NO_MATE);
    }
    EXPECT_EQ(g_nLevelCalls.load(), 0);
    ClearFindMateLevelInstances();
}

// The stored length of a proved worker root is its own plies, also while the thread carries the
// longer allowance of a quicker-mate probe.
TEST(WorkerFaults, StoredLengthIsTheNodesPlies) {
    TRoot root("8/Q7/8/8/8/8/8/2k1K2R w K - 0 1", 6);
    TChessboard& node = *root.m_pNode;
    ASSERT_EQ(node.m_nMoves, 11);
    root.Td().m_bQuickerMateLonger = 1;
    root.Td().m_nQuickerMateExtraMoves = 5;
    StoreProvedWorkerNode(node);
    EXPECT_EQ(RegisterFindResult(node, 11), 1);
    EXPECT_NE(RegisterFindResult(node, 9), 1);
    EXPECT_NE(RegisterFindResult(node, 7), 1);
}

// A root of five moves or fewer keeps nothing; nor does a run being stopped.
TEST(WorkerFaults, NothingStoredForShortRootsOrAStoppedRun) {
    {
        TRoot root("8/Q7/8/8/8/8/8/2k1K2R w K - 0 1", 5);
        StoreProvedWorkerNode(*root.m_pNode);
        EXPECT_NE(RegisterFindResult(*root.m_pNode, 9), 1);
    }
    TRoot root("8/Q7/8/8/8/8/8/2k1K2R w K - 0 1", 6);
    root.m_problem.Run().m_RunControl.RequestStop();
    StoreProvedWorkerNode(*root.m_pNode);
    EXPECT_NE(RegisterFindResult(*root.m_pNode, 11), 1);
}

// A switch request never yields a mate. One for an odd ply above the worker node gives the move
// in hand up (the node above serves it); one at the node or below it is served there and ends;
// one for an even ply (a Black reply) is left to the root drivers, searched on as if absent.
TEST(WorkerFaults, SwitchIsServedWhereItsPlySays) {
    TRoot root("8/Q7/8/8/8/8/8/2k1K2R w K - 0 1", 2);
    TChessboard& node = *root.m_pNode;
    root.Td().FFMPassLevel = 4;
    const struct {
        int m_nDelta;            // the switch ply against the node's plies
        bool m_bKeyProved;       // the key still proved under the request
        bool m_bEnded;           // the request ended by the loop
    } aRows[] = {
        {2, false, false},  // above: given up, left pending for the node above
        {1, true, false},   // a Black ply above: searched on
        {0, true, true},    // at the node: served before the trial
        {-1, true, false},  // a Black ply below: searched on
    };
    for (const auto& row : aRows) {
        SCOPED_TRACE(row.m_nDelta);
        for (const TMove move : {MakeMove(48, 49), MakeMove(48, 13)}) {
            const bool bKey = move.m_to == 13;
            root.m_problem.Run().m_RunControl.Reset();
            TSwitchRequest req;
            req.m_nThread = root.Td().m_nThreadNumber;
            req.m_nPly = std::int16_t(node.m_nMoves + row.m_nDelta);
            req.m_nMode = 1;
            ASSERT_TRUE(root.m_problem.Run().m_RunControl.RequestSwitch(req));
            const TRunStateValue before = root.m_problem.Run().m_RunControl.Load();
            const TSearchResult r = root.RunLoop(&FindMateWithScheduler<4, 0, 0, 9>, move);
            EXPECT_EQ(r, bKey && row.m_bKeyProved ? RESULT_MATE : RESULT_NO_MATE) << MoveToLongAlgebraic(move);
            // (The quiet move is no candidate: the loop tries nothing and so serves nothing.)
            EXPECT_EQ(root.m_problem.Run().m_RunControl.Load(), bKey && row.m_bEnded ? TRunStateValue{} : before);
            EXPECT_FALSE(root.Td().m_bSearchInterrupted);
        }
    }
}

// A stop ends the loop with 0 and marks the thread interrupted; the hook then decides nothing.
TEST(WorkerFaults, StoppedLoopDecidesNothing) {
    TRoot root("8/Q7/8/8/8/8/8/2k1K2R w K - 0 1", 2);
    InstallWorkerLoops();
    root.m_pNode->Heur = SH_FINDFORCEDMATE;
    root.Td().FFMPassLevel = 4;
    root.Td().VerifyHeuristics = 0;
    root.m_problem.Run().m_RunControl.RequestStop();
    EXPECT_EQ(root.RunLoop(&FindMateWithScheduler<4, 0, 0, 9>, MakeMove(48, 13)), RESULT_NO_MATE);
    EXPECT_TRUE(root.Td().m_bSearchInterrupted);
    EXPECT_EQ(RunForcedMateWorker(*root.m_pNode, MakeMove(48, 13), 0, false), 0xFF);
}

// A held thread waits at the gate before its trial; a stop of the thread then ends the loop
// with 0 and no verdict.
TEST(WorkerFaults, HeldLoopWaitsAndAStopEndsIt) {
    TRoot root("8/Q7/8/8/8/8/8/2k1K2R w K - 0 1", 2);
    root.Td().FFMPassLevel = 4;
    std::atomic<std::uint8_t>& flag = root.m_pNode->m_pSearchData->m_State.m_ucStopFlag;
    flag.store(1);
    std::atomic<bool> bReturned{false};
    TSearchResult r = 0xEE;
    std::thread worker([&] {
        r = root.RunLoop(&FindMateWithScheduler<4, 0, 0, 9>, MakeMove(48, 13));
        bReturned = true;
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_FALSE(bReturned.load());
    flag.store(2);
    worker.join();
    EXPECT_EQ(r, RESULT_NO_MATE);
    EXPECT_TRUE(root.Td().m_bSearchInterrupted);
}

// ---------------------------------------------------------------------------------------------
// The repetition rule.

struct TLine {
    TRoot m_root;
    std::vector<TChessboard*> m_nodes;
    TLine(const std::string& sFen, int nMoves, const std::vector<std::string>& aMoves) : m_root(sFen, nMoves) {
        TChessboard* p = m_root.m_pNode;
        m_nodes.push_back(p);
        for (const std::string& s : aMoves) {
            TChessboard& c = PrepareChild(*p);
            TMove m = Uci(*p, s);
            const bool bMade = p->WhiteToMove() ? MakeWhiteMove(c, m) : MakeBlackMove(c, m, 0) == MAKE_DONE;
            EXPECT_TRUE(bMade) << s;
            p = &c;
            m_nodes.push_back(p);
        }
    }
    const TChessboard& Last() const { return *m_nodes.back(); }
};

TEST(WorkerRepetition, EdgeCases) {
    struct TCase {
        const char* szFen;
        int nMoves;
        std::vector<std::string> aMoves;
        bool bRepeats;
        const char* szWhy;
    };
    const TCase aCases[] = {
        {"4k3/8/8/8/8/8/8/R3K3 w - - 0 1", 4, {"a1a2", "e8d8", "a2a1", "d8e8"}, true, "four reversible plies"},
        {"4k3/8/8/8/8/8/8/R3K3 w - - 0 1", 4, {"a1a2", "e8d8", "a2a1"}, false, "fewer than four plies"},
        {"4k3/p7/8/8/8/8/8/R3K3 w - - 0 1", 5, {"a1b1", "a7a6", "b1a1", "e8d8", "a1b1", "d8e8", "b1a1"}, true,
         "the equal board below the pawn move"},
        {"4k3/8/8/8/8/8/8/R3K3 w - - 0 1", 5, {"a1a2", "e8d8", "a2a1", "d8e8", "a1a2", "e8d8"}, true, "six plies back"},
        {"r3k3/8/8/8/8/8/8/R3K3 w q - 0 1", 5, {"a1b1", "a8b8", "b1a1", "b8a8"}, false,
         "the rook went away and back: other castling state"},
        {"4k3/8/8/8/8/8/8/R3K3 w Q - 0 1", 5, {"e1d1", "e8d8", "d1e1", "d8e8"}, true, "White castling plays no part"},
        {"r3k3/8/8/8/8/8/8/R3K3 w - - 0 1", 5, {"a1b1", "a8b8", "b1a1", "b8a8"}, true, "no castling right to lose"},
    };
    for (const TCase& c : aCases) {
        TLine line(c.szFen, c.nMoves, c.aMoves);
        EXPECT_EQ(IsRepetitionInLine(line.Last()), c.bRepeats) << c.szWhy;
    }
}

}  // namespace
}  // namespace tarnwick
