#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <utility>

#include "core/attackers.h"
#include "core/attacks.h"
#include "tests/core/naive_reference.h"

namespace tarnwick {
namespace {

using namespace tarnwick::testing;

// Attacked by White when lines blocked only by White men other than pawns count as open.
bool NaiveThroughOwnPieces(const std::uint8_t* pBoard, int t) {
    for (int m = 0; m < 64; ++m) {
        const std::uint8_t c = pBoard[m];
        if (!IsColor(c, true)) continue;
        const int kind = c & 0x1F;
        if (kind == FIG_KING || kind == FIG_PAWN || kind == FIG_KNIGHT) {
            if (NaiveAttacks(pBoard, m, t)) return true;
            continue;
        }
        if (!Aligned(m, t)) continue;
        if (Diagonal(m, t) ? !(c & FIG_BISHOP) : !(c & FIG_ROOK)) continue;
        bool bOpen = true;
        for (int s = m + Step(m, t); s != t; s += Step(m, t))
            if (pBoard[s] && (!IsColor(pBoard[s], true) || pBoard[s] == WHITE_PAWN)) bOpen = false;
        if (bOpen) return true;
    }
    return false;
}

// White (or Black) can take on t legally with some man, en passant aside.
bool NaiveCanTake(const std::uint8_t* pBoard, int t, bool bWhite) {
    for (int m = 0; m < 64; ++m) {
        const std::uint8_t c = pBoard[m];
        if (!IsColor(c, bWhite) || !NaiveAttacks(pBoard, m, t) || m == t) continue;
        std::uint8_t aAfter[64];
        std::memcpy(aAfter, pBoard, 64);
        aAfter[t] = c;
        aAfter[m] = 0;
        const int k = KingOf(aAfter, bWhite);
        if (!NaiveAttackedBy(aAfter, k, !bWhite)) return true;
    }
    return false;
}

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
        const TChessboard before = b;
        const std::string fen = GetFENString(b, false);
        EXPECT_EQ(b.m_cWhiteKingCheck, NaiveSummary(b.m_board, b.WhiteKingSquare(), false)) << fen;
        EXPECT_EQ(b.m_cBlackKingCheck, NaiveSummary(b.m_board, b.BlackKingSquare(), true)) << fen;
        for (int t = 0; t < 64; ++t) {
            const int f = FileOf(t), r = RankOf(t);
            const bool bWhite = NaiveAttackedBy(b.m_board, t, true);
            ASSERT_EQ(IsAttackedByWhite(b, f, r), bWhite) << fen << " " << SquareName(t);
            ASSERT_EQ(IsAttackedByWhiteScan(b, f, r), bWhite) << fen << " " << SquareName(t);
            ASSERT_EQ(IsAttackedByBlack(b, f, r), NaiveAttackedBy(b.m_board, t, false)) << fen << " " << SquareName(t);
            ASSERT_EQ(IsAttackedByBlackExceptKing(b, f, r), NaiveAttackedBy(b.m_board, t, false, false)) << fen;
            ASSERT_EQ(IsAttackedByWhiteThroughOwnPieces(b, f, r), NaiveThroughOwnPieces(b.m_board, t))
                << fen << " " << SquareName(t);
            for (bool bSide : {true, false}) {
                std::uint8_t aPairs[128];
                std::uint64_t nPairs = 0;
                const std::uint8_t ucSummary = bSide ? FindWhiteAttackersOfSquare(b, f, r, aPairs, &nPairs)
                                                     : FindBlackAttackersOfSquare(b, f, r, aPairs, &nPairs);
                ASSERT_EQ(ucSummary, NaiveSummary(b.m_board, t, bSide)) << fen << " " << SquareName(t);
                std::set<int> listed, expected;
                for (std::uint64_t i = 0; i < nPairs; ++i) listed.insert(aPairs[2 * i] + 8 * aPairs[2 * i + 1]);
                for (int m = 0; m < 64; ++m)
                    if (IsColor(b.m_board[m], bSide) && !(b.m_board[m] & FIG_KING) && NaiveAttacks(b.m_board, m, t))
                        expected.insert(m);
                ASSERT_EQ(listed, expected) << fen << " " << SquareName(t);
                ASSERT_EQ(nPairs, expected.size());
                std::uint64_t nUntouched = 77;
                (void)(bSide ? FindWhiteAttackersOfSquare(b, f, r, nullptr, &nUntouched)
                             : FindBlackAttackersOfSquare(b, f, r, nullptr, &nUntouched));
                ASSERT_EQ(nUntouched, 77u);
            }
            // The man on a random square lifted for the test (the king is found by its square
            // bytes, not the board, so lifting it is not what this test is for).
            int nEmptied = (t * 37 + 11) % 64;
            if (b.m_board[nEmptied] == WHITE_KING) nEmptied = (nEmptied + 1) % 64;
            std::uint8_t aLifted[64];
            std::memcpy(aLifted, b.m_board, 64);
            aLifted[nEmptied] = 0;
            ASSERT_EQ(IsAttackedByWhiteWithSquareEmptied(b, f, r, nEmptied), NaiveAttackedBy(aLifted, t, true)) << fen;
        }
        // Taking a checker: the side in check, with its king excluded when it would stay attacked.
        if (b.IsBlackInCheck() && b.m_cBlackKingCheck != CHECK_DOUBLE) {
            const int c = b.m_cBlackKingCheck;
            EXPECT_EQ(CanBlackTakeChecker(b, FileOf(c), RankOf(c)), NaiveCanTake(b.m_board, c, false)) << fen;
        }
        if (b.IsWhiteInCheck() && b.m_cWhiteKingCheck != CHECK_DOUBLE) {
            const int c = b.m_cWhiteKingCheck;
            b.m_lastMove = MakeMove(c ^ 2, c ^ 1);  // a discovered check: the last mover is not the checker
            EXPECT_FALSE(CanWhiteCaptureChecker(b));
            b.m_lastMove = MakeMove(c ^ 2, c);
            EXPECT_EQ(CanWhiteCaptureChecker(b), NaiveCanTake(b.m_board, c, true)) << fen;
            b.m_lastMove = before.m_lastMove;
        }
        ASSERT_EQ(std::memcmp(&b, &before, sizeof(b)), 0) << "a test left the node changed: " << fen;
    }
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
