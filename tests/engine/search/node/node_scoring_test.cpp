// Threat-ordered scoring of White's moves and the Black promotion threat.
#include "engine/search/node/node_scoring.h"

#include <gtest/gtest.h>

#include "core/movegen.h"
#include "tests/core/mate_test_oracle.h"

namespace tarnwick {
namespace {

using namespace testing_oracle;

// Runs one move given as text through either scorer. Characters 0-1 are the origin and 2-3 the
// target; a fifth character of any kind means a queen. A count of 0 means the move was refused as
// illegal, reported as 127.
int ScoreOf(TChessboard& b, const char* szMove, bool bThreat = false) {
    TMove a[1] = {MakeMove(String2Square(szMove), String2Square(szMove + 2),
                           std::string(szMove).size() > 4 ? FIG_QUEEN : 0)};
    const std::uint8_t n = bThreat ? ScoreWhiteMovesByThreat(b, a, 1) : ScoreAndSortWhiteMoves(b, 1, a);
    return n == 0 ? 127 : a[0].m_score;
}

TEST(WhiteMoveScores, Table) {
    struct TCase {
        const char* m_szName;
        const char* m_szFen;
        const char* m_szMove;
        int m_nScore;
    };
    // Lower is better. A safe queen promotion stands 4 below the same effect without one: check -8
    // against -12, mate threat -4 against -8.
    const TCase aCases[] = {
        {"a check", "k7/8/8/8/8/8/8/K6R w - -", "h1h8", -8},
        {"a quiet move threatening mate in one", "k7/8/1K6/8/8/8/8/6R1 w - -", "g1g2", -4},
        {"a safe checking queen promotion", "8/2P5/8/8/8/8/8/2k4K w - -", "c7c8q", -12},
        {"a safe queen promotion threatening mate", "8/2P5/8/8/8/8/8/k1K5 w - -", "c7c8q", -8},
        {"a rook next to the Black king, undefended", "8/8/8/8/8/8/6R1/K5k1 w - -", "g2f2", 2},
        {"a quiet king move", "k7/8/8/8/8/8/8/K6R w - -", "a1b1", 0},
        {"Black threatens a safe promotion", "8/8/8/8/8/8/5p2/K5kR w - -", "a1b1", 4},
        {"an illegal move", "k7/8/8/8/8/8/8/K5rR w - -", "a1b1", 127},
    };
    for (const auto& c : aCases) {
        TChessboard b = FromFen(c.m_szFen, 5);
        const TChessboard before = b;
        EXPECT_EQ(ScoreOf(b, c.m_szMove), c.m_nScore) << c.m_szName;
        EXPECT_TRUE(SameBytes(before, b)) << c.m_szName;
    }
}

TEST(WhiteMoveScores, SortedListAndCounts) {
    TChessboard b = FromFen("k7/8/1K6/8/8/8/8/7R w - -", 5);
    TMove a[kMaxMovesPerNode];
    std::uint8_t n = 0;
    for (int s = 0; s < 64; ++s)
        if (IsWhiteMan(b.m_board[s])) n += GenerateWhiteManMoves(b, s, a + n);
    const std::uint8_t nLegal = ScoreAndSortWhiteMoves(b, n, a);
    EXPECT_GT(nLegal, 0);
    // Runs over all n entries, not just the nLegal counted ones, so refused moves must not break
    // the ascending order either.
    for (std::uint8_t i = 1; i < n; ++i) EXPECT_LE(a[i - 1].m_score, a[i].m_score);
    // The move h1a1 checks too, along the open a-file, so this also fixes which check leads.
    EXPECT_EQ(MoveText(a[0]), "h1h8") << "the mate comes first (a check)";
    EXPECT_EQ(ScoreAndSortWhiteMoves(b, 0, a), 0);
}

TEST(WhiteMoveScores, ByThreat) {
    // A mate scores -128; taking a Black rook without a White queen -64.
    TChessboard mate = FromFen("k7/8/1K6/8/8/8/8/7R w - -", 5);
    EXPECT_EQ(ScoreOf(mate, "h1h8", true), -128);
    TChessboard rook = FromFen("k7/8/8/8/8/8/8/K3r2R w - -", 5);
    EXPECT_EQ(ScoreOf(rook, "h1e1", true), -64);
    // White is in check from e1 along the first rank, so a1b2 is a legal evasion: 0 is its real
    // score, where a refused move would give 127. The node is reused, which relies on the first
    // call leaving it intact.
    EXPECT_EQ(ScoreOf(rook, "a1b2", true), 0);
}

TEST(WhiteMoveScores, BlackPromotionThreat) {
    TChessboard none = FromFen("k7/8/8/8/8/8/8/K7 b - -", 4);
    EXPECT_EQ(GetBlackPromotionThreat(none), 0);
    TChessboard push = FromFen("8/8/8/8/8/8/5p2/K5k1 b - -", 4);
    // The pawn steps to f1, where the king g1 protects the new queen.
    EXPECT_EQ(GetBlackPromotionThreat(push), 8);
    // f1 is held by a White queen that also covers g1: no safe promotion.
    TChessboard covered = FromFen("8/8/8/8/8/8/5p2/K4QRk b - -", 4);
    // The push is blocked, and a capture on g1 would be retaken by the queen f1.
    EXPECT_EQ(GetBlackPromotionThreat(covered), 0);
    // Taking the checking rook g1 while promoting: 8 + 5.
    TChessboard take = FromFen("8/8/8/8/8/8/5p2/K5Rk b - -", 4);
    // Only the queen f1 is gone compared with the position before. The king h1 now protects the
    // man promoted on g1, so the result rises from 0 to 13.
    EXPECT_EQ(GetBlackPromotionThreat(take), 13);
}

}  // namespace
}  // namespace tarnwick
