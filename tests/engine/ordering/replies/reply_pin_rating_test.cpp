// Pins made by Black's last move, rated by how well White can protect the pinned man, and White's
// one-move attack on a square behind the rating.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "core/fen.h"
#include "engine/ordering/replies/reply_pin_rating.h"
#include "tests/support/board_text.h"

namespace tarnwick {
namespace {

// White to move after the Black move szLast (already on the board).
TChessboard AfterBlackMove(const char* szFen, const char* szLast) {
    TChessboard b;
    bool bMismatch = false, bEnPassant = false;
    EXPECT_TRUE(ParseFEN(b, szFen, bMismatch, bEnPassant)) << szFen;
    b.m_nMoves = b.m_nRootMoves = 9;
    b.m_lastMove = MakeMove(Square(szLast), Square(szLast + 2));
    return b;
}

TEST(ReplyPinRating, PinnedByLastMoveTable) {
    const struct {
        const char* m_szName;
        const char* m_szFen;
        const char* m_szLast;
        int m_nMan, m_nPiece;  // RateWhiteManPinnedByLastMove, RateWhitePiecePinnedByLastMove
    } kRows[] = {
        {"a knight move pins nothing", "4k3/8/8/n7/8/8/8/4K3 w - - 0 1", "b7a5", 0, 0},
        {"a rook check is no pin", "4r2k/8/8/8/8/8/8/4K3 w - - 0 1", "a8e8", 0, 0},
        {"two men between", "4r2k/8/8/4N3/8/8/4P3/4K3 w - - 0 1", "a8e8", 0, 0},
        {"a White rook between can take the pinner", "4r2k/8/8/8/4R3/8/8/4K3 w - - 0 1", "a8e8", 0, 0},
        {"a White bishop between, nothing can guard it", "4r2k/8/8/8/4B3/8/8/4K3 w - - 0 1", "a8e8", 2, 2},
        {"the same with a rook that can guard it", "4r2k/8/8/8/4B3/R7/8/4K3 w - - 0 1", "a8e8", 1, 1},
        {"a pinned knight a pawn guards", "7k/8/8/1b6/8/3N4/2P5/5K2 w - - 0 1", "a6b5", 1, 1},
        {"a pinned knight beside the king, only the pinner on it", "7k/8/8/1b6/8/8/4N3/5K2 w - - 0 1", "a6b5", 1, 1},
        {"the same with a second attacker", "4r2k/8/8/1b6/8/8/4N3/5K2 w - - 0 1", "a6b5", 2, 2},
        {"a pawn pinned on its file keeps its push", "4r2k/8/8/8/8/4P3/8/4K3 w - - 0 1", "a8e8", 0, 0},
        {"the same pawn loses a capture", "4r2k/8/8/8/3n4/4P3/8/4K3 w - - 0 1", "a8e8", 1, 0},
        {"a pawn pinned on a diagonal, its push blocked", "7k/8/8/8/8/5pb1/5P2/4K3 w - - 0 1", "h4g3", 0, 0},
        {"a pawn pinned on its rank loses its push", "7k/8/8/8/8/8/K1P4r/8 w - - 0 1", "h8h2", 1, 0},
    };
    for (const auto& row : kRows) {
        SCOPED_TRACE(row.m_szName);
        TChessboard b = AfterBlackMove(row.m_szFen, row.m_szLast);
        const TChessboard before = b;
        EXPECT_EQ(RateWhiteManPinnedByLastMove(b), row.m_nMan);
        EXPECT_EQ(RateWhitePiecePinnedByLastMove(b), row.m_nPiece);
        EXPECT_EQ(std::memcmp(&before, &b, sizeof b), 0);
    }
}

TEST(ReplyPinRating, WhiteBringsAttackOnSquare) {
    const struct {
        const char* m_szName;
        const char* m_szFen;
        const char* m_szTarget;
        bool m_bBrings;
    } kRows[] = {
        {"a knight jump toward the square", "4k3/8/8/8/8/8/8/N3K3 w - - 0 1", "d4", true},
        {"no jump of the knight reaches it", "4k3/8/8/8/8/8/8/N3K3 w - - 0 1", "c3", false},
        {"a rook through a corner", "4k3/8/8/8/8/R7/8/4K3 w - - 0 1", "e4", true},
        {"the king does not count", "4k3/8/8/8/8/8/8/4K3 w - - 0 1", "e3", false},
        {"a bishop stepping off a file uncovers the rook", "4k3/8/8/8/4R3/4B3/8/K7 w - - 0 1", "e1", true},
    };
    for (const auto& row : kRows) {
        SCOPED_TRACE(row.m_szName);
        TChessboard b = AfterBlackMove(row.m_szFen, "a1a1");
        const int T = Square(row.m_szTarget);
        EXPECT_EQ(CanWhiteBringAttackOnSquare(b, T & 7, T >> 3), row.m_bBrings);
    }
}

}  // namespace
}  // namespace tarnwick

