// The Black king zone tests on small boards: flights with the king lifted, Black pieces stepping
// next to their king, a White rook or queen climbing a file to a Black guard, and White's cover of
// a king's path.
#include "engine/search/node/black_king_zone_tests.h"

#include <gtest/gtest.h>

#include "tests/core/mate_test_oracle.h"

namespace tarnwick {
namespace {

using namespace testing_oracle;

// "e4" gives file 4 and rank 3, both counted from 0. Nothing is range-checked, so a row must spell
// its square as a lower-case letter and a digit.
int Sq(const char* sz) { return SquareOf(sz[0] - 'a', sz[1] - '1'); }

// A flight is a free neighbouring square that White would not attack once the king has left. In
// the second row the king on e8 itself screens f8 from the rook on a8, so counting with the king
// still in place would wrongly find one flight.
TEST(BlackKingZone, MoreFlightsThan) {
    struct TRow { const char* m_szWhat; const char* m_szFen; int m_nMore; bool m_bExpected; };
    const TRow aRows[] = {
        {"a cornered king with its three squares covered", "k7/8/1Q6/8/8/8/8/K7 w - -", 0, false},
        {"f8 behind the king on the rook's rank counts as covered", "R3k3/8/4K3/8/8/8/8/8 w - -", 0, false},
        {"five free squares: more than four", "4k3/8/8/8/8/8/8/4K3 w - -", 4, true},
        {"five free squares: not more than five", "4k3/8/8/8/8/8/8/4K3 w - -", 5, false},
        {"own men are no flights", "3nkn2/3ppp2/8/8/8/8/8/4K3 w - -", 0, false},
    };
    for (const TRow& r : aRows) {
        TChessboard b = FromFen(r.m_szFen, 5);
        // The king is lifted during the count, so a full copy is needed to show that it went back
        // and nothing else changed.
        const TChessboard before = b;
        // The bound is strict: asking the bare e8 king with 4 and then with 5 pins its count at
        // exactly five (d8, d7, e7, f7, f8).
        EXPECT_EQ(BlackKingHasMoreFlightsThan(b, std::uint8_t(r.m_nMore)), r.m_bExpected) << r.m_szWhat;
        EXPECT_TRUE(SameBytes(before, b)) << r.m_szWhat << ": the king is back";
    }
}

// Reaching the king means getting to a square next to it, not merely onto its line: the a6 rook
// can slide to e6, but that is two ranks below e8. The d2 rook needs d7, so a man on d6 stops it,
// while a White man on d7 can be captured there.
TEST(BlackKingZone, BlackManReachesItsKing) {
    struct TRow { const char* m_szWhat; const char* m_szFen; const char* m_szMan; bool m_bExpected; };
    const TRow aRows[] = {
        {"a rook beside its king on the file", "4k3/4r3/8/8/8/8/8/4K3 w - -", "e7", true},
        {"a rook sliding along its rank to the king's file", "4k3/8/r7/8/8/8/8/4K3 w - -", "a6", false},
        {"a rook climbing the next file", "4k3/8/8/8/8/8/3r4/4K3 w - -", "d2", true},
        {"a rook whose climb is blocked", "4k3/8/3p4/8/8/8/3r4/4K3 w - -", "d2", false},
        {"a rook climbing to a White man beside the king", "4k3/3P4/8/8/8/8/3r4/4K3 w - -", "d2", true},
        {"a bishop three ranks down the king's file", "4k3/8/8/4b3/8/8/8/4K3 w - -", "e5", false},
        {"a bishop two ranks down with a free diagonal step", "4k3/8/4b3/8/8/8/8/4K3 w - -", "e6", true},
        {"a bishop two ranks down, both steps blocked", "4k3/3p1p2/4b3/8/8/8/8/4K3 w - -", "e6", false},
        {"a bishop on a diagonal towards the king", "4k3/8/8/1b6/8/8/8/4K3 w - -", "b5", true},
        {"a knight three files and three ranks away", "4k3/8/8/1n6/8/8/8/4K3 w - -", "b5", false},
        {"a knight one jump from d8", "4k3/8/2n5/8/8/8/8/4K3 w - -", "c6", true},
        {"a pawn", "4k3/3p4/8/8/8/8/8/4K3 w - -", "d7", false},
    };
    for (const TRow& r : aRows) {
        TChessboard b = FromFen(r.m_szFen, 5);
        const int s = Sq(r.m_szMan);
        // Only file and rank are passed, so the kind of man comes from the board.
        EXPECT_EQ(CanBlackManReachKingZone(b, FileOf(s), RankOf(s)), r.m_bExpected) << r.m_szWhat;
    }
}

// The attacker is hypothetical: in the first row the White king stands on a1, yet the climb to a7
// and the open rank to f7 still count.
TEST(BlackKingZone, AttackOnAGuardFromTheFile) {
    struct TRow { const char* m_szWhat; const char* m_szFen; const char* m_szFrom; bool m_bExpected; };
    const TRow aRows[] = {
        {"up the a-file to a7, then along to the bishop on f7", "6k1/5b2/8/8/8/8/8/K7 w - -", "a1", true},
        {"a7 and a8 covered or cut off by a knight on c8", "2n3k1/5b2/8/8/8/8/8/K7 w - -", "a1", false},
        {"the climb blocked by a man on the file", "6k1/5b2/8/8/p7/8/8/K7 w - -", "a1", false},
        {"no officer beside the king, only a pawn", "6k1/5p2/8/8/8/8/8/K7 w - -", "a1", false},
        {"a square on the file next to the king's", "6k1/5b2/8/8/8/8/8/K7 w - -", "f1", false},
    };
    for (const TRow& r : aRows) {
        TChessboard b = FromFen(r.m_szFen, 5);
        // From f1 the file runs straight up to the bishop, but a start beside the king's file is
        // still expected to fail.
        EXPECT_EQ(CanAttackBlackKingGuardFromFile(b, Sq(r.m_szFrom)), r.m_bExpected) << r.m_szWhat;
    }
}

// Both end squares are empty in these rows; only the squares a king could use between them matter,
// and one uncovered square, such as f5 without the bishop, makes the answer false.
TEST(BlackKingZone, KingPathCovered) {
    struct TRow { const char* m_szWhat; const char* m_szFen; const char* m_szA; const char* m_szB; bool m_bExpected; };
    const TRow aRows[] = {
        {"a diagonal: only f5 between, the bishop covers it", "k7/8/8/8/8/7B/8/K7 w - -", "e4", "g6", true},
        {"a diagonal: f5 uncovered", "k7/8/8/8/8/8/8/K3R3 w - -", "e4", "g6", false},
        {"a file: d5, e5 and f5, all covered", "k7/8/8/8/8/7B/8/K2QR3 w - -", "e4", "e6", true},
        {"a file: f5 uncovered", "k7/8/8/8/8/8/8/K2QR3 w - -", "e4", "e6", false},
    };
    for (const TRow& r : aRows) {
        TChessboard b = FromFen(r.m_szFen, 5);
        const int a = Sq(r.m_szA), c = Sq(r.m_szB);
        EXPECT_EQ(TestKingPathBetween(b, FileOf(a), RankOf(a), FileOf(c), RankOf(c)), r.m_bExpected) << r.m_szWhat;
    }
}

}  // namespace
}  // namespace tarnwick
