// The net around the Black king: the flight-net test with its exceptions, the queen against a
// pawn wall, frozen Black men; and the mobility counts of both sides (compared with naive move
// lists over perft trees and the peer problems).
#include "engine/search/node/black_mobile_men.h"
#include "engine/heuristics/positions/king_net_patterns.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "core/heuristic_flags.h"
#include "core/mate_tests.h"
#include "engine/heuristics/positions/black_mobility.h"
#include "engine/heuristics/positions/relaxation_patterns.h"
#include "engine/state/search_thread_data.h"
#include "tests/core/mate_test_oracle.h"
#include "tests/core/naive_moves.h"
#include "tests/engine/heuristics/search_root.h"

namespace tarnwick {
namespace {

using namespace testing_oracle;

constexpr int Sq(const char* sz) { return (sz[0] - 'a') + 8 * (sz[1] - '1'); }

using TNode = test_heuristics::TSearchRoot;

TEST(KingNet, FlightNetTight) {
    struct TCase {
        const char* m_szName;
        const char* m_szFen;
        std::uint16_t m_shTraits;
        bool m_bKeyRook;  // SH_KEYWHITEFIGURE with the key on a1
        bool m_bExpected;
    };
    const TCase aCases[] = {
        // Queen, rook and bishop leave the a5 king no flight (Black's queen and rooks outweigh them,
        // so the exception for two heavy White pieces ahead in material does not apply).
        {"no flight", "7q/7r/7r/k7/8/1Q6/8/R1B1K3 w - -", 0, false, true},
        {"key rook on the king's edge file", "7q/7r/7r/k7/8/1Q6/8/R1B1K3 w - -", 0, true, false},
        {"two heavy pieces and more material", "7q/8/8/k7/8/1Q6/8/R1B1K3 w - -", 0, false, false},
        // Rook, knight and bishop: one flight (a4); the few-men trait needs a queen with a minor piece.
        {"rook, knight, bishop", "8/8/8/k7/8/1R6/8/2N1KB2 w - -", 0, false, true},
        {"the same with the few-men trait", "8/8/8/k7/8/1R6/8/2N1KB2 w - -", 0x2, false, false},
        // Queen and bishop: the opposition across the a-file decides with the Black queen on the board.
        {"opposition on the a-file", "8/8/8/8/k1K5/8/8/1Q1B3q w - -", 0, false, false},
        {"kings two apart on the file", "8/8/1K6/8/k7/8/8/1Q1B3q w - -", 0, false, true},
        {"too few White pieces without a queen", "8/8/8/k7/8/1R6/8/4K3 w - -", 0, false, false},
        {"three flights in the middle of the edge", "4k3/8/8/8/8/8/8/KRNB4 w - -", 0, false, false},
    };
    for (const auto& c : aCases) {
        TNode n(c.m_szFen, 5);
        n.m_node.m_shPositionTraits = c.m_shTraits;
        if (c.m_bKeyRook) {
            n.m_node.Heur = SH_KEYWHITEFIGURE;
            n.Td().m_cKeyFigureSquare = std::uint8_t(Sq("a1"));
        }
        const TChessboard before = n.m_node;
        EXPECT_EQ(IsBlackKingFlightNetTight(n.m_node), c.m_bExpected) << c.m_szName;
        EXPECT_TRUE(SameBytes(before, n.m_node)) << c.m_szName;
    }
}

TEST(KingNet, QueenAgainstPawnWall) {
    struct TCase {
        const char* m_szName;
        const char* m_szFen;
        int m_nExpected;
    };
    const TCase aCases[] = {
        {"king on rank index 3", "4Q3/8/8/p1p5/1k6/1p5p/1P4p1/6K1 w - -", 255},
        {"king on rank index 4", "4Q3/8/p1p5/1k6/1p6/1P5p/6p1/6K1 w - -", 1},
        {"a Black knight can move", "4Q2n/8/8/p1p5/1k6/1p5p/1P4p1/6K1 w - -", 0},
        {"the pawn before the White king is not defended", "4Q3/8/8/p1p5/1k6/1p6/1P4p1/6K1 w - -", 0},
        {"a second White piece", "4Q3/8/8/p1p5/1k6/1p5p/1P4p1/4N1K1 w - -", 0},
        {"a man beside the blocking pawn", "4Q3/8/8/p1p5/1k6/pp5p/1P4p1/6K1 w - -", 0},
    };
    for (const auto& c : aCases) {
        TNode n(c.m_szFen, 9);
        const TChessboard before = n.m_node;
        EXPECT_EQ(MatchesQueenAgainstPawnWallPattern(n.m_node), c.m_nExpected) << c.m_szName;
        EXPECT_TRUE(SameBytes(before, n.m_node)) << c.m_szName;
    }
}

TEST(KingNet, FrozenMen) {
    // A pawn column standing on the king is frozen; a White man to take on a capture square frees it.
    {
        TNode n("8/4p3/4p3/4k3/8/8/8/K7 w - -", 5);
        EXPECT_TRUE(IsFrozenBlackMan(n.m_node, Sq("e6")));
        EXPECT_TRUE(IsFrozenBlackMan(n.m_node, Sq("e7")));
        EXPECT_FALSE(IsFrozenBlackMan(n.m_node, Sq("e5"))) << "the king itself is not a frozen man";
        EXPECT_FALSE(IsFrozenBlackMan(n.m_node, Sq("d5")));
    }
    {
        TNode n("8/4p3/4p3/3Nk3/8/8/8/K7 w - -", 5);
        EXPECT_FALSE(IsFrozenBlackMan(n.m_node, Sq("e6")));
        EXPECT_FALSE(IsFrozenBlackMan(n.m_node, Sq("e7"))) << "the chain below it is free";
    }
    // Listed officers: frozen wherever they stand; an unlisted one is not.
    auto List = [](TNode& n, std::initializer_list<const char*> squares) {
        n.Td().m_nBlockedOfficers = 0;
        for (const char* sz : squares) n.Td().m_aucBlockedOfficers[n.Td().m_nBlockedOfficers++] = std::uint8_t(Sq(sz));
    };
    TNode n("8/8/3rnb2/3nkr2/3rbn2/8/8/K7 w - -", 5);
    EXPECT_FALSE(IsFrozenBlackMan(n.m_node, Sq("d6")));
    EXPECT_FALSE(IsBlackKingHemmedByFrozenMen(n.m_node));
    // Five frozen: the rank below and the file to the left each hold three, as many as the free ones.
    List(n, {"d4", "e4", "f4", "d5", "d6"});
    EXPECT_TRUE(IsFrozenBlackMan(n.m_node, Sq("d6")));
    EXPECT_TRUE(IsBlackKingHemmedByFrozenMen(n.m_node));
    // Five frozen but no side with exactly three.
    List(n, {"e4", "e6", "d5", "f5", "d4"});
    EXPECT_FALSE(IsBlackKingHemmedByFrozenMen(n.m_node));
    // Six frozen, two free: the rank below holds two.
    List(n, {"d4", "e4", "d5", "d6", "e6", "f6"});
    EXPECT_TRUE(IsBlackKingHemmedByFrozenMen(n.m_node));
    // All eight frozen: false.
    List(n, {"d4", "e4", "f4", "d5", "f5", "d6", "e6", "f6"});
    EXPECT_FALSE(IsBlackKingHemmedByFrozenMen(n.m_node));
    // On the edge: false whatever is frozen.
    TNode edge("3rkb2/3nrn2/8/8/8/8/8/K7 w - -", 5);
    List(edge, {"d8", "f8", "d7", "e7", "f7"});
    EXPECT_FALSE(IsBlackKingHemmedByFrozenMen(edge.m_node));
}

TEST(KingNet, HeavyPieceNearBlackKing) {
    struct TCase {
        const char* m_szName;
        const char* m_szFen;
        bool m_bExpected;
    };
    const TCase aCases[] = {
        {"rook on the next file, free run to the ring", "4k3/8/8/8/8/8/8/K2R4 w - -", true},
        {"rook on the next file, blocked", "4k3/8/8/3p4/8/8/8/K2R4 w - -", false},
        {"rook on a far file", "4k3/8/8/8/8/8/8/K6R w - -", false},
        {"rook on the next rank", "R3k3/8/8/8/8/8/8/K7 w - -", true},
        {"queen two squares away", "4k3/8/2Q5/8/8/8/8/K7 w - -", true},
        {"queen on a free diagonal to the ring", "4k3/8/8/8/8/Q7/8/K7 w - -", true},
        {"queen on a blocked diagonal", "4k3/8/8/8/1p6/Q7/8/K7 w - -", false},
        {"bishop does not count", "4k3/8/2B5/8/8/8/8/K7 w - -", false},
    };
    for (const auto& c : aCases) EXPECT_EQ(IsWhiteHeavyPieceNearBlackKing(FromFen(c.m_szFen, 5)), c.m_bExpected) << c.m_szName;
}

// The squares of the side to move's men with a legal move, from the naive move list.
std::set<int> NaiveMobileMen(const TChessboard& b) {
    std::set<int> s;
    for (const std::string& m : testing::NaiveLegalMoves(b)) s.insert((m[0] - 'a') + 8 * (m[1] - '1'));
    return s;
}

// With White to move, Black's men are asked after a White pass; a pass made in check is left out
// (the checking man could take the king, which the naive list does not play).
TEST(KingNet, BlackMobilityAgreesWithNaiveMoves) {
    std::vector<std::pair<std::string, int>> roots = {
        {"r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq -", 2},
        {"8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - -", 3},
        {"4Q3/8/8/p1p5/1k6/1p5p/1P4p1/6K1 w - -", 2},
    };
    for (const auto& sFen : PeerFens()) roots.emplace_back(sFen, 1);
    int nNodes = 0, nListed = 0;
    for (auto& [sFen, nDepth] : roots) {
        TChessboard root = FromFen(sFen, 7);
        AttachSearchData(root);
        WalkTree(root, nDepth, [&](TChessboard& b) {
            if (b.WhiteToMove() && b.IsWhiteInCheck()) return;
            b.m_pSearchData = root.m_pSearchData;
            TChessboard asked = b;
            if (b.WhiteToMove()) {
                asked.m_pParent = &b;
                ASSERT_TRUE(MakeWhitePass(asked));
            }
            std::set<int> naive = NaiveMobileMen(asked);
            std::set<int> pieces;
            for (int s : naive)
                if (asked.m_board[s] != BLACK_KING && asked.m_board[s] != BLACK_PAWN) pieces.insert(s);
            const TChessboard before = b;
            TSquareList list;
            const int n = ListMobileBlackMen(b, &list);
            ASSERT_EQ(std::set<int>(list.begin(), list.end()), naive) << GetFENString(b, false);
            ASSERT_EQ(n, int(naive.size()));
            ASSERT_EQ(MakeBlackPassAndCountMoves(b), pieces.empty() ? 0 : 1) << GetFENString(b, false);
            ASSERT_EQ(BlackHasMoveAfterWhitePass(b), !naive.empty());
            ASSERT_TRUE(SameBytes(before, b));
            ++nNodes;
            nListed += n;
        });
        FreeSearchData(root);
    }
    EXPECT_GT(nNodes, 1000);
    EXPECT_GT(nListed, 0);
}

// White's mobile men without a guard list are the men with a legal move (after a Black pass when
// Black is to move and not in check); a threat of mate in one after a White move agrees with brute
// force.
TEST(KingNet, WhiteMobilityAndMateThreatsAgreeWithBruteForce) {
    std::vector<std::pair<std::string, int>> roots = {
        {"r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq -", 1},
        {"k7/8/2K5/8/8/8/8/1Q4RR w - -", 2},
        {"7k/5Q2/8/8/8/8/8/K7 w - -", 2},
    };
    const std::vector<std::string> peers = PeerFens();
    for (std::size_t i = 0; i < peers.size(); i += 4) roots.emplace_back(peers[i], 1);
    int nThreats = 0, nWhite = 0;
    for (auto& [sFen, nDepth] : roots) {
        TChessboard root = FromFen(sFen, 7);
        AttachSearchData(root);
        WalkTree(root, nDepth, [&](TChessboard& b) {
            b.m_pSearchData = root.m_pSearchData;
            const TChessboard before = b;
            if (b.WhiteToMove() && !b.IsWhiteInCheck()) {
                ASSERT_EQ(CountMobileWhiteMen(b), NaiveMobileMen(b).size()) << GetFENString(b, false);
                bool bBrute = false;
                for (auto& l : testing_oracle::LegalMoves(b)) {
                    l.m_child.m_pParent = &b;
                    if (l.m_child.IsBlackInCheck()) continue;
                    TChessboard pass;
                    MakeBlackPassChild(l.m_child, pass);
                    if (BruteMateInOne(pass)) {
                        bBrute = true;
                        break;
                    }
                }
                ASSERT_EQ(HasWhiteMoveThreateningMateInOne(b), bBrute) << GetFENString(b, false);
                nThreats += bBrute;
                ++nWhite;
            } else if (!b.WhiteToMove() && !b.IsBlackInCheck()) {
                TChessboard pass;
                MakeBlackPassChild(b, pass);
                ASSERT_EQ(CountMobileWhiteMen(b), NaiveMobileMen(pass).size()) << GetFENString(b, false);
            }
            ASSERT_TRUE(SameBytes(before, b));
        });
        FreeSearchData(root);
    }
    EXPECT_GT(nThreats, 0);
    EXPECT_LT(nThreats, nWhite);
}

// A man whose only move frees a guarded, immobile and defended Black figure does not count; in
// check the count follows the first king move and a Black pass.
TEST(KingNet, WhiteMobilityCases) {
    {   // The c5 pawn's only move takes the listed knight on b6, which cannot move and which the
        // a7 pawn guards: with the guard heuristic on, the pawn only frees the knight.
        TNode n("b1b4k/p2p4/1np5/2Pp4/p1p5/8/8/7K w - -", 5);
        EXPECT_EQ(CountMobileWhiteMen(n.m_node), 2);
        n.Td().m_DLFU.m_ucCount = 1;
        n.Td().m_DLFU.m_aucSquares[0] = std::uint8_t(Sq("b6"));
        n.m_node.DLFUSquares[0] = std::uint8_t(Sq("b6"));
        EXPECT_EQ(CountMobileWhiteMen(n.m_node), 2) << "the list alone: c6 is out of the knight's reach";
        n.m_node.Heur = SH_DONTLETFIGUREUNBLOCK;
        EXPECT_EQ(CountMobileWhiteMen(n.m_node), 1);
    }
    {   // A man in front of a Black pawn that a listed rook could step onto does not count.
        TNode n("7k/8/1rpn4/2P5/8/8/8/7K w - -", 5);
        EXPECT_EQ(CountMobileWhiteMen(n.m_node), 2);
        n.Td().m_DLFU.m_ucCount = 1;
        n.Td().m_DLFU.m_aucSquares[0] = std::uint8_t(Sq("b6"));
        n.m_node.DLFUSquares[0] = std::uint8_t(Sq("b6"));
        EXPECT_EQ(CountMobileWhiteMen(n.m_node), 1);
    }
    {   // White in check from the rook on a1: the king steps away, then Black passes.
        TNode n("6k1/8/8/8/8/8/1Q6/r1K5 w - -", 5);
        EXPECT_EQ(CountMobileWhiteMen(n.m_node), 2);
        TNode mated("6k1/8/8/8/8/8/PPP5/rK5r w - -", 5);
        EXPECT_EQ(CountMobileWhiteMen(mated.m_node), 0) << "no legal king move";
    }
}

}  // namespace
}  // namespace tarnwick
