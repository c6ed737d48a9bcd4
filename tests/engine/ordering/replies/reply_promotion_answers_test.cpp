// White's check test without making the move, the White moves that bring a man to bear on a
// square, White's answers to a Black promotion and the rating of the threat.
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "core/attacks.h"
#include "core/heuristic_flags.h"
#include "core/legal_filters.h"
#include "core/make_move.h"
#include "core/movegen.h"
#include "engine/ordering/replies/reply_promotion_answers.h"
#include "engine/ordering/replies/reply_scoring_lists.h"
#include "engine/ordering/replies/reply_white_toward.h"
#include "engine/state/search_thread_data.h"
#include "core/square_lines.h"
#include "tests/support/directmates.h"
#include "tests/support/fen_root.h"

namespace tarnwick {
namespace {

// The board and the men's counters (the lifts of the tests may reorder the node's caches).
struct TSnapshot {
    std::array<std::uint8_t, 64> m_aBoard{};
    int m_nWhite = 0, m_nBlack = 0;
    explicit TSnapshot(const TChessboard& b) : m_nWhite(Count(b, true)), m_nBlack(Count(b, false)) {
        std::copy(b.m_board, b.m_board + 64, m_aBoard.begin());
    }
    static int Count(const TChessboard& b, bool bWhite) {
        return bWhite ? b.m_nWhitePawns + 10 * b.m_nWhiteKnights + 100 * b.m_nWhiteBishops + 1000 * b.m_nWhiteRooks +
                            10000 * b.m_nWhiteQueens
                      : b.m_nBlackPawns + 10 * b.m_nBlackKnights + 100 * b.m_nBlackBishops + 1000 * b.m_nBlackRooks +
                            10000 * b.m_nBlackQueens;
    }
    [[nodiscard]] bool Same(const TChessboard& b) const {
        return std::equal(b.m_board, b.m_board + 64, m_aBoard.begin()) && Count(b, true) == m_nWhite &&
               Count(b, false) == m_nBlack;
    }
};

int Sq(const char* sz) { return (sz[1] - '1') * 8 + sz[0] - 'a'; }

TMove Uci(const char* sz) {
    const std::string s = sz;
    const int nKind = s.size() < 5 ? 0 : s[4] == 'q' ? FIG_QUEEN : s[4] == 'r' ? FIG_ROOK : s[4] == 'b' ? FIG_BISHOP : FIG_KNIGHT;
    return MakeMove(Sq(sz), Sq(sz + 2), nKind);
}

// White's legal moves of a White-to-move root.
std::vector<TMove> LegalWhiteMoves(TChessboard& node) {
    std::array<TMove, kMaxMovesPerNode> a;
    std::uint8_t n = 0;
    for (int s = 0; s < 64; ++s)
        if (IsWhiteMan(node.m_board[s])) n = std::uint8_t(n + GenerateWhiteManMoves(node, s, a.data() + n));
    std::vector<TMove> v;
    for (std::uint8_t i = 0; i < n; ++i) {
        TChessboard& child = PrepareChild(node);
        TMove m = a[i];
        if (MakeWhiteMove(child, m)) v.push_back(a[i]);
    }
    return v;
}

// The check test agrees with the position the move makes, over every legal White move of the
// peer problems and a few positions with castling, en passant and promotions; a queen move is
// never judged for an uncovered check (and claims none it does not give).
TEST(WhiteMoveGivesCheck, AgreesWithTheMadeMove) {
    std::vector<std::string> vFens = {
        "8/8/8/8/8/8/8/2k1K2R w K - 0 1",      // short castling along the first rank onto c1
        "8/8/8/8/8/8/8/k3K2R w K - 0 1",
        "8/8/8/8/8/8/8/k1N1K3 w - - 0 1",
        "R3K3/8/8/8/8/8/p7/k7 w - - 0 1",
        "8/8/8/KPp4k/8/8/8/8 w - c6 0 1",      // en passant opening the rank to the Black king
        "8/8/8/RPp4k/8/8/8/4K3 w - c6 0 1",
        "3k4/1P6/8/8/8/8/8/4K3 w - - 0 1",     // promotions beside the king
        "nk6/1P6/8/8/8/8/8/1R2K3 w - - 0 1",   // a promotion uncovering the rook
        "8/2k5/2p5/8/8/2Q5/8/2R1K3 w - - 0 1", // a queen in front of a rook on the king's file
    };
    for (const test::TDirectmateRow& row : test::PeerTable())
        if (vFens.size() < 120) vFens.push_back(row.m_sFen);
    int nMoves = 0, nChecks = 0, nQueenUncovered = 0;
    for (const std::string& sFen : vFens) {
        TFenRoot root(sFen, 3);
        TChessboard& node = *root.m_pNode;
        if (!node.WhiteToMove() || node.IsBlackInCheck()) continue;
        for (const TMove& m : LegalWhiteMoves(node)) {
            const TSnapshot before(node);
            const bool bClaim = WhiteMoveGivesCheck(node, m);
            ASSERT_TRUE(before.Same(node)) << sFen;
            TChessboard& child = PrepareChild(node);
            TMove made = m;
            ASSERT_TRUE(MakeWhiteMove(child, made));
            const bool bTruth = child.IsBlackInCheck();
            ++nMoves;
            nChecks += bTruth;
            if (node.m_board[m.m_from] == WHITE_QUEEN && bTruth && !bClaim) {
                ++nQueenUncovered;
                continue;
            }
            EXPECT_EQ(bClaim, bTruth) << sFen << " " << int(m.m_from) << "-" << int(m.m_to) << "/" << int(m.m_promotion);
        }
    }
    EXPECT_GT(nMoves, 2000);
    EXPECT_GT(nChecks, 100);
    EXPECT_LE(nQueenUncovered, 5);
}

TEST(WhiteMoveGivesCheck, RowsWhereTheRulesDecide) {
    const struct {
        const char* szFen;
        const char* szMove;
        bool bCheck;
    } kRows[] = {
        // Castling: the rook on f1 checks along the rank through the vacated e1.
        {"8/8/8/8/8/8/8/2k1K2R w K - 0 1", "e1g1", true},
        {"8/8/8/8/8/8/8/k3K2R w K - 0 1", "e1g1", true},
        {"2k5/8/8/8/8/8/8/4K2R w K - 0 1", "e1g1", false},
        {"5k2/8/8/8/8/8/8/4K2R w K - 0 1", "e1g1", true},
        // En passant emptying the Black king's rank of both pawns in front of a rook.
        {"8/8/8/RPp4k/8/8/8/4K3 w - c6 0 1", "b5c6", true},
        {"8/8/8/1Pp4k/8/8/8/4K3 w - c6 0 1", "b5c6", false},
        // A knight promotion a jump from the king checks; a bishop on its file does not, unless
        // it uncovers a rook behind the pawn's origin.
        {"3k4/1P6/8/8/8/8/8/4K3 w - - 0 1", "b7b8n", false},
        {"3k4/1P6/8/8/8/8/8/4K3 w - - 0 1", "b7b8q", true},
        {"8/1P6/8/3k4/8/8/8/4K3 w - - 0 1", "b7b8n", false},
        {"8/1P6/2k5/8/8/8/8/4K3 w - - 0 1", "b7b8n", true},
        {"nk6/1P6/8/8/8/8/8/4K3 w - - 0 1", "b7a8b", false},
        {"nk6/1P6/8/8/8/8/8/4K3 w - - 0 1", "b7a8q", true},
        {"nk6/1P6/8/8/8/8/8/1R2K3 w - - 0 1", "b7a8b", true},
        {"nk6/1P6/8/8/8/8/8/1R2K3 w - - 0 1", "b7a8n", true},
    };
    for (const auto& row : kRows) {
        TFenRoot root(row.szFen, 3);
        EXPECT_EQ(WhiteMoveGivesCheck(*root.m_pNode, Uci(row.szMove)), row.bCheck) << row.szFen << " " << row.szMove;
    }
}

std::vector<std::string> Listed(TChessboard& node, const char* szTarget) {
    std::array<TMove, 248> a;
    const int n = GenerateWhiteMovesTowardSquare(node, FileOf(Sq(szTarget)), RankOf(Sq(szTarget)), a.data());
    std::vector<std::string> v;
    for (int i = 0; i < n; ++i) {
        std::string s;
        s += char('a' + FileOf(a[std::size_t(i)].m_from));
        s += char('1' + RankOf(a[std::size_t(i)].m_from));
        s += char('a' + FileOf(a[std::size_t(i)].m_to));
        s += char('1' + RankOf(a[std::size_t(i)].m_to));
        if (const int k = a[std::size_t(i)].PromotionKind()) s += k == FIG_QUEEN ? 'q' : k == FIG_ROOK ? 'r' : k == FIG_BISHOP ? 'b' : 'n';
        v.push_back(s);
    }
    return v;
}

bool Has(const std::vector<std::string>& v, const char* sz) { return std::find(v.begin(), v.end(), sz) != v.end(); }

// Every listed legal move that does not land on the target leaves White attacking it, over the
// peer problems and every target square; the board comes back as it was.
TEST(WhiteMovesTowardSquare, EveryListedMoveBearsOnTheTarget) {
    int nPositions = 0, nListed = 0;
    for (const test::TDirectmateRow& row : test::PeerTable()) {
        if (nPositions >= 40) break;
        TFenRoot root(row.m_sFen, 3);
        TChessboard& node = *root.m_pNode;
        if (!node.WhiteToMove()) continue;
        ++nPositions;
        for (int t = 0; t < 64; ++t) {
            std::array<TMove, 248> a;
            const TSnapshot before(node);
            const int n = GenerateWhiteMovesTowardSquare(node, FileOf(t), RankOf(t), a.data());
            ASSERT_TRUE(before.Same(node)) << row.m_sId;
            for (int i = 0; i < n; ++i) {
                TMove m = a[std::size_t(i)];
                if (m.m_to == t) continue;
                // A king between a White slider and the target may step back along the line: it
                // is listed, though it blocks the slider still.
                if (node.m_board[m.m_from] == WHITE_KING && lines::Collinear(m.m_from, m.m_to, t)) continue;
                TChessboard& child = PrepareChild(node);
                if (!MakeWhiteMove(child, m)) continue;
                ++nListed;
                EXPECT_TRUE(IsAttackedByWhite(child, FileOf(t), RankOf(t)))
                    << row.m_sId << " target " << t << " move " << int(m.m_from) << "-" << int(m.m_to);
            }
        }
    }
    EXPECT_GE(nPositions, 30);
    EXPECT_GT(nListed, 1000);
}

TEST(WhiteMovesTowardSquare, RowsWhereTheRulesDecide) {
    // A man on the target contributes nothing.
    {
        TFenRoot root("7k/8/8/8/8/8/8/R3K3 w - - 0 1", 3);
        EXPECT_TRUE(Listed(*root.m_pNode, "a1").empty());
    }
    // A king two squares away steps to the free middle squares Black does not attack; one square
    // away it gets nothing.
    {
        TFenRoot root("k7/8/8/8/3n4/8/8/4K3 w - - 0 1", 3);
        const auto v = Listed(*root.m_pNode, "e3");
        EXPECT_TRUE(Has(v, "e1d2"));
        EXPECT_TRUE(Has(v, "e1f2"));
        EXPECT_FALSE(Has(v, "e1e2"));  // the knight on d4 covers e2
        EXPECT_EQ(Listed(*root.m_pNode, "g3"), std::vector<std::string>{"e1f2"});
        EXPECT_TRUE(Listed(*root.m_pNode, "f2").empty());
    }
    // Castling toward a first-rank or d-/f-file target.
    {
        TFenRoot root("3k4/8/8/8/8/8/8/R3K2R w KQ - 0 1", 3);
        EXPECT_TRUE(Has(Listed(*root.m_pNode, "f5"), "e1g1"));
        EXPECT_TRUE(Has(Listed(*root.m_pNode, "d6"), "e1c1"));
        EXPECT_FALSE(Has(Listed(*root.m_pNode, "d6"), "e1g1"));
        EXPECT_FALSE(Has(Listed(*root.m_pNode, "g5"), "e1g1"));
    }
    // A pawn promoting next to the target: the knight when its jump fits, else queen and rook for
    // the line; onto the target itself nothing.
    {
        TFenRoot root("k7/6P1/8/8/8/8/8/4K3 w - - 0 1", 3);
        const auto v = Listed(*root.m_pNode, "e7");
        EXPECT_TRUE(Has(v, "g7g8n"));
        EXPECT_FALSE(Has(v, "g7g8q"));
        const auto w = Listed(*root.m_pNode, "c8");
        EXPECT_TRUE(Has(w, "g7g8q"));
        EXPECT_TRUE(Has(w, "g7g8r"));
        EXPECT_TRUE(Listed(*root.m_pNode, "g8").empty());
    }
    // A rook already on the target's line adds nothing; behind one Black man, its capture.
    {
        TFenRoot root("7k/8/8/8/R7/8/8/4K3 w - - 0 1", 3);
        EXPECT_TRUE(Listed(*root.m_pNode, "a7").empty());
        TFenRoot behind("7k/8/p7/8/R7/8/8/4K3 w - - 0 1", 3);
        EXPECT_EQ(Listed(*behind.m_pNode, "a7"), std::vector<std::string>{"a4a6"});
    }
    // In check every listed move is legal and leaves the square attacked.
    for (const char* szFen : {"7k/8/8/8/8/8/4r3/R3K3 w - - 0 1", "7k/8/8/8/1b6/8/8/R3K1N1 w - - 0 1"}) {
        TFenRoot root(szFen, 3);
        TChessboard& node = *root.m_pNode;
        ASSERT_TRUE(node.IsWhiteInCheck()) << szFen;
        for (int t = 0; t < 64; ++t) {
            std::array<TMove, 248> a;
            const int n = GenerateWhiteMovesTowardSquare(node, FileOf(t), RankOf(t), a.data());
            for (int i = 0; i < n; ++i) {
                TChessboard& child = PrepareChild(node);
                TMove m = a[std::size_t(i)];
                ASSERT_TRUE(MakeWhiteMove(child, m)) << szFen << " " << t;
                // The king may step back along the line it uncovers (see above).
                if (m.m_to != t && !(node.m_board[m.m_from] == WHITE_KING && lines::Collinear(m.m_from, m.m_to, t))) {
                    EXPECT_TRUE(IsAttackedByWhite(child, FileOf(t), RankOf(t))) << szFen << " " << t;
                }
            }
        }
    }
}

struct TAnswers {
    std::vector<TMove> v;
    [[nodiscard]] int ScoreOf(const char* szMove) const {
        const TMove m = Uci(szMove);
        for (const TMove& x : v)
            if (x.m_from == m.m_from && x.m_to == m.m_to) return x.m_score;
        return -1;
    }
};

TAnswers Answers(TChessboard& node, const char* szPawn, const char* szTarget) {
    std::array<TMove, 248> a;
    const int n = GenerateWhiteAnswersToPromotion(node, FileOf(Sq(szPawn)), RankOf(Sq(szPawn)), FileOf(Sq(szTarget)),
                                                  RankOf(Sq(szTarget)), a.data());
    TAnswers r;
    r.v.assign(a.begin(), a.begin() + n);
    return r;
}

TEST(WhiteAnswersToPromotion, ScoresOfTheAnswers) {
    // White in check: every legal evasion, all scored 0.
    {
        TFenRoot root("4k3/8/8/8/8/8/1p6/4K2r w - - 0 1", 3);
        TChessboard& node = *root.m_pNode;
        const TAnswers a = Answers(node, "b2", "b1");
        EXPECT_EQ(a.v.size(), LegalWhiteMoves(node).size());
        for (const TMove& m : a.v) EXPECT_EQ(m.m_score, 0);
    }
    // Without dangerous counterplay (a rook and a queen against a lone pawn): stepping onto the
    // push square is solid, a check that also guards the square counts as a guard, a check that
    // leaves it is 2; nothing is 1, and the list is sorted.
    {
        TFenRoot root("8/8/4k3/8/7Q/8/1p6/6RK w - - 0 1", 3);
        TChessboard& node = *root.m_pNode;
        ASSERT_FALSE(IsBlackCounterplayDangerous(node));
        const TSnapshot before(node);
        const TAnswers a = Answers(node, "b2", "b1");
        EXPECT_TRUE(before.Same(node));
        EXPECT_EQ(a.ScoreOf("g1b1"), 0);
        EXPECT_EQ(a.ScoreOf("h4e4"), 0);
        EXPECT_EQ(a.ScoreOf("h4h3"), 2);
        EXPECT_EQ(a.ScoreOf("h4h6"), 2);
        EXPECT_EQ(a.ScoreOf("h1h2"), -1);  // neither guards, pins nor checks
        for (std::size_t i = 0; i < a.v.size(); ++i) {
            EXPECT_TRUE(a.v[i].m_score == 0 || a.v[i].m_score == 2);
            if (i) {
                EXPECT_LE(a.v[i - 1].m_score, a.v[i].m_score);
            }
        }
    }
    // A rook that pins the pawn against its king on the rank answers the push.
    {
        TFenRoot root("8/R7/8/8/8/8/1p2k3/7K w - - 0 1", 3);
        TChessboard& node = *root.m_pNode;
        EXPECT_TRUE(WhiteMovePinsPromotingPawn(node, Uci("a7a2"), Sq("b2"), Sq("b1")));
        EXPECT_FALSE(WhiteMovePinsPromotingPawn(node, Uci("a7a3"), Sq("b2"), Sq("b1")));
        EXPECT_FALSE(IsPromotionPinRefuted(node, Uci("a7a2"), Sq("b2"), Sq("b1")));  // too few plies
        EXPECT_EQ(Answers(node, "b2", "b1").ScoreOf("a7a2"), 0);
    }
}

TEST(BlackPromotionThreat, RowsWhereTheRulesDecide) {
    const struct {
        const char* szWhat;
        const char* szFen;
        int nFile, nRank;
        int nWant;
    } kRows[] = {
        {"no pawn on the second rank", "4k3/8/8/8/8/8/8/4K3 w - - 0 1", 1, 1, 1},
        {"the rank asked is not the second", "4k3/8/8/8/8/8/1p6/7K w - - 0 1", 1, 2, 1},
        {"pinned on its file: no move of the pawn", "8/8/8/8/8/1k6/1p6/BR2K3 w - - 0 1", 1, 1, 1},
        {"a push nothing answers", "4k3/8/8/8/8/8/1p6/7K w - - 0 1", 1, 1, 0},
        {"push and capture, no answer against both", "8/k6B/8/8/8/7K/1p6/N7 w - - 0 1", 1, 1, 0},
        {"only checks answer", "4k3/8/8/7N/8/8/1p6/7K w - - 0 1", 1, 1, 2},
        {"a rook guards the square", "4k3/8/8/8/8/8/1p6/6RK w - - 0 1", 1, 1, 1},
        {"a lone knight on the square, lost", "7K/8/8/8/8/8/k7/1N6 w - - 0 1", 1, 1, 255},
        {"another knight can take over", "7K/8/8/8/4N3/8/k7/1N6 w - - 0 1", 1, 1, 1},
    };
    for (const auto& row : kRows) {
        TFenRoot root(row.szFen, 3);
        TChessboard& node = *root.m_pNode;
        const TSnapshot before(node);
        EXPECT_EQ(int(RateBlackPromotionThreat(node, row.nFile, row.nRank)), row.nWant) << row.szWhat;
        EXPECT_TRUE(before.Same(node)) << row.szWhat;
    }
}

// Black's counterplay: the officer counts, the edge heuristic with three low Black pawns, and a
// mobile Black army half as strong again as White's with a roomy king; a rook pinned on a
// diagonal is not mobile, so the army no longer outweighs White's.
TEST(WhiteAnswersToPromotion, BlackCounterplayDangerous) {
    const struct {
        const char* m_szFen;
        bool m_bEdgeHeuristic;
        bool m_bDangerous;
        int m_nPieceMaterialSafe;
    } kRows[] = {
        {"8/8/4k3/8/8/8/ppp5/n4RQK w - - 0 1", false, false, 3},
        {"8/8/4k3/8/8/8/ppp5/n4RQK w - - 0 1", true, true, 3},
        {"8/8/4k3/8/q7/8/r7/5BRK w - - 0 1", false, true, 14},
        {"8/8/4k3/3r4/q7/1B6/8/6RK w - - 0 1", false, false, 9},
    };
    for (const auto& row : kRows) {
        TFenRoot root(row.m_szFen, 9);
        TChessboard& node = *root.m_pNode;
        if (row.m_bEdgeHeuristic) node.Heur |= SH_KEEPKINGONTHEEDGE;
        EXPECT_EQ(CountBlackPieceMaterialSafe(node), row.m_nPieceMaterialSafe) << row.m_szFen;
        EXPECT_EQ(IsBlackCounterplayDangerous(node), row.m_bDangerous) << row.m_szFen << " edge " << row.m_bEdgeHeuristic;
    }
}

}  // namespace
}  // namespace tarnwick
