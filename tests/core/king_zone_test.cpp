// Counters and collectors around the Black king: the deciding cases, and the counts compared with
// naive scans over perft trees and the peer problems.
#include "core/king_zone.h"

#include <gtest/gtest.h>

#include <set>

#include "core/predicates.h"
#include "tests/core/mate_test_oracle.h"
#include "tests/core/naive_reference.h"

namespace tarnwick {
namespace {

using namespace testing_oracle;

int Sq(const char* sz) { return String2Square(sz); }

TEST(KingZone, DecidingCases) {
    // A king in a corner: four squares in the box of radius 1, five of the ring at distance 2.
    TChessboard corner = FromFen("k7/8/8/8/8/8/8/7K w - -", 5);
    EXPECT_EQ(CountBlackPiecesNearBlackKing(corner), 0);
    EXPECT_EQ(CountBlackKingRing2FreeSquares(corner, false), 5);
    // Pawns on ranks 1 and 8 are never looked at: none can stand there, and the king on the 8th
    // rank sees ranks 6 and 7 only.
    EXPECT_EQ(CountWhitePawnsNearBlackKing(FromFen("4k3/3P4/2P5/1P6/8/8/8/K7 w - -", 5)), 2);
    EXPECT_EQ(CountWhitePawnsNearBlackKing(FromFen("8/8/8/8/8/4k3/3P4/K7 w - -", 5)), 1);
    // The three White boxes count the White king but no pawns.
    const TChessboard boxes = FromFen("8/8/8/3k4/2P1N3/1N2K3/R7/8 w - -", 5);
    EXPECT_EQ(CountWhitePiecesNextToBlackKing(boxes), 1);
    EXPECT_EQ(CountWhitePiecesNearBlackKing(boxes), 3);
    EXPECT_EQ(CountWhitePiecesAroundBlackKing(boxes), 4);

    // Collecting twice adds nothing; the White king comes first within distance 2.
    const TChessboard guards = FromFen("8/8/2n5/3kpK2/8/4b3/8/R7 w - -", 5);
    TSquareList black;
    const std::uint8_t n = CollectBlackGuardsOfBlackKingZone(guards, black);
    EXPECT_EQ(CollectBlackGuardsOfBlackKingZone(guards, black), n);
    TSquareList pieces;
    CollectBlackPieceGuardsOfBlackKingZone(guards, pieces);
    EXPECT_TRUE(black.Contains(std::uint8_t(Sq("e5"))));
    EXPECT_FALSE(pieces.Contains(std::uint8_t(Sq("e5")))) << "pawns are left out";
    TSquareList white;
    ASSERT_GE(CollectWhiteGuardsOfBlackKingZone(guards, &white), 1);
    EXPECT_EQ(white.m_squares[0], Sq("f5"));
    EXPECT_EQ(CollectWhiteGuardsOfBlackKingZone(guards, nullptr), white.Size());

    // Line access: three files away on the king's rank, 1 when the square two files away is empty,
    // 0 when occupied; next to the king on its rank, 2.
    EXPECT_EQ(GetLineAccessToBlackKingZone(FromFen("8/8/8/4k3/8/8/8/K7 w - -", 5), Sq("b5")), 1);
    EXPECT_EQ(GetLineAccessToBlackKingZone(FromFen("8/8/8/2N1k3/8/8/8/K7 w - -", 5), Sq("b5")), 0);
    EXPECT_EQ(GetLineAccessToBlackKingZone(FromFen("8/8/8/4k3/8/8/8/K7 w - -", 5), Sq("d5")), 2);
    EXPECT_EQ(GetLineAccessToBlackKingZone(FromFen("8/8/8/4k3/8/8/8/K7 w - -", 5), Sq("a1")), 0);

    // The cheapest attacker; only a pinned one: 0.
    EXPECT_EQ(FindCheapestWhiteAttackerCode(FromFen("k7/8/8/3r4/2P5/4N3/8/K2Q4 w - -", 5), 3, 4), WHITE_PAWN);
    EXPECT_EQ(FindCheapestWhiteAttackerCode(FromFen("k7/8/8/3r4/8/1B6/8/K6q w - -", 5), 3, 4), WHITE_BISHOP);
    EXPECT_EQ(FindCheapestWhiteAttackerCode(FromFen("k7/8/8/3r4/K7/1B6/8/3q4 w - -", 5), 3, 4), 0);
}

TEST(KingZoneDifferential, PerftTreesAndPeerProblems) {
    std::vector<std::pair<std::string, int>> roots = {
        {"r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq -", 2},
        {"8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - -", 3},
    };
    for (const auto& sFen : PeerFens()) roots.emplace_back(sFen, 1);
    int nNodes = 0;
    for (const auto& [sFen, nDepth] : roots) {
        TChessboard root = FromFen(sFen, 11);
        WalkTree(root, nDepth, [&](TChessboard& b) {
            ++nNodes;
            const TChessboard before = b;
            const std::uint8_t* p = b.m_board;
            const int bk = SquareOf(b.m_cBlackKingFile, b.m_cBlackKingRank);
            const int wk = SquareOf(b.m_cWhiteKingFile, b.m_cWhiteKingRank);
            int aWhite[4] = {}, nBlackNear = 0, nRingIn = 0, nRingLifted = 0, nWhiteFree = 0;
            std::set<int> blackGuards, whiteGuards;
            std::uint8_t aLifted[64];
            std::copy(p, p + 64, aLifted);
            aLifted[bk] = EMPTY;
            for (int s = 0; s < 64; ++s) {
                const int d = KingDistance(s, bk);
                const std::uint8_t c = p[s];
                for (int r = 1; r <= 3; ++r) aWhite[r] += d <= r && IsWhiteMan(c) && PieceKind(c) != FIG_PAWN;
                nBlackNear += d <= 2 && IsBlackMan(c) && PieceKind(c) != FIG_PAWN && c != BLACK_KING;
                if (d == 2 && !IsBlackMan(c)) {
                    nRingIn += !testing::NaiveAttackedBy(p, s, true);
                    nRingLifted += !testing::NaiveAttackedBy(aLifted, s, true);
                }
                if (KingDistance(s, wk) == 1 && !IsWhiteMan(c) && !testing::NaiveAttackedBy(p, s, false)) ++nWhiteFree;
                if (d == 1)
                    for (int m = 0; m < 64; ++m) {
                        if (!p[m] || (p[m] & FIG_KING) || !testing::NaiveAttacks(p, m, s) ||
                            testing::NaivePinnedForCapture(p, m, s))
                            continue;
                        (IsWhiteMan(p[m]) ? whiteGuards : blackGuards).insert(m);
                    }
            }
            const std::string sWhere = GetFENString(b, false);
            ASSERT_EQ(CountWhitePiecesNextToBlackKing(b), aWhite[1]) << sWhere;
            ASSERT_EQ(CountWhitePiecesNearBlackKing(b), aWhite[2]) << sWhere;
            ASSERT_EQ(CountWhitePiecesAroundBlackKing(b), aWhite[3]) << sWhere;
            ASSERT_EQ(CountBlackPiecesNearBlackKing(b), nBlackNear) << sWhere;
            ASSERT_EQ(CountBlackKingRing2FreeSquares(b, false), nRingIn) << sWhere;
            ASSERT_EQ(CountBlackKingRing2FreeSquares(b, true), nRingLifted) << sWhere;
            ASSERT_EQ(CountWhiteKingFreeNeighbours(b), nWhiteFree) << sWhere;
            TSquareList black, white;
            CollectBlackGuardsOfBlackKingZone(b, black);
            CollectWhiteGuardsOfBlackKingZone(b, &white);
            ASSERT_EQ(std::set<int>(black.begin(), black.begin() + black.Size()), blackGuards) << sWhere;
            if (KingDistance(wk, bk) <= 2) whiteGuards.insert(wk);
            ASSERT_EQ(std::set<int>(white.begin(), white.begin() + white.Size()), whiteGuards) << sWhere;
            ASSERT_TRUE(SameBytes(before, b)) << sWhere;
        });
    }
    EXPECT_GT(nNodes, 1000);
}

}  // namespace
}  // namespace tarnwick
