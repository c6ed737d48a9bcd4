// Forced SafeMode: the rules that force it and those that stop the detector, the lone-man rule,
// and the small tests of the family (guard-list pawns, Black men with a capture, the mate threat
// ignoring checks, the penned Black bishop). Every test leaves the node as it was.
#include "engine/search/modes/safe_mode_detection.h"
#include "engine/search/modes/safe_mode_mobility.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "core/heuristic_flags.h"
#include "engine/state/search_thread_data.h"
#include "engine/search/main/solve.h"
#include "engine/threads/engine_entry.h"
#include "tests/support/fen_root.h"

namespace tarnwick {
namespace {

TEST(ForcedSafeMode, DetectorRules) {
    struct TRow {
        const char* m_szWhat;
        const char* m_szFen;
        int m_nMoves;
        std::uint32_t m_uHeur;
        std::uint8_t m_ucFlights;
        bool m_bForced;
    };
    const TRow aRows[] = {
        {"too few plies", "4k3/8/8/8/8/8/8/Q3K3 w - - 0 1", 6, SH_SWEEPINGWHITEROOK, 0, false},
        {"sea snake: a free pawn with two behind it", "8/4p3/4p3/4p3/8/k7/8/4K2R w - - 0 1", 8, SH_SEASNAKE, 0, false},
        {"sea snake: a White pawn behind the free one", "8/4p3/4P3/4p3/8/k7/8/4K2R w - - 0 1", 8, SH_SEASNAKE, 0, true},
        {"flights at the root count as the sea snake", "8/8/8/8/8/k7/8/4K2R w - - 0 1", 8, 0, 3, true},
        {"a lone White pawn", "8/8/8/8/8/k7/4P3/4K3 w - - 0 1", 8, SH_SWEEPINGWHITEROOK, 0, false},
        {"the sweeping rook", "8/p7/8/8/8/k7/8/4K2R w - - 0 1", 8, SH_SWEEPINGWHITEROOK, 0, true},
        {"a queen against a lone knight", "8/8/8/8/8/k1n5/8/3QK3 w - - 0 1", 8, 0, 0, true},
        {"a queen against knight and pawn", "8/p7/8/8/8/k1n5/8/3QK3 w - - 0 1", 8, 0, 0, false},
        {"a rook against a lone bishop: not twice its material", "8/8/8/8/8/k1b5/8/3RK3 w - - 0 1", 8, 0, 0, false},
    };
    for (const TRow& r : aRows) {
        TFenRoot root(r.m_szFen, r.m_nMoves);
        root.StartSearch(2);
        TChessboard& node = *root.m_pNode;
        node.Heur = r.m_uHeur;
        const TChessboard before = node;
        EXPECT_EQ(DetectForcedSafeMode(node, r.m_ucFlights), r.m_bForced) << r.m_szWhat;
        EXPECT_EQ(IsSafeModeOn(node), r.m_bForced) << r.m_szWhat;
        EXPECT_EQ(std::memcmp(&before, &node, sizeof(TChessboard)), 0) << r.m_szWhat;
        // Once on, the detector has nothing more to do.
        if (r.m_bForced) {
            EXPECT_FALSE(DetectForcedSafeMode(node, r.m_ucFlights)) << r.m_szWhat;
        }
    }
}

TEST(ForcedSafeMode, LoneWhiteMan) {
    struct TRow { const char* m_szFen; std::uint32_t m_uHeur; bool m_bForced; };
    const TRow aRows[] = {
        {"8/8/8/8/8/k7/8/4K2R w - - 0 1", 0, true},
        {"8/8/8/8/8/k7/4P3/4K3 w - - 0 1", 0, true},
        {"8/8/8/8/8/k7/4P3/4K2R w - - 0 1", 0, false},
        {"8/8/8/8/8/k7/8/4K2R w - - 0 1", SH_DONTLETFIGUREUNBLOCK, false},
        {"8/8/8/8/8/k7/8/4K2R w - - 0 1", SH_SINGLEQUEENMATE, false},
        {"8/8/8/8/8/k7/8/4K2R w - - 0 1", SH_KEEPKINGONTHEEDGE, true},
    };
    for (const TRow& r : aRows) {
        TFenRoot root(r.m_szFen, 5);
        root.m_pNode->Heur = r.m_uHeur;
        EXPECT_EQ(ForceSafeModeForLoneWhiteMan(*root.m_pNode), r.m_bForced) << r.m_szFen << " " << r.m_uHeur;
        EXPECT_EQ(root.m_problem.m_bSafeMode, r.m_bForced ? 1 : 0);
    }
}

TEST(ForcedSafeMode, GuardListPawns) {
    TFenRoot root("8/8/8/4p3/3n4/k7/8/4K2R w - - 0 1", 5);
    root.StartSearch(2);
    TChessboard& node = *root.m_pNode;
    EXPECT_EQ(CountBlackPawnsOnDLFUSquares(node), 0) << "an empty list";
    TDLFUList& list = ThreadState(node).m_DLFU;
    list.m_aucSquares = {36, 27, 255, 255, 255, 255, 255, 255};  // e5 (a pawn), d4 (a knight)
    list.m_ucCount = 2;
    EXPECT_EQ(CountBlackPawnsOnDLFUSquares(node), 1);
}

TEST(ForcedSafeMode, BlackMenWithACapture) {
    struct TRow { const char* m_szFen; int m_nExpected; };
    const TRow aRows[] = {
        {"8/8/8/8/4p3/k7/8/4K2R w - - 0 1", 1},      // the pawn can only push: the king alone
        {"8/8/8/8/4p3/k2P4/8/4K2R w - - 0 1", 2},    // the pawn can take on d3
        {"8/8/8/8/8/8/1R6/k1K5 w - - 0 1", 0},       // the king has no move at all
    };
    for (const TRow& r : aRows) {
        TFenRoot root(r.m_szFen, 5);
        root.StartSearch(2);
        const TChessboard before = *root.m_pNode;
        TSquareList list;
        EXPECT_EQ(CountBlackMenWithLegalCapture(*root.m_pNode, &list), r.m_nExpected) << r.m_szFen;
        EXPECT_EQ(int(list.Size()), r.m_nExpected);
        EXPECT_EQ(CountBlackMenWithLegalCapture(*root.m_pNode, nullptr), r.m_nExpected) << "a null list";
        EXPECT_EQ(std::memcmp(&before, root.m_pNode, sizeof(TChessboard)), 0);
    }
}

TEST(ForcedSafeMode, MateThreatIgnoringChecks) {
    struct TRow { const char* m_szFen; bool m_bExpected; };
    const TRow aRows[] = {
        {"6k1/5ppp/8/8/8/8/8/R5K1 w - - 0 1", true},   // Ra8 mates at once
        {"7k/8/5K2/8/8/8/8/1R6 w - - 0 1", true},      // Kg6 (or Rb7) and Rb8 follows
        {"8/8/8/4k3/8/8/8/R5K1 w - - 0 1", false},     // nothing near the free king
    };
    for (const TRow& r : aRows) {
        TFenRoot root(r.m_szFen, 5);
        root.StartSearch(2);
        EXPECT_EQ(HasWhiteMateThreatIgnoringChecks(*root.m_pNode), r.m_bExpected) << r.m_szFen;
    }
}

TEST(ForcedSafeMode, PennedBlackBishop) {
    struct TRow { const char* m_szFen; int m_nSquare; bool m_bExpected; };
    const TRow aRows[] = {
        {"b7/1P6/2P5/8/8/k7/8/4K3 w - - 0 1", 56, true},    // b7 covered by c6: the only diagonal is shut
        {"b7/8/8/8/8/k7/8/4K3 w - - 0 1", 56, false},       // the long diagonal is open
        {"b7/1R6/2P5/8/8/k7/8/4K3 w - - 0 1", 56, false},   // a White rook to take
    };
    for (const TRow& r : aRows) {
        TFenRoot root(r.m_szFen, 5);
        EXPECT_EQ(IsBlackBishopPenned(*root.m_pNode, r.m_nSquare, nullptr), r.m_bExpected) << r.m_szFen;
    }
}

}  // namespace
}  // namespace tarnwick

