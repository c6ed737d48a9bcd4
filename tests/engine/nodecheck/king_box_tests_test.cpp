// The pre-tests of the surround, key-figure, reduction and strict edge blocks: what they answer on
// small positions, and that the node is byte-for-byte the same afterwards.
#include <gtest/gtest.h>

#include <string>

#include "core/fen.h"
#include "core/heuristic_flags.h"
#include "engine/nodecheck/node_check.h"
#include "engine/nodecheck/node_check_blocks.h"
#include "engine/state/search_thread_data.h"
#include "tests/engine/nodecheck/node_fixtures.h"
#include "tests/support/reference_solver.h"

namespace tarnwick {
namespace {

using test_nodecheck::TLine;
using test_nodecheck::TNode;
using test_nodecheck::TSnapshot;

// The step is tried at king distance three: d6 to a8 is three files and two ranks. Distances two
// and four answer false even where a rook already holds the b-file.
TEST(KingBoxTests, WhiteKingStepsUpToBoxTheKing) {
    struct TCase {
        const char* szWhat;
        const char* szFen;
        bool bBoxed;
    } const kCases[] = {
        {"Kc7 from d6 leaves a7 only, and Black has no check", "k7/8/3K4/8/8/8/8/1R6 w - - 0 1", true},
        {"kings two apart: no step is tried", "k7/2K5/8/8/8/8/8/1R6 w - - 0 1", false},
        {"kings four apart: no step is tried", "k7/8/8/4K3/8/8/8/1R6 w - - 0 1", false},
        {"without the rook Kc7 still leaves a single flight", "k7/8/3K4/8/8/8/8/8 w - - 0 1", true},
        {"the step takes a Black knight and still boxes the king", "k7/2n5/3K4/8/8/8/8/1R6 w - - 0 1", true},
        {"a Black rook checks after the step", "k7/8/3K4/8/8/8/8/1R4r1 w - - 0 1", false},
    };
    for (const TCase& c : kCases) {
        TNode n(c.szFen, 5, 9, 0);
        // The snapshot has to come before the call, since it is the baseline for the comparison
        // two lines down. A test that plays a trial king step must therefore take it back
        // completely, a captured c7 knight included.
        const TSnapshot before(n.m_node);
        EXPECT_EQ(CanWhiteKingStepToBoxBlackKing(n.m_node), c.bBoxed) << c.szWhat;
        EXPECT_TRUE(before.Same(n.m_node)) << c.szWhat;
    }
    // The king has just come from b8: a single flight counts only while White leaves b8 alone,
    // and Kc7 covers it.
    TLine line("1k6/8/3K4/8/8/8/8/8 b - - 0 1", 8);
    // After this move the men stand exactly as in the fourth case above, which answers true. The
    // false below can thus come only from the last move kept with the node, so the line has to be
    // played and not set up from a FEN.
    TChessboard& node = line.Play("b8a8");
    EXPECT_FALSE(CanWhiteKingStepToBoxBlackKing(node));
}

TEST(KingBoxTests, ExchangeOnTheInterposedMan) {
    // SquareOf counts file and rank from zero, so (4, 0) is e1. The three squares are White's
    // capturing man, the Black figure it takes and the Black pawn that would recapture.
    const int e1 = SquareOf(4, 0), e5 = SquareOf(4, 4), d6 = SquareOf(3, 5);
    struct TCase {
        const char* szWhat;
        const char* szFen;
        int nAnswer;
    } const kCases[] = {
        {"dxe5 leaves White without a mate in one", "8/8/k2p4/4b3/8/8/8/4R1K1 w - - 0 1", 1},
        {"the pawn is pinned along the sixth rank: no recapture", "8/8/k2p3R/4b3/8/8/8/4R1K1 w - - 0 1", 0},
        {"no White man on the figure's square", "8/8/k2p4/4b3/8/8/8/6K1 w - - 0 1", 1},
    };
    for (const TCase& c : kCases) {
        TNode n(c.szFen, 5, 9, 0);
        const TSnapshot before(n.m_node);
        // The answer is an int. In the first case Rxe5 dxe5 leaves White a bare king, hence 1;
        // with the rook on h6, dxe5 would expose the king on a6, so the exchange fails and the
        // answer is 0. An empty e1 also gives 1, so 1 does not prove that a capture was tried.
        EXPECT_EQ(DoesExchangeOnSquareFailToMate(n.m_node, e1, e5, d6), c.nAnswer) << c.szWhat;
        EXPECT_TRUE(before.Same(n.m_node)) << c.szWhat;
    }
}

TEST(KingBoxTests, MateByChecksWithSingleDefencesStartsWithACheck) {
    // Ra8 mates at once: with one ply the test does not look, with three it finds the check.
    for (int nPlies : {1, 3}) {
        TNode n("6k1/5ppp/8/8/8/8/8/R5K1 w - - 0 1", nPlies, 9, 0);
        EXPECT_EQ(HasMateByChecksWithSingleDefences(n.m_node, 5), nPlies == 3) << nPlies;
    }
    // Every claim on a ladder position is a mate the reference solver confirms.
    TNode n("7k/8/8/8/8/8/R7/1R4K1 w - - 0 1", 5, 9, 0);
    // The check runs one way: a claimed mate must be real, while a false answer is accepted. Five
    // plies hold three White moves, which is the depth given to the solver.
    if (HasMateByChecksWithSingleDefences(n.m_node, 5)) {
        // The solver works on a copy, so the node under test stays out of its reach.
        TChessboard b = n.m_node;
        EXPECT_TRUE(test::ReferenceWhiteMates(b, 3));
    }
}

TEST(KingBoxTests, BlackPawnNextToBlackKing) {
    struct TCase {
        const char* szFen;
        bool bNext;
    } const kCases[] = {
        {"k7/1p6/8/8/8/8/8/7K w - - 0 1", true},
        {"k7/8/2p5/8/8/8/8/7K w - - 0 1", false},  // two squares away
        {"8/8/8/3k4/4p3/8/8/7K w - - 0 1", true},
        {"8/8/8/3k4/8/8/P7/7K w - - 0 1", false},  // a White pawn does not count
    };
    for (const TCase& c : kCases) {
        TNode n(c.szFen, 5, 9, 0);
        // Both true cases are diagonal neighbours, b7 to a8 and e4 to d5, so sharing a file or
        // rank is not required.
        EXPECT_EQ(IsBlackPawnNextToBlackKing(n.m_node), c.bNext) << c.szFen;
    }
}

TEST(KingBoxTests, HarmlessBlackPawnAdvances) {
    struct TCase {
        const char* szWhat;
        const char* szFen;
        const char* szMove;
        bool bHarmless;
    } const kCases[] = {
        {"a capture is no straight advance", "4k3/8/8/3p4/4P3/8/8/4K3 b - - 0 1", "d5e4", false},
        {"the White pawn on e3 takes and no Black pawn takes back", "4k3/8/8/3p4/8/4P3/8/4K3 b - - 0 1", "d5d4", true},
        {"a Black pawn on c5 would take back: White's men must come up", "4k3/8/8/2pp4/8/4P3/8/7K b - - 0 1", "d5d4",
         false},
        {"the White king catches the pawn in time", "4k3/8/8/p7/8/8/2K5/8 b - - 0 1", "a5a4", true},
        {"the White king is too far and nothing else can come", "k7/8/8/p7/8/8/8/7K b - - 0 1", "a5a4", false},
        {"a White man on its file that no Black pawn can take", "4k3/8/8/p7/8/N7/8/7K b - - 0 1", "a5a4", true},
    };
    for (const TCase& c : kCases) {
        TLine line(c.szFen, 8);
        // The FEN has Black to move and the advance is played here, so the test sees White to move
        // with the pawn already on its new square. In the a-pawn cases that is a4, three steps
        // from a1: the king on c2 is two steps from that corner, the one on h1 seven.
        TChessboard& node = line.Play(c.szMove);
        // Taken after the move, so that the comparison covers the test alone and not the advance.
        const TSnapshot before(node);
        EXPECT_EQ(IsBlackPawnAdvanceHarmless(node), c.bHarmless) << c.szWhat;
        EXPECT_TRUE(before.Same(node)) << c.szWhat;
    }
}

TEST(KingBoxTests, BlockadeAfterBlackPieceMove) {
    struct TCase {
        const char* szWhat;
        const char* szFen;
        const char* szMove;
        bool bBlockade;
    } const kCases[] = {
        {"the knight moves, the bishop stays shut in by b7", "b6k/1p6/8/4n3/8/8/8/K7 b - - 0 1", "e5c4", true},
        {"the bishop has b7 free", "b6k/8/8/4n3/8/8/8/K7 b - - 0 1", "e5c4", false},
        {"a pawn move is no piece move", "b6k/1p4p1/8/4n3/8/8/8/K7 b - - 0 1", "g7g6", false},
        {"the only Black piece moves", "7k/8/8/4n3/8/8/8/K7 b - - 0 1", "e5c4", true},
    };
    for (const TCase& c : kCases) {
        TLine line(c.szFen, 8);
        TChessboard& node = line.Play(c.szMove);
        const TSnapshot before(node);
        // The man that moved is not held against the blockade, although the knight on c4 can jump
        // on. Nor are the king and pawns: in the first case h8 has free squares and b7 can
        // advance, yet the answer is true because the bishop on a8 cannot move.
        EXPECT_EQ(IsBlockadeAfterBlackPieceMove(node), c.bBlockade) << c.szWhat;
        EXPECT_TRUE(before.Same(node)) << c.szWhat;
    }
}

}  // namespace
}  // namespace tarnwick

