// Material given away by a White piece move and what pays for it: the winnable-man rank, the
// guards below a file, trapped White pieces, the recapture test and the whole evaluation the
// trial runs, which must leave the node and the child as they were.
#include "engine/ordering/trial/non_pawn_trial_move.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/make_move.h"
#include "core/movegen.h"
#include "engine/state/search_thread_data.h"
#include "tests/core/mate_test_oracle.h"
#include "tests/support/fen_root.h"

namespace tarnwick {
namespace {

using namespace testing_oracle;

// Turns a square name into the board index, a1 = 0 to h8 = 63, file first: "c4" gives 2 + 8 * 3 =
// 26. The name must be a lower-case letter and a digit, as nothing is checked.
[[nodiscard]] int Sq(const char* sz) { return (sz[0] - 'a') + 8 * (sz[1] - '1'); }

// Plays the move into a child and asks there whether Black can win the man that moved. The answer
// is 0 for no, otherwise a rank that grows with the man: 3 for the rook on c4, 4 for the queen on
// c3. The knight on c4, covered by the b3 pawn against a rook, gives 0, while the queen on c3
// counts as winnable although the c1 rook defends her, because a bishop attacks her.
TEST(NonPawnTrialMove, WinnableMoverRank) {
    const struct {
        const char* szWhat;
        const char* szFen;
        const char* szFrom;
        const char* szTo;
        int nRank;
    } aCases[] = {
        {"a rook onto a pawn-guarded square", "7k/8/8/3p4/8/8/8/K1R5 w - - 0 1", "c1", "c4", 3},
        {"a knight defended by a pawn, attacked by a rook", "2r4k/8/8/8/8/1P6/8/K5N1 w - - 0 1", "g1", "c4", 0},
        {"a queen defended once, attacked by a bishop", "7k/8/5b2/8/8/8/8/K1RQ4 w - - 0 1", "d1", "c3", 4},
        {"the only attacker is pinned", "4k3/8/8/4n3/8/8/8/K3R1B1 w - - 0 1", "g1", "d3", 0},
        {"a bishop nobody attacks", "7k/8/8/8/8/8/8/K5B1 w - - 0 1", "g1", "d4", 0},
    };
    for (const auto& c : aCases) {
        TFenRoot root(c.szFen, 5);
        TChessboard& child = PrepareChild(*root.m_pNode);
        // MakeMove only joins two squares and does not consult the generator. The rows rely on
        // that: g1 to c4 is no knight's move, but the case just needs the knight standing on c4.
        TMove m = MakeMove(Sq(c.szFrom), Sq(c.szTo));
        ASSERT_TRUE(MakeWhiteMove(child, m)) << c.szWhat;
        EXPECT_EQ(WinnableMoverRank(child), c.nRank) << c.szWhat;
        // The square of the winnable man is left in the thread's search data, not in the board;
        // 255 means that there is none, since 0 is a real square (a1).
        EXPECT_EQ(ThreadState(child).m_ucWinnableSquare, c.nRank ? Sq(c.szTo) : 255) << c.szWhat;
    }
}

// The answer covers more than White men standing on the file. With Black pawns on h4 and e3 the h1
// knight has neither g3 nor f2 and h3 is not free; take the e3 pawn away and f2 opens for the
// knight, so the same square counts as free.
TEST(NonPawnTrialMove, FileBelowFreeOfWhiteGuards) {
    const struct {
        const char* szWhat;
        const char* szFen;
        const char* szSquare;
        bool bFree;
    } aCases[] = {
        {"first rank next to the White king", "7k/8/8/8/8/8/8/K7 w - - 0 1", "b1", false},
        {"first rank two steps from the White king", "7k/8/8/8/8/8/8/K7 w - - 0 1", "c1", true},
        {"nothing below", "7k/8/8/8/8/8/8/K7 w - - 0 1", "e4", true},
        {"a White pawn on a neighbouring file below", "7k/8/8/8/8/8/3P4/K7 w - - 0 1", "e4", false},
        {"a trapped knight on the file", "7k/8/8/8/7p/4p3/8/K6N w - - 0 1", "h3", false},
        {"the same knight free to move", "7k/8/8/8/7p/8/8/K6N w - - 0 1", "h3", true},
        {"a Black man on the file pinned to its king", "8/8/k7/8/8/8/4n3/K4B2 w - - 0 1", "e4", false},
    };
    for (const auto& c : aCases) {
        // No child is prepared and no thread data is read here, so a bare board is enough, without
        // the root that the move tests set up.
        TChessboard b = FromFen(c.szFen, 7);
        const TChessboard before = b;
        EXPECT_EQ(IsFileBelowFreeOfWhiteGuards(b, FileOf(Sq(c.szSquare)), RankOf(Sq(c.szSquare))), c.bFree) << c.szWhat;
        EXPECT_TRUE(SameBytes(before, b)) << c.szWhat;
    }
}

// The function returns the number of trapped pieces and writes their squares from a[0] on. Here
// the h1 knight is the one listed, its squares g3 and f2 being covered by the pawns on h4 and e3,
// while the e1 rook can move. Without the pawns the count is 0.
TEST(NonPawnTrialMove, TrappedWhitePieces) {
    TChessboard b = FromFen("7k/8/8/8/7p/4p3/8/K3R2N w - - 0 1", 7);
    std::uint8_t a[16] = {};
    EXPECT_EQ(ListTrappedWhitePieces(b, a), 1);
    EXPECT_EQ(a[0], Sq("h1"));
    // A null list asks for the count alone and must give the same number.
    EXPECT_EQ(ListTrappedWhitePieces(b, nullptr), 1);
    TChessboard free = FromFen("7k/8/8/8/8/8/8/K3R2N w - - 0 1", 7);
    EXPECT_EQ(ListTrappedWhitePieces(free, nullptr), 0);
}

// The rows change one thing at a time around the same exchange. In the first, White keeps queen,
// rook, bishop and knight after the bishop falls on g6 and the recapture counts as answered;
// without the a1 knight three officers are left beside the king and it does not. A Black knight on
// b8 that can still move also turns the answer to false.
TEST(NonPawnTrialMove, RecaptureAnswered) {
    // White plays Bd3-g6; Black's only way onto g6 is hxg6, and Qxg6 takes back.
    const struct {
        const char* szWhat;
        const char* szFen;
        bool bAnswered;
    } aCases[] = {
        {"the recapture leaves Black no piece that moves", "7k/R5pp/8/8/8/3B4/1B6/N1K3Q1 w - - 0 1", true},
        {"a Black knight can still move afterwards", "1n5k/R5pp/8/8/8/3B4/1B6/N1K3Q1 w - - 0 1", false},
        {"two Black pieces can move already", "nn5k/R5pp/8/8/8/3B4/1B6/N1K3Q1 w - - 0 1", false},
        {"too few White officers once the bishop is gone", "7k/R5pp/8/8/8/3B4/1B6/2K3Q1 w - - 0 1", false},
    };
    for (const auto& c : aCases) {
        TFenRoot root(c.szFen, 5);
        TChessboard& child = PrepareChild(*root.m_pNode);
        TMove m = MakeMove(Sq("d3"), Sq("g6"));
        ASSERT_TRUE(MakeWhiteMove(child, m)) << c.szWhat;
        const TChessboard before = child;
        EXPECT_EQ(IsRecaptureAnswered(child, Sq("g6")), c.bAnswered) << c.szWhat;
        EXPECT_TRUE(SameBytes(before, child)) << c.szWhat;
    }
}

// The two verdicts are separate: the last row reports compensation without any material loss. Rows
// two and three differ only in one Black rook, on b7 or on e7. On e7 it stands close enough to the
// h8 king to take the compensation for the queen on c3 away, while the loss itself stays.
TEST(NonPawnTrialMove, Evaluation) {
    const struct {
        const char* szWhat;
        const char* szFen;
        const char* szFrom;
        const char* szTo;
        bool bLoss;
        bool bCompensated;
    } aCases[] = {
        {"a piece Black cannot win", "7k/8/8/8/8/8/8/K5B1 w - - 0 1", "g1", "d4", false, false},
        {"a far queen sacrifice, its one taker near a king with one officer about",
         "q6k/rr4pp/5b2/8/8/8/3Q1PPP/RBB3K1 w - - 0 1", "d2", "c3", true, true},
        {"the same with a second Black officer near the king", "q6k/r3r1pp/5b2/8/8/8/3Q1PPP/RBB3K1 w - - 0 1", "d2",
         "c3", true, false},
        {"a capture next to the king whose recapture meets a safe check", "R5nk/6pp/8/8/8/N7/2B5/1K1QR3 w - - 0 1",
         "a8", "g8", false, true},
    };
    for (const auto& c : aCases) {
        TFenRoot root(c.szFen, 5);
        TChessboard& node = *root.m_pNode;
        TChessboard& child = PrepareChild(node);
        TMove m = MakeMove(Sq(c.szFrom), Sq(c.szTo));
        ASSERT_TRUE(MakeWhiteMove(child, m)) << c.szWhat;
        // Both copies are taken after PrepareChild and MakeWhiteMove, so that a difference found
        // below can come only from the evaluation.
        const TChessboard nodeBefore = node, childBefore = child;
        TWhiteMoveTrialRecord record(m);
        EvaluateNonPawnTrialMove(node, record, child);
        EXPECT_EQ(bool(record.m_bMaterialLoss), c.bLoss) << c.szWhat;
        EXPECT_EQ(bool(record.m_bLossCompensated), c.bCompensated) << c.szWhat;
        EXPECT_TRUE(SameBytes(nodeBefore, node)) << c.szWhat;
        EXPECT_TRUE(SameBytes(childBefore, child)) << c.szWhat;
    }
}

// Every White piece move of the peer problems (and a few crowded positions): the evaluation
// leaves the node and the child byte-identical, and a winnable mover is always a White man.
TEST(NonPawnTrialMove, LeavesNodeAndChildAsTheyWere) {
    std::vector<std::string> fens = {
        "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1",
        "rnbq1k1r/pp1Pbppp/2p5/8/2B5/8/PPP1NnPP/RNBQK2R w KQ - 0 1",
        "k7/7r/8/8/8/1q6/5p2/KQ5R w - - 0 1",
    };
    const std::vector<std::string> peers = PeerFens();
    // Every fourth peer position keeps the run short while still adding to the crowded positions
    // above.
    for (std::size_t i = 0; i < peers.size(); i += 4) fens.push_back(peers[i]);
    int nMoves = 0;
    for (const std::string& sFen : fens) {
        TFenRoot root(sFen, 5);
        TChessboard& node = *root.m_pNode;
        TMove a[kMaxMovesPerNode];
        const int n = GenerateWhiteMoveList(node, a);
        for (int i = 0; i < n; ++i) {
            // Pawn moves are left out because the evaluation under test is the one for pieces;
            // king moves stay in.
            if (node.m_board[a[i].m_from] == WHITE_PAWN) continue;
            // The child is prepared anew for each candidate, since the move before it has changed
            // that board.
            TChessboard& child = PrepareChild(node);
            TMove m = a[i];
            // The list may hold moves that MakeWhiteMove refuses; these are neither evaluated nor
            // counted.
            if (!MakeWhiteMove(child, m)) continue;
            const TChessboard nodeBefore = node, childBefore = child;
            TWhiteMoveTrialRecord record(m);
            EvaluateNonPawnTrialMove(node, record, child);
            ASSERT_TRUE(SameBytes(nodeBefore, node)) << MoveText(m) << " in " << sFen;
            ASSERT_TRUE(SameBytes(childBefore, child)) << MoveText(m) << " in " << sFen;
            const std::uint8_t w = ThreadState(child).m_ucWinnableSquare;
            // The value 255 has to be sorted out first, as it would index far beyond the 64
            // squares.
            if (w != 255) {
                EXPECT_TRUE(IsWhiteMan(child.m_board[w])) << MoveText(m) << " in " << sFen;
            }
            ++nMoves;
        }
    }
    // Guards against a run that passes because hardly any move reached the evaluation.
    EXPECT_GT(nMoves, 500);
}

}  // namespace
}  // namespace tarnwick
