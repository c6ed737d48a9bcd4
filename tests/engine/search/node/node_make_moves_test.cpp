// The basic make-moves against the engine's make-moves in plain chess (same legality, same
// derived fields on every node of some perft trees), and the edge cases of their own rules.
#include "engine/search/node/node_make_moves.h"

#include <gtest/gtest.h>

#include <cstring>

#include "core/heuristic_hooks.h"
#include "core/make_move.h"
#include "core/movegen.h"
#include "tests/core/mate_test_oracle.h"
#include "tests/support/played_line.h"

namespace tarnwick {
namespace {

using namespace testing_oracle;

std::string Diff(const TChessboard& a, const TChessboard& b) {
    std::string s;
    if (std::memcmp(a.m_board, b.m_board, 64) != 0) s += " board";
    if (a.m_cWhiteKingFile != b.m_cWhiteKingFile || a.m_cWhiteKingRank != b.m_cWhiteKingRank ||
        a.m_cBlackKingFile != b.m_cBlackKingFile || a.m_cBlackKingRank != b.m_cBlackKingRank)
        s += " kings";
    if (a.m_cWhiteKingCheck != b.m_cWhiteKingCheck) s += " white-check";
    if (a.m_cBlackKingCheck != b.m_cBlackKingCheck) s += " black-check";
    if (std::memcmp(&a.m_nWhiteQueens, &b.m_nWhiteQueens, 10) != 0) s += " counters";
    if (a.m_lastMove.m_from != b.m_lastMove.m_from || a.m_lastMove.m_to != b.m_lastMove.m_to ||
        a.m_lastMove.m_promotion != b.m_lastMove.m_promotion || a.m_lastMove.m_score != b.m_lastMove.m_score)
        s += " last-move";
    if (a.m_nMoves != b.m_nMoves) s += " plies";
    if ((a.m_usNodeFlags & NODE_FLAG_EDGE_DISTANCE_MASK) != (b.m_usNodeFlags & NODE_FLAG_EDGE_DISTANCE_MASK)) s += " edge";
    if ((a.m_ucLineState & 0x3C) != (b.m_ucLineState & 0x3C)) s += " capture-counts";
    if (a.m_bWhitePieceSquaresValid && b.m_bWhitePieceSquaresValid) {
        if (a.m_nWhiteQueens && a.m_whiteQueenSquare != b.m_whiteQueenSquare) s += " queen-cache";
        for (int i = 0; i < 2; ++i) {
            if (i < a.m_nWhiteRooks && a.m_whiteRookSquares[i] != b.m_whiteRookSquares[i]) s += " rook-cache";
            if (i < a.m_nWhiteBishops && a.m_whiteBishopSquares[i] != b.m_whiteBishopSquares[i]) s += " bishop-cache";
            if (i < a.m_nWhiteKnights && a.m_whiteKnightSquares[i] != b.m_whiteKnightSquares[i]) s += " knight-cache";
        }
    }
    return s;
}

// Every pseudo-legal move of every node: made by both or refused by both, and the same child.
TEST(BasicMakeMoves, AgreeWithTheEngineMakeMovesInPlainChess) {
    const std::pair<const char*, int> aRoots[] = {
        {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -", 3},
        {"r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq -", 2},
        {"8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - -", 4},
        {"rnbq1k1r/pp1Pbppp/2p5/8/2B5/8/PPP1NnPP/RNBQK2R w KQ -", 2},
        {"r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 w kq -", 2},
    };
    int nMoves = 0, nMade = 0;
    for (const auto& [szFen, nDepth] : aRoots) {
        TChessboard root = FromFen(szFen, 9);
        WalkTree(root, nDepth, [&](TChessboard& b) {
            TMove a[kMaxMovesPerNode];
            int n = 0;
            if (b.WhiteToMove() && b.IsWhiteInCheck()) {
                n = GenerateWhiteCheckEvasions(b, a);
            } else {
                for (int s = 0; s < 64; ++s) {
                    if (b.WhiteToMove() ? IsWhiteMan(b.m_board[s]) : IsBlackMan(b.m_board[s]))
                        n += b.WhiteToMove() ? GenerateWhiteManMoves(b, s, a + n) : GenerateBlackManMoves(b, s, a + n);
                }
            }
            for (int i = 0; i < n; ++i) {
                ++nMoves;
                TChessboard engine = b, basic = b;
                engine.m_pParent = basic.m_pParent = &b;
                TMove m1 = a[i], m2 = a[i];
                m1.m_score = m2.m_score = 9;
                bool bEngine, bBasic;
                if (b.WhiteToMove()) {
                    bEngine = MakeWhiteMove(engine, m1) != 0;
                    bBasic = MakeWhiteMoveBasic(basic, m2);
                } else {
                    bEngine = MakeBlackMove(engine, m1, 0) != MAKE_REFUSED;
                    bBasic = MakeBlackMoveBasic(basic, m2, 0) != 0;
                }
                ASSERT_EQ(bBasic, bEngine) << MoveText(a[i]) << " " << GetFENString(b, false);
                if (!bEngine) continue;
                ++nMade;
                ASSERT_EQ(m1.m_score, m2.m_score);
                ASSERT_EQ(Diff(engine, basic), "") << MoveText(a[i]) << " " << GetFENString(b, false);
            }
        });
        if (testing::Test::HasFatalFailure()) return;
    }
    EXPECT_GT(nMade, 50000);
    EXPECT_GT(nMoves, nMade);
}

TEST(BasicMakeMoves, EnPassantAndScoreByte) {
    test::TPlayedLine line("4k3/3p4/8/4P3/8/8/8/4K3 b - - 0 1", 3);
    TChessboard& b = line.Play("d7d5");
    TChessboard c = b;
    c.m_pParent = &b;
    TMove m = MakeMove(String2Square("e5"), String2Square("d6"), 0, 7);
    ASSERT_TRUE(MakeWhiteMoveBasic(c, m));
    EXPECT_EQ(m.m_score, 1);
    EXPECT_EQ(c.m_lastMove.m_score, 1);
    EXPECT_EQ(c.m_board[String2Square("d5")], EMPTY);
    EXPECT_EQ(c.m_nBlackPawns, 0);
    TChessboard d = b;
    d.m_pParent = &b;
    TMove k = MakeMove(String2Square("e1"), String2Square("e2"), 0, 7);
    ASSERT_TRUE(MakeWhiteMoveBasic(d, k));
    EXPECT_EQ(k.m_score, 0);
}

TEST(BasicMakeMoves, CastlingRookThatLeftAndCameBack) {
    test::TPlayedLine line("4k3/8/8/8/8/8/8/4K2R w K - 0 1", 4);
    line.Play("h1h2");
    line.Play("e8d8");
    line.Play("h2h1");
    TChessboard& b = line.Play("d8e8");
    TChessboard c = b;
    c.m_pParent = &b;
    TMove m = MakeMove(4, 6);
    EXPECT_FALSE(MakeWhiteMoveBasic(c, m));
    // Without the detour the same castling is made.
    test::TPlayedLine fresh("4k3/8/8/8/8/8/8/4K2R w K - 0 1", 4);
    TChessboard& f = fresh.Node();
    TChessboard g = f;
    g.m_pParent = &f;
    TMove m2 = MakeMove(4, 6);
    ASSERT_TRUE(MakeWhiteMoveBasic(g, m2));
    EXPECT_EQ(g.m_board[5], WHITE_ROOK);
    EXPECT_EQ(g.m_board[7], EMPTY);
}

TEST(BasicMakeMoves, BlackCastlingMovesItsGuardSlot) {
    for (const bool bHeuristic : {false, true}) {
        TChessboard b = FromFen("4k2r/8/8/8/8/8/8/4K3 b k -", 4);
        b.DLFUSquares[0] = 63;
        b.Heur = bHeuristic ? SH_DONTLETFIGUREUNBLOCK : 0;
        TChessboard c = b;
        c.m_pParent = &b;
        TMove m = MakeMove(60, 62);
        ASSERT_EQ(MakeBlackMoveBasic(c, m, 0), 1);
        EXPECT_EQ(c.DLFUSquares[0], bHeuristic ? 61 : 63);
    }
}

TEST(BasicMakeMoves, BlackPassChangesThreeFields) {
    TChessboard b = FromFen("4k3/8/8/8/8/8/8/r3K3 b - -", 4);
    b.m_cWhiteKingCheck = 0;  // as if the rook gave check
    TChessboard c = b;
    c.m_pParent = &b;
    TMove m = MakeMove(60, 60);
    ASSERT_EQ(MakeBlackMoveBasic(c, m, 0), 1);
    EXPECT_EQ(c.m_nMoves, 3);
    EXPECT_EQ(c.m_cWhiteKingCheck, CHECK_NONE);
    EXPECT_TRUE(c.m_lastMove.IsPass());
    TChessboard expected = b;
    expected.m_pParent = &b;
    expected.m_nMoves = 3;
    expected.m_cWhiteKingCheck = CHECK_NONE;
    expected.m_lastMove = m;
    EXPECT_TRUE(SameBytes(expected, c));
}

TEST(BasicMakeMoves, DoubleCheckByRookAndUncoveredBishop) {
    // The rook d4 goes to d8 with check and opens the bishop's diagonal a1-h8 to the king on g7?
    // Here: bishop b2, rook d4, Black king h8; Rd4-d8 checks along rank 8 and uncovers b2-h8.
    TChessboard b = FromFen("7k/8/8/8/3R4/8/1B6/K7 w - -", 5);
    TChessboard c = b;
    c.m_pParent = &b;
    TMove m = MakeMove(String2Square("d4"), String2Square("d8"));
    ASSERT_TRUE(MakeWhiteMoveBasic(c, m));
    EXPECT_EQ(c.m_cBlackKingCheck, CHECK_DOUBLE);
}

TEST(BasicMakeMoves, WhiteMaterialRule) {
    // One knight takes the last Black officer, no pawns, plies left: refused.
    TChessboard one = FromFen("7k/8/8/3r4/8/4N3/8/K7 w - -", 5);
    TChessboard c = one;
    c.m_pParent = &one;
    TMove m = MakeMove(String2Square("e3"), String2Square("d5"));
    EXPECT_FALSE(MakeWhiteMoveBasic(c, m));
    // With one ply left the rule does not apply.
    one.m_nMoves = 1;
    TChessboard c1 = one;
    c1.m_pParent = &one;
    TMove m1 = MakeMove(String2Square("e3"), String2Square("d5"));
    EXPECT_TRUE(MakeWhiteMoveBasic(c1, m1));
    // Two knights: taking the last officer stands only as a check to an edge king without flight.
    struct TCase {
        const char* m_szFen;
        bool m_bMade;
    };
    const TCase aCases[] = {
        {"7k/4Nr2/6K1/4N3/8/8/8/8 w - -", true},   // e5xf7+, g8 held by the knight e7
        {"7k/5r2/6K1/4N3/8/8/8/N7 w - -", false},  // e5xf7+, g8 free
    };
    for (const auto& t : aCases) {
        TChessboard b2 = FromFen(t.m_szFen, 5);
        TChessboard c2 = b2;
        c2.m_pParent = &b2;
        TMove m2 = MakeMove(String2Square("e5"), String2Square("f7"));
        EXPECT_EQ(MakeWhiteMoveBasic(c2, m2), t.m_bMade) << t.m_szFen;
    }
}

TEST(BasicMakeMoves, LoneBishopWithoutBlackMenNearTheKing) {
    // K+B against a bare king after Black's move, reduced-material mark set: White cannot mate.
    TChessboard b = FromFen("8/4k3/8/8/8/3B4/8/K7 b - -", 4);
    b.m_usNodeFlags |= NODE_FLAG_REDUCED_MATERIAL;
    TChessboard c = b;
    c.m_pParent = &b;
    TMove m = MakeMove(String2Square("e7"), String2Square("e8"));
    EXPECT_EQ(MakeBlackMoveBasic(c, m, 0), 255);
    // Without the mark, no capture and no minor promotion before it: the rule is not asked.
    b.m_usNodeFlags &= std::uint16_t(~NODE_FLAG_REDUCED_MATERIAL);
    TChessboard d = b;
    d.m_pParent = &b;
    TMove m2 = MakeMove(String2Square("e7"), String2Square("e8"));
    EXPECT_EQ(MakeBlackMoveBasic(d, m2, 0), 1);
}

TEST(BasicMakeMoves, FourthCaptureLeavesTheCountAtThree) {
    TChessboard b = FromFen("k7/8/8/8/8/8/p7/RK6 w - -", 5);
    b.m_ucLineState = std::uint8_t(3 << 4);  // White has taken three men on this line
    TChessboard c = b;
    c.m_pParent = &b;
    TMove m = MakeMove(String2Square("a1"), String2Square("a2"));
    ASSERT_TRUE(MakeWhiteMoveBasic(c, m));
    EXPECT_EQ(c.m_ucLineState, b.m_ucLineState);
}

}  // namespace
}  // namespace tarnwick

namespace tarnwick {
namespace {

using namespace testing_oracle;

TEST(RepetitionMoves, ChecksThatLeaveNoEscape) {
    // No checking move at all: 0, the node unchanged.
    test::TPlayedLine quiet("k7/8/8/8/8/8/8/K7 b - - 0 1", 4);
    TChessboard& a = quiet.Play("a8b8");
    const TChessboard before = a;
    TMove out[1] = {};
    EXPECT_EQ(CollectRepetitionMoves(a, out), 0);
    EXPECT_TRUE(SameBytes(before, a));
    // The king has just come to a8: Ra1+ leaves only the way back, which repeats nothing yet.
    test::TPlayedLine line("1k6/8/1K6/8/8/8/8/7R b - - 0 1", 4);
    TChessboard& b = line.Play("b8a8");
    ASSERT_EQ(CollectRepetitionMoves(b, out), 1);
    TChessboard c = b;
    c.m_pParent = &b;
    TMove m = out[0];
    ASSERT_TRUE(MakeWhiteMove(c, m));
    EXPECT_TRUE(c.IsBlackInCheck());
}

}  // namespace
}  // namespace tarnwick
