// The king's step onto a Black pawn beside it, judged against the shuttling piece's swing, and the
// lead it gives the king's move in the island scorers.
#include "engine/heuristics/seasnake/island_king_step.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>

#include "engine/heuristics/seasnake/island_candidates.h"
#include "engine/state/move_lists.h"
#include "engine/state/search_thread_data.h"
#include "tests/engine/heuristics/search_root.h"
#include "tests/support/played_line.h"

namespace tarnwick {
namespace {

std::uint8_t Sq(const char* sz) { return std::uint8_t(String2Square(sz)); }

constexpr auto Shuttle = test_heuristics::ShuttleRecord;

TEST(SeaSnakeKingStep, TheSwingDecidesWhetherTheKingMayTakeThePawn) {
    struct TCase {
        const char* szWhy;
        const char* szFen;  // Black to move, the White king next to the pawn on szPawn
        TSeaSnakeState record;
        const char* szPawn;
        bool bHeld;
    };
    const TCase kCases[] = {
        {"no shuttling piece: the shuttle does not apply", "7k/b7/8/8/8/3p4/3K4/8 b - -", TSeaSnakeState{}, "d3", true},
        {"the other square holds a Black man", "1b5k/n7/8/8/8/3Kp3/8/8 b - -",
         Shuttle("b8", "a7", BLACK_BISHOP), "e3", true},
        {"the piece on neither of its squares", "7k/8/1b6/8/8/3p4/3K4/8 b - -", Shuttle("a7", "b8", BLACK_BISHOP),
         "d3", true},
        {"a man between the squares of a rook's shuttle", "7k/8/8/8/8/3p4/3K4/rN6 b - -",
         Shuttle("a1", "d1", BLACK_ROOK), "d3", true},
        {"after the swing the bishop has no move towards the pawn", "7k/b7/8/8/8/3p4/3K4/8 b - -",
         Shuttle("a7", "b8", BLACK_BISHOP), "d3", true},
        {"after the swing the bishop covers the pawn", "1b5k/8/8/8/8/3Kp3/8/8 b - -",
         Shuttle("b8", "a7", BLACK_BISHOP), "e3", false},
        {"the bishop checks the king on the pawn's square and White has nothing", "7k/b7/8/8/8/4pK2/8/8 b - -",
         Shuttle("a7", "b8", BLACK_BISHOP), "e3", false},
    };
    for (const TCase& c : kCases) {
        test::TPlayedLine line(c.szFen, 8);
        TChessboard& node = line.Node();
        AttachSearchData(node);
        const TChessboard before = node;
        EXPECT_EQ(IsSeaSnakeKingStepHeld(node, Sq(c.szPawn), c.record), c.bHeld) << c.szWhy;
        EXPECT_EQ(std::memcmp(&before, &node, sizeof before), 0) << c.szWhy;
        FreeSearchData(node);
    }
}

TEST(SeaSnakeKingStep, TooFewPliesLeftGiveNoVerdict) {
    test::TPlayedLine line("7k/b7/8/8/8/3p4/3K4/8 b - -", 1);
    TChessboard& node = line.Node();
    AttachSearchData(node);
    EXPECT_FALSE(IsSeaSnakeKingStepHeld(node, Sq("d3"), Shuttle("a7", "b8", BLACK_BISHOP)));
    FreeSearchData(node);
}

// The island scorers: the king's step next to a Black pawn that it may take comes first (-126 in
// the plain order, -125 with the races weighed); where the swing covers the pawn it gets no lead.
TEST(SeaSnakeKingStep, AHeldStepBesideAPawnLeadsTheIslandOrder) {
    struct TCase {
        const char* szFen;
        TSeaSnakeState record;
        bool bLead;
    };
    const TCase kCases[] = {
        {"7k/b7/8/8/8/3p4/8/2K5 w - -", Shuttle("a7", "b8", BLACK_BISHOP), true},
        // The bishop swinging from g8 to h7 covers d3 along the diagonal.
        {"6bk/8/8/8/8/3p4/8/2K5 w - -", Shuttle("g8", "h7", BLACK_BISHOP), false},
    };
    std::array<std::int8_t, 64> aIsland;
    aIsland.fill(1);
    for (const TCase& c : kCases) {
        for (const bool bRace : {false, true}) {
            test::TPlayedLine line(c.szFen, 8);
            TChessboard& node = line.Node();
            AttachSearchData(node);
            TSeaSnakeState record = c.record;
            record.m_TargetSquare = Sq("a1");
            TMove aMoves[kMoveListCapacity];
            const int nAll = GenerateAllWhiteMoves(node, aMoves);
            const TChessboard before = node;
            const int n = bRace ? ScoreIslandMovesWithPawnRace(node, record, nAll, aMoves, 255, record.m_TargetSquare,
                                                               255, aIsland)
                                : ScoreIslandMoves(node, record, nAll, aMoves, 255, record.m_TargetSquare, 255, aIsland);
            EXPECT_EQ(std::memcmp(&before, &node, sizeof before), 0) << c.szFen;
            ASSERT_GT(n, 1) << c.szFen;
            int nPlace = -1;
            for (int i = 0; i < n; ++i)
                if (aMoves[i].m_from == Sq("c1") && aMoves[i].m_to == Sq("d2")) nPlace = i;
            ASSERT_GE(nPlace, 0) << c.szFen;
            const int nScore = std::int8_t(aMoves[nPlace].m_score);
            if (c.bLead) {
                EXPECT_EQ(nPlace, 0) << c.szFen << " race " << bRace;
                EXPECT_EQ(nScore, bRace ? -125 : -126) << c.szFen;
            } else {
                EXPECT_GT(nScore, -100) << c.szFen << " race " << bRace;
            }
            FreeSearchData(node);
        }
    }
}

}  // namespace
}  // namespace tarnwick
