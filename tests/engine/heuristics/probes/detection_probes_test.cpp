// Detection tests that search or make moves, and the wrong-bishop flag.
#include "engine/heuristics/probes/detection_probes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>

#include "engine/patterns/detection_patterns.h"
#include "core/heuristic_hooks.h"
#include "core/heuristic_rules.h"
#include "engine/heuristics/detection/heuristics_detection.h"
#include "engine/search/modes/node_dlfu.h"
#include "engine/search/shortcuts/reply_probe_driver.h"
#include "engine/state/search_thread_data.h"
#include "problem/chess_problem.h"
#include "tests/core/mate_test_oracle.h"
#include "tests/engine/heuristics/search_root.h"

namespace tarnwick {
namespace {

using namespace testing_oracle;

// Squares count from a1 = 0 along the ranks, so e4 is 4 + 8 * 3 = 28 and c6 is 2 + 8 * 5 = 42.
int Sq(const char* sz) { return String2Square(sz); }

using TRoot = test_heuristics::TSearchRoot;

TEST(DetectionProbes, MateWithoutThePromotingPawn) {
    // The rook mates on e8, where the king on h8 is shut in by its own pawns on g7 and h7. The
    // pawn on b2 has no part in that mate.
    TRoot deep("7k/6pp/8/8/8/8/1p6/4R2K w - -", 15);
    // A snapshot of the whole node, because the test may change the board while it works but must
    // hand it back byte for byte.
    const TChessboard before = deep.m_node;
    EXPECT_TRUE(IsMateWithoutPromotingBlackPawn(deep.m_node));
    EXPECT_TRUE(SameBytes(before, deep.m_node));
    // The same board with two plies fewer, so the ply count alone turns the answer.
    TRoot shallow("7k/6pp/8/8/8/8/1p6/4R2K w - -", 13);
    EXPECT_FALSE(IsMateWithoutPromotingBlackPawn(shallow.m_node)) << "13 plies";
    TRoot near("8/8/8/8/8/8/1pk5/4R2K w - -", 15);
    EXPECT_FALSE(IsMateWithoutPromotingBlackPawn(near.m_node)) << "the pawn next to its king";
    TRoot shortPlies("k7/pp6/8/8/8/8/8/K7 w - -", 11);
    EXPECT_FALSE(AreBlackPawnPushesCoveredByBishops(shortPlies.m_node)) << "fewer than 16 plies";
}

TEST(DetectionProbes, CapturableSoleGuard) {
    // d7, next to the king e8, is guarded only by the knight b6, which the pawn c7 takes.
    TRoot r("4k3/2p5/1N6/8/8/8/8/K7 w - -", 9);
    TSquareList list;
    EXPECT_TRUE(FindCapturableSoleGuard(r.m_node, list));
    EXPECT_EQ(list.Size(), 1u);
    EXPECT_TRUE(list.Contains(std::uint8_t(Sq("b6"))));
    // Without the pawn on c7 nothing can take on b6, so the knight is still the sole guard of d7
    // but no longer a capturable one.
    TRoot safe("4k3/8/1N6/8/8/8/8/K7 w - -", 9);
    EXPECT_FALSE(FindCapturableSoleGuard(safe.m_node, list));
}

TEST(DetectionProbes, WrongBishopAndSweepingRook) {
    // A dark bishop and a-file pawns: a8 is light, the bishop wrong; h-file pawns: h8 dark, right.
    TChessboard wrong = FromFen("k7/8/8/8/8/8/P7/K1B5 w - -", 5);
    UpdateWrongBishopRookPawnFlag(wrong);
    EXPECT_TRUE(wrong.m_usNodeFlags & NODE_FLAG_WRONG_BISHOP);
    TChessboard right = FromFen("k7/8/8/8/8/8/7P/K1B5 w - -", 5);
    // The flag is set beforehand to show that the update also clears a stale one, not merely
    // leaves it unset.
    right.m_usNodeFlags |= NODE_FLAG_WRONG_BISHOP;
    UpdateWrongBishopRookPawnFlag(right);
    EXPECT_FALSE(right.m_usNodeFlags & NODE_FLAG_WRONG_BISHOP) << "cleared";
    // The pawn and bishop of the first case with a knight added: the further piece keeps the flag
    // off.
    TChessboard knight = FromFen("k7/8/8/8/8/8/P7/K1BN4 w - -", 5);
    UpdateWrongBishopRookPawnFlag(knight);
    EXPECT_FALSE(knight.m_usNodeFlags & NODE_FLAG_WRONG_BISHOP);

    // The rook on the 1st rank against a king without flights and pawns only on its file: the key
    // figure is preferred; the rook above the 1st rank prefers the sweep.
    TChessboard low = FromFen("8/8/8/8/8/8/K5bp/R6k w - -", 5);
    EXPECT_FALSE(PrefersSweepingRookToKeyFigure(low));
    // King and rook have changed places on a1 and a2; nothing else differs from the position
    // before.
    TChessboard high = FromFen("8/8/8/8/8/8/R5bp/K6k w - -", 5);
    EXPECT_TRUE(PrefersSweepingRookToKeyFigure(high));
}

TEST(DetectionProbes, GuardListEntriesGoWhenTheirProbeFails) {
    // Without the reply probe installed every probe fails: one entry asked goes alone, then the
    // rest go and the heuristic with them.
    TChessboard b = FromFen("k7/8/2b5/8/4n3/8/8/K5R1 w - -", 9);
    // The guard list also lives in the thread's search data, so that has to be attached before the
    // list is set, and freed at the end.
    AttachSearchData(b);
    const std::uint8_t aSquares[2] = {std::uint8_t(SquareOf(2, 5)), std::uint8_t(SquareOf(4, 3))};
    SetDLFUSquares(b, 2, aSquares);
    ASSERT_TRUE(b.Heur & SH_DONTLETFIGUREUNBLOCK);
    // The second argument is the index of the one entry to ask, here e4 at index 1; 255 asks the
    // whole list. The result is the number of entries removed.
    EXPECT_EQ(PruneDLFUSquaresByProbe(b, 1), 1);
    EXPECT_EQ(int(ThreadState(b).m_DLFU.m_ucCount), 1);
    EXPECT_EQ(b.DLFUSquares[0], SquareOf(2, 5));
    // Freed slots of the node's list hold 255, which is no square.
    EXPECT_EQ(b.DLFUSquares[1], 255);
    EXPECT_TRUE(b.Heur & SH_DONTLETFIGUREUNBLOCK);
    EXPECT_EQ(PruneDLFUSquaresByProbe(b, 255), 1);
    EXPECT_EQ(int(ThreadState(b).m_DLFU.m_ucCount), 0);
    EXPECT_FALSE(b.Heur & SH_DONTLETFIGUREUNBLOCK);
    // An emptied list has nothing left to ask, so the count is 0 and not an error.
    EXPECT_EQ(PruneDLFUSquaresByProbe(b, 255), 0);
    FreeSearchData(b);
}

TEST(DetectionProbes, SeaSnakeSquaresLeaveTheGuardList) {
    // Guard list c6, e4, b5: the shuttling bishop's squares c6 and b5 go, e4 stays in its place.
    TRoot root("k7/8/2b5/1n6/4n3/8/8/K5R1 w - -", 9);
    TChessboard& b = root.m_node;
    const std::uint8_t aSquares[3] = {std::uint8_t(Sq("c6")), std::uint8_t(Sq("e4")), std::uint8_t(Sq("b5"))};
    SetDLFUSquares(b, 3, aSquares);
    // The shuttle squares are stored while the sea snake bit is still off, so the first call below
    // must ignore them.
    root.Td().m_SeaSnake.m_FirstSquare = std::uint8_t(Sq("c6"));
    root.Td().m_SeaSnake.m_SecondSquare = std::uint8_t(Sq("b5"));
    RemoveSeaSnakeSquaresFromDLFU(b);
    EXPECT_EQ(int(root.Td().m_DLFU.m_ucCount), 3) << "no pair given and no sea snake: nothing changes";
    b.Heur |= SH_SEASNAKE;
    RemoveSeaSnakeSquaresFromDLFU(b);
    ASSERT_EQ(int(root.Td().m_DLFU.m_ucCount), 1);
    // The survivor moves up from index 1 to index 0. The node and the thread data each hold a copy
    // of the list, and both must agree.
    EXPECT_EQ(b.DLFUSquares[0], Sq("e4"));
    EXPECT_EQ(root.Td().m_DLFU.m_aucSquares[0], Sq("e4"));
    EXPECT_TRUE(b.Heur & SH_DONTLETFIGUREUNBLOCK);
    // A pair given by the caller names the squares directly; 255 fills the unused half. With e4
    // gone the list is empty.
    const std::uint8_t aPair[2] = {std::uint8_t(Sq("e4")), 255};
    RemoveSeaSnakeSquaresFromDLFU(b, aPair);
    EXPECT_EQ(int(root.Td().m_DLFU.m_ucCount), 0);
    EXPECT_FALSE(b.Heur & SH_DONTLETFIGUREUNBLOCK) << "the emptied list takes the heuristic with it";
}

TEST(DetectionProbes, BlackMenJoinTheGuardListInSquareOrder) {
    TRoot root("k7/1p6/2b5/8/4n3/8/8/K5R1 w - -", 9);
    TChessboard& b = root.m_node;
    // The knight and the bishop are added, the king and the pawn are not. Square order puts e4
    // (28) before c6 (42), though the board text names c6 first.
    EXPECT_EQ(AddBlackPiecesToDLFU(b), 2);
    EXPECT_EQ(root.Td().m_DLFU.m_aucSquares[0], Sq("e4"));
    EXPECT_EQ(root.Td().m_DLFU.m_aucSquares[1], Sq("c6"));
    EXPECT_EQ(AddBlackPiecesToDLFU(b), 0) << "already listed";
}

// The probe's White node stand-in: counts its calls and answers as told.
std::atomic<int> g_nProbeCalls{0};
// Read afresh at each call, so a test can change the answer between two probes.
std::atomic<int> g_nProbeAnswer{PROBE_NO_DEFENCE};
TReplyProbeResult CountingProbe(TChessboard&, std::uint16_t) {
    ++g_nProbeCalls;
    return TReplyProbeResult(g_nProbeAnswer.load());
}

struct TCountingProbe {
    // The member initialiser runs before the constructor's body, so the installed hook is saved
    // before it is replaced.
    TReplyProbeWhiteFn m_fnOld = ReplyMateProbeWhiteHook();
    TCountingProbe() {
        g_nProbeCalls = 0;
        g_nProbeAnswer = PROBE_NO_DEFENCE;
        ResetDetectionProbeCache();
        SetReplyMateProbeWhite(&CountingProbe);
    }
    ~TCountingProbe() {
        SetReplyMateProbeWhite(m_fnOld);
        ResetDetectionProbeCache();
    }
};

TEST(DetectionProbes, ProbeAnswersAreKeptPerHeuristicSet) {
    const TCountingProbe counting;
    TRoot root("k7/8/8/8/8/8/7R/4K3 w - -", 9);
    TChessboard& b = root.m_node;
    b.Heur = SH_KEEPKINGONTHEEDGE;
    EXPECT_TRUE(ProbeHeuristicsCached(b, 4));
    EXPECT_EQ(g_nProbeCalls.load(), 2) << "depths 2 and 4";
    // From here a fresh probe would fail, so a true answer can come from the cache alone.
    g_nProbeAnswer = PROBE_DEFENCE;
    EXPECT_TRUE(ProbeHeuristicsCached(b, 2)) << "a smaller depth is answered from the cache";
    EXPECT_EQ(g_nProbeCalls.load(), 2);
    EXPECT_FALSE(ProbeHeuristicsCached(b, 6)) << "a larger depth searches again";
    // Depth 4 held at first, but the failure at depth 6 has overwritten that. The call count stays
    // at 3, so this answer is remembered and not searched.
    EXPECT_FALSE(ProbeHeuristicsCached(b, 4)) << "and its answer replaces the entry";
    EXPECT_EQ(g_nProbeCalls.load(), 3);
    b.Heur = SH_SAVEQUEENROOK;
    EXPECT_FALSE(ProbeHeuristicsCached(b, 4)) << "another set is probed afresh";
    EXPECT_EQ(g_nProbeCalls.load(), 4);
}

TEST(DetectionProbes, ProbeWithHeuristicsPutsEverythingBack) {
    const TCountingProbe counting;
    TChessProblem problem;
    TRoot root("k7/8/8/8/8/8/7R/4K3 w - -", 9);
    TChessboard& b = root.m_node;
    // Safe mode is a field of the problem, so the node needs one here. The pointer is taken off
    // again before the test ends.
    b.m_pProblem = &problem;
    b.Heur = SH_SAVEQUEENROOK | SH_KEYWHITEFIGURE;
    b.HeurParams = 0x1234;
    // Heuristics, parameters and line state all start from nonzero values, so a probe that merely
    // reset them to zero would be noticed.
    b.m_ucLineState = std::uint8_t(b.m_ucLineState | 2);
    const TChessboard before = b;
    EXPECT_TRUE(ProbeWithHeuristics(b, SH_KEEPKINGONTHEEDGE));
    EXPECT_EQ(b.Heur, before.Heur);
    EXPECT_EQ(b.HeurParams, before.HeurParams);
    EXPECT_EQ(b.m_ucLineState, before.m_ucLineState);
    EXPECT_EQ(problem.m_bSafeMode, 0) << "safe mode only for the probe";
    b.m_pProblem = nullptr;
}

TEST(DetectionProbes, NoProbeInstalledMeansBlackEscaped) {
    const TReplyProbeWhiteFn fnOld = ReplyMateProbeWhiteHook();
    SetReplyMateProbeWhite(nullptr);
    // A success remembered from an earlier probe would otherwise answer in place of the empty
    // hook.
    ResetDetectionProbeCache();
    TRoot root("k7/8/8/8/8/8/7R/4K3 w - -", 9);
    EXPECT_FALSE(ProbeWithHeuristics(root.m_node, SH_KEEPKINGONTHEEDGE));
    SetReplyMateProbeWhite(fnOld);
}

TEST(DetectionProbes, EachGuardListEntryIsProbedAlone) {
    // Black defends only while the guard list holds the knight on e4.
    const TCountingProbe counting;
    const TReplyProbeWhiteFn fnOld = ReplyMateProbeWhiteHook();
    SetReplyMateProbeWhite([](TChessboard& n, std::uint16_t) {
        for (int i = 0; i < 8; ++i)
            if (n.DLFUSquares[i] == SquareOf(4, 3)) return PROBE_DEFENCE;
        return PROBE_NO_DEFENCE;
    });
    TRoot root("k7/8/2b5/8/4n3/8/8/K5R1 w - -", 9);
    TChessboard& b = root.m_node;
    const std::uint8_t aSquares[2] = {std::uint8_t(SquareOf(2, 5)), std::uint8_t(SquareOf(4, 3))};
    SetDLFUSquares(b, 2, aSquares);
    // Asked together the two entries would fail, since e4 is among them. Asked alone, c6 holds and
    // stays, while e4 meets a defence and goes: one removed.
    EXPECT_EQ(PruneDLFUSquaresByProbe(b, 255), 1);
    ASSERT_EQ(int(ThreadState(b).m_DLFU.m_ucCount), 1);
    EXPECT_EQ(b.DLFUSquares[0], SquareOf(2, 5)) << "the bishop's entry held alone";
    EXPECT_EQ(b.DLFUSquares[1], 255);
    EXPECT_TRUE(b.Heur & SH_DONTLETFIGUREUNBLOCK);
    SetReplyMateProbeWhite(fnOld);
}

TEST(DetectionProbes, AnExtraRookTheStrictEdgeHoldsLeavesTheList) {
    // The lifted king on a8 has no flight and its one inner neighbour b7 is covered: guarding the
    // extra rook on h8 adds nothing to the strict edge. Without strictness it stays listed.
    const TCountingProbe counting;
    // The knight on c8 covers a7 and the rook on b1 covers b7 and b8, so the king on a8 is held in
    // both rounds; the strictness alone changes.
    for (const std::uint8_t bStrict : {1, 0}) {
        TRoot root("k1N4r/8/3K4/8/8/4n3/8/1R6 w - -", 9);
        TChessboard& b = root.m_node;
        const std::uint8_t aSquares[2] = {std::uint8_t(Sq("h8")), std::uint8_t(Sq("e3"))};
        SetDLFUSquares(b, 2, aSquares);
        b.Heur |= SH_KEEPKINGONTHEEDGE;
        root.Td().m_bStrictKingOnEdge = bStrict;
        (void)root.Td().m_ExtraDLFU.Add(std::uint8_t(Sq("h8")));
        EXPECT_EQ(PruneDLFUSquaresByProbe(b, 255), bStrict ? 1 : 0);
        EXPECT_EQ(b.DLFUSquares[0], bStrict ? Sq("e3") : Sq("h8"));
    }
}

TEST(DetectionProbes, EdgeProbesRunUnderTheirOwnStrictness) {
    const TCountingProbe counting;
    // Static, because a lambda without captures, as the hook's function pointer needs, cannot
    // reach ordinary locals.
    static std::atomic<int> s_nSeen{0};
    static std::atomic<int> s_nDeepest{0};
    const TReplyProbeWhiteFn fnOld = ReplyMateProbeWhiteHook();
    SetReplyMateProbeWhite([](TChessboard& n, std::uint16_t d) {
        const TSearchStatePlain& td = ThreadState(n);
        // Both flags packed into one number: strict counts 2 and almost strict 1, so 3 means both
        // and 2 strict alone.
        s_nSeen = td.m_bStrictKingOnEdge * 2 + td.m_bAlmostStrictKingOnEdge;
        s_nDeepest = std::max<int>(s_nDeepest, d);
        return PROBE_NO_DEFENCE;
    });
    TRoot root("k7/8/8/8/8/8/7R/4K3 w - -", 9);
    root.Td().m_bStrictKingOnEdge = 0;
    root.Td().m_bAlmostStrictKingOnEdge = 0;
    EXPECT_TRUE(ProbeStrictKeepKingOnEdge(root.m_node));
    EXPECT_EQ(s_nSeen.load(), 3) << "strict and almost strict";
    EXPECT_EQ(s_nDeepest.load(), 6);
    // The heuristic is the same as in the probe before. If the cache ignored strictness, no probe
    // would run and s_nSeen would still be 3.
    EXPECT_TRUE(ProbeKeepKingOnEdge(root.m_node, true, false));
    EXPECT_EQ(s_nSeen.load(), 2) << "strict alone (a new strictness is a new probe)";
    EXPECT_EQ(root.Td().m_bStrictKingOnEdge, 0) << "put back";
    EXPECT_EQ(root.Td().m_bAlmostStrictKingOnEdge, 0);
    SetReplyMateProbeWhite(fnOld);
}

TEST(DetectionProbes, AHoldingLooseEdgeKeepsTheKingsApart) {
    // Three minor pieces against a king on the edge with its pawn beside it: the kings are brought
    // together only while the loose edge does not hold on its own.
    const char* szFen = "k7/p7/8/8/8/8/8/KBBN4 w - -";
    {
        TRoot root(szFen, 13);
        (void)DetectSpecialHeuristics(root.m_node);
        EXPECT_TRUE(root.m_node.Heur & SH_AREKINGSNEAR) << "no probe: the edge is not known to hold";
    }
    {
        // Its constructor empties the cache, so the failure of the block above is not reused, and
        // each probe now reports no defence.
        const TCountingProbe counting;
        TRoot root(szFen, 13);
        (void)DetectSpecialHeuristics(root.m_node);
        EXPECT_FALSE(root.m_node.Heur & SH_AREKINGSNEAR) << "the edge holds";
    }
}

}  // namespace
}  // namespace tarnwick
