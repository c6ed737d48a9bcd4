// Blocked Black figures a reply may let loose: the guarded list of SH_DONTLETFIGUREUNBLOCK and the
// figures found blocked at the root.
#include <gtest/gtest.h>

#include "core/fen.h"
#include "core/make_move.h"
#include "core/types.h"
#include "engine/ordering/replies/reply_blocked_figures.h"
#include "engine/ordering/replies/reply_king_square.h"
#include "engine/ordering/heuristic_questions.h"
#include "engine/state/search_thread_data.h"
#include "tests/support/board_text.h"

namespace tarnwick {
namespace {

// A root node with search data; the guarded list and the blocked-figure list as given.
struct TBlockedRoot {
    TChessboard m_node;
    TBlockedRoot(const char* szFen, std::initializer_list<const char*> guarded,
                 std::initializer_list<const char*> blocked, bool bEff = false) {
        bool bMismatch = false, bEnPassant = false;
        EXPECT_TRUE(ParseFEN(m_node, szFen, bMismatch, bEnPassant)) << szFen;
        m_node.m_nMoves = m_node.m_nRootMoves = m_node.WhiteToMove() ? 9 : 8;
        AttachSearchData(m_node);
        TSearchStatePlain& td = ThreadState(m_node);
        td.m_pRootNode = &m_node;
        td.m_DLFU.m_bEff = bEff ? 1 : 0;
        td.m_DLFU.m_ucCount = std::uint8_t(guarded.size());
        int i = 0;
        for (const char* sz : guarded) {
            td.m_DLFU.m_aucSquares[std::size_t(i)] = std::uint8_t(Square(sz));
            m_node.DLFUSquares[i++] = std::uint8_t(Square(sz));
        }
        td.m_nBlockedOfficers = std::uint8_t(blocked.size());
        i = 0;
        for (const char* sz : blocked) td.m_aucBlockedOfficers[std::size_t(i++)] = std::uint8_t(Square(sz));
        m_node.Heur = SH_DONTLETFIGUREUNBLOCK;
    }
    ~TBlockedRoot() { FreeSearchData(m_node); }
};

TEST(ReplyBlockedFigures, GuardedSquareNeedsTheHeuristicAndAnEntryInForce) {
    TBlockedRoot root("2b1k3/1p1p4/8/8/8/8/8/4K3 b - - 0 1", {"c8"}, {});
    EXPECT_TRUE(IsDLFUSquare(root.m_node, Square("c8")));
    EXPECT_FALSE(IsDLFUSquare(root.m_node, Square("d7")));
    root.m_node.DLFUSquares[1] = std::uint8_t(Square("d7"));  // beyond the count
    EXPECT_FALSE(IsDLFUSquare(root.m_node, Square("d7")));
    root.m_node.Heur = 0;
    EXPECT_FALSE(IsDLFUSquare(root.m_node, Square("c8")));
}

TEST(ReplyBlockedFigures, MoveAgainstBlockedFigureTable) {
    const struct {
        const char* m_szName;
        const char* m_szFen;  // Black to move, before the reply
        const char* m_szBlocked;
        bool m_bGuarded;  // the blocked figure is on the guarded list too
        bool m_bEff;
        const char* m_szReply;
        int m_nResult;
    } kRows[] = {
        {"bishop c8, d7-d6 opens c8-e6", "2b1k3/1p1p4/8/8/8/8/8/4K3 b - - 0 1", "c8", false, false, "d7d6", 2},
        {"a White man on e6 can be taken", "2b1k3/1p1p4/4P3/8/8/8/8/4K3 b - - 0 1", "c8", false, false, "d7d6", 2},
        {"a Black man on e6: d7 only", "2b1k3/1p1p4/4p3/8/8/8/8/4K3 b - - 0 1", "c8", false, false, "d7d5", 1},
        {"the figure is guarded anyway", "2b1k3/1p1p4/8/8/8/8/8/4K3 b - - 0 1", "c8", true, false, "d7d6", 0},
        {"rook a8, the man in front leaves", "rn2k3/p7/8/8/8/8/8/4K3 b - - 0 1", "a8", false, false, "a7a6", 2},
        {"rook a8, a diagonal neighbour leaves", "rn2k3/pp6/8/8/8/8/8/4K3 b - - 0 1", "a8", false, false, "b7b6", 0},
        {"two squares away, the middle free", "2b1k3/1p6/4n3/8/8/8/8/4K3 b - - 0 1", "c8", false, true, "e6g5", 2},
        {"two squares away, the reply lands between", "2b1k3/1p6/4n3/8/8/8/8/4K3 b - - 0 1", "c8", false, true,
         "e6d8", 2},
        {"two squares away without the relaxed form", "2b1k3/1p6/4n3/8/8/8/8/4K3 b - - 0 1", "c8", false, false,
         "e6g5", 0},
        {"a knight's jump frees a knight", "n3k3/2p5/1p6/8/8/8/8/4K3 b - - 0 1", "a8", false, false, "c7c5", 2},
    };
    for (const auto& row : kRows) {
        SCOPED_TRACE(row.m_szName);
        TBlockedRoot root(row.m_szFen, {}, {row.m_szBlocked}, row.m_bEff);
        if (row.m_bGuarded) {
            // As long as the guarded list is, the blocked list holds nothing new.
            EXPECT_EQ(CheckMoveAgainstBlockedFigureList(root.m_node, Square(row.m_szReply), Square(row.m_szReply + 2)),
                      2);
            TSearchStatePlain& td = ThreadState(root.m_node);
            td.m_DLFU.m_ucCount = 1;
            td.m_DLFU.m_aucSquares[0] = std::uint8_t(Square(row.m_szBlocked));
            td.m_aucBlockedOfficers[1] = std::uint8_t(Square("h1"));
            td.m_nBlockedOfficers = 2;
        }
        EXPECT_EQ(CheckMoveAgainstBlockedFigureList(root.m_node, Square(row.m_szReply), Square(row.m_szReply + 2)),
                  row.m_nResult);
    }
}

TEST(ReplyBlockedFigures, RelaxedFormSkipsFiguresTheLineMoved) {
    TBlockedRoot root("2b1k3/1p6/4n3/8/8/8/8/4K3 b - - 0 1", {}, {"c8"}, true);
    EXPECT_EQ(CheckMoveAgainstBlockedFigureList(root.m_node, Square("e6"), Square("g5")), 2);
    // The same board reached by a move of the line that ended on c8.
    TChessboard child = root.m_node;
    child.m_pParent = &root.m_node;
    child.m_lastMove = MakeMove(Square("d7"), Square("c8"));
    EXPECT_EQ(CheckMoveAgainstBlockedFigureList(child, Square("e6"), Square("g5")), 0);
    // Another man on c8 than at the root.
    TBlockedRoot other("2n1k3/1p6/4n3/8/8/8/8/4K3 b - - 0 1", {}, {"c8"}, true);
    TChessboard changed = root.m_node;
    changed.m_pSearchData = other.m_node.m_pSearchData;
    EXPECT_EQ(CheckMoveAgainstBlockedFigureList(changed, Square("e6"), Square("g5")), 0);
}

TEST(ReplyBlockedFigures, BoardAgainstGuardedListTable) {
    const struct {
        const char* m_szName;
        const char* m_szFen;  // after the reply, White to move
        const char* m_szGuarded;  // listed square; the figure stands there now
        const char* m_szListedAt;
        const char* m_szTarget;
        bool m_bResult;
    } kRows[] = {
        {"a guarded pawn, the reply lands in front", "4k3/8/4p3/4n3/8/8/8/4K3 w - - 0 1", "e6", "e6", "e5", true},
        {"listed far from the landing square", "4k3/8/4p3/4n3/8/8/8/4K3 w - - 0 1", "e6", "e2", "e5", false},
        {"a free bishop is never reported", "4k3/8/8/4n3/3b4/8/8/4K3 w - - 0 1", "d4", "d4", "e5", false},
        {"a hemmed bishop reaches the landing square, open beyond", "b3k3/1n6/8/8/8/8/8/4K3 w - - 0 1", "a8", "a8", "b7",
         true},
        {"a hemmed rook off the landing square's lines", "r3k3/pn6/8/8/8/8/8/4K3 w - - 0 1", "a8", "a8", "b7", false},
        {"the landing square itself", "4k3/8/4p3/4n3/8/8/8/4K3 w - - 0 1", "e5", "e6", "e5", false},
    };
    for (const auto& row : kRows) {
        SCOPED_TRACE(row.m_szName);
        TBlockedRoot root(row.m_szFen, {row.m_szListedAt}, {});
        root.m_node.DLFUSquares[0] = std::uint8_t(Square(row.m_szGuarded));
        EXPECT_EQ(CheckBoardAgainstDLFUList(root.m_node, 0, Square(row.m_szTarget)), row.m_bResult);
    }
}

TEST(ReplyBlockedFigures, AfterMoveFollowsTheLastMove) {
    // The guarded pawn moved e7-e6: its entry follows it, and the reply's own square is passed over.
    TBlockedRoot root("4k3/8/4p3/8/8/8/8/4K3 w - - 0 1", {"e7"}, {});
    root.m_node.m_lastMove = MakeMove(Square("e7"), Square("e6"));
    EXPECT_EQ(CheckBoardAgainstDLFUListAfterMove(root.m_node, Square("e7"), Square("e6")), 0);
    EXPECT_EQ(root.m_node.DLFUSquares[0], Square("e6"));
    // A last move elsewhere: the same answer as the plain test.
    TBlockedRoot other("4k3/8/4p3/4n3/8/8/8/4K3 w - - 0 1", {"e6"}, {});
    other.m_node.m_lastMove = MakeMove(Square("f7"), Square("e5"));
    EXPECT_EQ(CheckBoardAgainstDLFUListAfterMove(other.m_node, Square("f7"), Square("e5")), 1);
    EXPECT_TRUE(CheckBoardAgainstDLFUList(other.m_node, Square("f7"), Square("e5")));
    EXPECT_EQ(other.m_node.DLFUSquares[0], Square("e6"));
}

// The reply scorers' guarded-figure term: a reply freeing a root-blocked figure is moved forward
// (a lower primary score), only under SH_DONTLETFIGUREUNBLOCK with more than two plies left.
TEST(ReplyBlockedFigures, GuardedFigureTermTable) {
    const struct {
        const char* m_szName;
        const char* m_szReply;
        bool m_bHeuristic;
        int m_nPlies;
        int m_nTerm;
    } kRows[] = {
        {"d7-d6 frees the bishop", "d7d6", true, 8, -2},
        {"b7-b6 frees it too", "b7b6", true, 8, -2},
        {"a king step frees nothing", "e8f8", true, 8, 0},
        {"without the heuristic", "d7d6", false, 8, 0},
        {"two plies left", "d7d6", true, 2, 0},
    };
    for (const auto& row : kRows) {
        SCOPED_TRACE(row.m_szName);
        TBlockedRoot root("2b1k3/1p1p4/8/8/8/8/8/4K3 b - - 0 1", {}, {"c8"});
        TChessboard& node = root.m_node;
        node.m_nMoves = node.m_nRootMoves = std::uint16_t(row.m_nPlies);
        const std::uint32_t uHeur = row.m_bHeuristic ? SH_DONTLETFIGUREUNBLOCK : 0;
        node.Heur = SH_FINDFORCEDMATE;  // under the restriction the saved heuristics decide
        TChessboard child = node;
        child.m_pParent = &node;
        TMove reply = MakeMove(Square(row.m_szReply), Square(row.m_szReply + 2));
        ASSERT_NE(MakeBlackMove(child, reply, 0), 0);
        EXPECT_EQ(RateGuardedFigureReply(node, child, reply, 0, uHeur, false), row.m_nTerm);
        EXPECT_EQ(RateGuardedFigureReply(node, child, reply, 0, uHeur, true), row.m_nTerm);
    }
}

// A guarded figure the reply sets going: the reply comes twice as early as for a root-blocked one.
TEST(ReplyBlockedFigures, MobileGuardedFigureTable) {
    const struct {
        const char* m_szName;
        const char* m_szFen;  // Black to move
        const char* m_szReply;
        int m_nMobile, m_nTerm;
        const char* m_szGuarded = "c8";
    } kRows[] = {
        {"d7-d6 opens c8-e6", "2b1k3/1p1p4/8/8/8/8/8/4K3 b - - 0 1", "d7d6", 2, -4},
        {"d7-d5 with a Black man on e6: d7 only", "2b1k3/1p1p4/4p3/8/8/8/8/4K3 b - - 0 1", "d7d5", 1, -2},
        {"a king step", "2b1k3/1p1p4/8/8/8/8/8/4K3 b - - 0 1", "e8f8", 0, 0},
        {"a bishop with two free lines is not held", "4k3/8/2p5/3b4/8/8/8/4K3 b - - 0 1", "c6c5", 0, 0, "d5"},
    };
    for (const auto& row : kRows) {
        SCOPED_TRACE(row.m_szName);
        TBlockedRoot root(row.m_szFen, {row.m_szGuarded}, {});
        TChessboard& node = root.m_node;
        TChessboard child = node;
        child.m_pParent = &node;
        TMove reply = MakeMove(Square(row.m_szReply), Square(row.m_szReply + 2));
        EXPECT_EQ(HasMobileDLFUFigure(node, reply.m_from, reply.m_to), row.m_nMobile);
        ASSERT_NE(MakeBlackMove(child, reply, 0), 0);
        EXPECT_EQ(RateGuardedFigureReply(node, child, reply, 0, SH_DONTLETFIGUREUNBLOCK, false), row.m_nTerm);
    }
    TBlockedRoot empty("2b1k3/1p1p4/8/8/8/8/8/4K3 b - - 0 1", {}, {});
    EXPECT_EQ(HasMobileDLFUFigure(empty.m_node, Square("d7"), Square("d6")), 0);
}

// The key-square rule: in a king-march root with SH_KEYSQUARE, a reply by the Black king, by a
// guarded figure or by a pawn near its king comes earlier on the fine score.
TEST(ReplyBlockedFigures, KeySquareRuleTable) {
    constexpr std::uint32_t kBoth = SH_DONTLETFIGUREUNBLOCK | SH_KEYSQUARE;
    const struct {
        const char* m_szName;
        const char* m_szReply;
        std::uint32_t m_uHeur;
        bool m_bMarch, m_bReduced;
        int m_nTerm;
    } kRows[] = {
        {"a king step", "e8f8", kBoth, true, false, -6},
        {"the guarded bishop", "c8a6", kBoth, true, false, -6},
        {"a pawn three steps from the king", "b7b6", kBoth, true, false, -6},
        {"a pawn four steps from the king", "a6a5", kBoth, true, false, 0},
        {"a rook far from the king", "h1h2", kBoth, true, false, 0},
        {"no king march in the root", "e8f8", kBoth, false, false, 0},
        {"without SH_KEYSQUARE", "e8f8", SH_DONTLETFIGUREUNBLOCK, true, false, 0},
        {"without the guarded-figure heuristic", "e8f8", SH_KEYSQUARE, true, false, 0},
        {"reduced mode", "e8f8", kBoth, true, true, 0},
    };
    for (const auto& row : kRows) {
        SCOPED_TRACE(row.m_szName);
        TBlockedRoot root("2b1k3/1p6/p7/8/8/8/8/4K2r b - - 0 1", {"c8"}, {});
        TChessboard& node = root.m_node;
        if (row.m_bMarch) node.m_usNodeFlags |= NODE_FLAG_WHITE_KING_MARCH;
        const TMove reply = MakeMove(Square(row.m_szReply), Square(row.m_szReply + 2));
        EXPECT_EQ(KeySquareGuardedFigureTerm(node, reply, row.m_uHeur, row.m_bReduced), row.m_nTerm);
    }
}

}  // namespace
}  // namespace tarnwick

