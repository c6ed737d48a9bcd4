// The mobility counters of the forced-SafeMode rules and the single-queen mate pattern, on small
// fixtures whose counts can be followed by hand. Every counter leaves the node as it was (the
// node-identity harness walks them over many more positions).
#include "engine/search/modes/safe_mode_mobility.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/heuristic_flags.h"
#include "core/make_move.h"
#include "core/movegen.h"
#include "engine/search/modes/safe_mode_detection.h"
#include "engine/state/search_thread_data.h"
#include "engine/search/shortcuts/single_queen_mate.h"
#include "tests/support/fen_root.h"

namespace tarnwick {
namespace {

template <class TList>
std::vector<int> Squares(const TList& list) {
    return std::vector<int>(list.begin(), list.begin() + list.Size());
}

TEST(SafeModeMobility, CountersOnFixtures) {
    struct TRow {
        const char* m_szWhat;
        const char* m_szFen;
        std::vector<int> m_vUsefulBlack;   // CountBlackMenWithUsefulMove
        std::vector<int> m_vCapturers;     // CountBlackMenWithLegalCapture
        std::vector<int> m_vUsefulWhite;   // CountWhiteMenWithUsefulMove
        std::vector<int> m_vSafeWhite;     // CountWhiteMenWithSafeMove
    };
    const TRow aRows[] = {
        // b8 is the Black king's only way out and the knight guards it: every knight move opens it,
        // so only the White king has a move to spare; the b7 pawn counts by its capture on c6.
        {"knight guarding the king's flight", "k7/pp6/2N5/8/8/8/7r/4K3 w - - 0 1", {15, 49}, {15, 49}, {4}, {4}},
        // Without the knight's guard the king moves; the pawns can only push.
        {"a free king and pushing pawns", "k7/pp6/8/8/8/8/7r/2N1K3 w - - 0 1", {15, 56}, {15, 56}, {2, 4}, {2, 4}},
        // White in check: after White's pass the checking rook counts at once.
        {"the checker after a pass in check", "k7/8/8/8/8/8/8/r3K3 w - - 0 1", {0, 56}, {0, 56}, {4}, {4}},
    };
    for (const TRow& r : aRows) {
        TFenRoot root(r.m_szFen, 7);
        root.StartSearch(2);
        TChessboard& node = *root.m_pNode;
        const TChessboard before = node;
        TSquareList lb, lc;
        TSquareList64 lw, ls;
        EXPECT_EQ(CountBlackMenWithUsefulMove(node, &lb), r.m_vUsefulBlack.size()) << r.m_szWhat;
        EXPECT_EQ(Squares(lb), r.m_vUsefulBlack) << r.m_szWhat;
        EXPECT_EQ(CountBlackMenWithLegalCapture(node, &lc), r.m_vCapturers.size()) << r.m_szWhat;
        EXPECT_EQ(Squares(lc), r.m_vCapturers) << r.m_szWhat;
        EXPECT_EQ(CountWhiteMenWithUsefulMove(node, &lw), r.m_vUsefulWhite.size()) << r.m_szWhat;
        EXPECT_EQ(Squares(lw), r.m_vUsefulWhite) << r.m_szWhat;
        EXPECT_EQ(CountWhiteMenWithSafeMove(node, &ls), r.m_vSafeWhite.size()) << r.m_szWhat;
        EXPECT_EQ(Squares(ls), r.m_vSafeWhite) << r.m_szWhat;
        // A null list counts the same and writes nothing.
        EXPECT_EQ(CountBlackMenWithUsefulMove(node, nullptr), r.m_vUsefulBlack.size()) << r.m_szWhat;
        EXPECT_EQ(CountWhiteMenWithUsefulMove(node, nullptr), r.m_vUsefulWhite.size()) << r.m_szWhat;
        // At a White-to-move node the Black counters count as after White's pass.
        TChessboard passed;
        CopyChild(passed, node);
        ASSERT_TRUE(MakeWhitePass(passed));
        EXPECT_EQ(CountBlackMenWithUsefulMove(passed, nullptr), r.m_vUsefulBlack.size()) << r.m_szWhat;
        EXPECT_EQ(std::memcmp(&before, &node, sizeof(TChessboard)), 0) << r.m_szWhat;
    }
}

// A Black man whose every move hangs it still has a move worth counting while Black's king stays
// free against every White answer; the useful-move counter does not count it, the safe-move
// counter the least-mobility probe takes does, and so the probe reports more mobility.
TEST(SafeModeMobility, SafeMenCountKeepsCounterplay) {
    struct TRow {
        const char* m_szWhat;
        const char* m_szFen;
        std::vector<int> m_vUseful;  // CountBlackMenWithUsefulMove
        std::vector<int> m_vSafe;    // CountBlackMenWithSafeMoveOrCounterplay
        int m_nMinMobility;          // MinBlackMobilityAfterQuietWhiteMove
    };
    const TRow aRows[] = {
        // Both knight moves land on a rook's file; the king in the centre cannot be mated.
        {"a free king keeps the hanging knight's moves", "n7/8/8/4k3/8/8/8/1RR4K w - - 0 1", {36}, {36, 56}, 2},
        // The king shut in the corner by the rooks: after the knight is taken Black has nothing.
        {"a boxed king does not", "n6k/R7/8/8/8/8/8/1R4RK w - - 0 1", {}, {}, 0},
        // After a pass made in check the checker counts, a pawn only by a capture.
        {"the checker after a pass in check", "k7/p7/8/8/8/8/8/r3K3 w - - 0 1", {0, 56}, {0, 56}, 2},
    };
    for (const TRow& r : aRows) {
        TFenRoot root(r.m_szFen, 7);
        root.StartSearch(2);
        TChessboard& node = *root.m_pNode;
        const TChessboard before = node;
        TSquareList lu, ls;
        EXPECT_EQ(CountBlackMenWithUsefulMove(node, &lu), r.m_vUseful.size()) << r.m_szWhat;
        EXPECT_EQ(Squares(lu), r.m_vUseful) << r.m_szWhat;
        EXPECT_EQ(CountBlackMenWithSafeMoveOrCounterplay(node, &ls), r.m_vSafe.size()) << r.m_szWhat;
        EXPECT_EQ(Squares(ls), r.m_vSafe) << r.m_szWhat;
        EXPECT_EQ(MinBlackMobilityAfterQuietWhiteMove(node), r.m_nMinMobility) << r.m_szWhat;
        EXPECT_EQ(std::memcmp(&before, &node, sizeof(TChessboard)), 0) << r.m_szWhat;
    }
}

// The knight's quiet step walks into the rook, its capture of the g6 pawn into the h5 pawn: the
// useful-move test counts neither, the lenient test of the second counter takes the capture.
TEST(SafeModeMobility, SecondCounterTakesALosingCapture) {
    TFenRoot root("k6n/8/6P1/7P/8/8/8/2K2R2 w - - 0 1", 7);
    root.StartSearch(2);
    TChessboard& node = *root.m_pNode;
    const TChessboard before = node;
    TSquareList lu, lb;
    EXPECT_EQ(CountBlackMenWithUsefulMove(node, &lu), 1);
    EXPECT_EQ(Squares(lu), std::vector<int>{56});
    EXPECT_EQ(CountBlackMenWithUsefulMoveB(node, &lb), 2);
    EXPECT_EQ(Squares(lb), (std::vector<int>{56, 63}));
    EXPECT_EQ(std::memcmp(&before, &node, sizeof(TChessboard)), 0);
}

TEST(SafeModeMobility, WhiteMenWithQuietMove) {
    struct TRow { const char* m_szWhat; const char* m_szFen; std::vector<int> m_vMen; };
    const TRow aRows[] = {
        {"pawns never count", "k7/8/8/8/8/8/4P3/4K3 w - - 0 1", {4}},
        // Every knight move frees b8 for the king on a8; the king's steps count.
        {"a knight tied to the king's flight", "k7/pp6/2N5/8/8/8/7r/4K3 w - - 0 1", {4}},
        {"a rook with safe moves", "k7/pp6/2N5/8/8/8/7r/R3K3 w - - 0 1", {0, 4}},
    };
    for (const TRow& r : aRows) {
        TFenRoot root(r.m_szFen, 7);
        root.StartSearch(2);
        TSquareList64 list;
        EXPECT_EQ(CountWhiteMenWithQuietMove(*root.m_pNode, &list), r.m_vMen.size()) << r.m_szWhat;
        EXPECT_EQ(Squares(list), r.m_vMen) << r.m_szWhat;
        // At the Black-to-move node after White's pass, Black passes back first: the same men.
        TChessboard passed;
        CopyChild(passed, *root.m_pNode);
        ASSERT_TRUE(MakeWhitePass(passed));
        EXPECT_EQ(CountWhiteMenWithQuietMove(passed, nullptr), r.m_vMen.size()) << r.m_szWhat;
    }
}

TEST(SafeModeMobility, ControllersOfTheKingZone) {
    struct TRow { const char* m_szFen; int m_nExpected; };
    const TRow aRows[] = {
        {"k7/pp6/2N5/8/8/8/7r/4K3 w - - 0 1", 1},     // the knight on b8 (and a7)
        {"k7/pp6/8/8/8/8/7r/2N1K3 w - - 0 1", 0},
        {"k7/8/2P5/8/8/8/8/1R2K1B1 w - - 0 1", 2},    // rook up the b-file, bishop to a7; pawns do not count
    };
    for (const TRow& r : aRows) {
        TFenRoot root(r.m_szFen, 7);
        EXPECT_EQ(CountWhiteControllersOfBlackKingZone(*root.m_pNode), r.m_nExpected) << r.m_szFen;
    }
}

TEST(SingleQueenMate, PromotionIntoTheNoMovePosition) {
    // Black's rook and bishop are hemmed in by their own men, the pawns by White's; only White's
    // queen (or the pawn about to become one) can move.
    struct TRow { const char* m_szWhat; const char* m_szFen; int m_nMoves; bool m_bExpected; };
    const TRow aRows[] = {
        {"the queen on the board", "3b3k/2prp3/2PpP3/3Pp3/4K3/8/Q7/8 w - - 0 1", 5, true},
        {"a safe promotion on a8", "3b3k/P1prp3/2PpP3/3Pp3/4K3/8/8/8 w - - 0 1", 5, true},
        {"a pawn one safe step before it", "3b3k/2prp3/P1PpP3/3Pp3/4K3/8/8/8 w - - 0 1", 5, true},
        {"a pawn too far back", "3b3k/2prp3/2PpP3/P2Pp3/4K3/8/8/8 w - - 0 1", 5, false},
        {"too few plies", "3b3k/P1prp3/2PpP3/3Pp3/4K3/8/8/8 w - - 0 1", 3, false},
        {"the bishop has a free square", "3b3k/P1pr4/2PpP3/3Pp3/4K3/8/8/8 w - - 0 1", 5, false},
    };
    for (const TRow& r : aRows) {
        TFenRoot root(r.m_szFen, r.m_nMoves);
        TChessboard& node = *root.m_pNode;
        const TChessboard before = node;
        EXPECT_EQ(CanPromoteIntoNoMovePosition(node, 0), r.m_bExpected) << r.m_szWhat;
        EXPECT_EQ(std::memcmp(&before, &node, sizeof(TChessboard)), 0) << r.m_szWhat;
    }
}

TEST(SingleQueenMate, DetectionSetsTheHeuristic) {
    struct TRow { const char* m_szWhat; const char* m_szFen; bool m_bExpected; };
    const TRow aRows[] = {
        {"the no-move position", "3b3k/2prp3/2PpP3/3Pp3/4K3/8/Q7/8 w - - 0 1", true},
        {"Black can still move", "3b3k/2pr4/2PpP3/3Pp3/4K3/8/Q7/8 w - - 0 1", false},
    };
    for (const TRow& r : aRows) {
        TFenRoot root(r.m_szFen, 5);
        root.StartSearch(2);
        TChessboard& node = *root.m_pNode;
        node.Heur = 0;
        EXPECT_EQ(DetectSingleQueenMate(node), r.m_bExpected) << r.m_szWhat;
        EXPECT_EQ((node.Heur & SH_SINGLEQUEENMATE) != 0, r.m_bExpected) << r.m_szWhat;
        const std::uint8_t v = ThreadState(node).m_ucQueenMateVariant;
        EXPECT_EQ(v != 255, r.m_bExpected) << r.m_szWhat;
    }
    // Black in check (the queen checks from h2): false, no variant.
    {
        TFenRoot root("3b3k/2prp3/2PpP3/3Pp3/4K3/8/Q7/8 w - - 0 1", 5);
        root.StartSearch(2);
        TChessboard child;
        CopyChild(child, *root.m_pNode);
        TMove m = MakeMove(SquareOf(0, 1), SquareOf(7, 1));
        ASSERT_TRUE(MakeWhiteMove(child, m));
        ASSERT_TRUE(child.IsBlackInCheck());
        ThreadState(child).m_ucQueenMateVariant = 0;
        EXPECT_FALSE(DetectSingleQueenMate(child));
        EXPECT_EQ(ThreadState(child).m_ucQueenMateVariant, 255);
        EXPECT_EQ(child.Heur & SH_SINGLEQUEENMATE, 0u);
    }
    // A bit already on answers true without a pattern.
    TFenRoot root("3b3k/2pr4/2PpP3/3Pp3/4K3/8/Q7/8 w - - 0 1", 5);
    root.StartSearch(2);
    root.m_pNode->Heur = SH_SINGLEQUEENMATE;
    EXPECT_TRUE(DetectSingleQueenMate(*root.m_pNode));
}

}  // namespace
}  // namespace tarnwick
