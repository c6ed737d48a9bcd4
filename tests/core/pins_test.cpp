#include <gtest/gtest.h>

#include <cstring>

#include "core/pins.h"
#include "tests/core/naive_reference.h"

namespace tarnwick {
namespace {

using namespace tarnwick::testing;

// The man on sq is pinned so that it cannot move along the line to its king.
bool NaiveManPinned(const std::uint8_t* pBoard, int sq) {
    const std::uint8_t c = pBoard[sq];
    const bool bWhite = (c & 0x40) != 0;
    const int k = KingOf(pBoard, bWhite);
    if (!NaiveShieldsKing(pBoard, sq, k)) return false;
    const bool bDiagonal = Diagonal(sq, k);
    if (bDiagonal ? (c & FIG_BISHOP) : (c & FIG_ROOK)) return false;  // slides along the pin line
    if (c == BLACK_PAWN && FileOf(sq) == FileOf(k) && !pBoard[sq - 8]) return false;
    return true;
}

TEST(Pins, AgreeWithTheNaiveScan) {
    for (TChessboard& b : RandomPositions(2000, 11)) {
        const TChessboard before = b;
        const std::string fen = GetFENString(b, false);
        for (int s = 0; s < 64; ++s) {
            const int f = FileOf(s), r = RankOf(s);
            if (Aligned(s, b.BlackKingSquare())) {
                ASSERT_EQ(IsPinnedToBlackKing(b, f, r), NaiveShieldsKing(b.m_board, s, b.BlackKingSquare()))
                    << fen << " " << SquareName(s);
            }
            if (Aligned(s, b.WhiteKingSquare())) {
                ASSERT_EQ(IsPinnedToWhiteKing(b, f, r), NaiveShieldsKing(b.m_board, s, b.WhiteKingSquare()))
                    << fen << " " << SquareName(s);
            }
            const std::uint8_t c = b.m_board[s];
            if (!c || (c & FIG_KING)) continue;
            if (c & 0x40) ASSERT_EQ(IsWhiteManPinned(b, f, r), NaiveManPinned(b.m_board, s)) << fen << " " << SquareName(s);
            else ASSERT_EQ(IsBlackManPinned(b, f, r), NaiveManPinned(b.m_board, s)) << fen << " " << SquareName(s);
        }
        ASSERT_EQ(std::memcmp(&b, &before, sizeof(b)), 0);
    }
}

TEST(Pins, EdgeCases) {
    TChessboard b = NodeFromFen("4k3/8/8/4n3/8/8/8/K3R3 w - - 0 1");
    EXPECT_TRUE(IsPinnedToBlackKing(b, 4, 4));
    b = NodeFromFen("4k3/8/8/4n3/8/8/8/K3B3 w - - 0 1");
    EXPECT_FALSE(IsPinnedToBlackKing(b, 4, 4));

    b = NodeFromFen("4r2k/8/8/8/4R3/8/8/4K3 w - - 0 1");
    EXPECT_FALSE(IsWhiteManPinned(b, 4, 3));  // the rook moves along the file
    b = NodeFromFen("4r2k/8/8/8/4N3/8/8/4K3 w - - 0 1");
    EXPECT_TRUE(IsWhiteManPinned(b, 4, 3));
    b = NodeFromFen("4r2k/8/8/8/4P3/8/8/4K3 w - - 0 1");
    EXPECT_TRUE(IsWhiteManPinned(b, 4, 3));  // a pawn on a file pin counts as pinned

    b = NodeFromFen("4k3/8/8/4p3/8/8/8/K3R3 b - - 0 1");
    EXPECT_FALSE(IsBlackManPinned(b, 4, 4));  // e4 empty: the pawn can still advance
    b = NodeFromFen("4k3/8/8/4p3/4R3/8/8/K7 b - - 0 1");
    EXPECT_TRUE(IsBlackManPinned(b, 4, 4));  // the pinner itself stands below the pawn
}

// The en-passant capture from nFrom to nTo, played on a copy of the board, leaves the mover's king
// attacked.
bool NaiveEnPassantExposes(const TChessboard& b, int nFrom, int nTo, bool bWhite) {
    std::uint8_t a[64];
    std::memcpy(a, b.m_board, 64);
    a[nTo] = a[nFrom];
    a[nFrom] = 0;
    a[FileOf(nTo) + 8 * RankOf(nFrom)] = 0;
    return NaiveAttackedBy(a, KingOf(a, bWhite), !bWhite);
}

TEST(Pins, EnPassantExposure) {
    // The White king on a5, pawns b5 (White) and c5 (Black, just arrived), a Black rook on h5.
    TChessboard b = NodeFromFen("4k3/8/8/KPp4r/8/8/8/8 w - - 0 1");
    TMove m = MakeMove(33, 42);
    EXPECT_TRUE(IsWhiteMoveExposingKing(b, &m));
    EXPECT_FALSE(EnPassantGivesDiscoveredCheck(b, 33, 42));

    // Every White en-passant capture on random boards with a White pawn on the fifth rank next to
    // a Black pawn, and the Black twin on the fourth rank, against playing it out.
    int nChecked = 0;
    for (TChessboard& node : RandomPositions(20000, 3)) {
        const TChessboard before = node;
        for (int s = 32; s < 40; ++s) {  // rank 5: White captures
            if (node.m_board[s] != WHITE_PAWN || node.IsWhiteInCheck()) continue;
            for (int d : {-1, 1}) {
                const int c = s + d;
                if (FileOf(c) != FileOf(s) + d || node.m_board[c] != BLACK_PAWN || node.m_board[c + 8]) continue;
                TMove move = MakeMove(s, c + 8);
                ASSERT_EQ(IsWhiteMoveExposingKing(node, &move), NaiveEnPassantExposes(node, s, c + 8, true))
                    << GetFENString(node, false) << " " << SquareName(s);
                if (!node.IsBlackInCheck()) {
                    std::uint8_t a[64];
                    std::memcpy(a, node.m_board, 64);
                    a[c + 8] = WHITE_PAWN;
                    a[s] = 0;
                    a[c] = 0;
                    bool bSliderCheck = false;
                    for (int x = 0; x < 64; ++x)
                        if (IsColor(a[x], true) && (a[x] & 0x1F) != FIG_PAWN && (a[x] & 0x1F) != FIG_KING &&
                            (a[x] & 0x1F) != FIG_KNIGHT && NaiveAttacks(a, x, KingOf(a, false)))
                            bSliderCheck = true;
                    ASSERT_EQ(EnPassantGivesDiscoveredCheck(node, s, c + 8), bSliderCheck) << GetFENString(node, false);
                }
                ++nChecked;
            }
        }
        for (int s = 24; s < 32; ++s) {  // rank 4: Black captures
            if (node.m_board[s] != BLACK_PAWN || node.IsBlackInCheck()) continue;
            for (int d : {-1, 1}) {
                const int c = s + d;
                if (FileOf(c) != FileOf(s) + d || node.m_board[c] != WHITE_PAWN || node.m_board[c - 8]) continue;
                TMove move = MakeMove(s, c - 8);
                ASSERT_EQ(IsBlackMoveExposingKing(node, &move), NaiveEnPassantExposes(node, s, c - 8, false))
                    << GetFENString(node, false) << " " << SquareName(s);
                ++nChecked;
            }
        }
        ASSERT_EQ(std::memcmp(&node, &before, sizeof(node)), 0);
    }
    EXPECT_GT(nChecked, 500);
}

TEST(Pins, LineHelpers) {
    TChessboard b = NodeFromFen("4k3/8/8/8/8/8/8/R3K3 w - - 0 1");
    EXPECT_TRUE(IsLineClearWithPiece(b, 0, 0, 0, 7, BLACK_KNIGHT, 45));   // f6 is off the a-file
    EXPECT_FALSE(IsLineClearWithPiece(b, 0, 0, 0, 7, BLACK_KNIGHT, 32));  // a5 blocks it
    EXPECT_EQ(b.m_board[32], 0);
    EXPECT_EQ(b.m_board[45], 0);

    b = NodeFromFen("q3k3/8/8/8/8/8/6r1/4K3 w - - 0 1");
    const std::uint8_t list[] = {1, 14, 20};
    EXPECT_TRUE(HasListedBlackRookMover(b.m_board, 3, list));  // g2 holds the rook
    EXPECT_FALSE(HasListedBlackRookMover(b.m_board, 1, list));

    b = NodeFromFen("4k3/6p1/8/8/8/2b5/8/4K3 w - - 0 1");
    EXPECT_EQ(FindFirstBlackManOnLongDiagonal(b.m_board, 27), 18);  // d4 is on a1-h8: c3 comes first
    EXPECT_EQ(FindFirstBlackManOnLongDiagonal(b.m_board, 1), 255);  // b1 is on neither: h1-a8 is empty
    b = NodeFromFen("4k3/8/8/8/8/2b5/8/4K3 w - - 0 1");
    EXPECT_EQ(FindFirstBlackManOnLongDiagonal(b.m_board, 1), 255);
    b = NodeFromFen("4k3/8/8/8/4b3/8/8/4K3 w - - 0 1");
    EXPECT_EQ(FindFirstBlackManOnLongDiagonal(b.m_board, 1), 28);  // e4 on the h1-a8 diagonal
}

}  // namespace
}  // namespace tarnwick
