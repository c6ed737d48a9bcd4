// The budgeted mate search after a Black promotion: every mate it reports is a mate for the
// reference solver, whatever man it follows and whatever home that man is given; a stopped search
// or one past its node limit reports nothing; the node comes back byte for byte.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>

#include "core/perft.h"
#include "engine/heuristics/seasnake/sea_snake_budgeted_mate.h"
#include "engine/heuristics/seasnake/sea_snake_candidates.h"
#include "engine/state/move_lists.h"
#include "engine/state/sea_snake_record.h"
#include "engine/state/search_thread_data.h"
#include "tests/support/played_line.h"
#include "tests/support/reference_solver.h"

namespace tarnwick {
namespace {

bool SameBytes(const TChessboard& a, const TChessboard& b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// A line from a Black-to-move FEN through Black's move (a promotion, mostly), with the search
// data the search polls attached for the life of the object.
struct TAfterBlackMove {
    test::TPlayedLine m_line;
    TChessboard* m_pNode = nullptr;
    TAfterBlackMove(const char* szFen, int nBlackMoves, const char* szMove) : m_line(szFen, nBlackMoves) {
        AttachSearchData(m_line.Node());
        m_pNode = &m_line.Play(szMove);
    }
    ~TAfterBlackMove() { FreeSearchData(*m_line.Node().m_pParent); }
    TAfterBlackMove(const TAfterBlackMove&) = delete;
    TAfterBlackMove& operator=(const TAfterBlackMove&) = delete;
    TChessboard& Node() { return *m_pNode; }
};

struct TCase {
    const char* szFen;  // Black to move
    int nBlackMoves;    // the White node after the move has 2n - 1 plies
    const char* szMove;
    bool bMate;  // what the search finds with nothing tracked
};

const TCase kCases[] = {
    // The new queen cannot stop the back-rank mate: a mate in one.
    {"k7/8/1K6/8/8/8/p7/6R1 b - -", 4, "a2a1q", true},
    // The rook takes the new queen safely, which buys the plies for the mate that follows.
    {"k7/8/2K5/8/8/8/1p6/7R b - -", 5, "b2b1q", true},
    // Taking the new queen safely leaves king and rook against the bare king: too long for the
    // plies left, so no mate.
    {"1R6/8/8/8/8/3k4/1p6/4K3 b - -", 4, "b2b1q", false},
    // The new queen can only block the back rank for a move.
    {"k7/r7/1K6/8/8/8/2p5/7R b - -", 4, "c2c1q", true},
    // A Black rook guards the back rank from its home square and can come back to it.
    {"6rk/6pp/8/8/8/8/4p3/K2R4 b - -", 4, "e2e1q", false},
    {"6rk/6pp/8/8/8/8/4p3/K2R4 b - -", 4, "g8f8", false},
    {"6rk/6pp/8/8/8/8/4p3/K2R4 b - -", 4, "g8e8", false},
    {"6rk/6pp/8/8/8/8/4p3/K2R4 b - -", 3, "e2e1n", false},
    // The rook has left h5; after Rh1+ its only defence is to go back there, where the g6 pawn
    // covers it.
    {"7k/5K2/6p1/7r/8/8/8/R7 b - -", 3, "h5b5", false},
    {"7k/5K2/6p1/7r/8/8/8/R7 b - -", 4, "h5b5", false},
};

// Every move of the reference's key list of the node, within its plies.
std::vector<TMove> ReferenceKeys(TChessboard& node) {
    return test::ReferenceMatingKeys(node, (int(node.m_nMoves) + 1) / 2);
}

bool IsReferenceKey(const std::vector<TMove>& keys, const TMove& m) {
    return std::any_of(keys.begin(), keys.end(), [&](const TMove& k) { return IsSameMove(k, m); });
}

TEST(SeaSnakeBudgetedMate, EveryMateIsAReferenceMate) {
    for (const TCase& c : kCases) {
        TAfterBlackMove pos(c.szFen, c.nBlackMoves, c.szMove);
        TChessboard& node = pos.Node();
        const TChessboard before = node;
        const std::vector<TMove> keys = ReferenceKeys(node);
        TMove mate{};
        const bool bMate = BudgetedMateSearchRoot(node, 255, 255, &mate);
        EXPECT_EQ(bMate, c.bMate) << c.szFen << " " << c.szMove << " reference keys " << keys.size();
        if (bMate) {
            EXPECT_TRUE(IsReferenceKey(keys, mate)) << c.szFen << " " << MoveToUci(mate);
        }
        EXPECT_TRUE(SameBytes(before, node)) << c.szFen;
        // The recursions' own forms: a true answer is a reference mate too.
        for (const int nBudget : {1, 3, 5, 9, 11}) {
            if (BudgetedMateSearch(node, nBudget, 255, 255)) {
                EXPECT_FALSE(keys.empty()) << c.szFen << " " << nBudget;
            }
            if (BudgetedMateSearch<TBudgetedMateForm::Second>(node, nBudget, 255, 255)) {
                EXPECT_FALSE(keys.empty()) << c.szFen << " second form " << nBudget;
            }
        }
        EXPECT_TRUE(SameBytes(before, node)) << c.szFen;
    }
}

// Whatever Black man is followed and wherever its home is said to be, the answer is the same: a
// reply that brings the man home is searched like any other, so a home the man can go back to
// never makes a refuted line count as held.
TEST(SeaSnakeBudgetedMate, TrackedManGoingHomeIsSearched) {
    for (const TCase& c : kCases) {
        TAfterBlackMove pos(c.szFen, c.nBlackMoves, c.szMove);
        TChessboard& node = pos.Node();
        const std::vector<TMove> keys = ReferenceKeys(node);
        if (c.bMate) {
            EXPECT_FALSE(keys.empty()) << c.szFen;
        }
        for (std::uint8_t t = 0; t < 64; ++t) {
            if (!IsBlackMan(node.m_board[t]) || PieceKind(node.m_board[t]) == FIG_KING) continue;
            for (std::uint8_t h = 0; h < 64; ++h) {
                // Homes one move of a piece away (on a line or a knight's jump), empty now.
                const int df = Abs(FileOf(h) - FileOf(t)), dr = Abs(RankOf(h) - RankOf(t));
                const bool bLine = df == 0 || dr == 0 || df == dr;
                if (h == t || node.m_board[h] != EMPTY || !(bLine || df * dr == 2)) continue;
                TMove mate{};
                const bool bMate = BudgetedMateSearchRoot(node, t, h, &mate);
                EXPECT_EQ(bMate, c.bMate) << c.szFen << " tracked " << int(t) << " home " << int(h);
                if (bMate) {
                    EXPECT_TRUE(IsReferenceKey(keys, mate)) << c.szFen << " " << MoveToUci(mate);
                }
            }
        }
    }
}

// The two recursions' bonuses at one budget: the second form queens safely after a quiet Black
// move (a deeper look), the first takes a new man safely at any budget, the second only from 7.
// Whatever either reports is a reference mate.
TEST(SeaSnakeBudgetedMate, FormBonusesLengthenOnlyRealMates) {
    struct TFormCase {
        const char* szFen;  // Black to move
        const char* szMove;
        int nBudget;
        bool bFirst, bSecond;
    };
    const TFormCase kFormCases[] = {
        {"7k/1P4pp/8/8/8/8/6p1/1R4K1 b - -", "h7h6", 3, false, true},
        {"7k/1P4pp/8/8/8/8/6p1/1R4K1 b - -", "h7h6", 5, false, true},
        {"7k/1P4pp/8/8/8/8/6p1/1R4K1 b - -", "h7h6", 7, true, true},
        {"k7/8/1K6/8/8/8/1p6/7R b - -", "b2b1q", 3, true, false},
        {"k7/8/1K6/8/8/8/1p6/7R b - -", "b2b1q", 7, true, true},
        // No mate within the plies: neither form finds one, whatever the budget.
        {"7k/1P6/8/8/8/8/6p1/K7 b - -", "g2g1q", 9, false, false},
        {"7k/1P6/8/8/8/8/6p1/K7 b - -", "h8h7", 9, false, false},
    };
    for (const TFormCase& c : kFormCases) {
        TAfterBlackMove pos(c.szFen, 4, c.szMove);
        TChessboard& node = pos.Node();
        const TChessboard before = node;
        const bool bReference = !ReferenceKeys(node).empty();
        const bool bFirst = BudgetedMateSearch(node, c.nBudget, 255, 255);
        const bool bSecond = BudgetedMateSearch<TBudgetedMateForm::Second>(node, c.nBudget, 255, 255);
        EXPECT_EQ(bFirst, c.bFirst) << c.szFen << " " << c.szMove << " budget " << c.nBudget;
        EXPECT_EQ(bSecond, c.bSecond) << c.szFen << " " << c.szMove << " budget " << c.nBudget;
        EXPECT_TRUE(bReference || !(bFirst || bSecond)) << c.szFen << " " << c.szMove;
        EXPECT_TRUE(SameBytes(before, node)) << c.szFen;
    }
}

// A threat at an ancestor: Black passes there on a copy; the line is left byte for byte.
TEST(SeaSnakeBudgetedMate, ThreatAtAncestorLeavesTheLine) {
    struct TThreat {
        const char* szFen;  // Black to move: the ancestor
        const char* szBlack;
        const char* szWhite;
        std::uint8_t ucThreat;
    };
    const TThreat kThreats[] = {
        {"k7/8/1K6/8/8/8/8/6R1 b - -", "a8b8", "g1g2", 1},  // a pass at a8 allows Rg8 mate
        {"k7/8/8/8/8/8/8/K5R1 b - -", "a8b8", "g1g2", 0},   // the lone rook mates no time soon
        {"7k/5K2/6p1/7r/8/8/8/R7 b - -", "h5b5", "a1a2", 0},  // in check? no; nothing threatened
        // A pass allows a mate in three whose second move is quiet (the rook swings to the h-file).
        {"7k/5Kpp/8/8/8/b7/8/R7 b - -", "a3b4", "a1a3", 1},
    };
    for (const TThreat& t : kThreats) {
        test::TPlayedLine line(t.szFen, 4);
        AttachSearchData(line.Node());
        TChessboard& ancestor = line.Node();
        TChessboard& afterBlack = line.Play(t.szBlack);
        TChessboard& node = line.Play(t.szWhite);
        const TChessboard a0 = ancestor, b0 = afterBlack, n0 = node;
        EXPECT_EQ(DoesWhiteThreatenMateAtAncestor(node, ancestor), t.ucThreat) << t.szFen;
        EXPECT_TRUE(SameBytes(a0, ancestor) && SameBytes(b0, afterBlack) && SameBytes(n0, node)) << t.szFen;
        FreeSearchData(ancestor);
    }
}

TEST(SeaSnakeBudgetedMate, StoppedSearchReportsNothing) {
    const TCase& c = kCases[1];
    {
        // Past its node limit the search gives up without an answer.
        TAfterBlackMove pos(c.szFen, c.nBlackMoves, c.szMove);
        const TChessboard before = pos.Node();
        TMove mate{};
        EXPECT_FALSE(BudgetedMateSearchRoot(pos.Node(), 255, 255, &mate, 3));
        // (Below budget 5 no quicker-mate probe runs, which would prove a mate on its own.)
        EXPECT_FALSE(BudgetedMateSearch(pos.Node(), 3, 255, 255, 3));
        EXPECT_TRUE(BudgetedMateSearch(pos.Node(), 3, 255, 255));
        EXPECT_FALSE(BudgetedMateSearch<TBudgetedMateForm::Second>(pos.Node(), 3, 255, 255, 3));
        EXPECT_TRUE(SameBytes(before, pos.Node()));
        EXPECT_TRUE(BudgetedMateSearchRoot(pos.Node(), 255, 255, &mate));
    }
    {
        // A stop of the thread: nothing reported, the thread marked interrupted.
        TAfterBlackMove pos(c.szFen, c.nBlackMoves, c.szMove);
        pos.Node().m_pSearchData->m_State.m_ucStopFlag.store(2);
        TMove mate{};
        EXPECT_FALSE(BudgetedMateSearchRoot(pos.Node(), 255, 255, &mate));
        EXPECT_EQ(ThreadState(pos.Node()).m_bSearchInterrupted, 1);
    }
}

}  // namespace
}  // namespace tarnwick

namespace tarnwick {
namespace {

// A line after Black promoted on c1 and White's rook took the new queen: Black's rook then
// walks up the a-file while the White king steps to d2, next to the rook on the stop square c1,
// and Black's g-pawn is one step from queening. szSecond is Black's second move (a check or not).
struct TAfterPromotionCapture {
    test::TPlayedLine m_line{"7k/6pp/8/2R5/r7/3K4/2p3p1/8 b - -", 7};
    TChessboard* m_pNode = nullptr;
    explicit TAfterPromotionCapture(const char* szSecond, const char* szThird) {
        AttachSearchData(m_line.Node());
        TSeaSnakeState& record = ThreadState(m_line.Node()).m_SeaSnake;
        record = TSeaSnakeState{};
        record.m_FirstSquare = 36;  // e5 and e6, empty: the shuttling knight is gone
        record.m_SecondSquare = 44;
        record.m_TargetSquare = 43;
        record.m_ManCode = BLACK_KNIGHT;
        record.m_bWatchedManSet = 1;
        record.m_WatchedSquare = 2;  // c1
        record.m_WatchedManCode = WHITE_ROOK;
        for (const char* szMove : {"c2c1q", "c5c1", szSecond, "d3d2", szThird}) m_pNode = &m_line.Play(szMove);
    }
    ~TAfterPromotionCapture() {
        TChessboard* pRoot = m_pNode;
        while (pRoot->m_pParent) pRoot = pRoot->m_pParent;
        FreeSearchData(*pRoot);
    }
    TAfterPromotionCapture(const TAfterPromotionCapture&) = delete;
    TAfterPromotionCapture& operator=(const TAfterPromotionCapture&) = delete;
};

// With the king beside the stop square and a Black pawn about to queen, the generator asks the
// budgeted search; the move it names leads the full list, is a reference key, and the flag says
// a mate is proven.
TEST(SeaSnakeStopSquare, KingBesideStopSquareLeadsWithTheProvedMate) {
    TAfterPromotionCapture line("a4a5", "a5a6");
    TChessboard& node = *line.m_pNode;
    ASSERT_EQ(node.m_nMoves, 9);
    const std::vector<TMove> keys = test::ReferenceMatingKeys(node, 5);
    TMove aMoves[kMoveListCapacity];
    const TSeaSnakeCandidates result = GenerateWhiteCandidateMoves(node, aMoves);
    EXPECT_EQ(result.m_bMate, 1);
    ASSERT_GT(result.m_nCount, 1);
    EXPECT_TRUE(IsReferenceKey(keys, aMoves[0])) << MoveToUci(aMoves[0]);
    EXPECT_EQ(MoveToUci(aMoves[0]), "c1c8");
}

// Black's second move checked the White king: the rook that took the new queen goes back where
// it came from, alone and with no mate claimed.
TEST(SeaSnakeStopSquare, CheckAfterTheCaptureSendsTheRookBack) {
    TAfterPromotionCapture line("a4a3", "a3a6");
    TChessboard& node = *line.m_pNode;
    TMove aMoves[kMoveListCapacity];
    const TSeaSnakeCandidates result = GenerateWhiteCandidateMoves(node, aMoves);
    EXPECT_EQ(result.m_bMate, 0);
    ASSERT_EQ(result.m_nCount, 1);
    EXPECT_EQ(MoveToUci(aMoves[0]), "c1c5");
}

}  // namespace
}  // namespace tarnwick