namespace tarnwick {
namespace {

// The approach rule: in a king-march root a reply after which the White king finds no approach
// step comes earlier; the route search is a stand-in answering per row.
TEST(ReplyBlockedFigures, KingApproachRuleTable) {
    const struct {
        const char* m_szName;
        std::uint8_t m_ucStep;  // the stand-in route search's answer
        std::uint32_t m_uHeur;
        bool m_bMarch, m_bReduced;
        int m_nTerm;
    } kRows[] = {
        {"no approach step", 255, SH_DONTLETFIGUREUNBLOCK, true, false, -4},
        {"no approach step, with SH_KEYSQUARE too", 255, SH_DONTLETFIGUREUNBLOCK | SH_KEYSQUARE, true, false, -4},
        {"an approach step", 12, SH_DONTLETFIGUREUNBLOCK, true, false, 0},
        {"no king march in the root", 255, SH_DONTLETFIGUREUNBLOCK, false, false, 0},
        {"without the guarded-figure heuristic", 255, SH_KEYSQUARE, true, false, 0},
        {"reduced mode", 255, SH_DONTLETFIGUREUNBLOCK, true, true, 0},
    };
    static std::uint8_t s_ucStep = 255;
    static int s_nCalls = 0;
    TOrderingQuestionStandIns standIns;
    standIns.fnFindWhiteKingApproachStep = [](TChessboard& b) {
        ++s_nCalls;
        EXPECT_TRUE(b.WhiteToMove());  // asked of the position after the reply
        return s_ucStep;
    };
    const TOrderingStandInScope scope(standIns);
    for (const auto& row : kRows) {
        SCOPED_TRACE(row.m_szName);
        s_ucStep = row.m_ucStep;
        TBlockedRoot root("2b1k3/1p6/p7/8/8/8/8/4K2r b - - 0 1", {"c8"}, {});
        TChessboard& node = root.m_node;
        if (row.m_bMarch) node.m_usNodeFlags |= NODE_FLAG_WHITE_KING_MARCH;
        TChessboard child = node;
        child.m_pParent = &node;
        TMove reply = MakeMove(Square("e8"), Square("f8"));
        ASSERT_NE(MakeBlackMove(child, reply, 0), 0);
        EXPECT_EQ(KingApproachGuardedFigureTerm(node, child, row.m_uHeur, row.m_bReduced), row.m_nTerm);
    }
    EXPECT_GT(s_nCalls, 0);
}

// A reply that leaves the Black king boxed in (every flight of h8 covered) goes later by 2, on top
// of the approach rule; with an approach step only the box counts.
TEST(ReplyBlockedFigures, KingApproachRuleBoxedKing) {
    static std::uint8_t s_ucStep = 255;
    const struct {
        std::uint8_t m_ucStep;
        int m_nTerm;
    } kRows[] = {{255, -2}, {12, 2}};
    TOrderingQuestionStandIns standIns;
    standIns.fnFindWhiteKingApproachStep = [](TChessboard&) { return s_ucStep; };
    const TOrderingStandInScope scope(standIns);
    for (const auto& row : kRows) {
        s_ucStep = row.m_ucStep;
        TBlockedRoot root("2b4k/1p6/p4NK1/8/8/8/8/8 b - - 0 1", {"c8"}, {});
        TChessboard& node = root.m_node;
        node.m_usNodeFlags |= NODE_FLAG_WHITE_KING_MARCH;
        TChessboard child = node;
        child.m_pParent = &node;
        TMove reply = MakeMove(Square("b7"), Square("b6"));
        ASSERT_NE(MakeBlackMove(child, reply, 0), 0);
        EXPECT_TRUE(TestBlackKingBox(child, 3));
        EXPECT_EQ(KingApproachGuardedFigureTerm(node, child, SH_DONTLETFIGUREUNBLOCK, false), row.m_nTerm)
            << int(row.m_ucStep);
    }
}

}  // namespace
}  // namespace tarnwick