namespace tarnwick {
namespace {

// SafeMode switched on from another thread while a solve with several threads reads it at every
// White node: the byte is written and read atomically (the sanitizer build checks it), and the
// keys are those of the plain solve.
TEST(ForcedSafeMode, SwitchedOnDuringASolveWithThreads) {
    const char* szFen = "8/8/8/8/8/8/1k6/4K2R w K - 0 1";
    TFenRoot root(szFen, 7);
    TSolveRequest request;
    request.m_nThreads = 4;
    request.m_bAllSolutions = true;
    std::atomic<bool> bDone{false};
    // The writer's own node of the problem (the root node itself is the solve's).
    TChessboard writerNode = *root.m_pNode;
    std::thread writer([&] {
        while (!bDone.load()) {
            ForceSafeMode(writerNode);
            std::this_thread::yield();
        }
    });
    const TSolveOutcome outcome = SolveProblem(root.m_problem, request);
    bDone = true;
    writer.join();
    EXPECT_EQ(outcome.m_eCompletion, TSearchCompletion::Complete);
    EXPECT_TRUE(IsSafeModeOn(*root.m_pNode));
    std::vector<std::string> aKeys;
    for (const TMove& m : outcome.m_vKeys) aKeys.push_back(MoveToLongAlgebraic(m));
    std::sort(aKeys.begin(), aKeys.end());
    EXPECT_EQ(aKeys, (std::vector<std::string>{"e1d2", "h1h3"}));
}

}  // namespace
}  // namespace tarnwick

