// Board tests of the full reply scorers: the Black king's way to the centre and its neighbourhood,
// pinned White men beside the White king that Black wins, and Black's safe attack on a square.
#include <gtest/gtest.h>

#include <cstring>

#include "core/fen.h"
#include "core/types.h"
#include "engine/ordering/replies/reply_black_king_zone.h"
#include "engine/ordering/replies/reply_queen_attack.h"
#include "engine/ordering/replies/reply_safe_black_attack.h"
#include "engine/ordering/replies/reply_winnable_pin.h"
#include "tests/support/board_text.h"

namespace tarnwick {
namespace {

// The FEN must already show the position after szLast, because that move is only recorded in
// m_lastMove and never played here. Both move counters get the same value, 9 with White to move
// and 8 with Black, so the board stands at root depth. A FEN that fails to parse is reported, but
// the board is still returned: ASSERT_TRUE would not compile in a function that returns a value.
TChessboard Board(const char* szFen, const char* szLast = nullptr) {
    TChessboard b;
    bool bMismatch = false, bEnPassant = false;
    EXPECT_TRUE(ParseFEN(b, szFen, bMismatch, bEnPassant)) << szFen;
    b.m_nMoves = b.m_nRootMoves = b.WhiteToMove() ? 9 : 8;
    if (szLast) b.m_lastMove = MakeMove(Square(szLast), Square(szLast + 2));
    return b;
}

// The rows treat c3 as centre: from b2 with c3 free the answer is 1. If c3 is occupied or
// attacked, the king goes b2-b3-c4 instead, which gives 2. No way through gives 6, and a king
// already in the centre gives 0 even when its own square is attacked.
TEST(ReplyBlackKingZone, StepsToCentreTable) {
    const struct {
        const char* m_szName;
        const char* m_szFen;
        // The two counts differ only where the way leads through a White man. With the unguarded
        // knight on c3, the plain count goes a1-b2, takes on c3 and steps on, 3 in all, while the
        // other finds every square beyond b2 occupied and gives 6. A capture on the first step
        // does not count in either: the knight on b2 gives 6 twice.
        int m_nPlain, m_nThroughEmpty;
    } kRows[] = {
        {"king in the centre, the centre attacked", "8/8/8/8/3k4/8/8/3QK3 b - - 0 1", 0, 0},
        {"king a1, every way out attacked", "1R6/8/8/8/8/8/7R/k6K b - - 0 1", 6, 6},
        {"king a1, b2 and c3 free", "8/8/8/8/8/8/8/k6K b - - 0 1", 2, 2},
        {"an occupied centre square is no goal", "7K/8/8/8/8/2p5/1k6/8 b - - 0 1", 2, 2},
        {"an attacked centre square is no goal", "7K/8/8/8/8/8/1k2N3/8 b - - 0 1", 2, 2},
        {"the same square free", "7K/8/8/8/8/8/1k6/8 b - - 0 1", 1, 1},
        {"an unguarded knight on the second step", "7K/8/8/8/8/ppN5/p1p5/kbr5 b - - 0 1", 3, 6},
        {"the knight on the first step", "7K/8/8/8/8/pp6/pNp5/kbr5 b - - 0 1", 6, 6},
        {"the knight on the second step guarded", "7K/8/8/B7/8/ppN5/p1p5/kbr5 b - - 0 1", 6, 6},
        {"the square behind the king on a rook line", "7K/8/8/8/8/8/2ppp3/3k3R b - - 0 1", 6, 6},
        {"the same square off the rook line", "7K/8/8/8/8/8/2ppp3/3k4 b - - 0 1", 3, 3},
    };
    // In the rook-line row, c1 is shielded from the h1 rook only by the king on d1. The rook's
    // line has to be followed through the king's present square, or c1 would pass as free and the
    // answer would be 3, as in the row without the rook.
    for (const auto& row : kRows) {
        SCOPED_TRACE(row.m_szName);
        TChessboard b = Board(row.m_szFen);
        const TChessboard before = b;
        EXPECT_EQ(CountBlackKingStepsToCentre(b), row.m_nPlain);
        EXPECT_EQ(CountBlackKingStepsToCentreThroughEmpty(b), row.m_nThroughEmpty);
        // The comparison covers every byte of the board, so a helper that changes it for a trial
        // and does not put everything back fails here even when its answer is right. Pointers are
        // compared as addresses, not by what they point to.
        EXPECT_EQ(std::memcmp(&before, &b, sizeof b), 0);
    }
}

// Three conditions meet in a true row: a pawn near the king, a guard in the parent, and none in
// the child. After d7-d5 the c6 pawn, two files from the king on e8, has lost its only guard.
// After f6-f5 the e5 pawn has lost its guard too, but it stands four files from a8.
TEST(ReplyBlackKingZone, PawnNearKingLostGuardTable) {
    const struct {
        const char* m_szName;
        const char* m_szParent;
        const char* m_szChild;
        bool m_bLost;
    } kRows[] = {
        {"the pawn that guarded c6 moved", "4k3/3p4/2p5/8/8/8/8/4K3 b - - 0 1", "4k3/8/2p5/3p4/8/8/8/4K3 w - - 0 1",
         true},
        {"four files from the king", "k7/8/5p2/4p3/8/8/8/4K3 b - - 0 1", "k7/8/8/4pp2/8/8/8/4K3 w - - 0 1", false},
        {"the king guards it in both", "4k3/2pp4/8/8/8/8/8/4K3 b - - 0 1", "4k3/3p4/2p5/8/8/8/8/4K3 w - - 0 1",
         false},
    };
    for (const auto& row : kRows) {
        SCOPED_TRACE(row.m_szName);
        TChessboard parent = Board(row.m_szParent);
        TChessboard child = Board(row.m_szChild);
        EXPECT_FALSE(HasBlackPawnNearKingLostGuard(child));  // no parent
        // The child is parsed from its own FEN, so this link is its only tie to the position
        // before the reply. The pointer is borrowed, and parent must outlive the call below.
        child.m_pParent = &parent;
        EXPECT_EQ(HasBlackPawnNearKingLostGuard(child), row.m_bLost);
    }
}

// The result packs two numbers: the low byte counts the officers beside the king, the high byte
// those the king can win. The high byte stays 0 for a lone officer, even an unguarded one. A guard
// that can itself be taken first does not count: with a rook on d5 and a loose bishop on e4 both
// are winnable, 0x0202, but a pawn on f3 holds the bishop and through it the rook, 0x0002.
TEST(ReplyBlackKingZone, WhiteOfficersNextToKingTable) {
    const struct {
        const char* m_szName;
        const char* m_szFen;
        unsigned m_nCount;
    } kRows[] = {
        {"none", "8/8/8/4k3/8/8/8/7K w - - 0 1", 0},
        {"one knight", "8/8/8/3Nk3/8/8/8/7K w - - 0 1", 1},
        {"a pawn is no officer", "8/8/8/4kN2/3P4/8/8/7K w - - 0 1", 1},
        {"two unguarded officers", "8/8/8/3NkB2/8/8/8/7K w - - 0 1", 0x0202},
        {"a rook guarded only by a bishop the king takes first", "8/8/8/3Rk3/4B3/8/8/7K w - - 0 1", 0x0202},
        {"the bishop guarded by a pawn", "8/8/8/3Rk3/4B3/5P2/8/7K w - - 0 1", 0x0002},
        {"one of two guarded", "8/8/8/3Rk3/4B3/8/8/3R3K w - - 0 1", 0x0102},
    };
    for (const auto& row : kRows) {
        SCOPED_TRACE(row.m_szName);
        // The board is passed as a temporary, so the helper cannot take it by non-const reference.
        EXPECT_EQ(CountWhiteOfficersNextToBlackKing(Board(row.m_szFen)), row.m_nCount);
    }
}

// The pinner alone never suffices in these rows; a second attacker is needed. When White hits the
// pinner, as the f6 knight hits e8, two attackers give 0 and a third, the h5 bishop, brings back
// 3. The slider form also looks at what moved last: a knight arriving on g3 gives 3 in the first
// column but 0 in the second.
TEST(ReplyWinnablePin, PinnedManNearWhiteKingTable) {
    const struct {
        const char* m_szName;
        const char* m_szFen;
        const char* m_szLast;
        int m_nAny, m_nBySlider;
    } kRows[] = {
        {"no White man beside the king", "k3r3/8/8/8/2q5/8/8/4K3 w - - 0 1", "c6c4", 0, 0},
        {"knight pinned by a rook, hit by the queen that moved", "k3r3/8/8/8/2q5/8/4N3/4K3 w - - 0 1", "c6c4", 3, 3},
        {"the pinner is the only attacker", "k3r3/8/8/8/8/8/4N3/4K3 w - - 0 1", "h8e8", 0, 0},
        {"the mover beside the king, unguarded", "k3r3/8/8/8/8/8/3rN3/4K3 w - - 0 1", "d7d2", 0, 0},
        {"the mover beside the king, guarded", "k3r3/8/8/b7/8/8/3rN3/4K3 w - - 0 1", "d7d2", 3, 3},
        {"two attackers, White hits the pinner", "k3r3/8/5N2/8/2q5/8/4N3/4K3 w - - 0 1", "c6c4", 0, 0},
        {"three attackers, the pinner hit", "k3r3/8/5N2/7b/2q5/8/4N3/4K3 w - - 0 1", "c6c4", 3, 3},
        {"bishop on the king's rank, a knight moved", "k7/8/8/8/8/6n1/8/4KB1r w - - 0 1", "f5g3", 3, 0},
        {"a pawn that keeps its push", "k3r3/8/8/8/2q5/8/4P3/4K3 w - - 0 1", "c6c4", 0, 0},
    };
    for (const auto& row : kRows) {
        SCOPED_TRACE(row.m_szName);
        TChessboard b = Board(row.m_szFen, row.m_szLast);
        const TChessboard before = b;
        EXPECT_EQ(RateWinnablePinnedManNearWhiteKing(b), row.m_nAny);
        EXPECT_EQ(RateWinnablePinnedManNearWhiteKingBySlider(b), row.m_nBySlider);
        EXPECT_EQ(std::memcmp(&before, &b, sizeof b), 0);
    }
}

// White is to move in every row, yet the question is what Black could do next. From h6 the bishop
// can check e1 only by way of d2, which the king itself covers. The b1 knight makes that square
// usable, until a White knight on b3 attacks it as well or the h1 rook pins the bishop to h8.
TEST(ReplySafeBlackAttack, SafelyTable) {
    const struct {
        const char* m_szName;
        const char* m_szFen;
        bool m_bSafe;
    } kRows[] = {
        {"a rook check from a free square", "k7/r7/8/8/8/8/8/4K3 w - - 0 1", true},
        {"the only landing square beside the king, unguarded", "k7/8/7b/8/8/8/8/4K3 w - - 0 1", false},
        {"the landing square beside the king guarded", "k7/8/7b/8/8/8/8/1n2K3 w - - 0 1", true},
        {"the landing square guarded by a White knight", "k7/8/7b/8/8/1N6/8/1n2K3 w - - 0 1", false},
        {"the bishop pinned to its king", "7k/8/7b/8/8/8/8/1n2K2R w - - 0 1", false},
        {"the bishop free", "k7/8/7b/8/8/8/8/1n2K2R w - - 0 1", true},
    };
    for (const auto& row : kRows) {
        SCOPED_TRACE(row.m_szName);
        TChessboard b = Board(row.m_szFen);
        const TChessboard before = b;
        EXPECT_EQ(CanBlackAttackSquareSafely(b, b.WhiteKingSquare()), row.m_bSafe);
        EXPECT_EQ(std::memcmp(&before, &b, sizeof b), 0);
    }
}

TEST(ReplySafeBlackAttack, AfterKingStepRestoresTheBoard) {
    const struct {
        const char* m_szName;
        const char* m_szFen;
        const char* m_szStep;
        bool m_bSafe;
    } kRows[] = {
        {"a rook reaches the king's new file", "k6r/8/8/8/8/8/8/4K3 w - - 0 1", "e1f2", true},
        {"the king takes a pawn, the rook still checks", "k6r/8/8/8/8/8/5p2/4K3 w - - 0 1", "e1f2", true},
        {"the king takes a pawn, nothing checks", "k7/8/8/8/8/8/5p2/4K3 w - - 0 1", "e1f2", false},
    };
    for (const auto& row : kRows) {
        SCOPED_TRACE(row.m_szName);
        TChessboard b = Board(row.m_szFen);
        const TChessboard before = b;
        const int to = Square(row.m_szStep + 2);
        // The king's destination is passed twice, first as the square to be attacked and then as
        // the end of the step. In the capture rows the pawn on f2 must be gone while the question
        // is answered and back on the board afterwards.
        EXPECT_EQ(CanBlackAttackSquareAfterMove(b, to, Square(row.m_szStep), to), row.m_bSafe);
        EXPECT_EQ(std::memcmp(&before, &b, sizeof b), 0);
    }
}

// The line piece a reply uncovered toward a White man on G: kept when Black takes back once G's
// man has taken it, or when it stands beside its king against one attacker; a pin across another
// line, a man of the wrong kind, or a loose piece away from its king gives 255.
TEST(ReplyLineTests, LinePieceUncoveredByTheLastMove) {
    const struct {
        const char* m_szName;
        const char* m_szFen;  // after the reply, White to move
        const char* m_szLast;
        const char* m_szG;
        const char* m_szExpected;  // nullptr: 255
    } kRows[] = {
        {"bishop defended by a pawn", "7k/6p1/2n2b2/8/8/8/1Q6/6K1 w - - 0 1", "d4c6", "b2", "f6"},
        {"bishop loose and away from its king", "7k/8/2n2b2/8/8/8/1Q6/6K1 w - - 0 1", "d4c6", "b2", nullptr},
        {"bishop beside its king, one attacker", "8/6k1/2n2b2/8/8/8/1Q6/6K1 w - - 0 1", "d4c6", "b2", "f6"},
        {"bishop beside its king, two attackers", "8/6k1/2n2b2/8/8/8/1Q6/5RK1 w - - 0 1", "d4c6", "b2", nullptr},
        {"a knight beyond the origin", "7k/6p1/2n2n2/8/8/8/1Q6/6K1 w - - 0 1", "d4c6", "b2", nullptr},
        {"rook defended on the file", "1k6/4p3/3r4/1n6/8/8/8/3R2K1 w - - 0 1", "d4b5", "d1", "d6"},
        {"rook pinned across a diagonal", "1k6/4p3/3r4/1n6/5B2/8/8/3R2K1 w - - 0 1", "d4b5", "d1", nullptr},
    };
    // In the first row the knight's move d4-c6 opens f6-b2. If the queen takes on f6, the g7 pawn
    // takes back, so f6 is returned. With the king on g7 instead of the pawn, f6 holds against the
    // queen alone but not once the f1 rook attacks it too. In the last row the f4 bishop pins the
    // d6 rook to b8, so its pawn guard does not help.
    for (const auto& row : kRows) {
        SCOPED_TRACE(row.m_szName);
        TChessboard b = Board(row.m_szFen, row.m_szLast);
        const TChessboard before = b;
        const int g = Square(row.m_szG);
        // 255 stands for no piece found. The null test has to come first, since Square reads the
        // text it is given.
        const int nExpected = row.m_szExpected ? Square(row.m_szExpected) : 255;
        EXPECT_EQ(FindLinePieceUncoveredByLastMove(b, FileOf(g), RankOf(g)), nExpected);
        EXPECT_EQ(std::memcmp(&before, &b, sizeof(TChessboard)), 0);
    }
}

}  // namespace
}  // namespace tarnwick
