#include "core/safe_moves.h"

#include <gtest/gtest.h>

#include "core/attacks.h"
#include "core/checking_moves.h"
#include "core/make_move.h"
#include "core/mate_tests.h"
#include "tests/core/mate_test_oracle.h"

namespace tarnwick {
namespace {

using namespace testing_oracle;

constexpr int Sq(const char* sz) { return (sz[0] - 'a') + 8 * (sz[1] - '1'); }

// Black (to move in c) has a legal reply that takes the man on T (en passant included).
bool BlackCanTake(TChessboard& c, int T) {
    for (auto& r : LegalMoves(c)) {
        if (r.m_move.m_to == T) return true;
        const bool bEp = c.m_board[r.m_move.m_from] == BLACK_PAWN && r.m_move.m_to == T - 8 &&
                         FileOf(r.m_move.m_from) != FileOf(r.m_move.m_to) && c.m_board[T - 8] == EMPTY;
        if (bEp) return true;
    }
    return false;
}

// Over perft trees and the peer problems, after every checking move: a check judged safe can
// never be answered by taking the man that moved. The converse holds too, except where the Black
// king could only take a man that White covers through the king's own square.
TEST(SafeMoves, IsSafeCheckAgainstLegalCaptures) {
    std::vector<std::pair<std::string, int>> roots = {
        {"r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq -", 2},
        {"8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - -", 4},
    };
    for (const auto& sFen : PeerFens()) roots.emplace_back(sFen, 2);
    int nChecks = 0, nSafe = 0;
    for (const auto& [sFen, nDepth] : roots) {
        TChessboard root = FromFen(sFen, 11);
        WalkTree(root, nDepth, [&](TChessboard& b) {
            if (!b.WhiteToMove()) return;
            TMove a[kCheckingMovesCapacity];
            const int n = GenerateWhiteCheckingMoves(b, a);
            for (int i = 0; i < n; ++i) {
                TChessboard c = b;
                c.m_pParent = &b;
                TMove m = a[i];
                if (!MakeWhiteMove(c, m)) continue;
                ++nChecks;
                const TChessboard before = c;
                const bool bSafe = IsSafeCheck(c, m.m_to);
                ASSERT_TRUE(SameBytes(before, c));
                const bool bTakeable = BlackCanTake(c, m.m_to);
                ASSERT_FALSE(bSafe && bTakeable) << MoveText(m) << " " << GetFENString(b, false);
                if (!bSafe && !bTakeable) {
                    // Only the king next to T, White covering T through the king's square.
                    ASSERT_EQ(KingDistance(m.m_to, c.BlackKingSquare()), 1) << MoveText(m) << " " << GetFENString(b, false);
                    TChessboard lifted = c;
                    lifted.m_board[lifted.BlackKingSquare()] = EMPTY;
                    ASSERT_TRUE(IsAttackedByWhiteScan(lifted, FileOf(m.m_to), RankOf(m.m_to)))
                        << MoveText(m) << " " << GetFENString(b, false);
                }
                nSafe += bSafe;
            }
        });
    }
    EXPECT_GT(nChecks, 2000);
    EXPECT_GT(nSafe, 500);
}

// The four tests agree with each other, and with Black to move they answer for the position after
// Black's pass.
TEST(SafeMoves, TestsAgreeAndPassesWork) {
    int nNodes = 0;
    for (const auto& sFen : PeerFens()) {
        TChessboard root = FromFen(sFen, 11);
        WalkTree(root, 1, [&](TChessboard& b) {
            TChessboard pass;
            TChessboard* pWhite = &b;
            if (!b.WhiteToMove()) {
                if (b.IsBlackInCheck()) return;
                MakeBlackPassChild(b, pass);
                pWhite = &pass;
            }
            for (int s = 0; s < 64; ++s) {
                if (!IsWhiteMan(b.m_board[s])) continue;
                const bool b1 = HasSafeMove(b, s);
                const std::uint8_t n4 = HasSafeMove4(b, s);
                ASSERT_EQ(b1, n4 > 0);
                ASSERT_EQ(b1, HasSafeMove(*pWhite, s));
                ASSERT_EQ(n4, HasSafeMove4(*pWhite, s));
                ASSERT_EQ(HasSafeMove3(b, s), HasSafeMove3(*pWhite, s));
                ASSERT_TRUE(!b1 || HasSafeMove3(b, s));
                ++nNodes;
            }
        });
    }
    EXPECT_GT(nNodes, 1000);
}

struct TSafeCase {
    const char* m_szName;
    const char* m_szFen;
    const char* m_szSquare;
    bool m_bSafe;
    bool m_bAnyCheck;
    int m_nCount;
};

TEST(SafeMoves, EdgeCaseTable) {
    const TSafeCase aCases[] = {
        {"castling checking along the f-file", "5k2/8/8/8/8/8/8/4K2R w K -", "e1", true, true, 1},
        {"castling with g1 attacked", "5k2/b7/8/8/8/8/8/4K2R w K -", "e1", false, false, 0},
        {"promotion on the eighth rank: queen and rook", "4k3/1P6/8/8/8/8/8/K7 w - -", "b7", true, true, 2},
    };
    for (const auto& c : aCases) {
        SCOPED_TRACE(c.m_szName);
        TChessboard b = FromFen(c.m_szFen, 5);
        const TChessboard before = b;
        EXPECT_EQ(HasSafeMove(b, Sq(c.m_szSquare)), c.m_bSafe);
        EXPECT_EQ(HasSafeMove3(b, Sq(c.m_szSquare)), c.m_bAnyCheck);
        EXPECT_EQ(HasSafeMove4(b, Sq(c.m_szSquare)), c.m_nCount);
        EXPECT_TRUE(SameBytes(before, b));
    }
}

// A double step that checks beside a Black pawn: unsafe when the en-passant capture is legal,
// safe when it would expose the Black king (the knight b2 keeps the king from taking).
TEST(SafeMoves, DoubleStepAgainstEnPassant) {
    const char* aFens[2] = {"8/8/8/3k4/3p4/8/1NP5/K7 w - -", "8/8/8/3k4/3p4/8/1NP5/K2R4 w - -"};
    for (int i = 0; i < 2; ++i) {
        TChessboard b = FromFen(aFens[i], 5);
        TChessboard c = b;
        c.m_pParent = &b;
        TMove m = MakeMove(Sq("c2"), Sq("c4"));
        ASSERT_EQ(MakeWhiteMove(c, m), 1);
        ASSERT_TRUE(c.IsBlackInCheck());
        EXPECT_EQ(IsSafeCheck(c, Sq("c4")), i == 1) << aFens[i];
        EXPECT_EQ(BlackCanTake(c, Sq("c4")), i == 0) << aFens[i];
    }
}

TEST(SafeMoves, RepeatsEarlierPositionAfterFourReversibleMoves) {
    TChessboard n[6];
    n[0] = FromFen("1n2k3/8/8/8/8/8/8/1N2K3 w - -", 9);
    const char* aLine[5][2] = {{"b1", "c3"}, {"b8", "c6"}, {"c3", "b1"}, {"c6", "b8"}, {"b1", "c3"}};
    for (int i = 0; i < 5; ++i) {
        n[i + 1] = n[i];
        n[i + 1].m_pParent = &n[i];
        TMove m = MakeMove(Sq(aLine[i][0]), Sq(aLine[i][1]));
        ASSERT_TRUE(i % 2 == 0 ? MakeWhiteMove(n[i + 1], m) != 0 : MakeBlackMove(n[i + 1], m, 0) == MAKE_DONE);
    }
    EXPECT_TRUE(RepeatsEarlierPosition(n[5], 9));
    EXPECT_FALSE(RepeatsEarlierPosition(n[5], 7));  // the earlier position lies beyond the stipulation
    EXPECT_FALSE(RepeatsEarlierPosition(n[3], 9));  // no position four plies up
}

// The rook's only safe check Ra1-a2+ recreates the position of four plies before after four
// reversible moves: HasSafeMove2 rejects it (within the stipulation), HasSafeMove accepts it.
TEST(SafeMoves, HasSafeMove2SkipsRepetitions) {
    TChessboard n[5];
    n[0] = FromFen("8/8/8/4K3/8/8/7k/R7 w - -", 9);
    const char* aLine[4][2] = {{"a1", "a2"}, {"h2", "h3"}, {"a2", "a1"}, {"h3", "h2"}};
    for (int i = 0; i < 4; ++i) {
        n[i + 1] = n[i];
        n[i + 1].m_pParent = &n[i];
        TMove m = MakeMove(Sq(aLine[i][0]), Sq(aLine[i][1]));
        ASSERT_TRUE(i % 2 == 0 ? MakeWhiteMove(n[i + 1], m) != 0 : MakeBlackMove(n[i + 1], m, 0) == MAKE_DONE);
    }
    EXPECT_TRUE(HasSafeMove(n[4], Sq("a1")));
    EXPECT_FALSE(HasSafeMove2(n[4], Sq("a1"), 9));
    EXPECT_TRUE(HasSafeMove2(n[4], Sq("a1"), 7));  // the earlier position lies beyond the stipulation
}

TEST(SafeMoves, IsMovedManCapturable) {
    struct TCase {
        const char* m_szName;
        const char* m_szFen;
        const char* m_szFrom;
        const char* m_szTo;
        bool m_bExpected;
    };
    const TCase aCases[] = {
        {"quiet knight move onto a square a Black pawn attacks", "4k3/8/3p4/8/8/8/8/K3N3 w - -", "e1", "c2", false},
        {"knight onto e5, attacked by the pawn d6", "4k3/8/3p4/8/8/5N2/8/K7 w - -", "f3", "e5", true},
        {"pawn move", "4k3/8/3p4/8/4P3/8/8/K7 w - -", "e4", "e5", false},
        {"capture of a Black knight", "4k3/8/3p4/4n3/8/5N2/8/K7 w - -", "f3", "e5", false},
    };
    for (const auto& c : aCases) {
        SCOPED_TRACE(c.m_szName);
        TChessboard b = FromFen(c.m_szFen, 5);
        TChessboard child = b;
        child.m_pParent = &b;
        TMove m = MakeMove(Sq(c.m_szFrom), Sq(c.m_szTo));
        ASSERT_EQ(MakeWhiteMove(child, m), 1);
        EXPECT_EQ(IsMovedManCapturable(child), c.m_bExpected);
    }
}

}  // namespace
}  // namespace tarnwick
