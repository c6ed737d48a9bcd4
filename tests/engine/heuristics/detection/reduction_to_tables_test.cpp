// Far Black pawns taken off for a look into the endgame tables, and the stalemate guard.
#include "engine/heuristics/detection/reduction_to_tables.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "engine/state/search_thread_data.h"
#include "engine/search/stores/table_probe.h"
#include "tests/core/mate_test_oracle.h"

namespace tarnwick {
namespace {

using namespace testing_oracle;

constexpr int Sq(const char* sz) { return (sz[0] - 'a') + 8 * (sz[1] - '1'); }

TEST(ReductionToTables, WhichPawnsComeOff) {
    ASSERT_FALSE(TableProbesEnabled());
    struct TCase {
        const char* m_szName;
        const char* m_szFen;
        int m_nPawnsLeft;      // Black pawns on the board afterwards
        bool m_bTraitsKept;    // bit 0x800 as it was before the call
    };
    const TCase aCases[] = {
        // White with a pawn: nothing happens.
        {"White pawn", "k7/8/8/p7/8/8/1P6/K5Q1 w - -", 1, true},
        // One pawn two squares from its king stays.
        {"pawn near its king", "k7/8/p7/8/8/8/8/K5Q1 w - -", 1, true},
        // A pawn between the White king and a Black rook on its file stays.
        {"pawn shielding a rook's line", "k3r3/8/8/8/4p3/8/8/4K1Q1 w - -", 1, true},
        // A far pawn comes off; with no tables loaded the register bit is cleared.
        {"far pawn", "k7/8/8/8/6p1/8/8/K5Q1 w - -", 0, false},
    };
    for (const auto& c : aCases) {
        TChessboard b = FromFen(c.m_szFen, 9);
        AttachSearchData(b);
        b.m_shPositionTraits = 0x800;
        EXPECT_FALSE(TryReduceToGlobRegPosition(b)) << c.m_szName;  // no tables: never a verdict
        EXPECT_EQ(int(b.m_nBlackPawns), c.m_nPawnsLeft) << c.m_szName;
        EXPECT_EQ((b.m_shPositionTraits & 0x800) != 0, c.m_bTraitsKept) << c.m_szName;
        FreeSearchData(b);
    }
}

TEST(ReductionToTables, StalemateInOne) {
    // Queen and king against the cornered king: Qb6 stalemates.
    TChessboard corner = FromFen("k7/2K5/8/1Q6/8/8/8/8 w - -", 5);
    const TChessboard before = corner;
    EXPECT_TRUE(CanWhiteStalemateInOne(corner));
    EXPECT_TRUE(SameBytes(before, corner));
    // A Black pawn with a free push: no White move stalemates.
    TChessboard pawn = FromFen("k7/8/8/8/8/7p/8/K6Q w - -", 5);
    EXPECT_FALSE(CanWhiteStalemateInOne(pawn));
    // A lone Black knight, free: taking it with the pawn is no stalemate (the king has moves).
    TChessboard knight = FromFen("k7/8/8/8/4n3/3P4/8/K6Q w - -", 5);
    EXPECT_FALSE(CanWhiteStalemateInOne(knight));
}

TEST(ReductionToTables, PinningMoves) {
    // The knight on d5 in front of its king d8: the rook to d1 pins it; the queen to d2 too.
    TChessboard b = FromFen("3k4/8/8/3n4/8/8/8/R3K1Q1 w - -", 5);
    TMove aMoves[kMaxMovesPerNode];
    const int n = GenerateWhitePinningMoves(b, aMoves, 3, 4);
    auto has = [&](const char* szFrom, const char* szTo) {
        return std::any_of(aMoves, aMoves + n, [&](const TMove& m) { return m.m_from == Sq(szFrom) && m.m_to == Sq(szTo); });
    };
    EXPECT_TRUE(has("a1", "d1"));
    EXPECT_TRUE(has("g1", "d4"));
    // Castling queen-side puts the rook on d1.
    EXPECT_TRUE(has("e1", "c1"));
    // Nothing pins a rook along the file it moves on.
    TChessboard rook = FromFen("3k4/8/8/3r4/8/8/8/R3K1Q1 w - -", 5);
    EXPECT_EQ(GenerateWhitePinningMoves(rook, aMoves, 3, 4), 0);
}

}  // namespace
}  // namespace tarnwick
