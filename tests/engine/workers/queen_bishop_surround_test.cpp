// The queen-and-bishop trade of the edge rule for the surround rule: when it applies, that the
// forced-mate hand-over applies it for the worker loop's call only, and that the quicker-mate
// ladder gives the strict edge form back after its rung.
#include <gtest/gtest.h>

#include <string>

#include "core/heuristic_flags.h"
#include "engine/levelmate/level_steps.h"
#include "engine/search/hooks/forced_mate_worker_hooks.h"
#include "engine/state/heur_params.h"
#include "engine/search/node/queen_bishop_surround.h"
#include "tests/support/fen_root.h"

namespace tarnwick {
namespace {

struct TEdgeRoot : TFenRoot {
    TEdgeRoot(const std::string& sFen, int nMoves, std::uint32_t uHeur) : TFenRoot(sFen, nMoves) {
        StartSearch(1);
        m_pNode->Heur = uHeur;
        m_pNode->HeurParams = ComputeHeurParams(*m_pNode);
    }
    TSearchStatePlain& Td() { return ThreadState(*m_pNode); }
};

constexpr std::uint32_t kEdgePass = SH_FINDFORCEDMATE | SH_KEEPKINGONTHEEDGE;

TEST(QueenBishopSurround, AppliesOnlyToALoneQueenAndBishopUnderTheStrictEdge) {
    struct TCase {
        const char* m_szName;
        const char* m_szFen;
        std::uint32_t m_uHeur;
        std::uint8_t m_bStrict, m_ucCustomDepth;
        bool m_bSwitched;
    };
    const TCase aCases[] = {
        {"queen and bishop", "k7/8/8/8/8/8/8/K1QB4 w - - 0 1", kEdgePass, 1, 0, true},
        {"with pawns", "k7/8/8/8/8/8/PP6/K1QB4 w - - 0 1", kEdgePass, 1, 0, true},
        {"queen and two bishops", "k7/8/8/8/8/8/8/K1QBB3 w - - 0 1", kEdgePass, 1, 0, false},
        {"queen and knight", "k7/8/8/8/8/8/8/K1QN4 w - - 0 1", kEdgePass, 1, 0, false},
        {"queen, bishop and rook", "k7/8/8/8/8/8/8/KRQB4 w - - 0 1", kEdgePass, 1, 0, false},
        {"edge not strict", "k7/8/8/8/8/8/8/K1QB4 w - - 0 1", kEdgePass, 0, 0, false},
        {"custom relaxation count", "k7/8/8/8/8/8/8/K1QB4 w - - 0 1", kEdgePass, 1, 2, false},
        {"no edge rule", "k7/8/8/8/8/8/8/K1QB4 w - - 0 1", SH_FINDFORCEDMATE, 1, 0, false},
    };
    for (const TCase& c : aCases) {
        TEdgeRoot root(c.m_szFen, 3, c.m_uHeur);
        root.Td().m_bStrictKingOnEdge = c.m_bStrict;
        root.Td().m_ucFFMCustomDepth = c.m_ucCustomDepth;
        TChessboard& node = *root.m_pNode;
        node.HeurParams = ComputeHeurParams(node);
        const std::uint32_t uParams = node.HeurParams;
        EXPECT_EQ(SwitchEdgeToSurroundForQueenBishop(node), c.m_bSwitched) << c.m_szName;
        if (c.m_bSwitched) {
            EXPECT_EQ(node.Heur, (c.m_uHeur & ~SH_KEEPKINGONTHEEDGE) | SH_ASSERTBLACKKINGSURROUNDED) << c.m_szName;
            EXPECT_EQ(node.HeurParams, ComputeHeurParams(node)) << c.m_szName;
        } else {
            EXPECT_EQ(node.Heur, c.m_uHeur) << c.m_szName;
            EXPECT_EQ(node.HeurParams, uParams) << c.m_szName;
        }
    }
}

std::uint32_t g_uHeurSeen = 0;
TSearchResult SeeHeur(TChessboard& node, bool) {
    g_uHeurSeen = node.Heur;
    return RESULT_NO_MATE;
}

// The worker loop sees the surround rule; the root's own words are back after the call.
TEST(QueenBishopSurround, HandOverAppliesItForTheWorkerCallOnly) {
    auto& hook = ForcedMateWorkerHooks().m_fnSelectWorkerLoop;
    const auto fnOld = hook.load();
    hook.store(&SeeHeur);
    TEdgeRoot root("k7/8/8/8/8/8/8/K1QB4 w - - 0 1", 3, kEdgePass);
    root.Td().m_bStrictKingOnEdge = 1;
    root.Td().m_ucFFMCustomDepth = 0;
    TChessboard& node = *root.m_pNode;
    node.HeurParams = ComputeHeurParams(node);
    const std::uint32_t uParams = node.HeurParams;
    g_uHeurSeen = 0;
    EXPECT_EQ(RunForcedMateWorker(node, MakeMove(2, 10), 0, false), 0xFF);
    EXPECT_EQ(g_uHeurSeen, SH_FINDFORCEDMATE | SH_ASSERTBLACKKINGSURROUNDED);
    EXPECT_EQ(node.Heur, kEdgePass);
    EXPECT_EQ(node.HeurParams, uParams);
    // With a knight beside the queen the edge rule stays.
    TEdgeRoot knight("k7/8/8/8/8/8/8/K1QN4 w - - 0 1", 3, kEdgePass);
    knight.Td().m_bStrictKingOnEdge = 1;
    EXPECT_EQ(RunForcedMateWorker(*knight.m_pNode, MakeMove(2, 10), 0, false), 0xFF);
    EXPECT_EQ(g_uHeurSeen, kEdgePass);
    hook.store(fnOld);
}

// The ladder takes the strict edge form off for its rung and gives it back, whatever the rung
// answers; without the strict form it leaves the byte alone. The node's words are back too.
TEST(QueenBishopSurround, LadderGivesTheStrictEdgeFormBack) {
    for (const std::uint8_t bStrict : {std::uint8_t(1), std::uint8_t(0)}) {
        // Queen and bishop against the king in the corner: Qc8 mates at once.
        TEdgeRoot root("k7/8/1K6/8/8/8/8/2QB4 w - - 0 1", 2, kEdgePass | SH_KEEPKINGWITHINEXTEDGE);
        root.Td().m_bStrictKingOnEdge = bStrict;
        TChessboard& node = *root.m_pNode;
        node.HeurParams = ComputeHeurParams(node);
        const std::uint32_t uHeur = node.Heur, uParams = node.HeurParams;
        const int nLength = levelmate::RunQuickerMateLadder(node, 9, -1, 3, levelmate::TLevelRepetition{});
        EXPECT_GT(nLength, 0) << int(bStrict);
        EXPECT_EQ(root.Td().m_bStrictKingOnEdge, bStrict);
        EXPECT_EQ(node.Heur, uHeur);
        EXPECT_EQ(node.HeurParams, uParams);
    }
}

}  // namespace
}  // namespace tarnwick