namespace tarnwick {
namespace {

TEST(KingBoxTests, QuickerMateWithTheKingHeldOnTheEdge) {
    struct TCase {
        const char* szWhat;
        const char* szFen;
        int nPlies;
    } const kCases[] = {
        {"king on the edge, Rd8 mates", "6k1/5ppp/8/8/8/8/5PPP/3R2K1 w - - 0 1", 3},
        {"king on the edge, no quick mate", "6k1/5ppp/8/8/8/8/5PPP/6K1 w - - 0 1", 5},
        {"king in the centre: the plain probe", "8/8/8/3k4/8/2Q5/8/3RK3 w - - 0 1", 5},
    };
    for (const TCase& c : kCases) {
        TNode n(c.szFen, c.nPlies, 9, 0);
        TSearchStatePlain& td = ThreadState(n.m_node);
        // The root pointer leads into the fixture, which is rebuilt for each case, so it has to be
        // set again on each pass.
        td.m_pRootNode = &n.m_parent;
        // These three fields get nonzero values so that a search which merely clears them on its
        // way out fails the checks below; it has to put back what it found.
        td.m_bStrictKingOnEdge = 1;
        td.m_ucExtEdgeC = 2;
        td.m_bDynRelaxOnAdvancedPawn = 1;
        // Set before the snapshot, so the flag belongs to the state that must survive.
        n.m_node.m_usNodeFlags |= NODE_FLAG_BLACK_MARK_8;
        const TSnapshot before(n.m_node);
        const bool bMate = LookForQuickerMateWithEdgeHeuristic<9>(n.m_node);
        TChessboard r = n.m_node;
        // Plies become White moves by rounding up: 3 plies give 2 moves, 5 give 3. The expected
        // answer comes from the solver, so the table needs no column for it.
        EXPECT_EQ(bMate, test::ReferenceWhiteMates(r, (c.nPlies + 1) / 2)) << c.szWhat;
        EXPECT_TRUE(before.Same(n.m_node)) << c.szWhat;
        EXPECT_EQ(td.m_bStrictKingOnEdge, 1) << c.szWhat;
        EXPECT_EQ(td.m_ucExtEdgeC, 2) << c.szWhat;
        EXPECT_EQ(td.m_bDynRelaxOnAdvancedPawn, 1) << c.szWhat;
        EXPECT_EQ(td.m_bEdgeCorner, 0) << c.szWhat;
    }
}

}  // namespace
}  // namespace tarnwick