namespace tarnwick {
namespace {

// The mobility rules, on problems long enough for the detector (7 moves: 13 plies).
TEST(ForcedSafeMode, MobilityRules) {
    struct TRow {
        const char* m_szWhat;
        const char* m_szFen;
        std::uint32_t m_uHeur;
        bool m_bForced;
    };
    const TRow aRows[] = {
        {"a knight watching the edge king's last square, Black ahead", "k7/pp6/2N5/8/8/8/7r/4K3 w - - 0 1", 0, true},
        {"the same king free to move, no threat", "k7/pp6/8/8/8/8/7r/2N1K3 w - - 0 1", 0, false},
        {"a free king that a mate threat still catches", "7k/8/5K2/8/8/8/8/1R6 w - - 0 1", 0, true},
        {"a free king far from White's men", "8/8/8/4k3/8/8/8/R5K1 w - - 0 1", 0, false},
    };
    for (const TRow& r : aRows) {
        TFenRoot root(r.m_szFen, 7);
        root.StartSearch(2);
        TChessboard& node = *root.m_pNode;
        node.Heur = r.m_uHeur;
        const TChessboard before = node;
        EXPECT_EQ(DetectForcedSafeMode(node, 0), r.m_bForced) << r.m_szWhat;
        EXPECT_EQ(IsSafeModeOn(node), r.m_bForced) << r.m_szWhat;
        EXPECT_EQ(std::memcmp(&before, &node, sizeof(TChessboard)), 0) << r.m_szWhat;
    }
}

// A guard list of seven squares beside seven extra guarded squares, with two White heavy men:
// the heuristics hold so much of Black's army that SafeMode goes on; short lists or a single heavy
// man leave the detector where it was.
TEST(ForcedSafeMode, LongGuardListsWithHeavyMen) {
    struct TRow {
        const char* m_szWhat;
        const char* m_szFen;
        int m_nGuarded, m_nExtra;
        bool m_bForced;
    };
    const TRow aRows[] = {
        {"seven and seven, two rooks", "8/8/8/4k3/8/8/8/R5KR w - - 0 1", 7, 7, true},
        {"six guarded", "8/8/8/4k3/8/8/8/R5KR w - - 0 1", 6, 7, false},
        {"six extra", "8/8/8/4k3/8/8/8/R5KR w - - 0 1", 7, 6, false},
        {"one rook", "8/8/8/4k3/8/8/8/R5K1 w - - 0 1", 7, 7, false},
    };
    for (const TRow& r : aRows) {
        TFenRoot root(r.m_szFen, 7);
        root.StartSearch(2);
        TChessboard& node = *root.m_pNode;
        TSearchStatePlain& td = ThreadState(node);
        td.m_DLFU.m_ucCount = std::uint8_t(r.m_nGuarded);
        for (int i = 0; i < r.m_nExtra; ++i) td.m_ExtraDLFU.Add(std::uint8_t(48 + i));
        EXPECT_EQ(DetectForcedSafeMode(node, 0), r.m_bForced) << r.m_szWhat;
        EXPECT_EQ(IsSafeModeOn(node), r.m_bForced) << r.m_szWhat;
    }
}

// The key rook on the edge behind its blocking man, the Black king on the same edge file: with
// at most one of White's other free men idle against the king's inner neighbours SafeMode goes
// on; two idle men, or no blocking man recorded, stop the rule.
TEST(ForcedSafeMode, KeyRookOnTheEdge) {
    struct TRow {
        const char* m_szWhat;
        const char* m_szFen;
        std::uint8_t m_ucShield;
        bool m_bForced;
    };
    const std::uint8_t a5 = 32;
    const TRow aRows[] = {
        {"the knight watches b7, the king idle", "k7/7p/7P/b1N5/8/8/8/R6K w - - 0 1", a5, true},
        {"knight and king both idle", "k7/7p/7P/b7/8/7N/8/R6K w - - 0 1", a5, false},
        {"no blocking man recorded", "k7/7p/7P/b1N5/8/8/8/R6K w - - 0 1", 255, false},
    };
    for (const TRow& r : aRows) {
        TFenRoot root(r.m_szFen, 7);
        root.StartSearch(2);
        TChessboard& node = *root.m_pNode;
        node.Heur = SH_KEYWHITEFIGURE | SH_KEEPKINGONTHEEDGE;
        TSearchStatePlain& td = ThreadState(node);
        td.m_cKeyFigureSquare = 0;  // a1
        td.m_ucKeyShieldSquare = r.m_ucShield;
        EXPECT_EQ(DetectForcedSafeMode(node, 0), r.m_bForced) << r.m_szWhat;
        EXPECT_EQ(IsSafeModeOn(node), r.m_bForced) << r.m_szWhat;
    }
}

}  // namespace
}  // namespace tarnwick

