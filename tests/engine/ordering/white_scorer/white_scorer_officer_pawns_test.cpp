// White's king and officers against Black's pawns: who wins a given pawn whatever Black does, the
// king and officer sharing two pawns, the Black pawn's race, and the officers-against-pawns terms.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <stdexcept>
#include <string>

#include "core/make_move.h"
#include "core/movegen.h"
#include "engine/ordering/white_scorer/white_scorer_officer_pawns.h"
#include "engine/ordering/white_scorer/white_scorer_terms.h"
#include "engine/state/search_thread_data.h"
#include "tests/support/fen_root.h"

namespace tarnwick {
namespace {

int Sq(const char* sz) { return (sz[0] - 'a') + 8 * (sz[1] - '1'); }

struct TPawnRoot : TFenRoot {
    explicit TPawnRoot(const std::string& sFen) : TFenRoot(sFen, 5) { StartSearch(1); }
};

TEST(WhiteScorerOfficerPawns, OneManAgainstOnePawn) {
    struct TRow { const char* m_szWhat; const char* m_szFen; const char* m_szPawn; const char* m_szMan; int m_nPlies; int m_nRating; };
    const TRow aRows[] = {
        {"the king beside a loose pawn", "7k/8/8/8/8/8/pK6/8 w - - 0 1", "a2", "b2", 3, 1},
        {"the king beside a loose pawn, one ply", "7k/8/8/8/8/8/pK6/8 w - - 0 1", "a2", "b2", 1, 1},
        {"the king beside a pawn another pawn holds", "7k/8/8/8/p7/1p6/2K5/8 w - - 0 1", "b3", "c2", 3, 0},
        {"the king two steps away walks up and takes", "7k/8/8/8/8/8/p7/2K5 w - - 0 1", "a2", "c1", 3, 1},
        {"the king three steps away is too far", "7k/8/8/8/8/8/p7/3K4 w - - 0 1", "a2", "d1", 3, 0},
        // Taking now beside the Black king needs a second attacker.
        {"one rook against the king's guard", "8/8/8/8/8/1k6/p7/R6K w - - 0 1", "a2", "a1", 1, 0},
        {"two rooks against the king's guard", "8/8/8/8/8/1k6/p6R/R6K w - - 0 1", "a2", "a1", 1, 1},
        {"a rook takes along the rank", "6k1/8/8/8/8/8/p6R/4K3 w - - 0 1", "a2", "h2", 3, 1},
    };
    for (const TRow& r : aRows) {
        TPawnRoot root(r.m_szFen);
        const TChessboard before = *root.m_pNode;
        EXPECT_EQ(RateOfficerAgainstPawn(*root.m_pNode, Sq(r.m_szPawn), Sq(r.m_szMan), r.m_nPlies), r.m_nRating) << r.m_szWhat;
        EXPECT_EQ(std::memcmp(&before, root.m_pNode, sizeof before), 0) << r.m_szWhat;
    }
}

TEST(WhiteScorerOfficerPawns, BlackWithoutReplyLosesThePawn) {
    // Kf6-f7 stalemates Black (its pawn on a3 is blocked): with no reply at all the test holds.
    TPawnRoot root("7k/8/5KP1/8/8/p7/P7/8 w - - 0 1");
    TChessboard& node = *root.m_pNode;
    TChessboard& child = PrepareChild(node);
    TMove move = MakeMove(Sq("f6"), Sq("f7"));
    ASSERT_TRUE(MakeWhiteMove(child, move));
    EXPECT_EQ(RateOfficerAgainstPawn(child, Sq("a3"), Sq("f7"), 2), 1);
}

TEST(WhiteScorerOfficerPawns, KingAndOfficerShareTwoPawns) {
    TPawnRoot root("7k/8/8/8/1K6/p7/6p1/6R1 w - - 0 1");
    TSquareList two, one, three;
    for (const char* s : {"a3", "g2"}) (void)two.Add(std::uint8_t(Sq(s)));
    (void)one.Add(std::uint8_t(Sq("a3")));
    EXPECT_TRUE(CanKingAndOfficerStopTwoPawns(*root.m_pNode, two));
    EXPECT_FALSE(CanKingAndOfficerStopTwoPawns(*root.m_pNode, one));
    TPawnRoot more("7k/8/8/8/1K6/p6p/6p1/6R1 w - - 0 1");
    for (const char* s : {"a3", "g2", "h3"}) (void)three.Add(std::uint8_t(Sq(s)));
    EXPECT_FALSE(CanKingAndOfficerStopTwoPawns(*more.m_pNode, three));
}

TEST(WhiteScorerOfficerPawns, BlackPawnRace) {
    // No White pawn and no officer: nothing outruns the pawn.
    TPawnRoot alone("7k/8/8/8/8/p7/8/7K w - - 0 1");
    EXPECT_TRUE(BlackPawnWinsRace(*alone.m_pNode, Sq("a3")));
    // A rook reaches the pawn's way.
    TPawnRoot rook("7k/8/8/8/8/p7/8/6RK w - - 0 1");
    EXPECT_FALSE(BlackPawnWinsRace(*rook.m_pNode, Sq("a3")));
}

}  // namespace
}  // namespace tarnwick
