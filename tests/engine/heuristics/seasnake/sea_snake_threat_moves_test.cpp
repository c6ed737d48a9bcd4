// Quiet threats of one White man, and the count of Black pawns about to promote.
#include "engine/heuristics/seasnake/sea_snake_threat_moves.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "core/make_move.h"
#include "engine/search/main/solve.h"
#include "tests/engine/heuristics/search_root.h"

namespace tarnwick {
namespace {

using test_heuristics::TSearchRoot;

std::string SortedMoves(const TMove* p, int n) {
    std::vector<std::string> v;
    for (int i = 0; i < n; ++i) v.push_back(MoveToLongAlgebraic(p[i]));
    std::sort(v.begin(), v.end());
    std::string s;
    for (const std::string& m : v) s += m + " ";
    return s;
}

TEST(SeaSnakeThreatMoves, QuietSafeMovesThatThreatenMate) {
    // The back-rank mate: every quiet rook move threatens it; Ra8+ is a check and never listed,
    // the squares the knight on c3 covers are unsafe landings, and from c1 the knight blocks the
    // file.
    TSearchRoot r("7k/6pp/8/8/8/2n5/8/R4K2 w - -", 17);
    const TChessboard before = r.m_node;
    TMove aMoves[64];
    const int n = AppendSafeThreatMovesOfMan(r.m_node, String2Square("a1"), 0, aMoves);
    EXPECT_EQ(std::memcmp(&before, &r.m_node, sizeof before), 0);
    EXPECT_EQ(SortedMoves(aMoves, n), "a1a3 a1a5 a1a6 a1a7 a1e1 ");
    EXPECT_EQ(AppendSafeThreatMovesOfMan(r.m_node, String2Square("a1"), n, aMoves), n) << "nothing listed twice";
    EXPECT_EQ(AppendSafeThreatMovesOfMan(r.m_node, String2Square("b1"), n, aMoves), n) << "no man there";
    // Without the threat (the king has a flight square) nothing qualifies.
    TSearchRoot free("7k/6p1/8/8/8/8/8/R4K2 w - -", 17);
    EXPECT_EQ(AppendSafeThreatMovesOfMan(free.m_node, String2Square("a1"), 0, aMoves), 0);
}

TEST(SeaSnakeThreatMoves, CapturesWithACheckBlackCanOnlyRepeat) {
    struct TCase {
        const char* m_szFen;
        const char* m_szExpected;
        const char* m_szWhy;
    };
    const TCase aCases[] = {
        {"7k/5K2/8/1R5p/8/8/8/8 w - -", "b5h5 ", "no evasion at all"},
        {"7k/8/4K3/1R5p/8/8/8/8 w - -", "b5h5 ", "the king steps aside, the rook's way back gives no check"},
        {"7k/5K2/8/1R5p/8/8/8/7r w - -", "", "Black takes the checking rook"},
        {"7k/5K2/8/1R2p3/8/8/8/8 w - -", "", "the capture gives no check"},
    };
    for (const TCase& c : aCases) {
        TSearchRoot r(c.m_szFen, 17);
        const TChessboard before = r.m_node;
        TMove aMoves[64];
        const int n = GenerateRepeatingCheckCaptures(r.m_node, 0, aMoves);
        EXPECT_EQ(std::memcmp(&before, &r.m_node, sizeof before), 0);
        EXPECT_EQ(SortedMoves(aMoves, n), c.m_szExpected) << c.m_szFen << ": " << c.m_szWhy;
    }
}

TEST(SeaSnakeThreatMoves, BlackPawnsReadyToPromote) {
    struct TCase {
        const char* m_szFen;
        int m_nExpected;
    };
    const TCase aCases[] = {
        {"4k3/8/8/8/8/8/p7/NN2K3 w - -", 1},  // blocked on a1, but b1 can be taken
        {"4k3/8/8/8/8/8/p7/N3K3 w - -", 0},   // blocked, nothing to take
        {"4k3/8/8/8/8/8/pp6/4K3 w - -", 2},
        {"4k3/8/8/8/8/p7/8/4K3 w - -", 0},    // not yet on its second rank
    };
    for (const TCase& c : aCases) {
        TSearchRoot r(c.m_szFen, 17);
        EXPECT_EQ(CountBlackPawnsReadyToPromote(r.m_node), c.m_nExpected) << c.m_szFen;
    }
}

}  // namespace
}  // namespace tarnwick