namespace tarnwick {
namespace {

// Black's knight is its only man with a useful move, Black is ahead in material and the guard
// heuristic is on: the knight joins the guard list. When the detection's re-test keeps the new
// entry (the prune hook removes nothing), the edge heuristic takes its strict form; when the
// re-test removes it, on the few-units path (no switch) or without the hook, the edge stays.
int g_nPruneCalls = 0;
int g_nPruneIndex = -1;
int g_nPruneRemoves = 0;
int StubPrune(TChessboard& node, int nIndex) {
    ++g_nPruneCalls;
    g_nPruneIndex = nIndex;
    EXPECT_EQ(node.DLFUSquares[nIndex], 60) << "the knight's square is the entry re-tested";
    return g_nPruneRemoves;
}

TEST(ForcedSafeMode, GuardListAdditionSwitchesTheEdge) {
    struct TRow {
        const char* m_szWhat;
        bool m_bHook, m_bSwitch;
        int m_nRemoves;
        bool m_bStrictEdge;
    };
    const TRow aRows[] = {
        {"the entry stays: strict edge", true, true, 0, true},
        {"the re-test removes it", true, true, 1, false},
        {"the few-units path", true, false, 0, false},
        {"no re-test installed", false, true, 0, false},
    };
    for (const TRow& r : aRows) {
        TFenRoot root("k3n3/P7/K1p5/8/3N4/8/1p6/8 w - - 0 1", 8);
        root.StartSearch(2);
        TChessboard& node = *root.m_pNode;
        TSearchStatePlain& td = ThreadState(node);
        td.m_bStrictKingOnEdge = 0;
        td.m_bAlmostStrictKingOnEdge = 0;
        node.Heur = SH_DONTLETFIGUREUNBLOCK | SH_KEEPKINGWITHINEXTEDGE | SH_ASSERTBLACKKINGSURROUNDED;
        g_nPruneCalls = 0;
        g_nPruneIndex = -1;
        g_nPruneRemoves = r.m_nRemoves;
        SetSafeModeGuardListPrune(r.m_bHook ? &StubPrune : nullptr);
        (void)DetectForcedSafeMode(node, 0, r.m_bSwitch);
        SetSafeModeGuardListPrune(nullptr);
        EXPECT_EQ(td.m_DLFU.m_ucCount, 1) << r.m_szWhat;
        EXPECT_EQ(node.DLFUSquares[0], 60) << r.m_szWhat;
        EXPECT_EQ(g_nPruneCalls, r.m_bHook && r.m_bSwitch ? 1 : 0) << r.m_szWhat;
        if (g_nPruneCalls) {
            EXPECT_EQ(g_nPruneIndex, 0) << r.m_szWhat;
        }
        const std::uint32_t uEdge = node.Heur & (SH_KEEPKINGONTHEEDGE | SH_KEEPKINGWITHINEXTEDGE | SH_ASSERTBLACKKINGSURROUNDED);
        EXPECT_EQ(uEdge, r.m_bStrictEdge ? SH_KEEPKINGONTHEEDGE : SH_KEEPKINGWITHINEXTEDGE | SH_ASSERTBLACKKINGSURROUNDED)
            << r.m_szWhat;
        EXPECT_EQ(td.m_bStrictKingOnEdge != 0 && td.m_bAlmostStrictKingOnEdge != 0, r.m_bStrictEdge) << r.m_szWhat;
        EXPECT_TRUE(node.Heur & SH_DONTLETFIGUREUNBLOCK) << r.m_szWhat;
    }
}

}  // namespace
}  // namespace tarnwick
