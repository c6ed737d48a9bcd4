/*
 * Puts hand-written positions to the predicates and scoring helpers and compares each answer with
 * a fixed value. FromFen builds a node from a position and a ply count, and the question is asked
 * of that node or of a child made from it. A child is copied from its parent, linked through
 * m_pParent and then changed by a move. Where a call may lift or place a man for a while, a copy
 * taken beforehand is compared byte by byte afterwards, so counters are covered as well as
 * squares.
 */
#include "core/predicates.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "core/make_move.h"
#include "core/scoring_helpers.h"
#include "tests/core/mate_test_oracle.h"

namespace tarnwick {
namespace {

using namespace testing_oracle;

// a1 is 0 and h8 is 63; "d5" gives 3 + 8 * 4 = 35. The text is not checked, so it must be a
// lower-case file letter followed by a rank digit.
constexpr int Sq(const char* sz) { return (sz[0] - 'a') + 8 * (sz[1] - '1'); }

TEST(Predicates, WhitePawnsTooSlow) {
    struct TCase {
        const char* m_szName;
        const char* m_szFen;
        int m_nPlies;
        bool m_bExpected;
    };
    // With White to move, nine plies hold five White moves. The pawn a2 needs exactly five (a4,
    // a5, a6, a7, a8), and so does a pawn on a3, which has no double step. Three plies hold two
    // moves, too few for a2. The pawn g2 cannot promote in two either, but g3 would attack the
    // king on f4, and the expected answer is false.
    const TCase aCases[] = {
        {"no White pawn", "7k/8/8/8/8/8/8/K7 w - -", 9, true},
        {"pawn on the second rank with five moves left (double step)", "7k/8/8/8/8/8/P7/K7 w - -", 9, false},
        {"pawn on the third rank with five moves left", "7k/8/8/8/8/P7/8/K7 w - -", 9, false},
        {"far pawn, few moves", "7k/8/8/8/8/8/P7/K7 w - -", 3, true},
        {"pawn near the king", "8/8/8/8/5k2/8/6P1/K7 w - -", 3, false},
    };
    for (const auto& c : aCases) EXPECT_EQ(AreWhitePawnsTooSlow(FromFen(c.m_szFen, c.m_nPlies)), c.m_bExpected) << c.m_szName;
}

TEST(Predicates, BishopColours) {
    // Three bishops: the first two in board order (c1, e1) on one colour, the third (f1) on the other.
    const TChessboard b = FromFen("7k/8/8/8/8/8/8/K1B1BB2 w - -", 5);
    // The two questions do not exclude each other. File plus rank is 2 for c1 and 4 for e1, both
    // even, but 5 for f1, so this set holds a same-coloured pair and both colours at once.
    EXPECT_TRUE(HasWhiteBishopsOfBothColours(b));
    EXPECT_TRUE(HasSameColouredWhiteBishopsPair(b));
    const TChessboard one = FromFen("7k/8/8/8/8/8/8/K1B5 w - -", 5);
    EXPECT_FALSE(HasWhiteBishopsOfBothColours(one));
    EXPECT_FALSE(HasSameColouredWhiteBishopsPair(one));
}

TEST(Predicates, LiftLoneWhiteMinorPiece) {
    // A knight e5 between the king e8 and a rook e1 shields it and stays; on d5 it is lifted.
    TChessboard shield = FromFen("4k3/8/8/4N3/8/8/8/K3R3 w - -", 5);
    const TChessboard before = shield;
    std::uint8_t ucSq = 0;
    // Zero means nothing was lifted, and then the node must not have changed at all.
    EXPECT_EQ(LiftLoneWhiteMinorPiece(shield, &ucSq), 0);
    EXPECT_TRUE(SameBytes(before, shield));
    TChessboard free = FromFen("4k3/8/8/3N4/8/8/8/K3R3 w - -", 5);
    const TChessboard original = free;
    // A successful lift returns the man's code, stores its square and lowers the piece counter.
    // The test stops here on failure because the later lines put back what this call removed.
    ASSERT_EQ(LiftLoneWhiteMinorPiece(free, &ucSq), WHITE_KNIGHT);
    EXPECT_EQ(ucSq, Sq("d5"));
    EXPECT_EQ(free.m_board[Sq("d5")], EMPTY);
    EXPECT_EQ(free.m_nWhiteKnights, 0);
    // The caller undoes the lift with the stored square and the code; the byte comparison shows
    // that PlacePiece brings back the counters too.
    free.PlacePiece(ucSq, WHITE_KNIGHT);
    EXPECT_TRUE(SameBytes(original, free));
}

TEST(Predicates, PinnedPiecesAndNeighbourhood) {
    // The knight c3 pinned by the bishop e5 against the king a1 is added once; a queen never.
    const TChessboard pinned = FromFen("7k/8/8/4b3/8/2N5/8/K7 w - -", 5);
    TSquareList list;
    // The collector appends to the list without clearing it and skips a square already there, so
    // calling it twice still leaves one entry.
    CollectPinnedWhitePieces(pinned, list);
    CollectPinnedWhitePieces(pinned, list);
    ASSERT_EQ(list.m_count, 1);
    EXPECT_EQ(list.m_squares[0], Sq("c3"));
    // The list has to be emptied by hand here, or c3 from the calls above would still be counted.
    list.Clear();
    CollectPinnedWhitePieces(FromFen("7k/8/8/4b3/8/2Q5/8/K7 w - -", 5), list);
    EXPECT_EQ(list.m_count, 0);
    CollectPinnedWhitePieces(FromFen("7k/8/8/8/8/2N5/8/K7 w - -", 5), list);
    EXPECT_EQ(list.m_count, 0);

    TChessboard corner = FromFen("k7/8/8/8/8/8/8/7K w - -", 5);
    const TChessboard before = corner;
    // The ring at distance two around a8 is cut by the board's edge to a6, b6, c6, c7 and c8.
    // White's king on h1 reaches none of them, so the flag makes no difference.
    EXPECT_EQ(CountBlackKingRing2FreeSquares(corner, true), 5);
    EXPECT_EQ(CountBlackKingRing2FreeSquares(corner, false), 5) << "the ring in a corner: five squares";
    EXPECT_TRUE(SameBytes(before, corner));
    // The rook a8 reaches e8 only through the king's square: free with the king in place.
    TChessboard line = FromFen("R1k5/8/8/8/8/8/8/7K w - -", 5);
    // Nine squares lie at distance two from c8. The rook covers a7 and a6, which leaves seven, its
    // own unguarded square a8 among them. With the flag set the king no longer blocks the eighth
    // rank, e8 is covered as well, and six remain.
    EXPECT_EQ(CountBlackKingRing2FreeSquares(line, false), 7);
    EXPECT_EQ(CountBlackKingRing2FreeSquares(line, true), 6);

    EXPECT_TRUE(IsWhitePawnNextToBlackKing(FromFen("8/8/8/3k4/4P3/8/8/K7 w - -", 5)));
    EXPECT_TRUE(IsProtectedWhitePawnNextToBlackKing(FromFen("8/8/8/3k4/4P3/3P4/8/K7 w - -", 5)));
    EXPECT_FALSE(IsProtectedWhitePawnNextToBlackKing(FromFen("8/8/8/3k4/4P3/8/8/K7 w - -", 5)));
    // The last argument widens the area searched: the knight f3 is two files and two ranks away
    // from d5, so it is found with 1 and missed with 0.
    EXPECT_TRUE(HasBlackManNearBlackKing(FromFen("8/8/8/3k4/8/5n2/8/K7 w - -", 5), 1));
    EXPECT_FALSE(HasBlackManNearBlackKing(FromFen("8/8/8/3k4/8/5n2/8/K7 w - -", 5), 0));
}

TEST(Predicates, FindSingleBlackDefence) {
    // Back-rank check: the only defence is the rook's capture of the checker.
    TChessboard b = FromFen("3R2k1/5ppp/8/8/8/8/3r4/7K b - -", 4);
    TMove m{};
    // An answer of 1 is the case in which the move is read back. SQ_NONE excludes no square.
    EXPECT_EQ(FindSingleBlackDefence(b, m, SQ_NONE), 1);
    EXPECT_EQ(MoveText(m), "d2d8");
    // Mated: every reply allows mate in one, or none exists.
    TChessboard mated = FromFen("3R2k1/5ppp/8/8/8/8/8/7K b - -", 4);
    EXPECT_EQ(FindSingleBlackDefence(mated, m, SQ_NONE), 2);
    // Two flights: no single defence unless a square is excluded.
    TChessboard free = FromFen("8/8/8/3k4/8/8/8/K7 b - -", 4);
    // The king on d5 has several steps, and 0 stands for that; it must not be confused with the 2
    // of the mated position.
    EXPECT_EQ(FindSingleBlackDefence(free, m, SQ_NONE), 0);
}

TEST(Predicates, ThreatsToWhiteMen) {
    struct TCase {
        const char* m_szName;
        const char* m_szFen;
        const char* m_szFrom;
        const char* m_szTo;
        bool m_bEnPrise;
    };
    // The cases come down to what Black gains. The pawn e6 wins a knight for nothing when d5 was
    // empty, but not when the knight has just taken a rook there. The king d6 may take a rook on
    // e5 unless the White king on f4 covers that square.
    const TCase aCases[] = {
        {"a knight that took a defended rook", "7k/8/4p3/3r4/8/2N5/8/K7 w - -", "c3", "d5", false},
        {"a rook attacked only by the king, the White king beside it", "8/8/3k4/8/5K2/8/8/4R3 w - -", "e1", "e5", false},
        {"a knight going where a pawn takes it", "7k/8/4p3/8/8/2N5/8/K7 w - -", "c3", "d5", true},
        {"a rook attacked by the king alone, undefended", "8/8/3k4/8/8/8/8/K3R3 w - -", "e1", "e5", true},
    };
    for (const auto& c : aCases) {
        TChessboard b = FromFen(c.m_szFen, 5);
        TChessboard child = b;
        // The predicate is given the child alone, so the link to the parent and the move have to
        // be in the node before it is asked.
        child.m_pParent = &b;
        TMove m = MakeMove(Sq(c.m_szFrom), Sq(c.m_szTo));
        ASSERT_EQ(MakeWhiteMove(child, m), 1) << c.m_szName;
        EXPECT_EQ(IsLastMovedManEnPrise(child), c.m_bEnPrise) << c.m_szName;
    }
    // A defender does not help against a cheaper attacker: the pawn c2 guards d3, yet a knight for
    // a queen is still a loss. With rook against rook the same pawn makes the trade even, and
    // without the pawn the rook hangs.
    EXPECT_EQ(FindThreatenedWhiteHeavyPiece(FromFen("7k/8/8/2n5/8/3Q4/2P5/K7 w - -", 5)), Sq("d3"));
    EXPECT_EQ(FindThreatenedWhiteHeavyPiece(FromFen("7k/3r4/8/8/8/3R4/2P5/K7 w - -", 5)), SQ_NONE);
    EXPECT_EQ(FindThreatenedWhiteHeavyPiece(FromFen("7k/3r4/8/8/8/3R4/8/K7 w - -", 5)), Sq("d3"));
}

TEST(Predicates, NoRecaptureOfPinnedMan) {
    struct TCase {
        const char* m_szName;
        const char* m_szFen;
        bool m_bStrict;
        bool m_bExpected;
    };
    // After the bishop takes on c3 the pawn b4 guards it, so the king on b2 may not take back. The
    // knight d1 can, which turns the answer to false, but under the strict option that recapture
    // does not change the answer.
    const TCase aCases[] = {
        {"pinned rook taken, only the king can take back on a guarded square", "7k/8/8/8/1p1b4/2R5/1K6/8 b - -",
         false, true},
        {"pinned rook taken, a knight takes back", "7k/8/8/8/1p1b4/2R5/1K6/3N4 b - -", false, false},
        {"the strict option", "7k/8/8/8/1p1b4/2R5/1K6/3N4 b - -", true, true},
    };
    for (const auto& c : aCases) {
        TChessboard b = FromFen(c.m_szFen, 6);
        TChessboard child = b;
        child.m_pParent = &b;
        TMove m = MakeMove(Sq("d4"), Sq("c3"));
        ASSERT_EQ(MakeBlackMove(child, m, 0), MAKE_DONE) << c.m_szName;
        EXPECT_EQ(NoRecaptureOfPinnedMan(child, c.m_bStrict), c.m_bExpected) << c.m_szName;
    }
}

TEST(Predicates, StrictBlackKingSurround) {
    // A cornered king walled in by its own men, three White pieces on its zone, one free square
    // at distance two.
    TChessboard walled = FromFen("Q5rk/6pp/8/6K1/8/3B4/8/7R w - -", 9);
    const TChessboard before = walled;
    // The ring around h8 is f8, f7, f6, g6 and h6. The queen covers f8 along the last rank and the
    // White king on g5 covers f6, g6 and h6, which leaves f7 as the one free square.
    EXPECT_TRUE(IsStrictBlackKingSurround(walled));
    EXPECT_TRUE(SameBytes(before, walled));
    TChessboard open = FromFen("8/8/8/3k4/8/8/8/K6Q w - -", 9);
    EXPECT_FALSE(IsStrictBlackKingSurround(open));
}

TEST(ScoringHelpers, TableLookUps) {
    // Edge coordinates move one step inward, 0 to 1 and 7 to 6; the inner ones stay as they are.
    EXPECT_EQ(NearestInnerCoordinate(0), 1);
    EXPECT_EQ(NearestInnerCoordinate(7), 6);
    EXPECT_EQ(NearestInnerCoordinate(3), 3);
    for (const char* sz : {"a1", "h1", "d4", "d5", "e4", "e5", "a8", "h8"}) EXPECT_TRUE(IsOnLongDiagonal(Sq(sz))) << sz;
    for (const char* sz : {"a2", "d6"}) EXPECT_FALSE(IsOnLongDiagonal(Sq(sz))) << sz;
}

TEST(ScoringHelpers, OneColourBishopPlacement) {
    TChessboard b = FromFen("1k6/8/8/8/8/8/8/1K6 w - -", 5);
    const TChessboard before = b;
    b.m_ucLineState = std::uint8_t(b.m_ucLineState | 1);  // state 1: odd squares
    const TChessboard withState = b;
    {
        TOneColorBishopPlacement placement(b);
        EXPECT_EQ(b.m_board[Sq("d1")], BLACK_BISHOP);  // b1 (1) holds the king, d1 (3) is the first empty
    }
    // The bishop lives as long as the placement object. Leaving the block must restore the node to
    // the copy taken after the state bit was set, not to the earlier one.
    EXPECT_TRUE(SameBytes(withState, b));
    b.m_ucLineState = before.m_ucLineState;
    {
        // Without the state bit no bishop is placed, so the node is unchanged even while the
        // object exists.
        TOneColorBishopPlacement none(b);
        EXPECT_TRUE(SameBytes(before, b));
    }
}

TEST(ScoringHelpers, ProbeTreeDump) {
    const std::string sFile = (std::filesystem::temp_directory_path() / "tarnwick_probe_tree_test.log").string();
    // A file left by an earlier run would make the check that an empty tree writes no file fail.
    std::filesystem::remove(sFile);
    TProbeTreeNode empty;
    EXPECT_TRUE(empty.WriteToFile(sFile));
    EXPECT_FALSE(std::filesystem::exists(sFile));
    TProbeTreeNode root;
    // AddChild returns the new child, so the leaf hangs below e2-e4 and is printed one tab deeper.
    root.AddChild(MakeMove(Sq("e2"), Sq("e4"))).AddRegisterLeaf();
    ASSERT_TRUE(root.WriteToFile(sFile));
    std::ifstream in(sFile);
    std::stringstream ss;
    ss << in.rdbuf();
    EXPECT_EQ(ss.str(), std::string(58, '-') + "\ne2-e4\n\tFrom temporary register\n");
    std::filesystem::remove(sFile);
}

}  // namespace
}  // namespace tarnwick
