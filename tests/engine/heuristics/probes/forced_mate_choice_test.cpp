// The forced-mate settings chosen from the material and the Black king's surroundings, and the
// board tests only that choice uses.
#include "engine/heuristics/probes/forced_mate_choice.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "core/heuristic_flags.h"
#include "core/position_tests.h"
#include "core/predicates.h"
#include "engine/heuristics/detection/heuristics_detection.h"
#include "engine/state/search_thread_data.h"
#include "tests/core/mate_test_oracle.h"

namespace tarnwick {
namespace {

using testing_oracle::FromFen;

constexpr int Sq(const char* sz) { return (sz[0] - 'a') + 8 * (sz[1] - '1'); }

struct TRoot {
    TChessboard m_node;
    TRoot(const char* szFen, int nPlies) : m_node(FromFen(szFen, nPlies)) {
        AttachSearchData(m_node);
        m_node.m_ucSearchType = 1;
    }
    ~TRoot() { FreeSearchData(m_node); }
};

int LiftedFlights(TChessboard& b) {
    const TTemporaryPieceRemoval lifted(b, b.BlackKingSquare());
    return CountBlackKingFlightSquares(b);
}

TEST(ForcedMateChoice, EndingPatterns) {
    struct TCase {
        const char* m_szName;
        const char* m_szFen;
        std::uint16_t m_usEnding;
        std::uint16_t m_usCode;  // the whole choice
    };
    const TCase aCases[] = {
        // Three Black pawns on the second rank against two White officers: ending 1, code 3.
        {"promotion pressure", "kn6/n7/8/8/8/6K1/ppp5/4RB2 w - -", 1, 3},
        // Two Black rooks checking a weaker White: heavy defence, ending 2 (code 4).
        {"heavy defence in check", "kr6/8/8/8/8/8/r7/K1R5 w - -", 2, 4},
        // The same with White ahead in material: no heavy-defence rule, and the material gate.
        {"White ahead, in check", "kr6/8/8/8/8/8/r7/K1RQQ3 w - -", 0, 0},
        // Queen, rook and two bishops against the cornered king with no Black officer near it.
        {"cornered king, four officers", "k7/8/8/7p/4K3/1R2Q3/6rr/1BB4q w - -", 1, 3},
        // With three officers, the material level (White not behind, so no heavy-defence rule): nothing.
        {"cornered king, three officers", "k7/8/8/8/4K3/1R2Q3/6rb/1B5q w - -", 0, 0},
    };
    for (const auto& c : aCases) {
        TRoot root(c.m_szFen, 13);
        TChessboard& b = root.m_node;
        const TChessboard before = b;
        const int W = WhiteMaterial(b), B = BlackMaterial(b), F = LiftedFlights(b);
        EXPECT_EQ(DetectForcedMateEnding(b, W, B, F), c.m_usEnding) << c.m_szName;
        EXPECT_EQ(ChooseFindForcedMateParams(b, W, B, F), c.m_usCode) << c.m_szName;
        EXPECT_TRUE(std::equal(before.m_board, before.m_board + 64, b.m_board)) << c.m_szName;
    }
}

TEST(ForcedMateChoice, MinorPiecesAgainstAKingWithoutFlights) {
    // Two bishops and a knight, no queen or rook, the king walled in by its own men, ten men on
    // the board: the minor-piece code 2 (no promotion threat), so the choice gives 3.
    TRoot root("6bk/pp4pp/8/8/8/8/8/2BBNK2 w - -", 13);
    TChessboard& b = root.m_node;
    ASSERT_EQ(LiftedFlights(b), 0);
    EXPECT_EQ(ChooseFindForcedMateParams(b, WhiteMaterial(b), BlackMaterial(b), 0), 3);
}

TEST(ForcedMateChoice, VerifiedCaseAtTheRoot) {
    // Knight and pawn against a walled-in king two steps from the White king, Black more than
    // two and a half times as strong: the verified setting with three widening steps from stage
    // 3. On the default road the bit reaches the search: the forced-mate passes try the first moves.
    SetDetectedForcedMateSearched(true);
    TRoot root("7q/8/3pp3/1K1kb3/3pp3/2P5/8/6N1 w - -", 11);
    TChessboard& b = root.m_node;
    ASSERT_TRUE(IsVerifiedFindForcedMateCase(b, WhiteMaterial(b), BlackMaterial(b), LiftedFlights(b)));
    (void)DetectSpecialHeuristics(b);
    const TSearchStatePlain& td = ThreadState(b);
    EXPECT_EQ(int(td.VerifyHeuristics), 1);
    EXPECT_EQ(int(td.FFMPassLevel), 3);
    EXPECT_EQ(int(td.m_ucFFMStartPassLevel), 3);
    EXPECT_EQ(int(td.m_ucFFMDepth), 3);
    EXPECT_EQ(td.m_uHeldBackHeur & SH_FINDFORCEDMATE, 0u);
    EXPECT_EQ(b.Heur & SH_FINDFORCEDMATE, SH_FINDFORCEDMATE);
    // A second detection starts afresh.
    TRoot plain("k7/8/2K5/8/8/8/8/1Q6 w - -", 13);
    (void)DetectSpecialHeuristics(plain.m_node);
    EXPECT_EQ(ThreadState(plain.m_node).m_uHeldBackHeur, 0u);
}

// The switch that lets the chosen forced-mate setting reach the search: on, the bit stays in the
// root's Heur and nothing is held back; off, it is held back (reported, not searched).
TEST(ForcedMateChoice, SwitchLetsTheChosenSettingReachTheSearch) {
    const bool bSaved = IsDetectedForcedMateSearched();
    for (const bool bOn : {true, false}) {
        SetDetectedForcedMateSearched(bOn);
        TRoot root("7q/8/3pp3/1K1kb3/3pp3/2P5/8/6N1 w - -", 11);
        (void)DetectSpecialHeuristics(root.m_node);
        const std::uint32_t uHeld = ThreadState(root.m_node).m_uHeldBackHeur & SH_FINDFORCEDMATE;
        EXPECT_EQ(root.m_node.Heur & SH_FINDFORCEDMATE, bOn ? SH_FINDFORCEDMATE : 0u) << bOn;
        EXPECT_EQ(uHeld, bOn ? 0u : SH_FINDFORCEDMATE) << bOn;
    }
    SetDetectedForcedMateSearched(bSaved);
}

TEST(ForcedMateChoice, CustomDepthChosenAtTheRoot) {
    // Black's queen checks limited against three pawns on the 2nd rank, the Black king with at
    // most one flight: the forced-mate passes take their custom depth only when White's queen is
    // stuck (attacked on a1 with no safe move); a free queen leaves the cycle as chosen.
    struct TCase {
        const char* m_szFen;
        int m_nCustom;
    };
    const TCase aCases[] = {
        {"k1K5/B5n1/3Np3/7b/p1B3p1/np6/rpp3qp/Q5b1 w - -", 1},
        {"k1K5/B2Q2n1/3Np3/7b/p1B3p1/np6/rpp3qp/6b1 w - -", 0},
    };
    for (const TCase& c : aCases) {
        TRoot root(c.m_szFen, 11);
        (void)DetectSpecialHeuristics(root.m_node);
        const TSearchStatePlain& td = ThreadState(root.m_node);
        ASSERT_EQ((td.m_uHeldBackHeur | root.m_node.Heur) & SH_FINDFORCEDMATE, SH_FINDFORCEDMATE) << c.m_szFen;
        ASSERT_NE(root.m_node.Heur & SH_DONTLETBLACKQUEENCHECKTWICE, 0u) << c.m_szFen;
        EXPECT_EQ(int(td.m_bFFMCustom), c.m_nCustom) << c.m_szFen;
        if (c.m_nCustom) {
            EXPECT_EQ(int(td.m_ucFFMCustomDepth), int(td.m_ucFFMDepth)) << c.m_szFen;
        }
    }
    // The verified setting decides its own stages: no custom depth.
    TRoot verified("7q/8/3pp3/1K1kb3/3pp3/2P5/8/6N1 w - -", 11);
    (void)DetectSpecialHeuristics(verified.m_node);
    EXPECT_EQ(int(ThreadState(verified.m_node).m_bFFMCustom), 0);
}

TEST(ForcedMateChoice, ApproachSquares) {
    struct TCase {
        const char* m_szFen;
        const char* m_szFrom;
        const char* m_szTo;
        int m_nExpected;  // -1: none
    };
    const TCase aCases[] = {
        {"k7/8/8/8/3N4/8/8/K7 w - -", "d4", "f6", Sq("f5")},
        {"k7/8/8/8/3N4/8/8/K7 w - -", "d4", "f7", Sq("e6")},
        {"k7/8/8/8/3N4/8/8/K7 w - -", "d4", "g7", -1},
        {"k7/8/8/8/8/8/8/K1B5 w - -", "c1", "c8", Sq("b2")},
        {"k7/8/8/8/8/8/8/K1B5 w - -", "c1", "d1", Sq("d2")},
        {"k7/8/8/8/8/8/8/K1B5 w - -", "c1", "g5", Sq("f4")},
        {"k7/8/8/8/8/8/8/K1B5 w - -", "c1", "d7", -1},
        {"k7/8/8/8/8/8/8/K2R4 w - -", "d1", "e5", Sq("d5")},
        {"k7/8/8/3p4/8/8/8/K2R4 w - -", "d1", "e7", -1},
        {"k7/8/8/8/8/8/4P3/K7 w - -", "e2", "e4", Sq("d3")},
    };
    for (const auto& c : aCases) {
        const TChessboard b = FromFen(c.m_szFen, 5);
        const std::uint8_t s = GetApproachSquare(b.m_board, Sq(c.m_szFrom), Sq(c.m_szTo));
        EXPECT_EQ(s == 255 ? -1 : int(s), c.m_nExpected) << c.m_szFrom << "->" << c.m_szTo;
    }
}

TEST(ForcedMateChoice, SmallBoardTests) {
    // A pawn on b2 with its own king in front of it still counts as promoting; one blocked on c2
    // with nothing to take does not; one on a2 may take on b1 only.
    TChessboard pawns = FromFen("8/8/8/8/8/7K/1pp5/1k1N4 w - -", 5);
    EXPECT_EQ(AdjustBlackMaterialForPromotion(pawns, 10), 14);
    TChessboard corner = FromFen("7k/8/8/8/8/7K/p7/NN6 w - -", 5);
    EXPECT_EQ(AdjustBlackMaterialForPromotion(corner, 10), 12);

    // A rook on the Black king's file reaches its line only from next to it.
    TChessboard file = FromFen("3k4/8/8/3r4/8/8/8/K7 w - -", 5);
    EXPECT_FALSE(CanBlackRookReachBlackKingLine(file, Sq("d5")));
    TChessboard next = FromFen("3k4/3r4/8/8/8/8/8/K7 w - -", 5);
    EXPECT_TRUE(CanBlackRookReachBlackKingLine(next, Sq("d7")));
    TChessboard aside = FromFen("3k4/8/8/5r2/8/8/8/K7 w - -", 5);
    EXPECT_TRUE(CanBlackRookReachBlackKingLine(aside, Sq("f5")));

    // A Black queen in the corner with one free line and no White queen near: vulnerable.
    TChessboard queen = FromFen("k7/8/8/8/8/7K/pp6/q7 w - -", 5);
    EXPECT_TRUE(IsBlackMajorPieceVulnerable(queen));
    TChessboard none = FromFen("k7/8/8/8/8/7K/pp6/8 w - -", 5);
    EXPECT_FALSE(IsBlackMajorPieceVulnerable(none));

    // Flipping twice gives the board back; once, the kings change places and colours.
    TChessboard flip = FromFen("r3k3/8/8/8/8/8/5P2/4K2Q w - -", 5);
    const TChessboard before = flip;
    FlipBoardColours(flip);
    EXPECT_EQ(flip.m_board[Sq("e8")], BLACK_KING);
    EXPECT_EQ(flip.m_board[Sq("e1")], WHITE_KING);
    EXPECT_EQ(flip.m_board[Sq("a1")], WHITE_ROOK);
    EXPECT_EQ(flip.m_board[Sq("f7")], BLACK_PAWN);
    FlipBoardColours(flip);
    EXPECT_TRUE(std::equal(before.m_board, before.m_board + 64, flip.m_board));

    // Men around the Black king, the king not counted; unlocked White pawns.
    TChessboard crowd = FromFen("6rk/6pp/8/8/8/8/P7/K7 w - -", 5);
    EXPECT_EQ(CountMenAroundBlackKing(crowd, 1), 3);
    EXPECT_EQ(CountUnlockedWhitePawns(crowd), 1);
}

}  // namespace
}  // namespace tarnwick
