// Black's escapes after a White evasion of a check by a sea-snake line's Black man: the edge cases
// of the two escape tests, the check that forces the checker's retreat, and the generator putting
// the evasion that leaves Black no way out first.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "core/perft.h"
#include "core/make_move.h"
#include "core/movegen.h"
#include "engine/heuristics/seasnake/sea_snake_candidates.h"
#include "engine/heuristics/seasnake/sea_snake_evasion_escapes.h"
#include "engine/state/move_lists.h"
#include "engine/state/sea_snake_record.h"
#include "engine/state/search_thread_data.h"
#include "tests/support/played_line.h"
#include "tests/support/reference_solver.h"

namespace tarnwick {
namespace {

std::uint8_t Sq(const char* sz) { return std::uint8_t((sz[0] - 'a') + 8 * (sz[1] - '1')); }

bool SameBytes(const TChessboard& a, const TChessboard& b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// A line played from a FEN with the search data attached to its first node.
struct TLine {
    test::TPlayedLine m_line;
    TChessboard* m_pNode = nullptr;
    TLine(const char* szFen, int nMoves, std::initializer_list<const char*> moves) : m_line(szFen, nMoves) {
        AttachSearchData(m_line.Node());
        m_pNode = &m_line.Node();
        for (const char* szMove : moves) m_pNode = &m_line.Play(szMove);
    }
    ~TLine() {
        TChessboard* pRoot = m_pNode;
        while (pRoot->m_pParent) pRoot = pRoot->m_pParent;
        FreeSearchData(*pRoot);
    }
    TLine(const TLine&) = delete;
    TLine& operator=(const TLine&) = delete;
};

// The escape tests after one evasion (Black to move). Pawn moves onto empty squares are never
// escapes here; a reply no probe mates is.
TEST(SeaSnakeEvasionEscapes, EscapesAfterOneEvasion) {
    struct TCase {
        const char* szFen;  // Black to move: Black checks, White evades
        const char* szCheck;
        const char* szEvasion;
        bool bEscape;
    };
    const TCase kCases[] = {
        // The bishop takes the checking rook; Black is left with nothing but pawn pushes.
        {"1r5k/p4K2/6P1/3B4/8/8/8/8 b - -", "b8b7", "d5b7", false},
        // The same without the pawn: Black has no move at all.
        {"1r5k/5K2/6P1/3B4/8/8/8/8 b - -", "b8b7", "d5b7", false},
        // A second rook roams free: no quick mate after its moves.
        {"1r5k/p4K2/6P1/3B4/8/8/8/7r b - -", "b8b7", "d5b7", true},
    };
    const TSeaSnakeState record{};
    for (const TCase& c : kCases) {
        TLine line(c.szFen, 6, {c.szCheck, c.szEvasion});
        TChessboard& node = *line.m_pNode;
        const TChessboard before = node;
        EXPECT_EQ(CanBlackEscapeAfterCheckerCaptured(node, record), c.bEscape) << c.szFen;
        EXPECT_TRUE(SameBytes(before, node)) << c.szFen;
    }
    // Without any reply the other test finds no escape either.
    TLine stalemate("1r5k/5K2/6P1/3B4/8/8/8/8 b - -", 6, {"b8b7", "d5b7"});
    EXPECT_FALSE(CanBlackEscapeAfterCheckEvasion(*stalemate.m_pNode, record));
}

// A check that mates counts whatever retreat is asked for; a check whose one reply White does
// not mate quickly counts only for that reply.
TEST(SeaSnakeEvasionEscapes, CheckForcingRetreat) {
    TLine mate("k7/8/1K6/8/8/8/8/6R1 w - -", 4, {});
    EXPECT_TRUE(HasCheckForcingRetreat(*mate.m_pNode, 0, 0));
    EXPECT_TRUE(HasCheckForcingRetreat(*mate.m_pNode, Sq("h1"), Sq("h2")));
    // Re8+ leaves Black only Bf8 (h7 is covered by the g6 pawn, g8 by the rook).
    TLine retreat("7k/6b1/6P1/8/8/8/K7/4R3 w - -", 4, {});
    const TChessboard before = *retreat.m_pNode;
    EXPECT_TRUE(HasCheckForcingRetreat(*retreat.m_pNode, Sq("g7"), Sq("f8")));
    EXPECT_FALSE(HasCheckForcingRetreat(*retreat.m_pNode, Sq("g7"), Sq("h6")));
    EXPECT_TRUE(SameBytes(before, *retreat.m_pNode));
}

// Black promotes, White's rook takes the new queen and so frees the pinned bishop, which checks.
// The walk's order of the evasions is kept but for one: the first evasion after which Black has no
// escape leads (the queen's capture of the bishop, first in the walk, lets the king take back).
struct TCheckAfterCapture : TLine {
    explicit TCheckAfterCapture(bool bRunnersHeld)
        : TLine("k7/8/b7/8/1Q6/8/2p3K1/R7 b - -", 8, {"c2c1q", "a1c1", "a6b7"}) {
        TSeaSnakeState& record = ThreadState(*m_pNode).m_SeaSnake;
        record = TSeaSnakeState{};
        record.m_FirstSquare = 36;  // e5 and e6, empty: the shuttling knight is gone
        record.m_SecondSquare = 44;
        record.m_TargetSquare = 43;
        record.m_ManCode = BLACK_KNIGHT;
        record.m_bWatchedManSet = bRunnersHeld ? 1 : 0;
        record.m_WatchedSquare = 2;  // c1
        record.m_WatchedManCode = WHITE_ROOK;
    }
    const TSeaSnakeState& Record() { return ThreadState(*m_pNode).m_SeaSnake; }
};

bool HasEscape(TCheckAfterCapture& line, const TMove& evasion) {
    TChessboard child;
    CopyChild(child, *line.m_pNode);
    TMove m = evasion;
    EXPECT_TRUE(MakeWhiteMove(child, m));
    return (evasion.m_to & 63) == Sq("b7") ? CanBlackEscapeAfterCheckerCaptured(child, line.Record())
                                           : CanBlackEscapeAfterCheckEvasion(child, line.Record());
}

TEST(SeaSnakeEvasionEscapes, EvasionWithoutEscapeLeadsTheList) {
    TCheckAfterCapture walk(false), held(true);
    TChessboard& node = *held.m_pNode;
    ASSERT_TRUE(node.IsWhiteInCheck());
    ASSERT_EQ(node.m_nMoves, 13);
    TMove aWalk[kMoveListCapacity], aMoves[kMoveListCapacity];
    const TSeaSnakeCandidates plain = GenerateWhiteCandidateMoves(*walk.m_pNode, aWalk);
    const TChessboard before = node;
    const TSeaSnakeCandidates result = GenerateWhiteCandidateMoves(node, aMoves);
    EXPECT_EQ(result.m_bMate, 0);
    ASSERT_EQ(result.m_nCount, plain.m_nCount);
    // Only the lead moved: the first of the walk's order without an escape.
    int nLead = -1;
    for (int i = 0; i < plain.m_nCount && nLead < 0; ++i)
        if (!HasEscape(held, aWalk[i])) nLead = i;
    ASSERT_GT(nLead, 0) << "the walk's first evasion should have an escape here";
    EXPECT_EQ(MoveToUci(aMoves[0]), MoveToUci(aWalk[nLead]));
    for (int i = 0, k = 1; i < plain.m_nCount; ++i)
        if (i != nLead) {
            EXPECT_EQ(MoveToUci(aMoves[k++]), MoveToUci(aWalk[i]));
        }
    TMove evasion{};
    EXPECT_TRUE(IsShortMateAtRemainingPlies(node, held.Record(), &evasion, aWalk, plain.m_nCount));
    EXPECT_TRUE(IsSameMove(evasion, aWalk[nLead]));
    // The escape tests make their moves on copies.
    EXPECT_TRUE(SameBytes(before, node));
}

}  // namespace
}  // namespace tarnwick
