#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <utility>

#include "core/attackers.h"
#include "core/attacks.h"
#include "tests/core/reference_checks.h"

namespace tarnwick {
namespace {

using namespace tarnwick::testing;

std::vector<TChessboard> TestPositions() {
    std::vector<TChessboard> aNodes = RandomPositions(1500, 7);
    for (const char* fen : {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1",
                            "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1",
                            "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1",
                            "r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 w kq - 0 1",
                            "rnbq1k1r/pp1Pbppp/2p5/8/2B5/8/PPP1NnPP/RNBQK2R w KQ - 0 1",
                            "r4rk1/1pp1qppp/p1np1n2/2b1p1B1/2B1P1b1/P1NP1N2/1PP1QPPP/R4RK1 w - - 0 1"})
        aNodes.push_back(NodeFromFen(fen));
    return aNodes;
}

TEST(Attacks, AgreeWithTheNaiveScanOnEveryPositionAndSquare) {
    for (TChessboard& b : TestPositions()) {
        ASSERT_EQ(CheckDerivedFields(b), "");
        ASSERT_EQ(CheckAttacks(b), "");
    }
}

// The set form answers every square of a set as the square test does: on the cached path, on the
// scanning path (cache off), with the Black king lifted as the flight tests lift it, and for sets
// of one square, a king's field and the whole board.
TEST(Attacks, WhiteAttacksAmongAgreesWithTheSquareTest) {
    int nAttacked = 0, nFree = 0;
    for (TChessboard& b : TestPositions()) {
        for (int nForm = 0; nForm < 3; ++nForm) {
            TChessboard node = b;
            if (nForm == 1) node.m_bWhitePieceSquaresValid = 0;
            if (nForm == 2) node.m_board[node.BlackKingSquare()] = EMPTY;
            std::uint64_t uExpected = 0;
            for (int s = 0; s < 64; ++s)
                if (IsAttackedByWhite(node, FileOf(s), RankOf(s))) uExpected |= std::uint64_t(1) << s;
            ASSERT_EQ(WhiteAttacksAmong(node, ~std::uint64_t(0)), uExpected) << nForm;
            for (int s = 0; s < 64; ++s) {
                const std::uint64_t uSquare = std::uint64_t(1) << s, uField = detail::kSetKingRing[std::size_t(s)];
                ASSERT_EQ(WhiteAttacksAmong(node, uSquare), uExpected & uSquare) << nForm << " square " << s;
                ASSERT_EQ(WhiteAttacksAmong(node, uField), uExpected & uField) << nForm << " field of " << s;
                ((uExpected & uSquare) ? nAttacked : nFree) += 1;
            }
            ASSERT_EQ(WhiteAttacksAmong(node, 0), 0u);
        }
    }
    EXPECT_GT(nAttacked, 50000);
    EXPECT_GT(nFree, 50000);
}

TEST(Attacks, EdgeCases) {
    // The White king covers its own square and its neighbours on an otherwise empty board.
    TChessboard b = NodeFromFen("7k/8/8/8/8/8/8/K7 w - - 0 1");
    EXPECT_TRUE(IsAttackedByWhite(b, 0, 0));
    EXPECT_TRUE(IsAttackedByWhite(b, 1, 1));
    EXPECT_FALSE(IsAttackedByWhite(b, 2, 0));
    EXPECT_FALSE(IsAttackedByBlackExceptKing(b, 6, 6));
    EXPECT_TRUE(IsAttackedByBlack(b, 6, 6));

    // A rook on h1 does not reach a2 by wrapping; a cached slider on the square itself is no attacker.
    b = NodeFromFen("7k/8/8/8/8/8/4K3/7R w - - 0 1");
    ASSERT_TRUE(b.m_bWhitePieceSquaresValid);
    EXPECT_TRUE(IsAttackedByWhite(b, 0, 0));
    EXPECT_FALSE(IsAttackedByWhite(b, 0, 1));
    EXPECT_FALSE(IsAttackedByWhite(b, 7, 0));
    EXPECT_TRUE(IsAttackedByWhite(b, 7, 6));

    // Only the White king attacks e2: the summary is the king's square and nothing is listed.
    b = NodeFromFen("4k3/8/8/8/8/8/8/4K3 w - - 0 1");
    std::uint8_t aPairs[16];
    std::uint64_t nPairs = 0;
    EXPECT_EQ(FindWhiteAttackersOfSquare(b, 4, 1, aPairs, &nPairs), 4);
    EXPECT_EQ(nPairs, 0u);
    // A White pawn on d2 alone covers e3; with the king on f2 as well the summary is 64 and
    // only the pawn is listed.
    b = NodeFromFen("4k3/8/8/8/8/8/3P4/4K3 w - - 0 1");
    nPairs = 0;
    EXPECT_EQ(FindWhiteAttackersOfSquare(b, 4, 2, aPairs, &nPairs), 3 + 8 * 1);
    b = NodeFromFen("4k3/8/8/8/8/8/3P1K2/8 w - - 0 1");
    nPairs = 0;
    EXPECT_EQ(FindWhiteAttackersOfSquare(b, 4, 2, aPairs, &nPairs), CHECK_DOUBLE);
    ASSERT_EQ(nPairs, 1u);
    EXPECT_EQ(aPairs[0], 3);
    EXPECT_EQ(aPairs[1], 1);
}

TEST(Attacks, TakingTheChecker) {
    // Black king e8, White queen d8 giving check next to it, a White rook on h8 behind the king
    // along the rank: the king may not take.
    TChessboard b = NodeFromFen("3Qk2R/8/8/8/8/8/8/4K3 b - - 0 1");
    ASSERT_TRUE(b.IsBlackInCheck());
    EXPECT_FALSE(CanBlackTakeChecker(b, 3, 7));
    b = NodeFromFen("3Qk3/8/8/8/8/8/8/4K3 b - - 0 1");
    EXPECT_TRUE(CanBlackTakeChecker(b, 3, 7));

    // A discovered check is not answered by taking the slider.
    TChessboard root = NodeFromFen("4k3/8/8/8/4r3/8/4n3/R3K3 b - - 0 1");
    TChessboard child = root;
    child.m_pParent = &root;
    child.m_board[12] = 0;
    child.m_board[2] = BLACK_KNIGHT;  // Ne2-c1: discovered check by the rook on e4
    child.m_lastMove = MakeMove(12, 2);
    child.m_nMoves = 3;
    ASSERT_TRUE(child.InitFromBoard(false));
    ASSERT_EQ(child.m_cWhiteKingCheck, 28);
    EXPECT_FALSE(CanWhiteCaptureChecker(child));
}

TEST(Attacks, CaptureOnASquareWithEnPassant) {
    // Black has just played d7-d5 next to the White pawn on e5; the capture e5:d6 wins the pawn.
    TChessboard root = NodeFromFen("4k3/3p4/8/4P3/8/8/8/4K3 b - - 0 1");
    TChessboard child = root;
    child.m_pParent = &root;
    child.m_board[51] = 0;
    child.m_board[35] = BLACK_PAWN;
    child.m_lastMove = MakeMove(51, 35);
    child.m_nMoves = 3;
    ASSERT_TRUE(child.InitFromBoard(false));
    EXPECT_TRUE(CanWhiteCaptureOn(child, 3, 4));
    std::uint8_t aBuffer[kAttackerListCapacity + 3];
    EXPECT_TRUE(FindWhiteCaptureOn(child, 3, 4, aBuffer));
    EXPECT_EQ(aBuffer[0], 36);

    // The same capture would expose the White king on a5 to the rook on h5 along the fifth rank.
    root = NodeFromFen("4k3/3p4/8/K3P2r/8/8/8/8 b - - 0 1");
    child = root;
    child.m_pParent = &root;
    child.m_board[51] = 0;
    child.m_board[35] = BLACK_PAWN;
    child.m_lastMove = MakeMove(51, 35);
    child.m_nMoves = 3;
    ASSERT_TRUE(child.InitFromBoard(false));
    EXPECT_FALSE(CanWhiteCaptureOn(child, 3, 4));
    EXPECT_FALSE(FindWhiteCaptureOn(child, 3, 4, aBuffer));
}

TEST(Attacks, CaptureThatUncoversCheck) {
    // The White knight on e4 takes the defended pawn on d6 and uncovers the rook on e1's check.
    TChessboard b = NodeFromFen("4k3/2p5/3p4/8/4N3/8/8/K3R3 w - - 0 1");
    EXPECT_TRUE(CanWhiteCaptureOn(b, 3, 5));
    std::uint8_t aBuffer[kAttackerListCapacity + 3];
    EXPECT_TRUE(FindWhiteCaptureOn(b, 3, 5, aBuffer));
    EXPECT_EQ(aBuffer[0], 28);
    // Without the rook the pawn on c7 takes back.
    b = NodeFromFen("4k3/2p5/3p4/8/4N3/8/8/K7 w - - 0 1");
    EXPECT_FALSE(CanWhiteCaptureOn(b, 3, 5));
    EXPECT_FALSE(FindWhiteCaptureOn(b, 3, 5, aBuffer));
}

}  // namespace
}  // namespace tarnwick
