// The cheapest White man that wins the man on a square by the capture-rating rule, and the
// one-move reach of a single White man (for one target and for the squares next to the Black king).
#include <gtest/gtest.h>

#include <cstring>

#include "core/fen.h"
#include "core/heuristic_flags.h"
#include "engine/ordering/replies/reply_pin_rating.h"
#include "engine/ordering/replies/white_capture_rating.h"
#include "tests/support/board_text.h"

namespace tarnwick {
namespace {

// The 9 plies fit a board with White to move; a test with Black to move must set its own even
// count afterwards.
TChessboard Node(const char* szFen, std::uint32_t uHeur = 0) {
    TChessboard b = FenNode(szFen, 9);
    b.Heur = uHeur;
    return b;
}

// The rows with the Black king on c4 beside its knight on d4 show why a second attacker matters.
// Alone, the rook d1 would be taken back by the king, so there is no taker. With a queen on f2 the
// king may not step onto d4, and the rook, cheaper than the queen, is the answer; a bishop on f2
// is cheaper still. The knight e2, pinned to h2 by the rook c2, still keeps the king off d4, as a
// pinned man does in chess.
TEST(WhiteCaptureRating, CheapestProfitableTaker) {
    const struct {
        const char* m_szName;
        const char* m_szFen;
        const char* m_szTarget;
        const char* m_szSkip;      // "" skips nothing
        std::uint32_t m_uHeur;
        const char* m_szExpected;  // "" none
    } kRows[] = {
        {"a pawn takes a queen a rook defends", "3r3k/8/8/3q4/4P3/8/8/K6R w - -", "d5", "", 0, "e4"},
        {"the cheaper of two takers", "7k/8/8/3q4/4P3/8/8/K2R4 w - -", "d5", "", 0, "e4"},
        {"a queen takes a pawn a pawn defends", "7k/8/2p5/3p4/8/8/8/K2Q4 w - -", "d5", "", 0, ""},
        {"a rook takes a lone knight beside the Black king", "8/8/8/8/2kn4/8/8/K2R4 w - -", "d4", "", 0, ""},
        {"the same with a dearer second attacker", "8/8/8/8/2kn4/8/5Q2/K2R4 w - -", "d4", "", 0, "d1"},
        {"an even second attacker is the cheapest", "8/8/8/8/2kn4/8/5B2/K2R4 w - -", "d4", "", 0, "f2"},
        {"a second attacker held by a pin still counts", "8/8/8/8/2kn4/8/2r1N2K/3R4 w - -", "d4", "", 0, "d1"},
        {"an undefended knight far from the king", "k7/8/8/8/3n4/8/8/K2R4 w - -", "d4", "", 0, "d1"},
        {"the only taker skipped", "k7/8/8/8/3n4/8/8/K2R4 w - -", "d4", "d1", 0, ""},
        {"sweeping rook: a bishop never takes", "k7/8/8/8/3n4/8/1B6/K7 w - -", "d4", "", SH_SWEEPINGWHITEROOK, ""},
        {"sweeping rook: a rook still does", "k7/8/8/8/3n4/8/1B6/K2R4 w - -", "d4", "", SH_SWEEPINGWHITEROOK, "d1"},
    };
    for (const auto& row : kRows) {
        SCOPED_TRACE(row.m_szName);
        TChessboard b = Node(row.m_szFen, row.m_uHeur);
        const TChessboard before = b;
        const int t = Square(row.m_szTarget);
        // 255 lies outside the squares 0 to 63, so it serves both ways: as the skip argument it
        // excludes no man, and as the answer it means that no taker was found.
        const int nSkip = row.m_szSkip[0] ? Square(row.m_szSkip) : 255;
        const int nExpected = row.m_szExpected[0] ? Square(row.m_szExpected) : 255;
        // The target goes in as file and rank, the skipped man as a square index: d5 is 35, so
        // file 35 & 7 = 3 and rank 35 >> 3 = 4.
        EXPECT_EQ(int(FindCheapestWhiteAttacker(b, t & 7, t >> 3, nSkip)), nExpected);
        // Compares the whole structure and not just the squares, so a man count or flag left
        // altered by a trial capture fails as well.
        EXPECT_EQ(std::memcmp(&before, &b, sizeof b), 0);
    }
}

// Reach here means bearing on the target after one move of the named man, so attacking it already
// or landing on it is not enough. In the row with the bishop d4 and the rook d1, the pawns c7 and
// e7 close both diagonals into d8: from b6 or f6 the bishop still does not see it. The true answer
// therefore has to come from the rook's opened file, and the next row, without the rook, turns
// false.
TEST(WhiteReach, OneManTable) {
    const struct {
        const char* m_szName;
        const char* m_szFen;
        const char* m_szMan;
        const char* m_szTarget;
        bool m_bReach;
    } kRows[] = {
        {"a rook with a clear file reaches nothing", "k7/8/8/8/8/8/8/K2R4 w - -", "d1", "d8", false},
        {"a rook that takes the one Black man between", "k7/8/8/3n4/8/8/8/K2R4 w - -", "d1", "d8", true},
        {"a White man between stops the rook", "k7/8/8/3N4/8/8/8/K2R4 w - -", "d1", "d8", false},
        {"a bishop slides to a square bearing on the target", "k7/8/8/8/8/8/8/K1B5 w - -", "c1", "h2", true},
        {"sliding away along the target's line does not count", "k7/8/8/8/8/4B3/3P4/K7 w - -", "e3", "c1", false},
        {"a knight jumping onto the target does not count", "k7/8/8/8/8/8/8/K1N5 w - -", "c1", "d3", false},
        {"a knight jumping to bear on the target", "k7/8/8/8/8/8/8/K1N5 w - -", "c1", "f4", true},
        {"a pawn capture to bear on c7", "k7/8/3n4/4P3/8/8/8/K7 w - -", "e5", "c7", true},
        {"a pawn push to bear on d7", "k7/8/8/4P3/8/8/8/K7 w - -", "e5", "d7", true},
        {"a pawn already attacking d6 does not count", "k7/8/8/4P3/8/8/8/K7 w - -", "e5", "d6", false},
        {"a promotion whose new queen sees the target", "k7/2P5/8/8/8/8/8/K7 w - -", "c7", "c4", true},
        {"the promotion square itself does not count", "k7/2P5/8/8/8/8/8/K7 w - -", "c7", "c8", false},
        {"a bishop uncovers a rook behind it on the file", "k7/2p1p3/8/8/3B4/8/8/K2R4 w - -", "d4", "d8", true},
        {"the same bishop with nothing behind it", "k7/2p1p3/8/8/3B4/8/8/K7 w - -", "d4", "d8", false},
        {"a bishop uncovers a rook behind it on the rank", "k7/8/8/8/p3B2R/8/8/K7 w - -", "e4", "a4", true},
        {"castling brings the rook to bear up the f-file", "k7/8/8/8/8/8/8/4K2R w - -", "e1", "f5", true},
    };
    for (const auto& row : kRows) {
        SCOPED_TRACE(row.m_szName);
        TChessboard b = Node(row.m_szFen);
        const TChessboard before = b;
        const int t = Square(row.m_szTarget);
        EXPECT_EQ(CanWhiteManReachSquareFrom(b, Square(row.m_szMan), t & 7, t >> 3), row.m_bReach);
        EXPECT_EQ(std::memcmp(&before, &b, sizeof b), 0);
    }
}

TEST(WhiteReach, BlackKingZone) {
    // A queen next to the cornered king reaches its own square by stepping off along a line.
    TChessboard b = Node("7k/6Q1/8/8/8/8/8/K7 b - -");
    // Black is to move on this board, so the 9 plies given by the helper are replaced by an even
    // count.
    b.m_nMoves = b.m_nRootMoves = 8;
    EXPECT_TRUE(CanWhiteManReachBlackKingZone(b, Square("g7")));
    // A queen shut in by its own men reaches nothing.
    TChessboard boxed = Node("7k/6pp/8/8/8/8/PP6/QN5K w - -");
    // The knight b1 and the pawns a2 and b2 fill all three squares next to the queen in the
    // corner, so she has no move to try.
    EXPECT_FALSE(CanWhiteManReachBlackKingZone(boxed, Square("a1")));
    // A knight whose jumps to e6 and f5 would bear on g7, pinned against its king: no pin screen
    // here, its moves fail the pin rule one by one.
    TChessboard pinned = Node("7k/8/5b2/8/3N4/8/1K6/8 w - -");
    EXPECT_FALSE(CanWhiteManReachBlackKingZone(pinned, Square("d4")));
    // File 6 and rank 6 are g7, the square that both jumps would bear on.
    EXPECT_FALSE(CanWhiteManReachSquare(pinned, 6, 6)) << "and screened out of the all-men test";
    TChessboard free = Node("7k/8/8/8/3N4/8/1K6/8 w - -");
    // The same knight and kings without the bishop f6: the answer turns true, which shows that the
    // pin alone caused the two refusals above.
    EXPECT_TRUE(CanWhiteManReachBlackKingZone(free, Square("d4")));
}

// Covers the difference between rating a capture with the taker still standing on its square and
// rating it with the taker lifted, which lets a Black slider behind it see through to the target.
TEST(WhiteCaptureRating, AfterAMoveTheLoneTakerIsLifted) {
    // The rook c5 takes the knight e5; the Black rook a5 behind it takes back once it has gone.
    TChessboard b = Node("7k/8/8/r1R1n3/8/8/8/7K w - -");
    const TChessboard before = b;
    EXPECT_EQ(FindCheapestWhiteAttacker(b, 4, 4, 255), Square("c5")) << "the cheapest-taker form never lifts";
    // The king's move changes nothing on the fifth rank. The rook c5 is still the one taker, and
    // with it lifted the rook a5 looks along b5, c5 and d5 to e5 and takes back.
    EXPECT_FALSE(IsWhiteCaptureGoodAfterMove(b, 4, 4, Square("h1"), Square("h2")));
    // Once the rook has taken on a5 it wins the knight from there; the board comes back whole.
    EXPECT_TRUE(IsWhiteCaptureGoodAfterMove(b, 4, 4, Square("c5"), Square("a5")));
    EXPECT_FALSE(IsWhiteCaptureGoodAfterMove(b, 4, 4, Square("c5"), Square("c4"))) << "off the rank nothing takes";
    EXPECT_EQ(0, std::memcmp(before.m_board, b.m_board, 64));
    // The trial move to a5 captures a rook, so the man counts have to be restored along with the
    // squares.
    EXPECT_EQ(before.m_nBlackRooks, b.m_nBlackRooks);
    EXPECT_EQ(before.m_nWhiteRooks, b.m_nWhiteRooks);
}

// All the cases aim at the knight on e5 and ask both questions of the same board. The kind of man
// decides which answer may be true, not the line it moves along: the queen b2 takes along the
// diagonal, yet the rook-or-queen form also says yes. A Black man that can take back turns the
// answer to no, even one that bears on e5 only after the taker has left, as the rook e2 does
// behind e3.
TEST(WhiteCaptureRating, SafeSliderTakes) {
    const struct {
        const char* m_szFen;
        bool m_bBishopOrQueen, m_bRookOrQueen;
        const char* m_szWhy;
    } aCases[] = {
        {"7k/8/8/4n3/8/8/8/4R2K w - -", false, true, "the rook takes the lone knight"},
        {"7k/8/3p4/4n3/8/8/8/4R2K w - -", false, false, "the pawn d6 takes back"},
        {"7k/8/8/4n3/8/4R3/4r3/7K w - -", false, false, "the Black rook e2 takes back once the rook left e3"},
        {"7k/8/8/4n3/8/8/1B6/7K w - -", true, false, "the bishop b2 on the long diagonal"},
        {"7k/8/8/4n3/8/8/1Q6/7K w - -", true, true, "a queen counts for both, whatever line it takes along"},
        {"7k/8/8/4n3/8/8/1B6/r6K w - -", false, false, "White in check from a1: no take on e5 counts"},
    };
    for (const auto& c : aCases) {
        TChessboard b = Node(c.m_szFen);
        // File 4 and rank 4 are e5, fixed here and not read from the table, so a new case must
        // keep its target on that square.
        EXPECT_EQ(CanWhiteBishopOrQueenTakeSafely(b, 4, 4), c.m_bBishopOrQueen) << c.m_szWhy;
        EXPECT_EQ(CanWhiteRookOrQueenTakeSafely(b, 4, 4), c.m_bRookOrQueen) << c.m_szWhy;
    }
}

}  // namespace
}  // namespace tarnwick
