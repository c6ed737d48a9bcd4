// The queen-rook zugzwang triangle: the record built from a queen square, a corner holding a Black
// man surviving the flight test, the pattern match and the judgement of one queen move.
#include "engine/nodecheck/zugzwang_triangle.h"

#include <gtest/gtest.h>

#include <cstring>
#include <initializer_list>

#include "core/types.h"
#include "engine/search/main/search_engine.h"
#include "tests/engine/nodecheck/node_fixtures.h"

namespace tarnwick {
namespace {

using test_nodecheck::TNode;
using test_nodecheck::TSnapshot;

constexpr int Sq(const char* p) { return (p[0] - 'a') + 8 * (p[1] - '1'); }

// White Kf7, Qe5 against Kh8 with the rook g7 between: m is b2, the corner h2 shuts the king in,
// the corner b8 leaves it h7.
TEST(ZugzwangTriangle, RecordOfTheQueenSquare) {
    struct TCase {
        const char* szWhat;
        const char* szFen;
        const char* szQueen;
        int nFar, nCorner1, nCorner2, nQueen, nRook;
    };
    const TCase aCases[] = {
        {"pattern, one corner usable", "7k/5Kr1/8/4Q3/8/8/8/8 w - - 0 1", "e5", Sq("b2"), Sq("h2"), 255, Sq("e5"),
         Sq("g7")},
        // The Black pawn on the corner h2 is stood in for by the queen and comes back.
        {"Black man on a corner", "7k/5Kr1/8/4Q3/8/8/7p/8 w - - 0 1", "e5", Sq("b2"), Sq("h2"), 255, Sq("e5"),
         Sq("g7")},
        {"both corners unusable: rook found, no pattern", "7k/5Kr1/8/4Q3/7P/8/8/8 w - - 0 1", "e5", 255, 255, 255,
         Sq("e5"), Sq("g7")},
        {"queen on the king's file", "7k/5K1n/8/8/8/8/8/7Q w - - 0 1", "h1", 255, -1, -1, 255, -1},
        {"queen on the king's rank", "Q5nk/8/5K2/8/8/8/8/8 w - - 0 1", "a8", 255, -1, -1, 255, -1},
        {"m off the board", "7k/5Kr1/8/8/8/8/8/Q7 w - - 0 1", "a1", 255, -1, -1, 255, -1},
        // A White man on the diagonal is walked over; the first Black man is the king: no pattern.
        {"no rook between", "7k/5K2/5N2/4Q3/8/8/8/8 w - - 0 1", "e5", 255, -1, -1, Sq("e5"), -1},
    };
    for (const TCase& c : aCases) {
        TNode n(c.szFen, 9, 9, 0);
        const TSnapshot before(n.m_node);
        TZugzwangTriangle t;
        t.m_aucFlags = {7, 7};
        SetupZugzwangTriangle(n.m_node, t, Sq(c.szQueen));
        EXPECT_TRUE(before.Same(n.m_node)) << c.szWhat << ": the node is not as it was";
        EXPECT_EQ(t.m_ucFarSquare, c.nFar) << c.szWhat;
        if (c.nCorner1 >= 0) {
            EXPECT_EQ(t.m_ucCorner1, c.nCorner1) << c.szWhat;
        }
        if (c.nCorner2 >= 0) {
            EXPECT_EQ(t.m_ucCorner2, c.nCorner2) << c.szWhat;
        }
        EXPECT_EQ(t.m_ucQueenSquare, c.nQueen) << c.szWhat;
        if (c.nRook >= 0) {
            EXPECT_EQ(t.m_ucRookSquare, c.nRook) << c.szWhat;
            EXPECT_EQ(t.m_aucRookAlt[0], Sq("h7")) << c.szWhat;
            EXPECT_EQ(t.m_aucRookAlt[1], Sq("g8")) << c.szWhat;
        }
        EXPECT_EQ(t.m_aucFlags[0] | t.m_aucFlags[1], 0) << c.szWhat;
    }
}

// The flight test on a square holding a Black man: the man, the queen's square and the cached
// queen square are all back afterwards.
TEST(ZugzwangTriangle, FlightTestKeepsTheManOnTheSquare) {
    TNode n("1b5k/5Kr1/8/4Q3/8/8/7p/8 w - - 0 1", 9, 9, 0);
    const TSnapshot before(n.m_node);
    EXPECT_FALSE(BlackKingHasFlightWithQueenOn(n.m_node, Sq("h2")));  // h7 covered along the file
    EXPECT_TRUE(before.Same(n.m_node));
    EXPECT_TRUE(BlackKingHasFlightWithQueenOn(n.m_node, Sq("b8")));   // h7 free
    EXPECT_TRUE(before.Same(n.m_node));
    EXPECT_EQ(n.m_node.m_board[Sq("b8")], BLACK_BISHOP);
    EXPECT_EQ(n.m_node.m_board[Sq("h2")], BLACK_PAWN);
}

TEST(ZugzwangTriangle, PatternMatch) {
    TNode n("7k/5Kr1/2p5/4Q3/8/8/8/8 w - - 0 1", 9, 9, 0);
    TZugzwangTriangle t;
    SetupZugzwangTriangle(n.m_node, t, Sq("e5"));
    ASSERT_EQ(t.m_ucFarSquare, Sq("b2"));
    std::memcpy(t.m_aucBoard.data(), n.m_node.m_board, 64);
    EXPECT_TRUE(MatchesQueenRookPattern(n.m_node, t));
    struct TEdit {
        const char* szSquare;
        std::uint8_t ucCode;
    };
    struct TCase {
        const char* szWhat;
        std::initializer_list<TEdit> edits;
        bool bMatch;
    };
    const TCase aCases[] = {
        {"queen on the far square", {{"e5", EMPTY}, {"b2", WHITE_QUEEN}}, true},
        {"queen on a corner", {{"e5", EMPTY}, {"h2", WHITE_QUEEN}}, true},
        {"rook on h7", {{"g7", EMPTY}, {"h7", BLACK_ROOK}}, true},
        {"Black pawn stepped", {{"c6", EMPTY}, {"c5", BLACK_PAWN}}, true},
        {"queen off the pattern", {{"e5", EMPTY}, {"e4", WHITE_QUEEN}}, false},
        {"queen on the pawn's square", {{"e5", EMPTY}, {"c6", WHITE_QUEEN}}, false},
        {"king stepped to g8", {{"h8", EMPTY}, {"g8", BLACK_KING}}, false},
    };
    for (const TCase& c : aCases) {
        TChessboard b = n.m_node;
        for (const TEdit& e : c.edits) b.m_board[Sq(e.szSquare)] = e.ucCode;
        EXPECT_EQ(MatchesQueenRookPattern(b, t), c.bMatch) << c.szWhat;
    }
    TChessboard noRook = n.m_node;
    noRook.m_board[Sq("g7")] = EMPTY;
    noRook.m_nBlackRooks = 0;
    EXPECT_FALSE(MatchesQueenRookPattern(noRook, t));
}

// White Kf8, Qe5 against Kh8, Rg7 and a knight on a1, whose step is Black's first reply and leaves
// the pattern. After Qe5-b2 the rook stays pinned and Qxg7 mates: sound. After Qe5-e4 nothing
// mates at once: not sound.
TEST(ZugzwangTriangle, QueenMoveJudgedByTheFirstReplyLeavingThePattern) {
    InstallSearchEngine();
    struct TCase {
        const char* szFen;
        const char* szMove;
        bool bSound;
    };
    for (const TCase& c : {TCase{"5K1k/6r1/8/4Q3/8/8/8/n7 w - - 0 1", "e5b2", true},
                           TCase{"5K1k/6r1/8/4Q3/8/8/8/n7 w - - 0 1", "e5e4", false}}) {
        TNode n(c.szFen, 3, 3, 0);
        TZugzwangTriangle t;
        SetupZugzwangTriangle(n.m_node, t, Sq("e5"));
        std::memcpy(t.m_aucBoard.data(), n.m_node.m_board, 64);
        const TSnapshot before(n.m_node);
        const TMove m = MakeMove(Sq(c.szMove), Sq(c.szMove + 2));
        EXPECT_EQ(IsTriangleQueenMoveSound(n.m_node, m, t), c.bSound) << c.szFen;
        EXPECT_TRUE(before.Same(n.m_node)) << c.szFen;
    }
}

}  // namespace
}  // namespace tarnwick
