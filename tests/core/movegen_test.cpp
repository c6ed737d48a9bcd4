// Move generation and the legal filters: the generators' orders and castling / en-passant rules,
// the filters' edge cases, and the legal lists against naive legal moves on random positions and
// on every node of the standard perft trees.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "core/legal_filters.h"
#include "core/movegen.h"
#include "core/perft.h"
#include "tests/core/naive_moves.h"
#include "tests/core/tree_reference.h"
#include "tests/support/played_line.h"

namespace tarnwick {
namespace {

using test::TPlayedLine;
using testing::LegalMovesUci;
using testing::NaiveLegalMoves;

// Runs the generators and filters on small positions and compares the moves as coordinate texts or
// as square numbers counted from a1 = 0 along the ranks, so e1 is 4 and h1 is 7. Tests of a single
// generator or filter read its buffer directly, because order, count and scores matter there.
// Tests of full legality go through LegalMovesUci, which sorts, so they compare content and not
// order. Where castling or en passant depends on earlier moves, the position is reached by playing
// a line instead of being read from a FEN alone. The last two tests set the legal lists against
// NaiveLegalMoves in bulk.
int Sq(const char* sz) { return (sz[0] - 'a') + 8 * (sz[1] - '1'); }

// Keeps the buffer's order, unlike LegalMovesUci, so a comparison with this result also checks the
// order of generation.
std::vector<std::string> ToUci(const TMove* pMoves, int n) {
    std::vector<std::string> v;
    for (int i = 0; i < n; ++i) v.push_back(MoveToUci(pMoves[i]));
    return v;
}

// Builds the whole legal list anew on each call and looks for the exact text, so a promotion would
// need its piece letter, as in "e7e8q".
bool HasLegal(TChessboard& node, const std::string& sUci) {
    const auto moves = LegalMovesUci(node);
    return std::find(moves.begin(), moves.end(), sUci) != moves.end();
}

TEST(MoveGeneration, CastlingFollowsRootBoardAndLine) {
    struct TCase {
        const char* szName;
        const char* szFen;
        bool bKingSide, bQueenSide;
    };
    // The king must not start on, cross or reach an attacked square: a rook on f8 stops e1g1
    // through f1, one on d8 stops e1c1 through d1. On b1 an attack does not matter, since only the
    // rook passes there.
    const TCase aCases[] = {
        {"both free", "r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1", true, true},
        {"f1 attacked", "4kr2/8/8/8/8/8/8/R3K2R w KQ - 0 1", false, true},
        {"only b1 attacked", "1r2k3/8/8/8/8/8/8/R3K2R w KQ - 0 1", true, true},
        {"d1 attacked", "3rk3/8/8/8/8/8/8/R3K2R w KQ - 0 1", true, false},
        {"king in check", "4k3/8/8/8/4r3/8/8/R3K2R w KQ - 0 1", false, false},
        {"g1 occupied", "4k3/8/8/8/8/8/8/R3K1NR w KQ - 0 1", false, true},
        {"not declared", "4k3/8/8/8/8/8/8/R3K2R w Q - 0 1", false, true},
    };
    for (const TCase& c : aCases) {
        TFenPosition position(c.szFen, 3);
        EXPECT_EQ(HasLegal(position.Node(), "e1g1"), c.bKingSide) << c.szName;
        EXPECT_EQ(HasLegal(position.Node(), "e1c1"), c.bQueenSide) << c.szName;
    }
}

TEST(MoveGeneration, CastlingLostWhenRookWentAndCameBack) {
    TPlayedLine line("r3k2r/p7/8/8/8/8/8/R3K2R w KQkq - 0 1", 6);
    EXPECT_TRUE(HasLegal(line.Node(), "e1g1"));
    line.Play("h1h2");
    line.Play("e8g8");  // Black castles while its rights stand
    line.Play("h2h1");
    line.Play("a7a6");
    // The rook stands on h1 again, but the line now holds h2h1, an arrival that NaiveLegalMoves
    // takes as the loss of this castling. Black's castled rook on f8 bears on f1 as well.
    EXPECT_FALSE(HasLegal(line.Node(), "e1g1"));
    EXPECT_TRUE(HasLegal(line.Node(), "e1c1"));
}

TEST(MoveGeneration, PromotionsInOrderPushThenCaptures) {
    TFenPosition position("3r3k/4P3/8/8/8/8/8/K7 w - - 0 1", 2);
    TMove aMoves[kMaxMovesPerNode];
    const int n = GenerateWhiteManMoves(position.Node(), Sq("e7"), aMoves);
    // Two target squares with four pieces each give eight moves, the queen first for each target.
    // Nothing stands on f8, so there is no capture on that side.
    EXPECT_EQ(ToUci(aMoves, n), (std::vector<std::string>{"e7e8q", "e7e8r", "e7e8b", "e7e8n", "e7d8q", "e7d8r",
                                                           "e7d8b", "e7d8n"}));
}

TEST(MoveGeneration, EnPassantOnlyRightAfterTheDoubleStep) {
    TMove aMoves[kMaxMovesPerNode];
    {
        TPlayedLine line("4k3/3p4/8/4P3/8/8/8/4K3 b - - 0 1", 3);
        line.Play("d7d5");
        const int n = GenerateWhiteManMoves(line.Node(), Sq("e5"), aMoves);
        EXPECT_EQ(ToUci(aMoves, n), (std::vector<std::string>{"e5e6", "e5d6"}));
        // The assignment yields an object whose address can be taken, which the temporary from
        // MakeMove is not. It overwrites aMoves[1] only after the list has been compared.
        EXPECT_TRUE(IsMovePseudoLegal(line.Node(), &(aMoves[1] = MakeMove(Sq("e5"), Sq("d6")))));
        EXPECT_FALSE(IsMovePseudoLegal(line.Node(), &(aMoves[1] = MakeMove(Sq("e5"), Sq("f6")))));
    }
    {
        TPlayedLine line("4k3/3p4/8/4P3/8/8/8/4K3 b - - 0 1", 3);
        line.Play("d7d6");
        line.Play("e1e2");
        // The pawn reaches d5 beside e5 as before, but from d6. Only a double step as the very
        // last move allows the capture, so just the push remains.
        line.Play("d6d5");
        const int n = GenerateWhiteManMoves(line.Node(), Sq("e5"), aMoves);
        EXPECT_EQ(ToUci(aMoves, n), (std::vector<std::string>{"e5e6"}));
    }
    // From a FEN's en-passant field.
    TFenPosition position("4k3/8/8/3pP3/8/8/8/4K3 w - d6 0 1", 2);
    // No move has been played here, so the d6 field is the only sign that the d5 pawn has just
    // come from d7.
    EXPECT_TRUE(HasLegal(position.Node(), "e5d6"));
}

TEST(MoveGeneration, BlackPassInOneColourModeOnlyOutOfCheck) {
    TFenPosition quiet("4k3/8/8/8/8/8/8/4K2R b - - 0 1", 2);
    // Bit 1 lets Black pass. A pass is written as a king move from its square to the same square,
    // and it comes last in the list.
    quiet.Node().m_ucLineState |= 1;
    TMove aMoves[kMaxMovesPerNode];
    const int n = GenerateLegalBlackMoves(quiet.Node(), aMoves);
    ASSERT_GT(n, 0);
    EXPECT_EQ(aMoves[n - 1].m_from, Sq("e8"));
    EXPECT_EQ(aMoves[n - 1].m_to, Sq("e8"));

    TFenPosition checked("4k3/8/8/8/8/8/8/4RK2 b - - 0 1", 2);
    checked.Node().m_ucLineState |= 1;
    const int m = GenerateLegalBlackMoves(checked.Node(), aMoves);
    // The rook e1 gives check, and a pass would leave the king in it, so the same bit must add
    // nothing here.
    for (int i = 0; i < m; ++i) EXPECT_NE(aMoves[i].m_from, aMoves[i].m_to);
}

TEST(MoveGeneration, IsMovePseudoLegalByGeometryAndPath) {
    TFenPosition position("4k3/8/8/8/8/8/1p6/R3K1NB w Q - 0 1", 2);
    TChessboard& b = position.Node();
    struct TCase {
        const char* szMove;
        bool bExpected;
    };
    // Only the man's way of moving and the squares between are asked. So a1e1 passes although the
    // own king stands there, a1h1 fails because that king is in the way, and e1c1 passes although
    // the b2 pawn covers c1.
    const TCase aCases[] = {
        {"g1f3", true}, {"g1g3", false}, {"h1a8", true}, {"a1h1", false}, {"a1e1", true} /* target colour unread */,
        {"a1a7", true}, {"a1b2", false}, {"e1c1", true}, {"e1g1", false}, {"e1e2", true},
        {"e1e3", false}, {"e4e5", false} /* empty from-square */,
    };
    for (const TCase& c : aCases) {
        const TMove move = MakeMove(Sq(c.szMove), Sq(c.szMove + 2));
        EXPECT_EQ(IsMovePseudoLegal(b, &move), c.bExpected) << c.szMove;
    }
    const TMove pass = MakeMove(Sq("e1"), Sq("e1"));
    EXPECT_FALSE(IsMovePseudoLegal(b, &pass));
    // Bit 2 is White's counterpart of the bit that lets Black pass; without it the same move was
    // refused just above.
    b.m_ucLineState |= 2;
    EXPECT_TRUE(IsMovePseudoLegal(b, &pass));
}

TEST(MoveGeneration, NextWhiteManSkipsMenWithoutMoves) {
    TFenPosition position("4k3/8/8/8/8/1p6/1P6/B6K w - - 0 1", 2);
    TMove aMoves[kMaxMovesPerNode];
    std::uint8_t nCount = 0, nCursor = 0;
    ASSERT_TRUE(GenerateNextWhiteManMoves(position.Node(), aMoves, &nCount, &nCursor));
    EXPECT_EQ(nCount, 3);
    // The scan goes up from a1. The bishop there is shut in by b2 and gives nothing, the king on
    // h1 (7) gives three moves, and the cursor stops at 8, where the next call resumes.
    EXPECT_EQ(nCursor, Sq("h1") + 1);
    EXPECT_EQ(aMoves[0].m_from, Sq("h1"));
    // The b2 pawn is blocked by b3, so the scan runs out. The count keeps its old 3, so the end
    // shows in the return value, not in the count.
    EXPECT_FALSE(GenerateNextWhiteManMoves(position.Node(), aMoves, &nCount, &nCursor));
    EXPECT_EQ(nCount, 3);
}

TEST(LegalFilters, EdgeCases) {
    struct TCase {
        const char* szName;
        const char* szFen;
        std::vector<std::string> present, absent;
    };
    // In the rank case the king itself shields f5 from the rook a5, so f5 must count as attacked
    // once he has left e5. In the last case a5 shares no line with e4, so the rook may leave the
    // file.
    const TCase aCases[] = {
        {"double check: king moves only", "r3k3/8/8/1B6/8/8/8/4R1K1 b - - 0 1", {"e8f7", "e8f8"}, {"a8a7", "a8d8"}},
        {"rook pinned on a file keeps the file", "4k3/4r3/8/8/8/8/8/4R1K1 b - - 0 1", {"e7e6", "e7e1"}, {"e7d7"}},
        {"pinned knight has no move", "4k3/4n3/8/8/8/8/8/4R1K1 b - - 0 1", {}, {"e7c6", "e7g6", "e7d5"}},
        {"king cannot step away along the checking rank", "8/8/8/R3k3/8/8/8/6K1 b - - 0 1", {"e5e6"}, {"e5f5"}},
        {"castling over an attacked f8", "r3k2r/8/8/8/8/8/8/4KR2 b kq - 0 1", {"e8c8"}, {"e8g8"}},
        {"castling with only b8 attacked", "r3k2r/8/8/8/8/8/8/1R2K3 b kq - 0 1", {"e8c8", "e8g8"}, {}},
        {"edge man never pin-tested off its king's lines", "8/8/8/r7/4k3/8/8/R5K1 b - - 0 1", {"a5b5", "a5a1"}, {}},
    };
    for (const TCase& c : aCases) {
        TFenPosition position(c.szFen, 2);
        const auto moves = LegalMovesUci(position.Node());
        for (const auto& s : c.present) EXPECT_TRUE(std::count(moves.begin(), moves.end(), s)) << c.szName << ": " << s;
        for (const auto& s : c.absent) EXPECT_FALSE(std::count(moves.begin(), moves.end(), s)) << c.szName << ": " << s;
        // The named moves show which rule failed; this compares the whole list, so a move in
        // neither column counts too.
        EXPECT_EQ(moves, NaiveLegalMoves(position.Node())) << c.szName;
    }
}

TEST(LegalFilters, CastlingDroppedWhenTheLineTouchedTheRook) {
    TPlayedLine line("r3k2r/8/8/8/8/8/8/4K2R b kq - 0 1", 4);
    TMove aMoves[2] = {MakeMove(Sq("e8"), Sq("g8")), MakeMove(Sq("e8"), Sq("c8"))};
    EXPECT_EQ(FilterLegalBlackMoves(line.Node(), aMoves, 2), 2);
    line.Play("h8h7");
    line.Play("e1e2");
    line.Play("h7h8");
    line.Play("e2e1");
    TMove aAgain[2] = {MakeMove(Sq("e8"), Sq("g8")), MakeMove(Sq("e8"), Sq("c8"))};
    // King and rook are home again and the board is as at the start, so only the line can tell the
    // two calls apart. The filter packs the survivors to the front, which brings c8 to index 0.
    ASSERT_EQ(FilterLegalBlackMoves(line.Node(), aAgain, 2), 1);
    EXPECT_EQ(aAgain[0].m_to, Sq("c8"));
}

TEST(LegalFilters, KeepOrderAndScoresAndHandleEmptyLists) {
    TFenPosition position("4k3/4r3/8/8/8/8/8/4R1K1 b - - 0 1", 2);
    TChessboard& b = position.Node();
    EXPECT_EQ(FilterLegalBlackMoves(b, nullptr, 0), 0);
    // The four different scores show that each one travels with its move. The pinned rook may not
    // leave the e-file, so d7 and a7 drop out, and entries 1 and 2 move down to 0 and 1.
    TMove aMoves[4] = {MakeMove(Sq("e7"), Sq("d7"), 0, 5), MakeMove(Sq("e8"), Sq("d8"), 0, -3),
                       MakeMove(Sq("e7"), Sq("e4"), 0, 9), MakeMove(Sq("e7"), Sq("a7"), 0, 1)};
    ASSERT_EQ(FilterLegalBlackMoves(b, aMoves, 4), 2);
    EXPECT_EQ(aMoves[0].m_to, Sq("d8"));
    EXPECT_EQ(aMoves[0].m_score, -3);
    EXPECT_EQ(aMoves[1].m_to, Sq("e4"));
    EXPECT_EQ(aMoves[1].m_score, 9);
}

TEST(LegalFilters, WhitePinFilterIgnoresChecksAndKingMoves) {
    // White in check from the rook on e8; the knight on d2 is pinned by the bishop on a5.
    TFenPosition position("4r2k/8/8/b7/8/8/3N4/4K3 w - - 0 1", 2);
    TChessboard& b = position.Node();
    TMove aMoves[3] = {MakeMove(Sq("e1"), Sq("e2")), MakeMove(Sq("d2"), Sq("f3")), MakeMove(Sq("e1"), Sq("d1"))};
    ASSERT_EQ(FilterWhiteMovesByPins(b, aMoves, 3), 2);
    EXPECT_EQ(aMoves[0].m_to, Sq("e2"));  // a king move into the checking line still passes
    EXPECT_EQ(aMoves[1].m_to, Sq("d1"));
    // The list is built afresh because the first filter has already rearranged aMoves in place.
    TMove aFull[3] = {MakeMove(Sq("e1"), Sq("e2")), MakeMove(Sq("d2"), Sq("f3")), MakeMove(Sq("e1"), Sq("d1"))};
    // The full filter also drops e2, which lies on the checking rook's file, and leaves d1 alone.
    ASSERT_EQ(FilterLegalWhiteMoves(b, aFull, 3), 1);
    EXPECT_EQ(aFull[0].m_to, Sq("d1"));
}

TEST(LegalMoves, MatchNaiveMovesOnRandomPositions) {
    int nCompared = 0;
    for (TChessboard& node : testing::RandomPositions(3000, 20261217)) {
        ASSERT_EQ(LegalMovesUci(node), NaiveLegalMoves(node)) << GetFENString(node, false);
        ++nCompared;
    }
    // Without this count the test would also pass if the loop had received too few positions, or
    // none.
    EXPECT_EQ(nCompared, 3000);
}

TEST(LegalMoves, MatchNaiveMovesOnThePerftTrees) {
    for (const char* szFen : testing::kPerftFens) {
        TFenPosition position(szFen, 3);
        std::string sFault;
        ForEachTreeNode(position.Node(), 2, [&](TChessboard& node) {
            // An ASSERT in the lambda would leave only the lambda and not the walk. Instead the
            // first differing position is kept, and later nodes are visited without being
            // compared.
            if (sFault.empty() && LegalMovesUci(node) != NaiveLegalMoves(node)) sFault = GetFENString(node, false);
        });
        EXPECT_EQ(sFault, "") << szFen;
    }
}

}  // namespace
}  // namespace tarnwick
