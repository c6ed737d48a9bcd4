// The packed parameter word of the special heuristics: a persistent key format.
#include <gtest/gtest.h>

#include "core/heuristic_hooks.h"
#include "engine/state/heur_params.h"
#include "engine/state/search_thread_data.h"

namespace tarnwick {
namespace {

struct TFixture {
    TChessboard root;
    TFixture() {
        AttachSearchData(root);
        State().m_bDLFUDynamic = 0;
    }
    ~TFixture() { FreeSearchData(root); }
    TSearchStatePlain& State() { return root.m_pSearchData->m_State.m_Plain; }
};

TEST(ComputeHeurParams, ZeroHeurGivesZero) {
    TFixture f;
    f.State().m_bDLFUDynamic = 1;
    f.State().FFMPassLevel = 7;
    f.root.Heur = 0;
    EXPECT_EQ(ComputeHeurParams(f.root), 0u);
}

TEST(ComputeHeurParams, RowsOfTheTable) {
    struct TRow {
        std::uint32_t m_uHeur;
        void (*m_fnSetUp)(TFixture&);
        std::uint32_t m_uExpected;
    };
    const TRow aRows[] = {
        // An unpacked heuristic alone: only the dynamic flag.
        {0x1, [](TFixture& f) { f.State().m_bDLFUDynamic = 1; }, 1},
        {0x1, [](TFixture&) {}, 0},
        // FindForcedMate, pass level 2, VerifyHeuristics -1: 32 - 2 - 28.
        {SH_FINDFORCEDMATE, [](TFixture&) {}, 2},
        // Don't lose any figures with pawn mode 2 after an accumulator of 1.
        {SH_DONTLOSEANYFIGURES, [](TFixture& f) { f.State().m_bDLFUDynamic = 1; f.State().m_ucDontLosePawnMode = 2; }, 6},
        // Near-corner limits -1 and 0 give the same word.
        {SH_KEEPKINGNEARCORNER, [](TFixture& f) { f.State().m_cNearCornerLimit = -1; }, 1},
        {SH_KEEPKINGNEARCORNER, [](TFixture& f) { f.State().m_cNearCornerLimit = 0; }, 1},
        // Strict edge rule: bit 3 unless flag-word bit 15 is set.
        {SH_KEEPKINGONTHEEDGE, [](TFixture& f) { f.State().m_bStrictKingOnEdge = 1; }, 8},
        {SH_KEEPKINGONTHEEDGE, [](TFixture& f) { f.State().m_bStrictKingOnEdge = 1; f.root.m_usNodeFlags |= 0x8000; }, 0},
        // Single queen mate: the target index in the low two bits.
        {SH_SINGLEQUEENMATE, [](TFixture& f) { f.State().m_ucQueenMateIndex = 3; }, 3},
        // DLFU with an empty list set at the root: the single bit N + 1 plus the EFF flag (N = 0).
        {SH_DONTLETFIGUREUNBLOCK, [](TFixture& f) { f.State().m_DLFU.m_bRoot = 1; f.State().m_DLFU.m_bEff = 1; }, (2u + 1u) * 2u},
        // Set below the root: D = EFF x 2 + 1.
        {SH_DONTLETFIGUREUNBLOCK, [](TFixture& f) { f.State().m_DLFU.m_bRoot = 0; f.State().m_DLFU.m_bEff = 1; }, (1u * 2u + 1u) * 2u},
    };
    for (const TRow& row : aRows) {
        TFixture f;
        f.root.Heur = row.m_uHeur;
        f.State().m_bStrictKingOnEdge = 0;
        row.m_fnSetUp(f);
        EXPECT_EQ(ComputeHeurParams(f.root), row.m_uExpected) << std::hex << row.m_uHeur;
    }
}

TEST(ComputeHeurParams, MovedGuardedMenChangeTheWord) {
    TFixture a, b;
    for (TFixture* f : {&a, &b}) {
        f->root.Heur = SH_DONTLETFIGUREUNBLOCK;
        f->State().m_DLFU.m_bRoot = 0;
        f->State().m_DLFU.m_ucCount = 1;
        f->State().m_DLFU.m_aucOrigins[0] = 20;
    }
    a.State().m_DLFU.m_aucSquares[0] = 21;
    b.State().m_DLFU.m_aucSquares[0] = 22;
    EXPECT_NE(ComputeHeurParams(a.root), ComputeHeurParams(b.root));
}

}  // namespace
}  // namespace tarnwick
