// The White moves onto one square: the scan must agree with full generation, keep its order
// (knights, sliders, pawns with promotions queen-rook-bishop-knight, the king last) and list only
// answers to a check when White is in check.
#include "engine/search/node/white_moves_to_square.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <utility>
#include <vector>

#include "core/legal_filters.h"
#include "tests/core/mate_test_oracle.h"

namespace tarnwick {
namespace {

using namespace testing_oracle;

int Sq(const char* sz) { return String2Square(sz); }

std::string ListText(const TChessboard& b, const char* szSq) {
    TMove aMoves[64];
    const int n = ListWhiteMovesToSquare(b, Sq(szSq), aMoves);
    return MovesText(aMoves, n);
}

// The position after Black's move szMove from the position szFen (Black to move), kept alive with
// its parent so that en passant is seen.
struct TAfterBlack {
    TChessboard m_parent;
    TChessboard m_node;
    TAfterBlack(const char* szFen, const char* szMove) : m_parent(FromFen(szFen, 10)) {
        for (auto& l : LegalMoves(m_parent))
            if (MoveText(l.m_move) == szMove) {
                m_node = l.m_child;
                return;
            }
        throw std::runtime_error(std::string("no move ") + szMove);
    }
};

TEST(WhiteMovesToSquare, OrderAndShapeOfTheList) {
    const struct {
        const char* szFen;
        const char* szSq;
        const char* szExpected;
    } aCases[] = {
        // Knight first, then the queen, bishop and rook, the king last.
        {"7k/8/8/2N5/8/5Q2/4K3/1B1R4 w - -", "d3", "c5d3 f3d3 b1d3 d1d3 e2d3"},
        // A push onto the eighth rank: four promotions, queen first.
        {"7k/3P4/8/8/8/8/8/K7 w - -", "d8", "d7d8q d7d8r d7d8b d7d8n"},
        // Captures onto the eighth rank from both sides: the left pawn's four, then the right's.
        {"3r3k/2P1P3/8/8/8/8/8/K7 w - -", "d8", "c7d8q c7d8r c7d8b c7d8n e7d8q e7d8r e7d8b e7d8n"},
        // The two-step needs the square in front empty.
        {"7k/8/8/8/8/8/4P3/K7 w - -", "e4", "e2e4"},
        {"7k/8/8/8/8/4n3/4P3/K7 w - -", "e4", ""},
        // A slider behind another man does not reach; a square holding a White man has no moves.
        {"7k/8/8/8/8/8/8/R1N1K3 w - -", "d1", "e1d1"},
        {"7k/8/8/8/8/8/8/R1N1K3 w - -", "c1", ""},
        // Double check: only the king's step, and none when the square is two steps away.
        {"4r2k/8/8/8/8/5n2/8/4K3 w - -", "d2", "e1d2"},
        {"4r2k/8/8/8/8/5n2/8/4K3 w - -", "e3", ""},
        // Single check by the rook: an interposition, a capture of the checker, and elsewhere only
        // the king's step.
        {"4r2k/8/8/8/1B6/8/8/4K3 w - -", "e7", "b4e7"},
        {"4r2k/8/8/8/1B6/8/8/4K3 w - -", "e8", ""},
        {"R3r2k/8/8/8/8/8/8/4K3 w - -", "e8", "a8e8"},
        {"4r2k/8/8/8/8/8/R7/4K3 w - -", "d2", "e1d2"},
    };
    for (const auto& c : aCases) {
        TChessboard b = FromFen(c.szFen, 9);
        EXPECT_EQ(ListText(b, c.szSq), c.szExpected) << c.szFen << " onto " << c.szSq;
    }
    // Without the cached piece squares the sliders come from the scan outward from the square:
    // the diagonals first, then the rank and the file.
    TChessboard b = FromFen("7k/8/8/2N5/8/5Q2/4K3/1B1R4 w - -", 9);
    ASSERT_TRUE(b.m_bWhitePieceSquaresValid);
    b.m_bWhitePieceSquaresValid = 0;
    EXPECT_EQ(ListText(b, "d3"), "c5d3 b1d3 f3d3 d1d3 e2d3");
}

TEST(WhiteMovesToSquare, EnPassant) {
    // The Black pawn's two-step past d6 is taken from either side, the left pawn first.
    const TAfterBlack both("4k3/3p4/8/2P1P3/8/8/8/K7 b - -", "d7d5");
    EXPECT_EQ(ListText(both.m_node, "d6"), "c5d6 e5d6");
    // The pawn that checks by its two-step is taken en passant, though d6 is neither the
    // checker's square nor between it and the king.
    const TAfterBlack check("4k3/3p4/8/4P3/4K3/8/8/8 b - -", "d7d5");
    ASSERT_TRUE(check.m_node.IsWhiteInCheck());
    EXPECT_EQ(ListText(check.m_node, "d6"), "e5d6");
    EXPECT_EQ(ListText(check.m_node, "d5"), "e4d5");
    // Without the two-step just made there is no capture.
    const TAfterBlack late("4k3/8/3p4/4P3/8/8/8/K7 b - -", "d6d5");
    EXPECT_EQ(ListText(late.m_node, "d6"), "");
}

// Over the perft trees and the peer problems, with and without the cached piece squares: every
// listed move goes onto the square from a White man, and after the legal filter the list is
// exactly the legal moves onto the square (castling aside: the list has only king steps).
TEST(WhiteMovesToSquare, AgreesWithFullGeneration) {
    std::vector<std::pair<std::string, int>> roots = {
        {"r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq -", 3},
        {"8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - -", 4},
        {"rnbq1k1r/pp1Pbppp/2p5/8/2B5/8/PPP1NnPP/RNBQK2R w KQ -", 3},
    };
    for (const auto& sFen : PeerFens()) roots.emplace_back(sFen, 1);
    int nCompared = 0;
    for (const auto& [sFen, nDepth] : roots) {
        TChessboard root = FromFen(sFen, 11);
        WalkTree(root, nDepth, [&](TChessboard& b) {
            if (!b.WhiteToMove()) return;
            const auto legal = LegalMoves(b);
            for (const bool bCached : {true, false}) {
                TChessboard node = b;
                if (!bCached) node.m_bWhitePieceSquaresValid = 0;
                for (int s = 0; s < 64; ++s) {
                    TMove aMoves[64];
                    const std::uint8_t n = ListWhiteMovesToSquare(node, s, aMoves);
                    for (std::uint8_t i = 0; i < n; ++i) {
                        ASSERT_EQ(aMoves[i].m_to, s) << GetFENString(b, false);
                        ASSERT_TRUE(IsWhiteMan(node.m_board[aMoves[i].m_from])) << GetFENString(b, false);
                    }
                    const std::uint8_t nLegal = FilterLegalWhiteMoves(node, aMoves, n);
                    std::multiset<std::uint32_t> got, want;
                    for (std::uint8_t i = 0; i < nLegal; ++i) got.insert(std::uint32_t(aMoves[i].m_from) << 8 | aMoves[i].PromotionKind());
                    for (const auto& l : legal) {
                        const bool bCastling = node.m_board[l.m_move.m_from] == WHITE_KING && KingDistance(l.m_move.m_from, s) > 1;
                        if (l.m_move.m_to == s && !bCastling) want.insert(std::uint32_t(l.m_move.m_from) << 8 | l.m_move.PromotionKind());
                    }
                    ASSERT_EQ(got, want) << GetFENString(b, false) << " onto " << s << (bCached ? " cached" : " scanned");
                    ++nCompared;
                }
            }
        });
    }
    EXPECT_GT(nCompared, 10000);
}

}  // namespace
}  // namespace tarnwick
