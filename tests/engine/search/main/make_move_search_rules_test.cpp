// The make-moves' rules that read the thread's search data, each through the make-move itself:
// the Black pawn block, the Black promotion's flag, the unhemmed trait after a Black capture, the
// key-figure test, the single-queen-mate activation, the automatic relaxation after a White
// capture and the checking-queen relaxation.
#include "engine/search/main/make_move_steps.h"

#include <gtest/gtest.h>

#include "core/heuristic_flags.h"
#include "core/heuristic_rules.h"
#include "core/make_move.h"
#include "core/predicates.h"
#include "engine/search/shortcuts/single_queen_mate.h"
#include "tests/support/fen_root.h"

namespace tarnwick {
namespace {

struct TRulesInstalled {
    TRulesInstalled() {
        InstallSearchEngine();
        InstallCoreHeuristicRules();
    }
};

// The root (White to move) with search data, searched as the pass with heuristics.
struct TRulesRoot : TRulesInstalled, TFenRoot {
    TRulesRoot(const char* szFen, int nMoves, std::uint32_t uHeur) : TFenRoot(szFen, nMoves) {
        StartSearch(1);
        m_pNode->Heur = uHeur;
        m_pNode->HeurParams = 0;
    }
    TSearchStatePlain& Td() { return ThreadState(*m_pNode); }
    // White's move from the root on its child slot: 0 refused, else made.
    int White(const char* sz, TChessboard** ppChild = nullptr) {
        TChessboard& child = PrepareChild(*m_pNode);
        TMove m = MakeMove(MoveTextSquare(sz), MoveTextSquare(sz + 2), sz[4] == 'q' ? FIG_QUEEN : 0);
        if (ppChild) *ppChild = &child;
        return MakeWhiteMove(child, m);
    }
};

// Black's move from node (Black to move) on its child slot.
std::int8_t Black(TChessboard& node, const char* sz, TChessboard** ppChild = nullptr) {
    TChessboard& child = PrepareChild(node);
    TMove m = MakeMove(MoveTextSquare(sz), MoveTextSquare(sz + 2), sz[4] == 'q' ? FIG_QUEEN : 0);
    if (ppChild) *ppChild = &child;
    return MakeBlackMove(child, m, 0);
}

TEST(MakeMoveSteps, BlackPawnsAreBlockedAtTheSetPlyOnly) {
    TRulesRoot root("4k3/p7/8/8/8/8/8/4K2R w - -", 6, SH_USEBLOCKBLACKPAWNSLEVEL);
    TChessboard* pAfter = nullptr;
    ASSERT_EQ(root.White("h1h2", &pAfter), 1);
    TChessboard& after = *pAfter;
    for (const int nLevel : {0, int(after.m_nMoves), int(after.m_nMoves) - 2}) {
        root.Td().m_nBlockBlackPawnsLevel = std::int16_t(nLevel);
        const bool bBlocked = nLevel == int(after.m_nMoves);
        EXPECT_EQ(Black(after, "a7a6"), bBlocked ? 0 : 1) << nLevel;
        EXPECT_EQ(Black(after, "e8d8"), 1) << nLevel << ": the king still moves";
    }
    // Without the heuristic the level blocks nothing.
    after.Heur = 0;
    root.Td().m_nBlockBlackPawnsLevel = std::int16_t(after.m_nMoves);
    EXPECT_EQ(Black(after, "a7a5"), 1);
}

TEST(MakeMoveSteps, BlackPromotionClearsTheTakesPromotedFlag) {
    TRulesRoot root("4k3/8/8/8/8/8/p7/4K2R w - -", 6, SH_KEEPKINGONTHEEDGE);
    TChessboard* pAfter = nullptr;
    ASSERT_EQ(root.White("h1h3", &pAfter), 1);
    root.Td().m_bReplyTakesPromotedPiece = 1;
    ASSERT_EQ(Black(*pAfter, "e8d8"), 1);
    EXPECT_EQ(root.Td().m_bReplyTakesPromotedPiece, 1) << "no promotion";
    ASSERT_EQ(Black(*pAfter, "a2a1q"), 1);
    EXPECT_EQ(root.Td().m_bReplyTakesPromotedPiece, 0);
}

// The Black king takes the White knight beside it, leaving White a pawn: the king is unhemmed, and
// the trait says so under heuristics only.
TEST(MakeMoveSteps, BlackCaptureOfAPieceSetsTheUnhemmedTrait) {
    for (const std::uint32_t uHeur : {std::uint32_t(SH_KEEPKINGONTHEEDGE), std::uint32_t(0)}) {
        TRulesRoot root("8/8/8/3k4/8/8/PN6/4K3 w - -", 6, uHeur);
        TChessboard* pAfter = nullptr;
        ASSERT_EQ(root.White("b2c4", &pAfter), 1);
        pAfter->m_shPositionTraits &= std::uint16_t(~TRAIT_BLACK_KING_UNHEMMED);
        TChessboard* pTaken = nullptr;
        ASSERT_NE(Black(*pAfter, "d5c4", &pTaken), 0);
        ASSERT_TRUE(IsBlackKingUnhemmed(*pTaken));
        EXPECT_EQ((pTaken->m_shPositionTraits & TRAIT_BLACK_KING_UNHEMMED) != 0, uHeur != 0) << uHeur;
    }
}

// The key figure, the rook on a1, works along the a-file behind the Black knight: the king
// staying on the a-file keeps the heuristic; stepping off it (and not onto the first rank) ends
// it, unless a checking repetition move keeps it, which is asked only with more than 2 plies left.
TEST(MakeMoveSteps, TheKingLeavingTheKeyFiguresLineEndsTheHeuristic) {
    struct TRow {
        const char* m_szReply;
        int m_nMoves;
        bool m_bKept;
    };
    const TRow rows[] = {{"a8a7", 2, true}, {"a8b8", 2, false}, {"a8a7", 8, true}, {"a8b8", 8, true}};
    for (const TRow& r : rows) {
        TRulesRoot root("k7/8/8/8/n7/8/7K/R7 w - -", r.m_nMoves, SH_KEYWHITEFIGURE);
        TChessboard* pAfter = nullptr;
        ASSERT_EQ(root.White("h2g2", &pAfter), 1);
        root.Td().m_cKeyFigureSquare = 0;
        root.Td().m_bKeyLineStraight = 1;
        TChessboard* pChild = nullptr;
        ASSERT_EQ(Black(*pAfter, r.m_szReply, &pChild), 1) << r.m_szReply;
        EXPECT_EQ((pChild->Heur & SH_KEYWHITEFIGURE) != 0, r.m_bKept) << r.m_szReply << " #" << r.m_nMoves;
        EXPECT_EQ(root.Td().m_bKeyFigureTestBusy, 0);
    }
}

// A Black pawn takes the knight, and what is left is the position where only White's queen can
// move: the pass with heuristics switches the single-queen mate on, the plain pass does not.
TEST(MakeMoveSteps, ACaptureIntoTheNoMovePatternActivatesTheSingleQueenMate) {
    for (const std::uint8_t ucSearchType : {std::uint8_t(1), std::uint8_t(2)}) {
        TRulesRoot root("7k/7p/6pr/5p1b/8/4N1K1/Q7/8 w - -", 9, 0);
        TChessboard* pAfter = nullptr;
        ASSERT_EQ(root.White("e3g4", &pAfter), 1);
        pAfter->m_ucSearchType = ucSearchType;
        TChessboard* pTaken = nullptr;
        ASSERT_EQ(Black(*pAfter, "f5g4", &pTaken), 1);
        TChessboard probe = *pTaken;
        probe.Heur = 0;
        ASSERT_TRUE(DetectSingleQueenMate(probe)) << "the pattern holds after the capture";
        EXPECT_EQ((pTaken->Heur & SH_SINGLEQUEENMATE) != 0, ucSearchType == 1) << int(ucSearchType);
    }
}

// White's queen takes Black's last piece: with the option on, the edge heuristic gives way to the
// extended edge; with it off nothing changes.
TEST(MakeMoveSteps, AutomaticRelaxationAfterACapture) {
    for (const bool bOption : {true, false}) {
        TRulesRoot root("k7/8/8/3n4/8/8/8/3QK2R w - -", 8, SH_KEEPKINGONTHEEDGE);
        root.Td().m_bAutoRelaxHeuristics = bOption;
        root.Td().m_bStrictKingOnEdge = 0;
        root.Td().m_nRootFreeBlackPieces = 1;
        TChessboard* pChild = nullptr;
        ASSERT_EQ(root.White("d1d5", &pChild), 1);
        const std::uint32_t uExpected = bOption ? SH_KEEPKINGWITHINEXTEDGE : SH_KEEPKINGONTHEEDGE;
        EXPECT_EQ(pChild->Heur & (SH_KEEPKINGONTHEEDGE | SH_KEEPKINGWITHINEXTEDGE), uExpected) << bOption;
    }
    // Without the edge rules: taking the knight ends the capture-knight heuristic and the extended edge.
    TRulesRoot root("k7/8/8/3n4/8/8/8/3QK2R w - -", 8, SH_CAPTUREKNIGHT | SH_KEEPKINGWITHINEXTEDGE);
    root.Td().m_bAutoRelaxHeuristics = 1;
    TChessboard* pChild = nullptr;
    ASSERT_EQ(root.White("d1d5", &pChild), 1);
    EXPECT_EQ(pChild->Heur & (SH_CAPTUREKNIGHT | SH_KEEPKINGWITHINEXTEDGE), 0u);
}

// The new queen checks along the Black king's rank and Black cannot take it: the confinement
// heuristics go, unless White could promote at the root already.
TEST(MakeMoveSteps, ACheckingQueenPromotionLiftsTheConfinement) {
    for (const bool bRootPromotes : {false, true}) {
        TRulesRoot root("5k2/P7/8/8/8/8/8/4K1RR w - -", 8, SH_KEEPKINGWITHINEXTEDGE);
        root.Td().m_bRootWhiteCanPromote = bRootPromotes;
        TChessboard* pChild = nullptr;
        ASSERT_EQ(root.White("a7a8q", &pChild), 1);
        ASSERT_TRUE(pChild->IsBlackInCheck());
        EXPECT_EQ((pChild->Heur & SH_KEEPKINGWITHINEXTEDGE) != 0, bRootPromotes) << bRootPromotes;
    }
}

}  // namespace
}  // namespace tarnwick
