// The single-queen-mate probe: a mate it reports is a real mate (checked with the reference
// solver); the frozen-pawn test that lets it choose its targets; the thread's target state comes
// back as it was when the probe chose the targets itself.
#include "engine/heuristics/probes/single_queen_mate_probe.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include "engine/patterns/frozen_men.h"
#include "core/heuristic_flags.h"
#include "core/movegen.h"
#include "engine/search/main/find_mate_entry.h"
#include "engine/state/heur_params.h"
#include "engine/search/hooks/heuristic_pass_hooks.h"
#include "engine/search/shortcuts/single_queen_mate.h"
#include "engine/state/search_thread_data.h"
#include "engine/threads/first_move_threads.h"
#include "problem/chess_problem.h"
#include "tests/engine/heuristics/search_root.h"
#include "tests/support/fen_root.h"
#include "tests/support/reference_solver.h"

namespace tarnwick {
namespace {

using TNode = test_heuristics::TSearchRoot;

TEST(SingleQueenMateProbe, FrozenPawns) {
    const struct {
        const char* m_szFen;
        bool m_bFrozen;
    } kCases[] = {
        {"7k/7p/7p/7P/8/8/8/K2Q4 w - -", true},     // doubled h-pawns stand on each other and on h5
        {"7k/6pp/8/8/8/8/8/K2Q4 w - -", false},     // g7 can step forward
        {"7k/7p/6Pp/7P/8/8/8/K2Q4 w - -", false},   // h7 can take on g6
        {"7k/8/8/8/8/8/8/K2Q4 w - -", true},        // no Black pawn
    };
    for (const auto& c : kCases) {
        TNode n(c.m_szFen, 5);
        EXPECT_EQ(AreBlackPawnsFrozen(n.m_node), c.m_bFrozen) << c.m_szFen;
    }
}

TEST(SingleQueenMateProbe, MatesAreReal) {
    const struct {
        const char* m_szFen;
        int m_nPlies;
    } kCases[] = {
        {"7k/7p/7p/7P/8/8/8/K2Q4 w - -", 3},
        {"7k/7p/7p/7P/8/8/8/K2Q4 w - -", 5},
        {"6k1/6pp/6pp/6PP/8/8/8/K2Q4 w - -", 5},
        {"k7/p7/p7/P7/8/8/8/5Q1K w - -", 5},
        {"7k/7p/7p/7P/8/8/8/KQ6 w - -", 7},
    };
    int nMates = 0;
    for (const auto& c : kCases) {
        TChessProblem problem;
        TNode n(c.m_szFen, c.m_nPlies);
        n.m_node.m_pProblem = &problem;
        n.m_node.Heur = SH_SINGLEQUEENMATE;
        const std::uint8_t r = ProbeSingleQueenMate(n.m_node);
        EXPECT_EQ(n.Td().m_ucQueenMateState, 1) << c.m_szFen;
        if (r == 1) {
            ++nMates;
            TChessboard plain = n.m_node;
            plain.Heur = 0;
            EXPECT_TRUE(test::ReferenceWhiteMates(plain, (c.m_nPlies + 1) / 2)) << c.m_szFen;
        }
        n.m_node.m_pProblem = nullptr;
    }
    EXPECT_GT(nMates, 0) << "some row must show the probe's mate";
}

// The probe's verdicts at the edges of its search: no queen and no pawn to mate with is
// doubtful; one ply left is exactly the mate in one; a Black node without a legal move is a mate
// when in check and none otherwise; a Black king that cannot reach its target in time is
// doubtful; with no target square to choose the probe answers no mate and resets the targets.
TEST(SingleQueenMateProbe, EdgeVerdicts) {
    enum class TNodeKind { White, Black };
    const struct {
        const char* m_szWhat;
        const char* m_szFen;
        int m_nPlies;
        TNodeKind m_eNode;
        std::uint8_t m_ucState;    // the thread's target state (0: a target pursued)
        std::uint8_t m_ucTarget;   // the target square at index 0
        std::uint8_t m_ucResult;
    } kRows[] = {
        {"no queen and no pawn", "7k/8/8/8/8/8/8/K6R w - -", 5, TNodeKind::White, 0, 0x3e, 255},
        {"one ply, a mate in one", "k7/8/1K6/8/8/8/8/7Q w - -", 1, TNodeKind::White, 0, 0x38, 1},
        {"one ply, no mate in one", "k7/8/8/1K6/8/8/8/7Q w - -", 1, TNodeKind::White, 0, 0x38, 0},
        {"Black mated", "k7/1Q6/1K6/8/8/8/8/8 b - -", 2, TNodeKind::Black, 0, 0x38, 1},
        {"Black stalemated", "k7/2Q5/1K6/8/8/8/8/8 b - -", 2, TNodeKind::Black, 0, 0x38, 0},
        {"king too far from its target", "7k/8/8/8/8/8/8/K2Q4 b - -", 4, TNodeKind::Black, 0, 0x09, 255},
        {"no target square to choose", "7k/8/8/8/8/8/8/K6R w - -", 5, TNodeKind::White, 1, 0x3e, 0},
    };
    for (const auto& row : kRows) {
        TChessProblem problem;
        TNode n(row.m_szFen, row.m_nPlies);
        n.m_node.m_pProblem = &problem;
        n.m_node.Heur = SH_SINGLEQUEENMATE;
        n.Td().m_aucQueenMateSquares = {row.m_ucTarget, 255, 255, 255};
        n.Td().m_ucQueenMateIndex = 0;
        n.Td().m_ucQueenMateState = row.m_ucState;
        n.m_node.HeurParams = ComputeHeurParams(n.m_node);
        const std::uint8_t r = row.m_eNode == TNodeKind::White ? ProbeSingleQueenMate(n.m_node)
                                                                : ProbeSingleQueenMateBlack(n.m_node);
        EXPECT_EQ(int(r), int(row.m_ucResult)) << row.m_szWhat;
        if (row.m_ucState != 0) {
            EXPECT_EQ(n.Td().m_aucQueenMateSquares[0], 255) << row.m_szWhat << ": the targets are reset";
            EXPECT_EQ(n.Td().m_ucQueenMateState, 1) << row.m_szWhat;
        }
        n.m_node.m_pProblem = nullptr;
    }
}

// The root's pre-pass (one-thread entry and threads driver alike): the probe's mating first move
// goes to the front of the list and, proved by the plain search, comes back as a key; the
// heuristics, target state and root mates come back as they were. Without the single-queen mate
// at the root, or at a root the verified tables cover, the list stays as it was and no key comes
// back.
TEST(SingleQueenMatePrePass, OrdersTheProbesMateFirstAndProvesIt) {
    const auto saved = SpecialHeuristicsHooks();
    SpecialHeuristicsHooks().fnSingleQueenMateWhiteNode = &ProbeSingleQueenMate;
    SpecialHeuristicsHooks().fnQueenMateSquaresRoot = &FindMateWithQueenMateSquares;
    const char* szFen = "7k/7p/7p/7P/8/8/8/K2Q4 w - -";
    const int nPlies = 5;
    TChessboard plain = testing_oracle::FromFen(szFen, nPlies);
    const std::vector<TMove> vReference = test::ReferenceMatingKeys(plain, (nPlies + 1) / 2);
    auto IsReferenceKey = [&vReference](const TMove& m) {
        return std::any_of(vReference.begin(), vReference.end(), [&m](const TMove& k) { return IsSameMove(k, m); });
    };
    const struct {
        bool m_bDetected, m_bCovered;
    } kRows[] = {{true, false}, {false, false}, {true, true}};
    for (const auto& row : kRows) {
        const bool bDetected = row.m_bDetected && !row.m_bCovered;
        TChessProblem problem;
        problem.m_nEngineMode = ENGINE_ALL_SOLUTIONS;
        TNode n(szFen, nPlies);
        n.m_node.m_pProblem = &problem;
        if (row.m_bCovered) n.m_node.m_shPositionTraits |= 0x800;
        if (row.m_bDetected) {
            // The targets as the detection keeps them.
            const std::uint32_t uPacked = PackSingleQueenMateSquares(n.m_node);
            ASSERT_NE(uPacked, 255u);
            for (std::size_t i = 0; i < 4; ++i) n.Td().m_aucQueenMateSquares[i] = std::uint8_t(uPacked >> (8 * i));
            n.Td().m_ucQueenMateVariant = 0;
            n.m_node.Heur = SH_SINGLEQUEENMATE;
        }
        n.m_node.Heur |= SH_KEEPKINGONTHEEDGE;
        n.m_node.HeurParams = ComputeHeurParams(n.m_node);
        TMove aMoves[kMaxMovesPerNode];
        const int nCount = GenerateWhiteMoveList(n.m_node, aMoves);
        // The list's last move first, so that a no-op cannot pass for a reordering.
        std::rotate(aMoves, aMoves + nCount - 1, aMoves + nCount);
        std::vector<TMove> vBefore(aMoves, aMoves + nCount);
        const std::uint32_t uHeur = n.m_node.Heur, uParams = n.m_node.HeurParams;
        const std::uint8_t ucState = n.Td().m_ucQueenMateState, ucIndex = n.Td().m_ucQueenMateIndex;

        const std::vector<TMove> vKeys = TryQueenMateSquaresAtRoot(n.m_node, aMoves, nCount, false);

        EXPECT_EQ(n.m_node.Heur, uHeur);
        EXPECT_EQ(n.m_node.HeurParams, uParams);
        EXPECT_EQ(n.Td().m_ucQueenMateState, ucState);
        EXPECT_EQ(n.Td().m_ucQueenMateIndex, ucIndex);
        EXPECT_TRUE(n.m_node.m_pSearchData->m_State.m_RootMates.m_moves.empty());
        std::vector<TMove> vAfter(aMoves, aMoves + nCount);
        EXPECT_TRUE(std::is_permutation(vAfter.begin(), vAfter.end(), vBefore.begin(),
                                        [](const TMove& a, const TMove& b) { return IsSameMove(a, b); }));
        if (!bDetected) {
            EXPECT_TRUE(vKeys.empty());
            EXPECT_TRUE(std::equal(vAfter.begin(), vAfter.end(), vBefore.begin(),
                                   [](const TMove& a, const TMove& b) { return IsSameMove(a, b); }));
            continue;
        }
        EXPECT_FALSE(IsSameMove(aMoves[0], vBefore[0])) << "the probe's mate moved to the front";
        EXPECT_TRUE(IsReferenceKey(aMoves[0])) << "the first move is a real key";
        ASSERT_FALSE(vKeys.empty()) << "the probe's mate is proved";
        for (const TMove& k : vKeys) EXPECT_TRUE(IsReferenceKey(k)) << MoveToLongAlgebraic(k);
        EXPECT_EQ(problem.Run().m_nUnconfirmedHeuristicKeys.load(), 0u);
        n.m_node.m_pProblem = nullptr;
    }
    SpecialHeuristicsHooks() = saved;
}

// The root of the queen-only search: every first move it notes mates (reference solver), all of
// them when every solution is wanted and one when the first will do; the thread's target index,
// HeurParams and (when the search chose the targets itself) its target state come back.
TEST(QueenMateSquaresRoot, RootMatesAreRealAndTheStateComesBack) {
    const struct {
        const char* m_szFen;
        int m_nPlies;
    } kCases[] = {
        {"7k/7p/7p/7P/8/8/8/K2Q4 w - -", 5},
        {"6k1/6pp/6pp/6PP/8/8/8/K2Q4 w - -", 5},
        {"k7/p7/p7/P7/8/8/8/5Q1K w - -", 5},
        {"7k/7p/7p/7P/8/8/8/KQ6 w - -", 7},
    };
    int nRowsWithMates = 0;
    for (const auto& c : kCases) {
        TChessboard plain = testing_oracle::FromFen(c.m_szFen, c.m_nPlies);
        const std::vector<TMove> vReference = test::ReferenceMatingKeys(plain, (c.m_nPlies + 1) / 2);
        std::size_t nAllMates = 0;
        for (const bool bChosen : {true, false}) {
            for (const std::uint8_t ucMode : {std::uint8_t(ENGINE_ALL_SOLUTIONS), std::uint8_t(ENGINE_ONE_SOLUTION)}) {
                TChessProblem problem;
                problem.m_nEngineMode = ucMode;
                TNode n(c.m_szFen, c.m_nPlies);
                n.m_node.m_pProblem = &problem;
                n.m_node.Heur = SH_SINGLEQUEENMATE;
                if (bChosen) {
                    const std::uint32_t uPacked = PackSingleQueenMateSquares(n.m_node);
                    for (std::size_t i = 0; i < 4; ++i) n.Td().m_aucQueenMateSquares[i] = std::uint8_t(uPacked >> (8 * i));
                    n.Td().m_ucQueenMateState = 0;
                }
                n.m_node.HeurParams = ComputeHeurParams(n.m_node);
                const std::uint32_t uParams = n.m_node.HeurParams;
                const std::uint8_t ucIndex = n.Td().m_ucQueenMateIndex, ucState = n.Td().m_ucQueenMateState;
                const std::uint8_t r = FindMateWithQueenMateSquares(n.m_node);
                const auto& vMates = n.m_node.m_pSearchData->m_State.m_RootMates.m_moves;
                EXPECT_EQ(r == 1, !vMates.empty()) << c.m_szFen;
                for (const TMove& m : vMates)
                    EXPECT_TRUE(std::any_of(vReference.begin(), vReference.end(), [&m](const TMove& k) { return IsSameMove(k, m); }))
                        << c.m_szFen << " " << MoveToLongAlgebraic(m);
                if (ucMode == ENGINE_ONE_SOLUTION) {
                    EXPECT_LE(vMates.size(), 1u) << c.m_szFen;
                    if (bChosen) {
                        EXPECT_EQ(vMates.size(), std::min<std::size_t>(nAllMates, 1)) << c.m_szFen;
                    }
                } else if (bChosen) {
                    nAllMates = vMates.size();
                }
                EXPECT_EQ(n.m_node.HeurParams, uParams) << c.m_szFen;
                EXPECT_EQ(n.Td().m_ucQueenMateIndex, ucIndex) << c.m_szFen;
                EXPECT_EQ(n.Td().m_ucQueenMateState, ucState) << c.m_szFen;
                n.m_node.m_pProblem = nullptr;
            }
        }
        nRowsWithMates += nAllMates > 0;
    }
    EXPECT_GT(nRowsWithMates, 0) << "some row must show the search's mates";
}

TMove g_aClaimed[2];

// A root search that claims two mates: one key and one move that does not mate.
std::uint8_t ClaimTwoMates(TChessboard& node) {
    for (const TMove& m : g_aClaimed) AddMoveIfAbsent(node.m_pSearchData->m_State.m_RootMates, m);
    return RESULT_MATE;
}

std::vector<std::string> SortedTexts(const std::vector<TMove>& v) {
    std::vector<std::string> out;
    for (const TMove& m : v) out.push_back(MoveToLongAlgebraic(m));
    std::sort(out.begin(), out.end());
    return out;
}

// The pre-pass inside both root drivers: whatever the queen-only search claims, only moves the
// plain search proves are reported, and the keys are the reference's at one thread and at four.
TEST(SingleQueenMatePrePass, DriversReportOnlyProvedKeys) {
    const char* szFen = "7k/7p/7p/7P/8/8/8/K2Q4 w - - 0 1";
    const int nMoves = 3, nPlies = 5;
    TChessboard plain = testing_oracle::FromFen(szFen, nPlies);
    const std::vector<TMove> vReference = test::ReferenceMatingKeys(plain, nMoves);
    ASSERT_FALSE(vReference.empty());
    g_aClaimed[0] = vReference.front();
    bool bFound = false;
    for (const auto& legal : testing_oracle::LegalMoves(plain)) {
        const TMove m = legal.m_move;
        if (std::any_of(vReference.begin(), vReference.end(), [&m](const TMove& k) { return IsSameMove(k, m); })) continue;
        g_aClaimed[1] = m;
        bFound = true;
        break;
    }
    ASSERT_TRUE(bFound);
    const auto saved = SpecialHeuristicsHooks();
    SpecialHeuristicsHooks().fnQueenMateSquaresRoot = &ClaimTwoMates;
    for (const int nThreads : {1, 4}) {
        TFenRoot root(szFen, nMoves);
        TChessProblem& problem = root.m_problem;
        TChessboard& node = *root.m_pNode;
        // A later position: the root's heuristics are the caller's (no detection clears them).
        problem.m_bLaterPositionRun = 1;
        problem.m_nEngineMode = std::uint8_t(ENGINE_ALL_SOLUTIONS | (nThreads > 1 ? ENGINE_MULTITHREADED : 0));
        node.Heur = SH_SINGLEQUEENMATE;
        const std::uint32_t uPacked = PackSingleQueenMateSquares(node);
        auto& td = node.m_pSearchData->m_State.m_Plain;
        for (std::size_t i = 0; i < 4; ++i) td.m_aucQueenMateSquares[i] = std::uint8_t(uPacked >> (8 * i));
        node.HeurParams = ComputeHeurParams(node);
        TMoveList solutions;
        solutions.m_bUnique = true;
        if (nThreads == 1) {
            const TFindMateEntryResult r = FindMateEntry(&node, nPlies, &solutions, TFindMateEntryOptions{.m_bFreshRegister = true});
            EXPECT_EQ(r.m_eCompletion, TSearchCompletion::Complete);
        } else {
            TSearchRoot driver(node);
            driver.m_nThreadCount = std::int16_t(nThreads);
            const TFirstMoveThreadsOutcome o = SolveWithFirstMoveThreads(driver, nPlies, solutions, false, nullptr);
            EXPECT_EQ(o.m_eCompletion, TSearchCompletion::Complete);
        }
        EXPECT_EQ(SortedTexts(solutions.m_moves), SortedTexts(vReference)) << nThreads << " threads";
        EXPECT_EQ(problem.Run().m_nUnconfirmedHeuristicKeys.load(), 1u) << "the claimed non-key was refused, " << nThreads << " threads";
    }
    SpecialHeuristicsHooks() = saved;
}

struct TRootCall {
    std::uint8_t m_ucIndex, m_ucState, m_ucTarget;
};
std::vector<TRootCall> g_vRootCalls;
int g_nMateOnCall = -1;   // the call (0, 1, ...) that reports a mate; -1: none

std::uint8_t RecordRootCall(TChessboard& node) {
    const TSearchStatePlain& td = ThreadState(node);
    g_vRootCalls.push_back({td.m_ucQueenMateIndex, td.m_ucQueenMateState,
                            td.m_aucQueenMateSquares[std::size_t(td.m_ucQueenMateIndex & 3)]});
    return int(g_vRootCalls.size()) - 1 == g_nMateOnCall ? RESULT_MATE : RESULT_NO_MATE;
}

// The pre-pass tries the root's target squares one by one where the pattern holds now (variant
// 0), up to the first empty square or the first mate; otherwise (variant 1, or no variant for a
// set the problem forced) it runs the queen-only search once, with no target chosen, whatever the
// squares hold. The target state and squares come back as they were.
TEST(SingleQueenMatePrePass, TriesEachTargetOrRunsOnce) {
    constexpr std::uint8_t a = 0x12, b = 0x13, c = 0x2a, d = 0x31, x = 255;
    const struct {
        std::uint8_t m_ucVariant;
        std::array<std::uint8_t, 4> m_aSquares;
        int m_nMateOnCall;
        std::vector<int> m_vIndexes;   // the target index of each call
        std::uint8_t m_ucState;        // the target state the calls see
    } kRows[] = {
        {0, {a, b, x, 0}, -1, {0, 1}, 0},
        {0, {a, b, c, d}, -1, {0, 1, 2, 3}, 0},
        {0, {a, b, c, d}, 1, {0, 1}, 0},
        {0, {x, 0, 0, 0}, -1, {}, 0},
        {1, {x, 0, 0, 0}, -1, {0}, 1},
        {1, {a, b, c, d}, -1, {0}, 1},
        {255, {a, b, x, 0}, -1, {0}, 1},
    };
    const auto saved = SpecialHeuristicsHooks();
    SpecialHeuristicsHooks().fnQueenMateSquaresRoot = &RecordRootCall;
    for (const auto& row : kRows) {
        TChessProblem problem;
        TNode n("7k/7p/7p/7P/8/8/8/K2Q4 w - -", 5);
        n.m_node.m_pProblem = &problem;
        n.m_node.Heur = SH_SINGLEQUEENMATE;
        n.Td().m_ucQueenMateVariant = row.m_ucVariant;
        n.Td().m_aucQueenMateSquares = row.m_aSquares;
        n.Td().m_ucQueenMateState = 1;
        n.Td().m_ucQueenMateIndex = 2;
        TMove aMoves[kMaxMovesPerNode];
        const int nCount = GenerateWhiteMoveList(n.m_node, aMoves);
        g_vRootCalls.clear();
        g_nMateOnCall = row.m_nMateOnCall;
        (void)TryQueenMateSquaresAtRoot(n.m_node, aMoves, nCount, false);
        std::vector<int> vIndexes;
        for (const TRootCall& call : g_vRootCalls) {
            vIndexes.push_back(call.m_ucIndex);
            EXPECT_EQ(call.m_ucState, row.m_ucState) << "variant " << int(row.m_ucVariant);
            if (row.m_ucVariant == 0) {
                EXPECT_EQ(call.m_ucTarget, row.m_aSquares[call.m_ucIndex]);
            }
        }
        EXPECT_EQ(vIndexes, row.m_vIndexes) << "variant " << int(row.m_ucVariant);
        EXPECT_EQ(n.Td().m_ucQueenMateState, 1);
        EXPECT_EQ(n.Td().m_ucQueenMateIndex, 2);
        EXPECT_EQ(n.Td().m_aucQueenMateSquares, row.m_aSquares);
        n.m_node.m_pProblem = nullptr;
    }
    SpecialHeuristicsHooks() = saved;
}

// Black's pawns stopped only for good (g6 may still step to g5): the detection takes the
// pattern's second variant and packs no target, and the pre-pass's single run, choosing the
// targets itself, finds the queen's mate, which the plain search proves.
TEST(SingleQueenMatePrePass, SecondVariantRunsOnceAndFindsTheKey) {
    const auto saved = SpecialHeuristicsHooks();
    SpecialHeuristicsHooks().fnSingleQueenMateWhiteNode = &ProbeSingleQueenMate;
    SpecialHeuristicsHooks().fnQueenMateSquaresRoot = &FindMateWithQueenMateSquares;
    const char* szFen = "7k/7p/6pr/7b/6p1/6K1/Q7/8 w - -";
    const int nPlies = 9;
    TChessboard plain = testing_oracle::FromFen(szFen, nPlies);
    const std::vector<TMove> vReference = test::ReferenceMatingKeys(plain, (nPlies + 1) / 2);
    ASSERT_FALSE(vReference.empty());
    TChessProblem problem;
    problem.m_nEngineMode = ENGINE_ALL_SOLUTIONS;
    TNode n(szFen, nPlies);
    n.m_node.m_pProblem = &problem;
    ASSERT_TRUE(DetectSingleQueenMate(n.m_node));
    EXPECT_EQ(n.Td().m_ucQueenMateVariant, 1);
    EXPECT_EQ(n.Td().m_aucQueenMateSquares[0], 255) << "the detection packs no target for the second variant";
    n.m_node.HeurParams = ComputeHeurParams(n.m_node);
    TMove aMoves[kMaxMovesPerNode];
    const int nCount = GenerateWhiteMoveList(n.m_node, aMoves);
    const std::vector<TMove> vKeys = TryQueenMateSquaresAtRoot(n.m_node, aMoves, nCount, false);
    EXPECT_EQ(SortedTexts(vKeys), SortedTexts(vReference));
    EXPECT_EQ(problem.Run().m_nUnconfirmedHeuristicKeys.load(), 0u);
    EXPECT_EQ(n.Td().m_aucQueenMateSquares[0], 255);
    n.m_node.m_pProblem = nullptr;
    SpecialHeuristicsHooks() = saved;
}

}  // namespace
}  // namespace tarnwick