namespace tarnwick {
namespace {

// The king joins the one-move guards: a step beside the square, or castling whose rook then
// bears on it. A pinned man two steps from the king with one attacker is guarded that way.
TEST(ReplyPinRating, KingAndCastlingReachTable) {
    const struct {
        const char* m_szName;
        const char* m_szFen;
        const char* m_szTarget;
        bool m_bRookMoved;  // a move of the line arrived on h1
        bool m_bReach;
    } kRows[] = {
        // The king's steps off the first rank are blocked or attacked, so only castling brings
        // the h1 rook to bear on c1.
        {"short castling, the rook across e1 to c1", "3rk3/8/8/8/6n1/8/4P3/4K2R w K - 0 1", "c1", false, true},
        {"the same after a move arrived on h1", "3rk3/8/8/8/6n1/8/4P3/4K2R w K - 0 1", "c1", true, false},
        {"g1 attacked", "3rk3/b7/8/8/6n1/8/4P3/4K2R w K - 0 1", "c1", false, false},
        {"without castling the king steps off the rank and uncovers the rook", "3rk3/8/8/8/8/8/8/4K2R w K - 0 1",
         "c1", true, true},
        {"a king step beside the square", "4k3/8/8/8/8/8/8/4K3 w - - 0 1", "c1", false, true},
        {"both king steps attacked, no rook", "3rk3/8/8/8/8/8/8/4K3 w - - 0 1", "c1", false, false},
        {"a rook on a1 reaches d4 (with or without castling)", "4k3/8/8/8/3n4/8/8/R3K3 w Q - 0 1", "d4", false, true},
    };
    for (const auto& row : kRows) {
        SCOPED_TRACE(row.m_szName);
        TChessboard root = AfterBlackMove(row.m_szFen, "a8a7");
        root.m_pParent = nullptr;
        TChessboard mid = root;
        mid.m_pParent = &root;
        mid.m_lastMove = MakeMove(Square("h2"), Square(row.m_bRookMoved ? "h1" : "h2"));
        TChessboard node = mid;
        node.m_pParent = &mid;
        const int t = Square(row.m_szTarget);
        EXPECT_EQ(CanWhiteManReachSquare(node, t & 7, t >> 3), row.m_bReach);
    }
    // A Black rook pins the knight on c1 two steps from the king; only castling can guard it (the
    // king's steps off the first rank are blocked or attacked).
    TChessboard root = AfterBlackMove("3rk3/8/8/8/6n1/8/4P3/r1N1K2R w K - 0 1", "a8a1");
    TChessboard pinned = root;
    pinned.m_pParent = &root;
    EXPECT_EQ(RateWhiteManPinnedByLastMove(pinned), 1);
    root.m_board[7] = EMPTY;  // the rook was not on h1 at the root
    EXPECT_EQ(RateWhiteManPinnedByLastMove(pinned), 2);
}

// The king's further ways to bear on a square: stepping off a line to it and uncovering a White
// slider, and in check any legal king move. The one-move guard test without the king finds neither.
TEST(ReplyPinRating, KingUncoveringAndCheckReachTable) {
    const struct {
        const char* m_szName;
        const char* m_szFen;
        const char* m_szTarget;
        bool m_bReach, m_bWithoutKing;
    } kRows[] = {
        {"the king steps off the file and uncovers the rook", "7k/8/8/8/3K4/8/8/3R4 w - - 0 1", "d8", true, false},
        {"every step off the file attacked", "7k/8/8/2r1r3/3K4/8/8/3R4 w - - 0 1", "d8", false, false},
        {"in check, a king move off the file uncovers the rook", "7k/8/8/8/r3K3/8/8/4R3 w - - 0 1", "e8", true, false},
        {"in check, a king step beside the square does not count", "4k3/8/8/8/8/8/8/r3K3 w - - 0 1", "e3", false, false},
        {"a queen on a clear diagonal to the square", "1k6/8/8/8/8/8/8/Q6K w - - 0 1", "h8", true, true},
    };
    for (const auto& row : kRows) {
        SCOPED_TRACE(row.m_szName);
        TChessboard b = AfterBlackMove(row.m_szFen, "a1a1");
        const TChessboard before = b;
        const int t = Square(row.m_szTarget);
        EXPECT_EQ(CanWhiteManReachSquare(b, t & 7, t >> 3), row.m_bReach);
        EXPECT_EQ(CanWhiteBringAttackOnSquare(b, t & 7, t >> 3), row.m_bWithoutKing);
        EXPECT_EQ(std::memcmp(&before, &b, sizeof b), 0);
    }
}

}  // namespace
}  // namespace tarnwick
