// The short forced-mate searches against the reference solver: exact at three plies, sound above,
// the forcing-move searches sound everywhere; and what they read from and write to the register.
#include "engine/search/shortcuts/short_forced_mates.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "core/fen.h"
#include "core/heuristic_flags.h"
#include "core/make_move.h"
#include "core/movegen.h"
#include "engine/search/main/search_engine.h"
#include "engine/state/search_thread_data.h"
#include "engine/search/main/solve.h"
#include "problem/chess_problem.h"
#include "registers/temporary/temporary_register.h"
#include "tests/support/directmates.h"
#include "tests/support/reference_solver.h"

namespace tarnwick {
namespace {

struct TTally {
    int nNodes = 0, nMateTwo = 0, nMateThree = 0, nCached = 0, nDeep = 0, nForcingTwo = 0, nForcingThree = 0,
        nSingle = 0;
};

// The node judged with nPlies remaining (a copy; the parent chain kept).
void JudgeAt(const TChessboard& node, int nPlies, TTally& t) {
    TChessboard b = node;
    b.m_nMoves = std::uint16_t(nPlies);
    const bool bTwo = test::ReferenceWhiteMates(b, 2);
    t.nMateTwo += bTwo ? 1 : 0;
    const std::string sWhere = "plies " + std::to_string(nPlies);
    const bool bCached = FindShortForcedMateCached(b);
    const bool bDeep = FindShortForcedMateCachedDeep(b);
    const bool bForcingTwo = FindMateInTwoByForcingMove(b);
    const bool bForcingThree = FindMateInThreeByForcingMove(b);
    const bool bSingle = FindMateInTwoBySingleReplyCheck(b);
    t.nCached += bCached;
    t.nDeep += bDeep;
    t.nForcingTwo += bForcingTwo;
    t.nForcingThree += bForcingThree;
    t.nSingle += bSingle;
    if (bForcingTwo || bSingle) {
        ASSERT_TRUE(bTwo) << sWhere;
    }
    if (nPlies == 3) {
        // Two full-width plies and a mate in one: exact.
        ASSERT_EQ(bCached, bTwo) << sWhere;
        ASSERT_EQ(bDeep, bTwo) << sWhere;
        if (bForcingThree) {
            ASSERT_TRUE(bTwo) << sWhere;
        }
        return;
    }
    // Five plies: every mate in two is found, and nothing is claimed that is not a mate in three.
    if (bTwo) {
        ASSERT_TRUE(bCached) << sWhere;
    }
    if (bCached || bDeep || bForcingThree) {
        const bool bThree = test::ReferenceWhiteMates(b, 3);
        t.nMateThree += bThree ? 1 : 0;
        ASSERT_TRUE(bThree) << sWhere << " cached " << bCached << " deep " << bDeep << " forcing " << bForcingThree;
    }
}

TEST(ShortForcedMates, AgainstTheReferenceSolver) {
    TTally t;
    int nRoots = 0;
    for (const test::TDirectmateRow& row : test::PeerTable()) {
        if (row.m_nMoves > 3 || test::IsUnreadableTableRow(row) || nRoots >= 24) continue;
        TChessboard root;
        bool bMismatch = false, bEp = false;
        if (!ParseFEN(root, row.m_sFen.c_str(), bMismatch, bEp)) continue;
        ++nRoots;
        root.m_nMoves = root.m_nRootMoves = 5;
        JudgeAt(root, 3, t);
        JudgeAt(root, 5, t);
        ASSERT_FALSE(HasFatalFailure()) << row.m_sId;
        // Two plies down: every seventh node after a White move and a Black reply.
        TMove aWhite[kMaxMovesPerNode], aBlack[kMaxMovesPerNode];
        const int nWhite = GenerateWhiteMoveList(root, aWhite);
        TChessboard black, white;
        int nSeen = 0;
        for (int i = 0; i < nWhite; ++i) {
            CopyChild(black, root);
            TMove m = aWhite[i];
            if (!MakeWhiteMove(black, m)) continue;
            const int nBlack = GenerateBlackReplyList(black, aBlack);
            for (int j = 0; j < nBlack; ++j) {
                CopyChild(white, black);
                TMove r = aBlack[j];
                if (MakeBlackMove(white, r, 0) == MAKE_REFUSED || ++nSeen % 7 != 0) continue;
                ++t.nNodes;
                JudgeAt(white, 3, t);
                JudgeAt(white, 5, t);
                ASSERT_FALSE(HasFatalFailure()) << row.m_sId << " after " << MoveToLongAlgebraic(aWhite[i]) << " "
                                                << MoveToLongAlgebraic(aBlack[j]);
            }
        }
    }
    EXPECT_GE(nRoots, 24);
    EXPECT_GT(t.nNodes, 1000);
    EXPECT_GT(t.nMateTwo, 20);
    EXPECT_GT(t.nMateThree, t.nMateTwo / 2);
    EXPECT_GT(t.nForcingTwo, 10);
    EXPECT_GT(t.nForcingThree, t.nForcingTwo);
    EXPECT_GT(t.nSingle, 5);
    EXPECT_GE(t.nDeep, t.nCached / 2);
}

TEST(ShortForcedMates, ForcingFirstMoves) {
    struct TList {
        const char* szWhat;
        const char* szFen;
        int nCount;
    } const kLists[] = {
        {"Rxd8 takes the guarding rook and checks: listed once", "3r2k1/5ppp/8/8/8/8/8/3R2K1 w - - 0 1", 1},
        {"kings four apart: no king steps", "8/8/8/4k3/8/8/8/4K3 w - - 0 1", 0},
        {"kings three apart: the three steps to distance two", "8/8/8/4k3/8/8/4K3/8 w - - 0 1", 3},
        {"Bxf7 checks; the rook guarding f8 cannot be taken", "2r3k1/5ppp/8/8/2B5/8/8/6K1 w - - 0 1", 1},
        {"the bishop takes the guarding knight", "6k1/5ppp/4n3/8/2B5/8/8/6K1 w - - 0 1", 1},
    };
    for (const TList& c : kLists) {
        TChessboard b;
        bool bMismatch = false, bEp = false;
        ASSERT_TRUE(ParseFEN(b, c.szFen, bMismatch, bEp)) << c.szWhat;
        b.m_nMoves = b.m_nRootMoves = 3;
        TMove aList[kMaxMovesPerNode];
        const int n = GenerateForcingFirstMoves(b, aList);
        EXPECT_EQ(n, c.nCount) << c.szWhat;
        bool bPastChecks = false;
        for (int i = 0; i < n; ++i) {
            for (int j = 0; j < i; ++j) EXPECT_FALSE(IsSameMove(aList[i], aList[j])) << c.szWhat;
            TChessboard child = b;
            child.m_pParent = &b;
            TMove m = aList[i];
            const bool bCheck = MakeWhiteMove(child, m) && child.IsBlackInCheck();
            EXPECT_FALSE(bCheck && bPastChecks) << c.szWhat << ": checks come first";
            bPastChecks |= !bCheck;
            if (!bCheck && b.m_board[aList[i].m_from] == WHITE_KING) {
                const int d = std::max(std::abs((aList[i].m_to & 7) - b.m_cBlackKingFile),
                                       std::abs((aList[i].m_to >> 3) - b.m_cBlackKingRank));
                EXPECT_EQ(d, 2) << c.szWhat;
            }
        }
    }
}

// The engine is installed before the problem member is built: the problem's root gets search data.
struct TEngineInstalled {
    TEngineInstalled() { InstallSearchEngine(); }
};

class ShortForcedMatesRegister : public testing::Test, protected TEngineInstalled {
protected:
    void SetUpFen(const char* szFen, int nMoves) {
        std::string sError;
        ASSERT_TRUE(SetUpProblemFromFen(m_problem, m_history, szFen, nMoves, sError)) << sError;
        m_pRegister = m_problem.EnsureTempRegister();
        ASSERT_NE(m_pRegister, nullptr);
        m_pRegister->SetHashSize(0x4000, false);
    }
    [[nodiscard]] TChessboard& Root() { return *m_problem.GetPosition(); }
    [[nodiscard]] std::uint8_t Main(const TChessboard& b, int n) const {
        return m_pRegister->FindResult(std::uint16_t(n), b.m_board, 0, 0);
    }
    TChessProblem m_problem;
    TRootHistory m_history;
    TAggregatedTemporaryChessboardRegister* m_pRegister = nullptr;
};

TEST_F(ShortForcedMatesRegister, WhatIsStoredAndRead) {
    // A bare king: no mate in two is stored by the full-width search, never by the forcing ones.
    SetUpFen("k7/8/1K6/8/8/8/8/8 w - - 0 1", 6);
    ASSERT_FALSE(FindMateInThreeByForcingMove(Root()));
    ASSERT_FALSE(FindMateInTwoBySingleReplyCheck(Root()));
    EXPECT_EQ(Main(Root(), 3), kRegisterUnknown);
    ASSERT_FALSE(FindShortForcedMateCached(Root()));
    EXPECT_EQ(Main(Root(), 3), kRegisterNoMate);
    EXPECT_NE(Main(Root(), 5), kRegisterNoMate);
    // A planted mate within 5 plies answers the cap-5 searches without a search.
    m_pRegister->StoreResult(5, Root(), true);
    EXPECT_TRUE(FindShortForcedMateCached(Root()));
    EXPECT_TRUE(FindMateInThreeByForcingMove(Root()));

    // A mating check answered at once: the single-reply search stores nothing, the forcing-move
    // search stores a mate within 3 plies.
    SetUpFen("6k1/5ppp/8/8/8/8/8/R5K1 w - - 0 1", 6);
    ASSERT_TRUE(FindMateInTwoBySingleReplyCheck(Root()));
    EXPECT_EQ(Main(Root(), 3), kRegisterUnknown);
    ASSERT_TRUE(FindMateInTwoByForcingMove(Root()));
    EXPECT_EQ(Main(Root(), 3), kRegisterMate);

    // Nine plies at the root: nothing is read or written.
    SetUpFen("6k1/5ppp/8/8/8/8/8/R5K1 w - - 0 1", 5);
    ASSERT_TRUE(FindShortForcedMateCached(Root()));
    EXPECT_EQ(Main(Root(), 5), kRegisterUnknown);

    // Under a heuristic the verdict goes to the heuristic's sub-register only.
    SetUpFen("k7/8/1K6/8/8/8/8/8 w - - 0 1", 6);
    TChessboard& root = Root();
    root.Heur = SH_KEEPKINGONTHEEDGE;
    root.HeurParams = 5;
    EXPECT_FALSE(FindShortForcedMateCachedDeep(root));
    EXPECT_EQ(Main(root, 3), kRegisterUnknown);
    EXPECT_EQ(m_pRegister->FindResult(3, root.m_board, root.Heur, root.HeurParams), kRegisterDoubtful);
    root.Heur = 0;
    root.HeurParams = 0;
}

TEST_F(ShortForcedMatesRegister, LaddersCapTheirSearches) {
    // Mate in three (Ra8+ would be a mate in one): the ladders answer by the plies left.
    SetUpFen("6k1/5ppp/8/8/8/8/8/R5K1 w - - 0 1", 6);
    TChessboard& root = Root();
    EXPECT_TRUE(FindShortForcedMateWithin(root, 5));
    EXPECT_TRUE(FindShortForcedMateWithin(root, 9));
    EXPECT_TRUE(FindMateByForcingMoveWithin(root));
    EXPECT_TRUE(FindMateBySingleReplyCheckWithin(root));
    SetUpFen("k7/8/1K6/8/8/8/8/8 w - - 0 1", 6);
    EXPECT_FALSE(FindShortForcedMateWithin(Root(), 9));
    EXPECT_FALSE(FindMateByForcingMoveWithin(Root()));
}

}  // namespace
}  // namespace tarnwick
