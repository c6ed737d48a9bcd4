// The threat-ordered scoring of White's moves only orders: the count it returns is the number of
// moves White's make-move accepts, and every such move stays among the first entries. A probe
// that trusted a shortened list would take a defence against fewer moves for a plain-chess one.
#include "engine/search/node/node_scoring.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "core/make_move.h"
#include "core/movegen.h"
#include "tests/core/mate_test_oracle.h"

namespace tarnwick {
namespace {

using namespace testing_oracle;

TEST(WhiteMoveScores, KeepEveryMoveTheMakeMoveAccepts) {
    struct TCase {
        const char* szWhat;
        const char* szFen;
        int nPerft;  // legal moves of the position (published move-generator counts), -1: not checked
    } const kCases[] = {
        {"many captures, castling both ways", "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1",
         48},
        {"rook and pawns on the king's rank", "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1", 14},
        {"in check, pieces pinned", "r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 w kq - 0 1", 6},
        {"promotions by capture", "rnbq1k1r/pp1Pbppp/2p5/8/2B5/8/PPP1NnPP/RNBQK2R w KQ - 1 8", 44},
        {"a pinned bishop", "4r2k/8/8/8/8/8/4B3/4K3 w - - 0 1", -1},
        {"checkmated: nothing is kept", "6k1/8/8/8/8/8/6PP/r6K w - - 0 1", 0},
        {"stalemated", "7k/8/8/8/8/8/2q5/K7 w - - 0 1", 0},
        {"a Black pawn about to queen", "8/8/8/8/8/8/5p2/K5kR w - - 0 1", -1},
    };
    for (const TCase& c : kCases) {
        TChessboard b = FromFen(c.szFen, 5);
        TMove a[kMaxMovesPerNode];
        std::uint8_t n = 0;
        for (int s = 0; s < 64; ++s)
            if (IsWhiteMan(b.m_board[s])) n += GenerateWhiteManMoves(b, s, a + n);
        std::vector<std::string> accepted;
        for (std::uint8_t i = 0; i < n; ++i) {
            TChessboard child = b;
            child.m_pParent = &b;
            TMove m = a[i];
            if (MakeWhiteMove(child, m)) accepted.push_back(MoveText(a[i]));
        }
        if (c.nPerft >= 0) {
            EXPECT_EQ(int(accepted.size()), c.nPerft) << c.szWhat;
        }

        const TChessboard before = b;
        const std::uint8_t nKept = ScoreAndSortWhiteMoves(b, n, a);
        EXPECT_TRUE(SameBytes(before, b)) << c.szWhat;
        ASSERT_EQ(nKept, accepted.size()) << c.szWhat;
        std::vector<std::string> kept;
        for (std::uint8_t i = 0; i < nKept; ++i) kept.push_back(MoveText(a[i]));
        std::sort(kept.begin(), kept.end());
        std::sort(accepted.begin(), accepted.end());
        EXPECT_EQ(kept, accepted) << c.szWhat;
    }
}

}  // namespace
}  // namespace tarnwick
