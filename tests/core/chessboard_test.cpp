#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "core/chessboard.h"
#include "tests/core/naive_reference.h"

namespace tarnwick {
namespace {

using testing::NodeFromFen;

TChessboard BoardWith(std::initializer_list<std::pair<int, std::uint8_t>> men) {
    TChessboard b;
    for (auto [s, c] : men) b.m_board[s] = c;
    return b;
}

std::string InitError(TChessboard b) {
    try {
        b.InitFromBoard(true);
    } catch (const ChessException& e) {
        EXPECT_FALSE(b.UpdateFromBoard(true));
        return e.GetText();
    }
    EXPECT_TRUE(b.UpdateFromBoard(true));
    return "";
}

TEST(Chessboard, ConstructionDefaults) {
    const TChessboard b;
    for (int s = 0; s < 64; ++s) EXPECT_EQ(b.m_board[s], 0);
    for (auto s : b.DLFUSquares) EXPECT_EQ(s, 255);
    EXPECT_EQ(std::uint8_t(b.m_cWhiteKingFile), 255);
    EXPECT_EQ(std::uint8_t(b.m_cBlackKingRank), 255);
    EXPECT_EQ(b.m_pProblem, nullptr);
    EXPECT_EQ(b.m_pParent, nullptr);
    EXPECT_EQ(b.m_pSearchData, nullptr);
    EXPECT_EQ(b.Heur, 0u);
    EXPECT_EQ(b.m_usNodeFlags, 4);
    EXPECT_EQ(b.m_ucSearchType, 1);
    EXPECT_EQ(b.OneColorPlayState(), 0);
}

TEST(Chessboard, InitFromBoardFaults) {
    EXPECT_EQ(InitError(BoardWith({{4, WHITE_KING}, {60, BLACK_KING}})), "");
    EXPECT_EQ(InitError(BoardWith({{4, WHITE_KING}, {6, WHITE_KING}, {60, BLACK_KING}})), "Illegal number of kings.");
    EXPECT_EQ(InitError(BoardWith({{4, WHITE_KING}})), "Illegal number of kings.");
    // The pawn message comes before the kings are counted.
    EXPECT_EQ(InitError(BoardWith({{56, WHITE_PAWN}})), "Pawns cannot occupy 1st nor 8th line of the chessboard.");
    EXPECT_EQ(InitError(BoardWith({{4, WHITE_KING}, {60, BLACK_KING}, {3, BLACK_PAWN}})),
              "Pawns cannot occupy 1st nor 8th line of the chessboard.");
    // Queens on e3 and e6 check both kings along the e-file.
    EXPECT_EQ(InitError(BoardWith({{4, WHITE_KING}, {60, BLACK_KING}, {20, BLACK_QUEEN}, {44, WHITE_QUEEN}})),
              "Both kings attacked.");
    // The marked Black pawn on rank 1 is accepted and not counted.
    TChessboard b = BoardWith({{4, WHITE_KING}, {60, BLACK_KING}, {1, BLACK_PAWN_MARKED}});
    EXPECT_TRUE(b.InitFromBoard(true));
    EXPECT_EQ(b.m_nBlackPawns, 0);
}

TEST(Chessboard, DoubleCheckIsAcceptedAndStores64) {
    // Black king e8 checked by a rook on e1 and a knight on d6.
    TChessboard b = BoardWith({{0, WHITE_KING}, {60, BLACK_KING}, {4, WHITE_ROOK}, {43, WHITE_KNIGHT}});
    ASSERT_TRUE(b.InitFromBoard(true));
    EXPECT_EQ(b.m_cBlackKingCheck, CHECK_DOUBLE);
    EXPECT_EQ(b.m_cWhiteKingCheck, CHECK_NONE);
    b.m_board[43] = 0;
    ASSERT_TRUE(b.InitFromBoard(true));
    EXPECT_EQ(b.m_cBlackKingCheck, 4);
}

TEST(Chessboard, ClearFlagKeepsHeurParams) {
    TChessboard b = NodeFromFen("4k3/8/8/8/8/8/8/4K3 w - - 0 1");
    b.Heur = 0x80;
    b.HeurParams = 1234;
    b.m_shPositionTraits = 7;
    b.InitFromBoard(true);
    EXPECT_EQ(b.Heur, 0u);
    EXPECT_EQ(b.m_shPositionTraits, 0);
    EXPECT_EQ(b.HeurParams, 1234u);
    b.Heur = 0x80;
    b.InitFromBoard(false);
    EXPECT_EQ(b.Heur, 0x80u);
}

TEST(Chessboard, WhitePieceCache) {
    struct {
        const char* fen;
        bool valid;
    } cases[] = {
        {"4k3/8/8/8/8/8/8/2B1KB2 w - - 0 1", true},    // c1, f1: different colours
        {"4k3/8/8/8/8/8/3B4/2B1K3 w - - 0 1", false},  // c1, d2: one colour
        {"4k3/8/8/8/8/8/8/R3K1RR w - - 0 1", false},   // three rooks
        {"4k3/8/8/8/8/8/8/Q3K1Q1 w - - 0 1", false},   // two queens
        {"4k3/8/8/8/8/8/8/RN2K1NR w - - 0 1", true},
    };
    for (const auto& c : cases) {
        const TChessboard b = NodeFromFen(c.fen);
        EXPECT_EQ(b.m_bWhitePieceSquaresValid, c.valid) << c.fen;
    }
    const TChessboard b = NodeFromFen("4k3/8/8/8/8/8/8/RN1QK1NR w - - 0 1");
    EXPECT_EQ(b.m_whiteRookSquares[0], 0);
    EXPECT_EQ(b.m_whiteRookSquares[1], 7);
    EXPECT_EQ(b.m_whiteKnightSquares[0], 1);
    EXPECT_EQ(b.m_whiteKnightSquares[1], 6);
    EXPECT_EQ(b.m_whiteQueenSquare, 3);
    EXPECT_EQ(b.BlackKingEdgeDistance(), 0);
    const TChessboard c = NodeFromFen("8/8/8/3k4/8/8/8/4K3 w - - 0 1");
    EXPECT_EQ(c.BlackKingEdgeDistance(), 3);
}

// Every primitive that changes men must keep counters, king bytes and the cache as a fresh
// derivation of the board would have them (the cache slots may be in another order).
void ExpectDerivedFieldsMatch(const TChessboard& b) {
    TChessboard fresh = b;
    (void)fresh.UpdateFromBoard(false);  // may report two kings in check; the counts are derived anyway
    EXPECT_EQ(b.m_nWhiteQueens, fresh.m_nWhiteQueens);
    EXPECT_EQ(b.m_nBlackQueens, fresh.m_nBlackQueens);
    EXPECT_EQ(b.m_nWhiteRooks, fresh.m_nWhiteRooks);
    EXPECT_EQ(b.m_nBlackRooks, fresh.m_nBlackRooks);
    EXPECT_EQ(b.m_nWhiteBishops, fresh.m_nWhiteBishops);
    EXPECT_EQ(b.m_nBlackBishops, fresh.m_nBlackBishops);
    EXPECT_EQ(b.m_nWhiteKnights, fresh.m_nWhiteKnights);
    EXPECT_EQ(b.m_nBlackKnights, fresh.m_nBlackKnights);
    EXPECT_EQ(b.m_nWhitePawns, fresh.m_nWhitePawns);
    EXPECT_EQ(b.m_nBlackPawns, fresh.m_nBlackPawns);
    EXPECT_EQ(b.WhiteKingSquare(), fresh.WhiteKingSquare());
    EXPECT_EQ(b.BlackKingSquare(), fresh.BlackKingSquare());
    if (b.m_bWhitePieceSquaresValid) {
        ASSERT_TRUE(fresh.m_bWhitePieceSquaresValid);
        auto same = [](const std::uint8_t* x, const std::uint8_t* y, int n) {
            if (n == 1) return x[0] == y[0];
            if (n == 2) return (x[0] == y[0] && x[1] == y[1]) || (x[0] == y[1] && x[1] == y[0]);
            return true;
        };
        EXPECT_TRUE(same(b.m_whiteRookSquares, fresh.m_whiteRookSquares, b.m_nWhiteRooks));
        EXPECT_TRUE(same(b.m_whiteBishopSquares, fresh.m_whiteBishopSquares, b.m_nWhiteBishops));
        EXPECT_TRUE(same(b.m_whiteKnightSquares, fresh.m_whiteKnightSquares, b.m_nWhiteKnights));
        if (b.m_nWhiteQueens) {
            EXPECT_EQ(b.m_whiteQueenSquare, fresh.m_whiteQueenSquare);
        }
    }
}

TEST(Chessboard, TemporaryGuardsRestoreTheNode) {
    const TChessboard start = NodeFromFen("r3k2r/1P4P1/8/2n5/8/8/p4p2/RN2K1NR w - - 0 1");
    struct {
        int from, to, promo;
    } moves[] = {{0, 56, 0}, {1, 18, 0}, {49, 56, FIG_KNIGHT}, {54, 62, 0}, {4, 12, 0}, {60, 52, 0},
                 {8, 1, 0},  {8, 0, FIG_ROOK}, {34, 17, 0}, {13, 6, 0}};
    for (const auto& m : moves) {
        TChessboard b = start;
        {
            TTemporaryPieceMove guard(b, m.from, m.to, std::uint8_t(m.promo));
            EXPECT_EQ(b.m_board[m.from], 0);
            EXPECT_NE(b.m_board[m.to], 0);
            ExpectDerivedFieldsMatch(b);
        }
        EXPECT_EQ(std::memcmp(b.m_board, start.m_board, 64), 0) << m.from << "-" << m.to;
        ExpectDerivedFieldsMatch(b);
    }
    TChessboard b = start;
    {
        TTemporaryPieceMove guard(b, 49, 57, 0);  // b7-b8 without a kind becomes a queen
        EXPECT_EQ(b.m_board[57], WHITE_QUEEN);
    }
    {
        TTemporaryPieceRemoval guard(b, 0);
        EXPECT_EQ(b.m_nWhiteRooks, 1);
        EXPECT_EQ(b.m_whiteRookSquares[0], 7);
    }
    EXPECT_EQ(b.m_nWhiteRooks, 2);
    ExpectDerivedFieldsMatch(b);
}

TEST(Chessboard, Promotions) {
    TChessboard b = NodeFromFen("4k3/1P6/8/8/8/8/6p1/4K3 w - - 0 1");
    b.m_board[49] = 0;
    b.m_board[57] = WHITE_KNIGHT;
    TMove m = MakeMove(49, 57, FIG_KNIGHT);
    b.CountWhitePromotion(&m);
    EXPECT_EQ(b.m_nWhitePawns, 0);
    EXPECT_EQ(b.m_nWhiteKnights, 1);
    EXPECT_EQ(b.m_whiteKnightSquares[0], 57);
    ExpectDerivedFieldsMatch(b);
    b.m_board[14] = 0;
    b.m_board[6] = BLACK_ROOK;
    m = MakeMove(14, 6, FIG_ROOK);
    b.CountBlackPromotion(&m);
    EXPECT_EQ(b.m_nBlackPawns, 0);
    EXPECT_EQ(b.m_nBlackRooks, 1);
    ExpectDerivedFieldsMatch(b);
}

TEST(Chessboard, LineWalks) {
    // Root: White rook a1, Black pawn d7. Line: Ra1-a5, d7-d5, Ra5:d5.
    TChessboard root = NodeFromFen("4k3/3p4/8/8/8/8/8/R3K3 w - - 0 1");
    root.m_nMoves = root.m_nRootMoves = 7;
    EXPECT_EQ(root.TrackSquareFromRoot(0), 0);
    TChessboard n1 = root;
    n1.m_pParent = &root;
    n1.m_lastMove = MakeMove(0, 32);
    n1.m_board[0] = 0;
    n1.m_board[32] = WHITE_ROOK;
    n1.m_nMoves = 6;
    TChessboard n2 = n1;
    n2.m_pParent = &n1;
    n2.m_lastMove = MakeMove(51, 35);
    n2.m_board[51] = 0;
    n2.m_board[35] = BLACK_PAWN;
    n2.m_nMoves = 5;
    TChessboard n3 = n2;
    n3.m_pParent = &n2;
    n3.m_lastMove = MakeMove(32, 35);
    n3.m_board[32] = 0;
    n3.m_board[35] = WHITE_ROOK;
    n3.m_nMoves = 4;
    EXPECT_EQ(n3.TrackSquareFromRoot(0), 35);    // the rook went a1-a5-d5
    EXPECT_EQ(n3.TrackSquareFromRoot(51), 255);  // the pawn was taken on d5
    EXPECT_EQ(n3.TrackSquareFromRoot(4), 4);
    EXPECT_EQ(n3.RootNode(), &root);
    // The man on d5 in n2 came from a Black pawn; the rook in n3 did not.
    EXPECT_TRUE(n2.CameFromBlackPawn(35));
    EXPECT_FALSE(n3.CameFromBlackPawn(35));
    EXPECT_FALSE(root.CameFromBlackPawn(51));
}

// A line of moves played into a chain of nodes (each a copy of its parent with the move made and
// the fields derived again).
struct TLine {
    std::vector<std::unique_ptr<TChessboard>> nodes;
    explicit TLine(const char* fen, int nPlies) {
        nodes.push_back(std::make_unique<TChessboard>(NodeFromFen(fen)));
        nodes.back()->m_nMoves = nodes.back()->m_nRootMoves = std::uint16_t(nPlies);
    }
    TChessboard& Play(int nFrom, int nTo) {
        TChessboard& parent = *nodes.back();
        auto child = std::make_unique<TChessboard>(parent);
        child->m_pParent = &parent;
        child->m_board[nTo] = child->m_board[nFrom];
        child->m_board[nFrom] = 0;
        child->m_lastMove = MakeMove(nFrom, nTo);
        child->m_nMoves = std::uint16_t(parent.m_nMoves - 1);
        EXPECT_TRUE(child->InitFromBoard(false));
        nodes.push_back(std::move(child));
        return *nodes.back();
    }
};

TEST(Chessboard, KnightCheckingCycle) {
    // Ne7:g6+ Kg8, Ng6-e7+ Kh8: the board of the root again, less the captured pawn.
    TLine line("7k/4N3/6p1/8/8/8/8/K7 w - - 0 1", 9);
    line.Play(52, 46);
    line.Play(63, 62);
    line.Play(46, 52);
    TChessboard& node = line.Play(62, 63);
    EXPECT_TRUE(node.IsKnightCheckingCycle(2));
    EXPECT_FALSE(node.IsKnightCheckingCycle(3));  // only four plies were played
    EXPECT_FALSE(line.nodes[2]->IsKnightCheckingCycle(1));

    // Without the capture the same dance is no cycle of this kind.
    TLine quiet("7k/4N3/8/8/8/8/8/K7 w - - 0 1", 9);
    quiet.Play(52, 46);
    quiet.Play(63, 62);
    quiet.Play(46, 52);
    EXPECT_FALSE(quiet.Play(62, 63).IsKnightCheckingCycle(2));
}

}  // namespace
}  // namespace tarnwick
