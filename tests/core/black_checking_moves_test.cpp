/*
 * Tests the generator of Black's checking moves against fixed move lists, one en passant line and
 * the legal moves of an oracle. The first two go through ListText, which runs the generator,
 * asserts that the node kept its bytes and returns the moves as text. The tree test calls the
 * generator itself, since it must play each listed move on a copy of the node and look at the
 * White king afterwards.
 */
#include "core/black_checking_moves.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <utility>
#include <vector>

#include "core/checking_moves.h"
#include "core/fen.h"
#include "core/make_move.h"
#include "core/movegen.h"
#include "tests/core/mate_test_oracle.h"

namespace tarnwick {
namespace {

using namespace testing_oracle;

// The copy is taken before the call, so any byte the generator writes and does not restore shows
// up. EXPECT rather than ASSERT lets the text come back even then, and the caller's comparison
// still runs.
std::string ListText(TChessboard& b) {
    TMove a[kCheckingMovesCapacity];
    const TChessboard before = b;
    const int n = GenerateBlackMovesWithTests(b, a);
    EXPECT_TRUE(SameBytes(before, b)) << "the generator changed the node";
    return MovesText(a, n);
}

// Each row a Black-to-move position and the exact list: men in square order, each man's direct
// checks before its discovered ones; a move that checks both ways is listed once, as a direct one.
TEST(BlackCheckingMoves, ListTable) {
    struct TRow {
        const char* m_szName;
        const char* m_szFen;
        const char* m_szExpected;
    };
    // The texts are compared whole, so order and repeats count. In the first row e5f3 and e5d3
    // attack e1 themselves and lead; the other six jumps only open the e-file for the rook on e8.
    // In the castling rows a pawn on f3 removes both e8g8 and h8f8, leaving h8h1.
    const TRow kRows[] = {
        {"knight between the king and a rook: the checking jumps, then the others", "4r2k/8/8/4n3/8/8/8/4K3 b - -",
         "e5f3 e5d3 e5d7 e5c4 e5c6 e5f7 e5g4 e5g6"},
        {"rook on the king's diagonal masking a queen: its direct checks, then all its moves",
         "7k/8/8/4q3/8/2r5/8/K7 b - -",
         "c3c1 c3a3 c3c4 c3c5 c3c6 c3c7 c3c8 c3c2 c3d3 c3e3 c3f3 c3g3 c3h3 c3b3 e5a5 e5e1"},
        {"bishop between the king and a queen on a rank: all its moves", "8/8/8/8/8/8/7k/K2b2q1 b - -",
         "d1e2 d1f3 d1g4 d1h5 d1c2 d1b3 d1a4 g1d4 g1a7 g1g7"},
        {"short castling checks along a free f-file", "4k2r/8/8/8/8/8/8/5K2 b k -", "e8g8 h8h1 h8f8"},
        {"short castling not listed with the f-file blocked", "4k2r/8/8/8/8/5p2/8/5K2 b k -", "h8h1"},
        {"short castling not listed with the White king off the f-file", "4k2r/8/8/8/8/8/8/6K1 b k -", "h8h1 h8g8"},
        {"long castling checks along the d-file", "r3k3/8/8/8/8/8/8/3K4 b q -", "a8a1 a8d8 e8c8"},
        {"pawn on the king's file masking a rook: captures only", "4r2k/8/8/4p3/3P1P2/8/8/4K3 b - -",
         "e5d4 e5f4"},
        {"pawn on a diagonal masking a bishop: push, and the capture off the diagonal", "7k/8/8/2b5/3p4/2P5/8/6K1 b - -",
         "d4d3 d4c3"},
        {"pawn pushes and double step that check", "7k/3p4/8/8/4K3/8/8/8 b - -", "d7d5"},
        {"pawn capture that checks", "7k/8/8/8/8/3p4/2R5/1K6 b - -", "d3c2"},
        {"promotions that check: rook line, knight jump", "7k/8/8/8/8/8/2p5/K7 b - -", "c2c1q c2c1r"},
        {"promotion to a knight jumping to the king", "7k/8/8/8/8/3K4/2p5/8 b - -", "c2c1n"},
        {"bishop off the king's colour gives no direct check", "7k/8/8/8/8/8/8/K6b b - -", ""},
        {"queen: every square of its rays that sees the king", "7k/8/8/8/8/8/6q1/K7 b - -",
         "g2f1 g2b2 g2a2 g2a8 g2g1 g2g7 g2h1"},
    };
    for (const TRow& row : kRows) {
        SCOPED_TRACE(row.m_szName);
        TChessboard b = FromFen(row.m_szFen, 10);
        EXPECT_EQ(ListText(b), row.m_szExpected);
    }
}

// En passant that uncovers a rook through both pawns' squares on the fourth rank.
TEST(BlackCheckingMoves, EnPassantOpeningTheRank) {
    // After e2e4 the d4 and e4 pawns stand between the rook on a4 and the king on g4. Capturing
    // d4e3 takes both off the rank, so the rook checks although the pawn on e3 does not. The FEN
    // names no en passant square: the right has to come from the double step played on a child
    // linked to its parent.
    TChessboard root = FromFen("7k/8/8/8/r2p2K1/8/4P3/8 w - -", 7);
    TChessboard child = root;
    child.m_pParent = &root;
    TMove m = MakeMove(SquareOf(4, 1), SquareOf(4, 3));
    ASSERT_TRUE(MakeWhiteMove(child, m));
    const std::string s = ListText(child);
    EXPECT_NE(s.find("d4e3"), std::string::npos) << s;
}

// Over perft trees and the peer problems: every listed move that the make-move accepts checks the
// White king, and every legal Black move that checks is listed.
TEST(BlackCheckingMoves, EqualsChecksAmongAllLegalMoves) {
    std::vector<std::pair<std::string, int>> roots = {
        {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -", 4},
        {"r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq -", 2},
        {"8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - -", 4},
        {"r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 w kq -", 2},
        {"rnbq1k1r/pp1Pbppp/2p5/8/2B5/8/PPP1NnPP/RNBQK2R w KQ -", 2},
    };
    for (const auto& sFen : PeerFens()) roots.emplace_back(sFen, 2);
    int nNodes = 0;
    for (const auto& [sFen, nDepth] : roots) {
        TChessboard root = FromFen(sFen, 11);
        WalkTree(root, nDepth, [&](TChessboard& b) {
            // Only nodes with Black to move and not in check are compared; the others are walked
            // through but not counted.
            if (b.WhiteToMove() || b.IsBlackInCheck()) return;
            ++nNodes;
            TMove a[kCheckingMovesCapacity];
            const int n = GenerateBlackMovesWithTests(b, a);
            std::set<std::string> listed;
            for (int i = 0; i < n; ++i) {
                // Inserted before the legality test, so the set may hold moves that the make-move
                // refuses. That does no harm below, where the set is only asked whether it
                // contains each legal check.
                listed.insert(MoveText(a[i]));
                TChessboard c = b;
                c.m_pParent = &b;
                TMove m = a[i];
                // A listed move may be illegal; it is skipped, and only moves that can be played
                // must give check.
                if (MakeBlackMove(c, m, 0) != MAKE_DONE) continue;
                ASSERT_TRUE(c.IsWhiteInCheck()) << MoveText(a[i]) << " gives no check, " << GetFENString(b, false);
            }
            for (auto& l : LegalMoves(b)) {
                if (!l.m_child.IsWhiteInCheck()) continue;
                ASSERT_TRUE(listed.count(MoveText(l.m_move)))
                    << "missing check " << MoveText(l.m_move) << " in " << GetFENString(b, false);
            }
        });
    }
    // Guards against an empty pass: the early return above could otherwise skip every node
    // unnoticed.
    EXPECT_GT(nNodes, 2000);
}

}  // namespace
}  // namespace tarnwick
