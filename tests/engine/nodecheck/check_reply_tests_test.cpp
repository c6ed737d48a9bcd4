// White's safe checks, the forced check line of the edge block and the back-rank safety test: the
// rules on small positions, and every forced line claimed over peer nodes a mate the reference
// solver confirms.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "core/fen.h"
#include "core/make_move.h"
#include "core/movegen.h"
#include "engine/nodecheck/node_check_blocks.h"
#include "tests/engine/nodecheck/node_fixtures.h"
#include "tests/support/directmates.h"
#include "tests/support/reference_solver.h"

namespace tarnwick {
namespace {

using test_nodecheck::TNode;
using test_nodecheck::TSnapshot;

// Rows one and four differ only in the bishop on g3: it guards b8, so Rb8+ joins Ra1+ and the
// count goes from 1 to 2.
TEST(CheckReplyTests, SafeWhiteChecks) {
    struct TCase {
        const char* szWhat;
        const char* szFen;
        int nSafe;
    } const kCases[] = {
        {"Rb8+ is taken by the king, Ra1+ is safe", "k7/8/8/8/8/8/8/1R4K1 w - - 0 1", 1},
        {"Ra1+ and Re8+: the count stops at two", "k7/8/8/8/8/8/8/1R2R1K1 w - - 0 1", 2},
        {"the knight's moves discover the rook: the first two count", "k7/8/8/8/8/8/N7/R6K w - - 0 1", 2},
        {"Rb8+ guarded by the bishop on g3 is safe too", "k7/8/8/8/8/6B1/8/1R4K1 w - - 0 1", 2},
        {"no White check at all", "k7/8/8/8/8/8/8/6K1 w - - 0 1", 0},
    };
    for (const TCase& c : kCases) {
        TNode n(c.szFen, 5, 9, 0);
        const TSnapshot before(n.m_node);
        // Two slots are enough only because the count stops at two; a higher limit in
        // FindSafeWhiteChecks needs a longer array here.
        TMove aOut[2];
        EXPECT_EQ(FindSafeWhiteChecks(n.m_node, aOut), c.nSafe) << c.szWhat;
        EXPECT_TRUE(before.Same(n.m_node)) << c.szWhat;
    }
}

// The line is given by its end squares a1 and h1, not by the check on the board, which runs up the
// a-file. Of the squares b1 to g1 Black reaches only c1, with the pawn, and that one step becomes
// four moves, one for each promotion piece.
TEST(CheckReplyTests, InterpositionsOnTheFirstRankPromote) {
    TNode n("k7/8/8/8/8/8/2p5/R6K w - - 0 1", 5, 9, 0);
    TMove aMoves[kMaxMovesPerNode];
    const int k = GenerateBlackInterpositions(n.m_node, SquareOf(0, 0), SquareOf(7, 0), aMoves);
    // A fatal check, because the loop below reads four entries whatever the count was.
    ASSERT_EQ(k, 4);
    // The comparison goes by index, so the order of the promotion pieces is part of what is
    // tested.
    const int aKinds[] = {FIG_QUEEN, FIG_ROOK, FIG_BISHOP, FIG_KNIGHT};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(aMoves[i].m_from, SquareOf(2, 1));
        EXPECT_EQ(aMoves[i].m_to, SquareOf(2, 0));
        EXPECT_EQ(aMoves[i].PromotionKind(), aKinds[i]);
    }
}

// Rows three and five differ only in the rook on d1: it attacks the guarded knight on d7 and turns
// the answer from false to true.
TEST(CheckReplyTests, BackRankSquareSafety) {
    struct TCase {
        const char* szWhat;
        const char* szFen;
        bool bSafe;
    } const kCases[] = {
        {"no Black man but the king reaches f8", "8/4K3/8/7k/8/8/8/8 w - - 0 1", true},
        {"the knight on d7 takes on f8 and the White king takes it back", "8/3nK3/8/7k/8/8/8/8 w - - 0 1", true},
        {"the bishop on c8 guards the knight: the king cannot take it", "2b5/3nK3/8/7k/8/8/8/8 w - - 0 1", false},
        {"two Black men bear on f8", "2b4r/3nK3/8/7k/8/8/8/8 w - - 0 1", false},
        {"a White rook takes the guarded knight", "2b5/3nK3/8/7k/8/8/8/3R4 w - - 0 1", true},
    };
    for (const TCase& c : kCases) {
        TNode n(c.szFen, 5, 9, 0);
        const TSnapshot before(n.m_node);
        // The 5 is a file counted from zero, so the square asked about is f8.
        EXPECT_EQ(IsBackRankSquareSafe(n.m_node, 5), c.bSafe) << c.szWhat;
        EXPECT_TRUE(before.Same(n.m_node)) << c.szWhat;
    }
}

// The forced check line claims only mates: over peer positions and their nodes two plies down.
TEST(CheckReplyTests, ForcedCheckLineClaimsAreMates) {
    int nNodes = 0, nClaims = 0, nRoots = 0;
    // The test is one-sided: a node without a claim returns early, so a mate the line misses is no
    // failure. A claim made with 3 plies must be a mate in (3 + 1) / 2 = 2 moves, one made with 5
    // plies a mate in 3.
    const auto Judge = [&](const TChessboard& node, int nPlies) {
        TChessboard b = node;
        b.m_nMoves = std::uint16_t(nPlies);
        ++nNodes;
        if (!FindForcedCheckLineToMate(b)) return;
        ++nClaims;
        TChessboard r = b;
        ASSERT_TRUE(test::ReferenceWhiteMates(r, (std::min(nPlies, 5) + 1) / 2)) << GetFENString(b, true);
    };
    for (const test::TDirectmateRow& row : test::PeerTable()) {
        if (row.m_nMoves > 3 || test::IsUnreadableTableRow(row) || nRoots >= 24) continue;
        TChessboard root;
        bool bMismatch = false, bEp = false;
        if (!ParseFEN(root, row.m_sFen.c_str(), bMismatch, bEp)) continue;
        // Counted only after the FEN has parsed, so a row that fails to parse uses up none of the
        // 24 places.
        ++nRoots;
        root.m_nMoves = root.m_nRootMoves = 7;
        Judge(root, 5);
        TMove aWhite[kMaxMovesPerNode], aBlack[kMaxMovesPerNode];
        const int nWhite = GenerateWhiteMoveList(root, aWhite);
        TChessboard black, white;
        for (int i = 0; i < nWhite; ++i) {
            // Moves are not taken back here, so the child is copied afresh from its parent before
            // each one; the same holds for the Black replies below.
            CopyChild(black, root);
            TMove m = aWhite[i];
            if (!MakeWhiteMove(black, m)) continue;
            const int nBlack = GenerateBlackReplyList(black, aBlack);
            for (int j = 0; j < nBlack; ++j) {
                CopyChild(white, black);
                TMove r = aBlack[j];
                if (MakeBlackMove(white, r, 0) == MAKE_REFUSED) continue;
                Judge(white, 3);
                Judge(white, 5);
                // A fatal assertion inside Judge leaves only the lambda, so the failure has to be
                // looked up here to end the test.
                ASSERT_FALSE(HasFatalFailure()) << row.m_sId;
            }
        }
    }
    // These minimums keep the test from passing when few positions were read or hardly a line was
    // claimed. A node judged with 3 and with 5 plies counts twice.
    EXPECT_GT(nNodes, 1000);
    EXPECT_GT(nClaims, 10);
}

}  // namespace
}  // namespace tarnwick

namespace tarnwick {
namespace {

// Two flights still count as few, three do not. After Nd6 the rook holds e7 and the knight f7, so
// without the pawns the king has d7, d8 and f8; the pawn on d7 takes away one of them.
TEST(CheckReplyTests, DoubleCheckLeavingFewFlights) {
    struct TCase {
        const char* szWhat;
        const char* szFen;
        bool bFew;
    } const kCases[] = {
        {"Nd6 double check, the pawns leave d8 and f8 only", "4k3/3p1p2/8/8/4N3/8/8/K3R3 w - - 0 1", true},
        {"the same jumps leave three flights", "4k3/8/8/8/4N3/8/8/K3R3 w - - 0 1", false},
        {"White with only knights has no battery", "4k3/3p1p2/8/8/4N3/8/8/K3N3 w - - 0 1", false},
    };
    for (const TCase& c : kCases) {
        TNode n(c.szFen, 5, 9, 0);
        const TSnapshot before(n.m_node);
        EXPECT_EQ(HasDoubleCheckLeavingFewFlights(n.m_node), c.bFew) << c.szWhat;
        EXPECT_TRUE(before.Same(n.m_node)) << c.szWhat;
    }
}

}  // namespace
}  // namespace tarnwick
