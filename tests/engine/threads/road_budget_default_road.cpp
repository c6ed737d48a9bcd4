// The default road's budget (engine/state/road_budget.h): the searches under special heuristics
// work on credit against those without them; past it the search in hand is given up and first
// moves (root replies of a best defence) are searched without heuristics. What a given-up search
// saw never shapes an answer, and the heuristic work stays within its credit.
#include <gtest/gtest.h>
#include <sched.h>

#include <algorithm>
#include <array>
#include <random>
#include <string>
#include <vector>

#include "engine/search/main/best_defence.h"
#include "engine/search/main/prepare_first_moves.h"
#include "engine/state/move_lists.h"
#include "engine/state/ordering_layers.h"
#include "engine/state/road_budget.h"
#include "engine/threads/engine_entry.h"
#include "problem/chess_problem.h"
#include "tests/support/directmates.h"
#include "tests/support/engine_road.h"
#include "tests/support/fen_root.h"
#include "tests/support/reference_solver.h"

namespace tarnwick {
namespace {

// The allowance per thread for one test, as it was again after.
struct TLeadScope {
    explicit TLeadScope(std::uint64_t nUs) : m_nBefore(HeuristicLeadPerThreadUs.load()) { HeuristicLeadPerThreadUs.store(nUs); }
    ~TLeadScope() { HeuristicLeadPerThreadUs.store(m_nBefore); }
    std::uint64_t m_nBefore;
};

// The budget's clock for one test: each reading is a fifth of a millisecond past the last, the
// budget reading it once in a thousand or so polls of the run control (about what a thread's
// processor clock shows on a quiet machine). The nodes each kind searches no longer hang on the
// machine's load, which slows the search without heuristics more than the passes under them.
// At that rate, about the nodes a thread searches in the allowance of its heuristic work.
constexpr std::uint64_t kAllowanceNodes = 2'000'000;

struct TWorkClockScope {
    TWorkClockScope() : m_fnBefore(RoadClock.load()) { RoadClock.store(&Tick); }
    ~TWorkClockScope() { RoadClock.store(m_fnBefore); }
    static std::uint64_t Tick() noexcept {
        static thread_local std::uint64_t t_nUs = 0;
        return t_nUs += 200;
    }
    TRoadClock m_fnBefore;
};

std::string SortedMoves(const std::vector<TMove>& aMoves) {
    std::string s;
    for (const TMove& m : aMoves) s += " " + MoveToLongAlgebraic(m);
    return test::SortedKeyText(s);
}

struct TMateAnswer {
    std::string m_sKeys;  // sorted
    TSearchCompletion m_eCompletion = TSearchCompletion::Failed;
    std::uint32_t m_nGivenUp = 0;
    std::uint64_t m_nNodes = 0;
};

// Every key (bAll) or the first.
TMateAnswer SolveKeys(const char* szFen, int nMoves, int nThreads, bool bAll) {
    TChessProblem problem;
    TRootHistory history;
    std::string sError;
    EXPECT_TRUE(SetUpProblemFromFen(problem, history, szFen, nMoves, sError)) << sError;
    TSolveRequest request;
    request.m_bAllSolutions = bAll;
    request.m_nThreads = nThreads;
    const TSolveOutcome o = SolveProblemWithThreads(problem, request);
    return {SortedMoves(o.m_vKeys), o.m_eCompletion, problem.Run().m_nSearchesGivenUpByBudget.load(),
            problem.Run().m_nNodeCounter.load()};
}
TMateAnswer SolveAllKeys(const char* szFen, int nMoves, int nThreads) { return SolveKeys(szFen, nMoves, nThreads, true); }

struct TDefenceAnswer {
    std::string m_sRefutations;
    TSearchResult m_ucResult = RESULT_NO_MATE;
    TSearchCompletion m_eCompletion = TSearchCompletion::Failed;
    std::uint32_t m_nGivenUp = 0;
};

TDefenceAnswer SolveDefence(const char* szFen, int nMoves, bool bOneRefutation = false) {
    TChessProblem problem;
    std::string sError;
    EXPECT_TRUE(SetUpDefenceFromFen(problem, szFen, nMoves, sError)) << sError;
    problem.m_bDefenceSingleSolution = bOneRefutation ? 1 : 0;
    const TBestDefenceOutcome o = SolveBestDefence(problem);
    return {SortedMoves(o.m_vRefutations), o.m_ucResult, o.m_eCompletion, problem.Run().m_nSearchesGivenUpByBudget.load()};
}

// The first key of a problem with no mate within nMoves, on the main thread: complete, no key.
void SolveNoMateAtOneThread(TChessProblem& problem, const char* szFen, int nMoves) {
    TRootHistory history;
    std::string sError;
    ASSERT_TRUE(SetUpProblemFromFen(problem, history, szFen, nMoves, sError)) << sError;
    TSolveRequest request;
    request.m_bAllSolutions = false;
    const TSolveOutcome o = SolveProblem(problem, request);
    ASSERT_EQ(o.m_eCompletion, TSearchCompletion::Complete) << o.m_sError;
    EXPECT_TRUE(o.m_vKeys.empty());
}

// The default road at an allowance of a microsecond, at one thread and at four, against the plain
// road: complete with the same keys. The searches the budget gave up at each count.
std::array<std::uint32_t, 2> GivenUpWhileKeysStayPlain(const char* szFen, int nMoves) {
    TMateAnswer plain;
    {
        const test::TRoadScope road{TEngineRoad::Plain()};
        plain = SolveAllKeys(szFen, nMoves, 1);
    }
    EXPECT_EQ(plain.m_eCompletion, TSearchCompletion::Complete) << szFen;
    const test::TRoadScope road{TEngineRoad{}};
    const TLeadScope lead(1);
    std::array<std::uint32_t, 2> aGivenUp{};
    for (const int nThreads : {1, 4}) {
        const TMateAnswer d = SolveAllKeys(szFen, nMoves, nThreads);
        EXPECT_EQ(d.m_eCompletion, TSearchCompletion::Complete) << szFen << " threads " << nThreads;
        EXPECT_EQ(d.m_sKeys, plain.m_sKeys) << szFen << " #" << nMoves << " threads " << nThreads;
        aGivenUp[nThreads == 1 ? 0 : 1] = d.m_nGivenUp;
    }
    return aGivenUp;
}

// With an allowance of a microsecond every search under heuristics is given up at its first look
// at the clock, deep in its lines: the keys and the refutations stay those of the plain road, at
// one thread and at four, and the runs end complete.
TEST(RoadBudget, GivenUpSearchesUnderHeuristicsNeverShapeTheAnswer) {
    struct TMateRow {
        const char* m_szFen;
        int m_nMoves;
    };
    const TMateRow aMateRows[] = {
        {"8/4Q2K/2k5/8/8/8/8/8 w - - 0 1", 8},      // three keys
        {"2k5/8/3K4/8/8/8/8/7R w - - 0 1", 4},      // three keys
        {"8/8/8/7R/2k4K/8/2p5/8 w - - 0 1", 8},     // rook against pawn: none
        {"8/8/8/8/7k/8/1p6/K4Q2 w - - 0 1", 7},     // queen against pawn: none
        {"7k/8/8/8/8/8/8/R3K3 w - - 0 1", 7},       // the king in the corner: none
    };
    std::uint32_t nGivenUp = 0;
    for (const TMateRow& row : aMateRows)
        for (const std::uint32_t n : GivenUpWhileKeysStayPlain(row.m_szFen, row.m_nMoves)) nGivenUp += n;
    struct TDefenceRow {
        const char* m_szFen;
        int m_nMoves;
    };
    const TDefenceRow aDefenceRows[] = {
        {"8/6k1/8/8/8/8/1R6/5K2 b - - 0 1", 7},  // no mate: every king move refutes
        {"7K/8/8/8/7k/8/2Q5/8 b - - 0 1", 8},    // mated whatever Black plays
    };
    for (const TDefenceRow& row : aDefenceRows) {
        TDefenceAnswer plain;
        {
            const test::TRoadScope road{TEngineRoad::Plain()};
            plain = SolveDefence(row.m_szFen, row.m_nMoves);
        }
        ASSERT_EQ(plain.m_eCompletion, TSearchCompletion::Complete) << row.m_szFen;
        const test::TRoadScope road{TEngineRoad{}};
        const TLeadScope lead(1);
        const TDefenceAnswer d = SolveDefence(row.m_szFen, row.m_nMoves);
        EXPECT_EQ(d.m_eCompletion, TSearchCompletion::Complete) << row.m_szFen;
        EXPECT_EQ(d.m_sRefutations, plain.m_sRefutations) << row.m_szFen;
        EXPECT_EQ(d.m_ucResult, plain.m_ucResult) << row.m_szFen;
        nGivenUp += d.m_nGivenUp;
    }
    // The rows did give searches up (otherwise they proved nothing about it).
    EXPECT_GT(nGivenUp, 0u);
}

// A random position of up to five men, mating material for White: the kings, a White queen or
// rook, and up to one more man of each side. The FEN of a legal placement with White to move,
// or empty.
std::string RandomFewMenFen(std::mt19937& rng) {
    std::string aSquares(64, '.');
    const auto Free = [&] {
        for (;;)
            if (const int s = int(rng() % 64); aSquares[std::size_t(s)] == '.') return s;
    };
    aSquares[std::size_t(Free())] = 'K';
    aSquares[std::size_t(Free())] = 'k';
    aSquares[std::size_t(Free())] = rng() % 2 ? 'Q' : 'R';
    for (const char* szMen : {"QRBNP..", "qrbnp...."}) {
        const char c = szMen[rng() % std::char_traits<char>::length(szMen)];
        const int s = Free();
        if (c != '.' && !((c == 'P' || c == 'p') && (s < 8 || s >= 56))) aSquares[std::size_t(s)] = c;
    }
    std::string sFen;
    for (int r = 7; r >= 0; --r) {
        for (int f = 0, nEmpty = 0; f < 8; ++f) {
            const char c = aSquares[std::size_t(r * 8 + f)];
            if (c == '.') ++nEmpty;
            if ((c != '.' || f == 7) && nEmpty) sFen += char('0' + nEmpty);
            if (c != '.') sFen += c, nEmpty = 0;
        }
        if (r) sFen += '/';
    }
    sFen += " w - - 0 1";
    TChessboard root;
    TRootHistory history;
    std::string sError;
    return SetUpRootFromFen(root, history, sFen, 3, sError) ? sFen : std::string();
}

// Random positions of up to five men, the budget's allowance a microsecond: mate in three against
// the tests' reference solver, mate in five and seven against the plain road (from seven moves on
// every one of four threads takes the passes under heuristics), at one thread and at four. Every
// key and only keys, and every run complete.
TEST(RoadBudget, RandomFewMenPositionsKeepTheirKeysWhileTheBudgetGivesUp) {
    std::mt19937 rng(136);
    int nRows = 0, nWithKeys = 0;
    std::uint32_t nGivenUp = 0;
    while (nRows < 18) {
        const std::string sFen = RandomFewMenFen(rng);
        if (sFen.empty()) continue;
        const int nMoves = 3 + 2 * (nRows % 3);
        ++nRows;
        std::string sExpected;
        if (nMoves == 3) {
            TChessboard root;
            TRootHistory history;
            std::string sError;
            ASSERT_TRUE(SetUpRootFromFen(root, history, sFen, nMoves, sError)) << sError;
            sExpected = SortedMoves(test::ReferenceMatingKeys(root, nMoves));
        } else {
            const test::TRoadScope road{TEngineRoad::Plain()};
            const TMateAnswer plain = SolveAllKeys(sFen.c_str(), nMoves, 1);
            ASSERT_EQ(plain.m_eCompletion, TSearchCompletion::Complete) << sFen;
            sExpected = plain.m_sKeys;
        }
        const test::TRoadScope road{TEngineRoad{}};
        const TLeadScope lead(1);
        for (const int nThreads : {1, 4}) {
            const TMateAnswer d = SolveAllKeys(sFen.c_str(), nMoves, nThreads);
            EXPECT_EQ(d.m_eCompletion, TSearchCompletion::Complete) << sFen << " #" << nMoves << " threads " << nThreads;
            EXPECT_EQ(d.m_sKeys, sExpected) << sFen << " #" << nMoves << " threads " << nThreads;
            nGivenUp += d.m_nGivenUp;
            nWithKeys += d.m_sKeys != "-" ? 1 : 0;
        }
    }
    EXPECT_GT(nGivenUp, 0u);
    EXPECT_GT(nWithKeys, 0);
}

// A rook against the bare king, no mate in ten: the passes under heuristics (two of them, the
// second searching much the same tree as the first) cost more than the search without them. On
// one thread their processor time stays within a third of the time without them and the allowance
// (and the few milliseconds between two looks at the clock), and the run is complete.
TEST(RoadBudget, HeuristicWorkStaysWithinItsCredit) {
    const test::TRoadScope road{TEngineRoad{}};
    constexpr std::uint64_t kLeadUs = 20'000;
    const TLeadScope lead(kLeadUs);
    TChessProblem problem;
    SolveNoMateAtOneThread(problem, "8/8/8/3k4/8/8/8/R3K3 w - - 0 1", 10);
    const std::uint64_t nHeuristic = problem.Run().m_nHeuristicWorkUs.load();
    const std::uint64_t nPlain = problem.Run().m_nPlainWorkUs.load();
    EXPECT_GT(problem.Run().m_nSearchesGivenUpByBudget.load(), 0u);
    EXPECT_LE(nHeuristic, nPlain / 3 + kLeadUs + 30'000) << "under heuristics " << nHeuristic << " us, without " << nPlain;
    // The budget ends with the run.
    EXPECT_FALSE(IsRoadBudgetOn(problem.Run()));
}

// The allowance is a processor's worth per thread that can run at once: threads beyond the
// processors the process may run on share them (four threads on two processors had waited twice
// as long as two for the searches without heuristics). The process on one processor of its own.
TEST(RoadBudget, TheAllowanceIsPerProcessorWhereTheThreadsAreMore) {
    cpu_set_t before;
    CPU_ZERO(&before);
    ASSERT_EQ(::sched_getaffinity(0, sizeof before, &before), 0);
    int nFirst = 0;
    while (!CPU_ISSET(nFirst, &before)) ++nFirst;
    cpu_set_t one;
    CPU_ZERO(&one);
    CPU_SET(nFirst, &one);
    ASSERT_EQ(::sched_setaffinity(0, sizeof one, &one), 0);
    const TLeadScope lead(240'000);
    TChessProblem problem;
    for (const int nThreads : {1, 2, 8}) {
        StartRoadBudget(problem.Run(), nThreads, true);
        EXPECT_EQ(problem.Run().m_nHeuristicLeadUs.load(), 240'000u / std::uint64_t(nThreads)) << nThreads << " threads";
        EndRoadBudget(problem.Run());
    }
    (void)::sched_setaffinity(0, sizeof before, &before);
}

// With six men and more the passes under heuristics keep the whole processor: a long key is
// theirs to find (the search without them of one first move may take hours). The rook against
// the king of the test above, with a pawn of White and two of Black: even at an allowance
// of a microsecond nothing is given up, at one thread and at four, and no budget runs.
TEST(RoadBudget, PositionsOfSixMenRunWithoutTheBudget) {
    const test::TRoadScope road{TEngineRoad{}};
    const TLeadScope lead(1);
    for (const int nThreads : {1, 4}) {
        const TMateAnswer d = SolveAllKeys("8/p6p/8/3k4/8/8/P7/R3K3 w - - 0 1", 7, nThreads);
        EXPECT_EQ(d.m_eCompletion, TSearchCompletion::Complete) << "threads " << nThreads;
        EXPECT_EQ(d.m_nGivenUp, 0u) << "threads " << nThreads;
    }
}

// The road without heuristics, as `--heuristics off` sets it.
TEngineRoad RoadWithoutHeuristics() {
    TEngineRoad road;
    road.m_bHeuristics = false;
    road.m_bForcedMatePasses = false;
    return road;
}

// The order the default road's searches without heuristics take is the preparation's on the road
// without them, and asking for it leaves the root (its heuristics, traits and line state) and the
// problem's remembered positions and run settings as they were: the preparation under heuristics
// that follows starts from where it would have.
TEST(RoadBudget, TheOrderWithoutHeuristicsIsThatRoadsAndLeavesTheRootAsItWas) {
    for (const char* szFen : {"7b/8/B7/8/1P6/8/8/k5K1 w - - 0 1", "8/8/8/3k4/8/8/8/R3K3 w - - 0 1",
                              "1K6/8/6P1/7n/8/8/8/7k w - - 0 1"}) {
        SCOPED_TRACE(szFen);
        std::vector<std::string> vWithout;
        {
            const test::TRoadScope road{RoadWithoutHeuristics()};
            TFenRoot root(szFen, 11);
            TMove aMoves[kMoveListCapacity + 8];
            const int nCount = PrepareFirstMoves(*root.m_pNode, GenerateAllWhiteMoves(*root.m_pNode, aMoves), aMoves, nullptr);
            for (int i = 0; i < nCount; ++i) vWithout.push_back(MoveToLongAlgebraic(aMoves[i]));
        }
        const test::TRoadScope road{TEngineRoad{}};
        TFenRoot root(szFen, 11);
        TChessboard& node = *root.m_pNode;
        TMove aMoves[kMoveListCapacity + 8];
        const int nCount = GenerateAllWhiteMoves(node, aMoves);
        node.Heur = 0x5;
        node.HeurParams = 0x7;
        node.m_shPositionTraits = 0x40;
        const TChessboard before = node;
        TRunSettingsOverride* const pOverride = root.m_problem.Run().m_pRunOverride;
        const auto Remembered = [&] {
            return root.m_problem.m_pFirstMoveIndications ? root.m_problem.m_pFirstMoveIndications->size() : 0;
        };
        const std::size_t nRemembered = Remembered();
        std::vector<std::string> vOrder;
        for (const TMove& m : OrderFirstMovesWithoutHeuristics(node, nCount, aMoves)) vOrder.push_back(MoveToLongAlgebraic(m));
        EXPECT_EQ(vOrder, vWithout);
        EXPECT_EQ(node.Heur, before.Heur);
        EXPECT_EQ(node.HeurParams, before.HeurParams);
        EXPECT_EQ(node.m_shPositionTraits, before.m_shPositionTraits);
        EXPECT_EQ(node.m_ucLineState, before.m_ucLineState);
        EXPECT_EQ(root.m_problem.Run().m_pRunOverride, pOverride);
        EXPECT_EQ(Remembered(), nRemembered);
    }
}

// A search with the ordering layers held off prepares a root's first moves as the plain road does:
// the trial of each first move is held off with the scorers (a best defence searches each root
// reply so by turns; two bishops, Black to move, mated in fourteen after every reply: 87.8 s
// with the trial, 55.3 without, 30.5 on the plain road).
TEST(RoadBudget, HeldOffLayersPrepareTheFirstMovesAsThePlainRoad) {
    for (const char* szFen : {"7b/8/B7/8/1P6/8/8/k5K1 w - - 0 1", "8/8/8/3k4/8/8/8/R3K3 w - - 0 1",
                              "1K6/8/6P1/7n/8/8/8/7k w - - 0 1", "8/4K2P/8/8/b7/1k6/1b6/8 w - - 0 1",
                              "8/8/8/4k3/8/8/4P3/R3K3 w - - 0 1"}) {
        SCOPED_TRACE(szFen);
        const auto Order = [szFen](const TEngineRoad& r, bool bHeldOff) {
            const test::TRoadScope road{r};
            const TOrderingLayersHeldOff layers(bHeldOff);
            TFenRoot root(szFen, 11);
            TMove aMoves[kMoveListCapacity + 8];
            const int nCount = PrepareFirstMoves(*root.m_pNode, GenerateAllWhiteMoves(*root.m_pNode, aMoves), aMoves, nullptr);
            std::vector<std::string> v;
            for (int i = 0; i < nCount; ++i) v.push_back(MoveToLongAlgebraic(aMoves[i]));
            return v;
        };
        EXPECT_EQ(Order(RoadWithoutHeuristics(), true), Order(TEngineRoad::Plain(), false));
    }
}

// A bishop and a pawn against a bishop, no mate in eleven. The root's list under heuristics starts
// with a king's step, and the search without heuristics that took it first (while the passes under
// them waited on the budget, and in the pass without them after) searched about eight times the
// nodes of the road without heuristics, which advances the pawn first and finds the king's steps
// stored; the killer replies the passes under heuristics left did the rest (55.8 million nodes
// against 6.9). The default road's searches without heuristics take that road's order and learn
// their own killers. The whole road's nodes still hang on where the turns of the two kinds fall:
// on the budget's clock at rates from a twentieth to a whole millisecond a reading, 1.2 to 3.0
// times the road without heuristics; on the processor's clock 1.1 times on a quiet machine and up
// to 1.6 times under load, and once past 2 in a loaded CI run. So the test books by a clock of
// its own, and the bound is the fault's, not the turns'.
TEST(RoadBudget, TheSearchWithoutHeuristicsOfABareEndingStaysNearItsRoad) {
    const auto Nodes = [](const TEngineRoad& r) {
        const test::TRoadScope road{r};
        TChessProblem problem;
        SolveNoMateAtOneThread(problem, "7b/8/B7/8/1P6/8/8/k5K1 w - - 0 1", 11);
        return problem.Run().m_nNodeCounter.load();
    };
    const TWorkClockScope clock;
    const std::uint64_t nWithout = Nodes(RoadWithoutHeuristics());
    const std::uint64_t nDefault = Nodes(TEngineRoad{});
    EXPECT_LE(nDefault, 3 * nWithout) << "default road " << nDefault << " nodes, without heuristics " << nWithout;
}

// One complete run at one thread.
TMateAnswer CountedRun(const char* szFen, int nMoves, bool bAll) {
    TMateAnswer a = SolveKeys(szFen, nMoves, 1, bAll);
    EXPECT_EQ(a.m_eCompletion, TSearchCompletion::Complete) << szFen;
    return a;
}

// The searches without heuristics that catch up with the passes under them take the plain road's
// order (and killer tables of their own). Two bishops against a pawn, no mate in nine: in the
// order of the road without heuristics (its scorer of White's moves puts the king's steps first)
// they searched 3.7 million nodes against the plain road's 26,000 (0.9 s against 0.02 s). Three
// pawns against the king, all keys in ten: the same keys. On the budget's own clock each row's
// nodes stay within twice the plain road's and what the allowance lets the heuristics spend (at
// a fifth of a millisecond a reading, a quarter of a second is some million nodes).
TEST(RoadBudget, TheSearchesWithoutHeuristicsTakeThePlainRoadsOrderAndKillers) {
    struct TRow {
        const char* m_szFen;
        int m_nMoves;
        bool m_bAll;
    };
    const TRow aRows[] = {{"8/4K2P/8/8/b7/1k6/1b6/8 w - - 0 1", 9, false},
                          {"6K1/5P1P/5P2/8/8/8/2k5/8 w - - 0 1", 10, true}};
    const TWorkClockScope clock;
    for (const TRow& row : aRows) {
        TMateAnswer plain;
        {
            const test::TRoadScope road{TEngineRoad::Plain()};
            plain = CountedRun(row.m_szFen, row.m_nMoves, row.m_bAll);
        }
        const test::TRoadScope road{TEngineRoad{}};
        const TMateAnswer d = CountedRun(row.m_szFen, row.m_nMoves, row.m_bAll);
        if (row.m_bAll) {
            EXPECT_EQ(d.m_sKeys, plain.m_sKeys) << row.m_szFen;
        }
        EXPECT_LE(d.m_nNodes, 2 * plain.m_nNodes + kAllowanceNodes)
            << row.m_szFen << ": default road " << d.m_nNodes << " nodes, plain " << plain.m_nNodes;
    }
}

// The threads' searches without heuristics share the reply that last refuted a first move. Two
// bishops against a pawn, no mate in nine: Black's bishop to h8 refutes every first move once it
// has refuted the pawn's promotion by taking the queen there; the king's step to d6 searched
// without it first takes half a second. At two threads and at four, the thread that had searched
// the first moves under heuristics took that step without heuristics while another searched the
// promotion, and searched it from scratch twice: in the layers' order until the budget gave it
// up, then in the plain road's (3.2 to 4.2 million nodes, against 26,000 on the plain road). The
// run now costs at most about one thread's allowance of heuristic work (a quarter more for what
// the other threads search meanwhile).
TEST(RoadBudget, TheThreadsSearchesWithoutHeuristicsShareTheRefutationOfAFirstMove) {
    constexpr const char* szFen = "8/4K2P/8/8/b7/1k6/1b6/8 w - - 0 1";
    const TWorkClockScope clock;
    TMateAnswer plain;
    {
        const test::TRoadScope road{TEngineRoad::Plain()};
        plain = CountedRun(szFen, 9, false);
    }
    const test::TRoadScope road{TEngineRoad{}};
    for (const int nThreads : {2, 4}) {
        const TMateAnswer d = SolveKeys(szFen, 9, nThreads, false);
        EXPECT_EQ(d.m_eCompletion, TSearchCompletion::Complete) << nThreads << " threads";
        EXPECT_EQ(d.m_sKeys, "-") << nThreads << " threads";
        EXPECT_LE(d.m_nNodes, 2 * plain.m_nNodes + kAllowanceNodes * 5 / 4)
            << nThreads << " threads: default road " << d.m_nNodes << " nodes, plain " << plain.m_nNodes;
    }
}

// A run that wants one key names the first key in the list's order of those proved, whatever
// order the searches without heuristics take: the order the passes under heuristics take, and
// the tables' answers follow (a key must not hang on whether a table is on the disk). With an
// allowance of a microsecond the searches without heuristics prove the keys, in the plain road's
// order, which starts elsewhere (the queen ending: Qa6-e6 there, Ke1-e2 first in the list).
TEST(RoadBudget, TheFirstKeyIsTheFirstInTheListsOrderOfThoseProved) {
    struct TRow {
        const char* m_szFen;
        int m_nMoves;
    };
    for (const TRow& row : {TRow{"8/8/Q7/8/4k3/8/8/4K3 w - - 0 1", 8}, TRow{"8/8/8/8/8/2k5/8/R3K3 w - - 0 1", 11}}) {
        SCOPED_TRACE(row.m_szFen);
        const test::TRoadScope road{TEngineRoad{}};
        const std::string sKeys = CountedRun(row.m_szFen, row.m_nMoves, true).m_sKeys;
        ASSERT_NE(sKeys, "-");
        std::string sFirstInList;
        {
            TFenRoot root(row.m_szFen, row.m_nMoves);
            TMove aMoves[kMoveListCapacity + 8];
            const int nCount = PrepareFirstMoves(*root.m_pNode, GenerateAllWhiteMoves(*root.m_pNode, aMoves), aMoves, nullptr);
            for (int i = 0; i < nCount && sFirstInList.empty(); ++i)
                if ((" " + sKeys + " ").find(" " + MoveToLongAlgebraic(aMoves[i]) + " ") != std::string::npos)
                    sFirstInList = MoveToLongAlgebraic(aMoves[i]);
        }
        const TLeadScope lead(1);
        EXPECT_EQ(CountedRun(row.m_szFen, row.m_nMoves, false).m_sKeys, sFirstInList) << "keys " << sKeys;
    }
}

// The pass without heuristics that the road's ordering layers order (the scorers of White's moves
// and Black's replies) is on the credit too, against the searches with the layers held off, which
// order as the plain road does: in a bare ending the scorers may cost many times the search they
// order. So is the pass under heuristics of a root the detection leaves without any. With an
// allowance of a microsecond the budget gives searches up in such runs (none was given up before:
// the pass without heuristics was never on credit), at one thread and at four and in a best
// defence, and the keys, refutations and verdicts stay the plain road's.
TEST(RoadBudget, ThePassWithoutHeuristicsOrderedByTheLayersIsOnCreditToo) {
    struct TMateRow {
        const char* m_szFen;
        int m_nMoves;
        bool m_bGivesUp;  // the run is long enough to meet the clock at one thread and at four
    };
    const TMateRow aMateRows[] = {
        {"8/8/8/4k3/8/8/4P3/R3K3 w - - 0 1", 6, true},  // a rook and a pawn: the detection takes no heuristics
        {"1K6/8/6P1/7n/8/8/8/7k w - - 0 1", 11, false},  // a pawn against a knight: no mate
    };
    for (const TMateRow& row : aMateRows) {
        const std::array<std::uint32_t, 2> aGivenUp = GivenUpWhileKeysStayPlain(row.m_szFen, row.m_nMoves);
        if (row.m_bGivesUp) {
            EXPECT_GT(aGivenUp[0], 0u) << row.m_szFen << " one thread";
            EXPECT_GT(aGivenUp[1], 0u) << row.m_szFen << " four threads";
        }
    }
    // A bishop and a pawn, Black to move, four refutations in nine; the layers find the mates
    // quickly, the plain road's order only after the king's step it tries first. A run that
    // wants one refutation takes the replies in the layers' order, each by turns of the two
    // kinds; one that wants every refutation takes them in the plain road's order, each searched
    // with the layers held off to its verdict once the credit is out (nothing to give up).
    TDefenceAnswer plain;
    {
        const test::TRoadScope road{TEngineRoad::Plain()};
        plain = SolveDefence("8/8/3K4/8/7P/8/3B4/1k6 b - - 0 1", 9);
    }
    ASSERT_EQ(plain.m_eCompletion, TSearchCompletion::Complete);
    const test::TRoadScope road{TEngineRoad{}};
    const TLeadScope lead(1);
    for (const bool bOne : {true, false}) {
        SCOPED_TRACE(bOne ? "one refutation" : "every refutation");
        const TDefenceAnswer d = SolveDefence("8/8/3K4/8/7P/8/3B4/1k6 b - - 0 1", 9, bOne);
        EXPECT_EQ(d.m_eCompletion, TSearchCompletion::Complete);
        EXPECT_EQ(d.m_ucResult, plain.m_ucResult);
        if (bOne) {
            // One of the plain road's refutations.
            EXPECT_NE((" " + plain.m_sRefutations + " ").find(" " + d.m_sRefutations + " "), std::string::npos)
                << d.m_sRefutations << " of " << plain.m_sRefutations;
            EXPECT_GT(d.m_nGivenUp, 0u);
        } else {
            EXPECT_EQ(d.m_sRefutations, plain.m_sRefutations);
        }
    }
}

// A lone White king never mates: where Black may take White's last man, that reply refutes at
// once and goes before the killer reply. A pawn against a knight, no mate in eleven: the killer of
// the king's steps searched first (a step of Black's king) took the plain search 9.8 million nodes
// on the pawn's step alone, which the knight's capture refutes with none; now the whole plain
// search takes a few hundred thousand.
TEST(LastManCapture, TheCaptureOfWhitesLastManGoesBeforeTheKiller) {
    const test::TRoadScope road{TEngineRoad::Plain()};
    TChessProblem problem;
    SolveNoMateAtOneThread(problem, "1K6/8/6P1/7n/8/8/8/7k w - - 0 1", 11);
    EXPECT_LE(problem.Run().m_nNodeCounter.load(), 2'000'000u);
}

}  // namespace
}  // namespace tarnwick
