#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <vector>

#include "core/attackers.h"
#include "core/attacks.h"
#include "tests/core/reference_checks.h"

namespace tarnwick {
namespace {

using namespace tarnwick::testing;

std::vector<TChessboard> TestPositions() {
    std::vector<TChessboard> aNodes = RandomPositions(1500, 21);
    for (const char* fen : {"r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1",
                            "r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 w kq - 0 1",
                            "r4rk1/1pp1qppp/p1np1n2/2b1p1B1/2B1P1b1/P1NP1N2/1PP1QPPP/R4RK1 w - - 0 1",
                            "3qk3/3r4/3r4/2b5/1b6/Q7/8/R3K3 w - - 0 1"})
        aNodes.push_back(NodeFromFen(fen));
    return aNodes;
}

TEST(Attackers, ListsAgreeWithTheNaiveScan) {
    for (TChessboard& b : TestPositions()) ASSERT_EQ(CheckAttackers(b), "");
}

std::vector<int> Entries(const std::uint8_t* list, int n) { return std::vector<int>(list, list + n); }

TEST(Attackers, ScanOrderAndMarks) {
    std::uint8_t list[kAttackerListCapacity];
    // Rook a1 behind the queen a4, target a8.
    TChessboard b = NodeFromFen("7k/8/8/8/Q7/8/8/R6K w - - 0 1");
    EXPECT_EQ(Entries(list, ListWhiteAttackersXray(b, 0, 7, list)), (std::vector<int>{24, 0 + 128}));
    EXPECT_EQ(Entries(list, ListWhiteAttackers(b, 0, 7, list)), (std::vector<int>{24}));
    // Pawn e4 with a bishop c2 behind it, target f5.
    b = NodeFromFen("7k/8/8/8/4P3/8/2B5/7K w - - 0 1");
    EXPECT_EQ(Entries(list, ListWhiteAttackersXray(b, 5, 4, list)), (std::vector<int>{28, 10 + 128}));
    EXPECT_EQ(Entries(list, ListWhiteAttackers(b, 5, 4, list)), (std::vector<int>{28}));
    // Bishop d4 pinned by the rook d8 against the king d1: left out, or marked.
    b = NodeFromFen("3r3k/8/8/8/3B4/8/8/3K4 w - - 0 1");
    EXPECT_EQ(Entries(list, ListWhiteAttackers(b, 4, 4, list)), (std::vector<int>{}));
    EXPECT_EQ(Entries(list, ListWhiteAttackersPinMarked(b, 4, 4, list)), (std::vector<int>{27 + 64}));
    // A rook in the same pin captures along its file freely.
    b = NodeFromFen("3r3k/8/8/8/3R4/8/8/3K4 w - - 0 1");
    EXPECT_EQ(Entries(list, ListWhiteAttackers(b, 3, 6, list)), (std::vector<int>{27}));
    EXPECT_EQ(Entries(list, ListWhiteAttackersPinMarked(b, 3, 7, list)), (std::vector<int>{27}));
    // Two Black bishops c2 and b3 on the diagonal towards d1; the front one is pinned against its
    // king c1 by the rook c8: it is left out and the one behind it is listed as x-ray (after the
    // king, which stands next to d1).
    b = NodeFromFen("2R4K/8/8/8/8/1b6/2b5/2k5 b - - 0 1");
    EXPECT_EQ(Entries(list, ListBlackAttackersXrayUnpinned(b, 3, 0, list)), (std::vector<int>{2, 17 + 128}));
    // Knights by the scan come in ascending order: c3 before g3 for the target e4.
    b = NodeFromFen("4k3/8/8/8/8/2n3n1/8/4K3 b - - 0 1");
    EXPECT_EQ(Entries(list, ListBlackAttackers(b, 4, 3, list)), (std::vector<int>{18, 22}));
    // White's diagonal order: down-right before up-left; Black's: up-left first.
    b = NodeFromFen("k7/8/8/2B5/8/4B3/8/K7 w - - 0 1");
    EXPECT_EQ(Entries(list, ListWhiteAttackers(b, 3, 3, list)), (std::vector<int>{20, 34}));
    b = NodeFromFen("K7/8/8/2b5/8/4b3/8/k7 b - - 0 1");
    EXPECT_EQ(Entries(list, ListBlackAttackers(b, 3, 3, list)), (std::vector<int>{34, 20}));
    // The king is the first entry, even on a defended square.
    b = NodeFromFen("4k3/8/8/3r4/8/3PK3/8/8 w - - 0 1");
    EXPECT_EQ(Entries(list, ListWhiteAttackers(b, 3, 3, list)), (std::vector<int>{20}));
    std::uint8_t entry;
    EXPECT_TRUE(FindWhiteAttacker(b, 4, 3, &entry));
    EXPECT_EQ(entry, 20);
}

TEST(Attackers, Exchanges) {
    // A queen on d5 attacked by the pawn e4 and defended by the rook d8: 9 - 1 = 8.
    TChessboard b = NodeFromFen("3r3k/8/8/3q4/4P3/8/8/7K w - - 0 1");
    TExchangeLists x;
    x.m_pBoard = b.m_board;
    x.m_nAttacking = ListWhiteAttackersXray(b, 3, 4, x.m_attacking);
    x.m_nDefending = ListBlackAttackersXray(b, 3, 4, x.m_defending);
    EXPECT_EQ(x.EvaluateCapture(9), 8u);
    // Attacked by the pawn and the rook d1, defended by the knight c7: 9.
    b = NodeFromFen("7k/2n5/8/3q4/4P3/8/8/3R3K w - - 0 1");
    x = TExchangeLists{};
    x.m_pBoard = b.m_board;
    x.m_nAttacking = ListWhiteAttackersXray(b, 3, 4, x.m_attacking);
    x.m_nDefending = ListBlackAttackersXray(b, 3, 4, x.m_defending);
    EXPECT_EQ(x.EvaluateCapture(9), 9u);
    // Undefended: its value; only the attacking king against a defender: 0.
    b = NodeFromFen("7k/8/8/3q4/4P3/8/8/7K w - - 0 1");
    x = TExchangeLists{};
    x.m_pBoard = b.m_board;
    x.m_nAttacking = ListWhiteAttackersXray(b, 3, 4, x.m_attacking);
    x.m_nDefending = ListBlackAttackersXray(b, 3, 4, x.m_defending);
    EXPECT_EQ(x.EvaluateCapture(9), 9u);
    b = NodeFromFen("3r3k/8/8/3q4/4K3/8/8/8 w - - 0 1");
    x = TExchangeLists{};
    x.m_pBoard = b.m_board;
    x.m_nAttacking = ListWhiteAttackersXray(b, 3, 4, x.m_attacking);
    x.m_nDefending = ListBlackAttackersXray(b, 3, 4, x.m_defending);
    EXPECT_EQ(x.EvaluateCapture(9), 0u);

    // The king may recapture only when nothing attacks any more.
    x = TExchangeLists{};
    x.m_pBoard = b.m_board;  // e4 holds the White king
    x.m_defending[0] = 28;
    x.m_nDefending = 1;
    x.m_attacking[0] = 59;
    x.m_nAttacking = 1;
    EXPECT_EQ(x.TakeCheapestDefender(), 0u);
    x.m_nAttacking = 0;
    EXPECT_EQ(x.TakeCheapestDefender(), 10u);
    EXPECT_EQ(x.m_nDefending, 0);

    // Least valuable: the earlier of equal values wins; marked entries only give 255.
    b = NodeFromFen("7k/8/8/8/8/2NB4/8/7K w - - 0 1");
    const std::uint8_t knightFirst[] = {18, 19};
    EXPECT_EQ(PickLeastValuablePiece(b.m_board, 2, knightFirst), 18);
    const std::uint8_t marked[] = {18 + 64, 19 + 128};
    EXPECT_EQ(PickLeastValuablePiece(b.m_board, 2, marked), 255);
    EXPECT_EQ(PickLeastValuablePiece(b.m_board, 0, marked), 255);
    EXPECT_TRUE(HasListedPieceBelowValue(b.m_board, 2, knightFirst, 4));
    EXPECT_FALSE(HasListedPieceBelowValue(b.m_board, 2, knightFirst, 3));
    EXPECT_FALSE(HasListedPieceBelowValue(b.m_board, 2, marked, 9));
}

TEST(Attackers, PawnAndCaptureHelpers) {
    // Only the undefended pawn c5 can take on d4.
    TChessboard b = NodeFromFen("7k/8/8/2p5/3N4/8/8/7K w - - 0 1");
    EXPECT_EQ(FindLoneUndefendedBlackPawnAttacker(b, 27), 34);
    b = NodeFromFen("7k/8/1p6/2p5/3N4/8/8/7K w - - 0 1");  // b6 defends it
    EXPECT_EQ(FindLoneUndefendedBlackPawnAttacker(b, 27), 0);

    // The rook d1 alone guards the knight d4, which the bishop b6 attacks; Black takes the rook.
    TChessboard parent = NodeFromFen("k5K1/8/1b6/8/3N4/8/8/3R3r b - - 0 1");
    TChessboard child = parent;
    child.m_pParent = &parent;
    child.m_board[7] = 0;
    child.m_board[3] = BLACK_ROOK;
    child.m_lastMove = MakeMove(7, 3);
    child.m_nMoves = 3;
    EXPECT_EQ(EvaluateLastBlackCapture(child), 27);
    EXPECT_EQ(FindWhiteManLeftUnguarded(parent, 3), 27);

    std::uint8_t list[16];
    b = NodeFromFen("7k/8/8/8/3N4/8/4P3/R2RK3 w - - 0 1");
    // The White men the rook d1 protects: a1 (rank left), e1 (rank right), d4 (file up).
    const int n = ListWhiteMenAttackedFrom(b, 3, list);
    EXPECT_EQ(Entries(list, n), (std::vector<int>{0, 4, 27}));
}

}  // namespace
}  // namespace tarnwick