namespace tarnwick {
namespace {

TEST(KingBoxTests, SecondStepSquares) {
    struct TCase {
        const char* szWhat;
        const char* szFen;
        int nCount;
    } const kCases[] = {
        {"a lone king in the centre reaches the whole ring", "8/8/8/4k3/8/8/8/K7 w - - 0 1", 16},
        {"a cornered king looks at five ring squares", "k7/8/8/8/8/8/8/7K w - - 0 1", 5},
        {"the rook on the b-file leaves a6 only, through a7", "k7/8/8/8/8/8/8/1R5K w - - 0 1", 1},
        {"no flight: nothing two steps away counts", "k7/2K5/8/8/3B4/8/8/8 w - - 0 1", 0},
        {"the White king blocks its rook: b8 is a flight and c8 beyond it counts", "k7/8/1K6/8/8/8/8/1R6 w - - 0 1", 1},
    };
    for (const TCase& c : kCases) {
        TNode n(c.szFen, 5, 9, 0);
        const TSnapshot before(n.m_node);
        // A square counts once however many flights lead to it: from e5 the 5x5 block less the
        // inner 3x3 leaves 16, though e7 can be reached through d6, e6 or f6. With the rook on b1,
        // a7 is the one flight, and of a6 and b6 beyond it the rook covers b6.
        EXPECT_EQ(CountBlackKingSecondStepSquares(n.m_node), c.nCount) << c.szWhat;
        EXPECT_TRUE(before.Same(n.m_node)) << c.szWhat;
    }
}

}  // namespace
}  // namespace tarnwick

namespace tarnwick {
namespace {

TEST(KingBoxTests, ReductionLeavesTheNodeAsItWas) {
    // A far Black pawn comes off for the look into the tables (none are loaded here): the node,
    // its traits word included, is as before and the node is not rejected.
    TNode far("k7/8/8/8/6p1/8/8/K5Q1 w - - 0 1", 19, 21, SH_REDUCTIONTOGLOBREGPOS);
    // A nonzero word set before the snapshot, so that a lost or cleared value shows up in the
    // comparison.
    far.m_node.m_shPositionTraits = 0x800;
    const TSnapshot before(far.m_node);
    EXPECT_FALSE(RejectsByTableReduction(far.m_node));
    EXPECT_TRUE(before.Same(far.m_node));
    // The same node now goes through the general entry, with the reduction flag given to it above.
    // The one snapshot serves both calls, so the last comparison also catches a change that builds
    // up over the two.
    EXPECT_EQ(CheckSpecialHeuristics(far.m_node), SHV_PASS);
    EXPECT_TRUE(before.Same(far.m_node));
}

}  // namespace
}  // namespace tarnwick
