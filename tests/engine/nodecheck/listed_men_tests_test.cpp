// The guarded Black figures still shut in (one counter per kind), the rook and bishop trap tests
// they use, and the Black king's flight squares written out. The trap tests and the flight list
// are checked against move generation on the nodes of shallow trees from the peer problems.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "core/attacks.h"
#include "engine/patterns/black_line_escapes.h"
#include "core/board_queries.h"
#include "core/fen.h"
#include "core/predicates.h"
#include "engine/nodecheck/flight_lists.h"
#include "engine/heuristics/positions/listed_men_tests.h"
#include "engine/state/search_thread_data.h"
#include "tests/core/mate_test_oracle.h"
#include "tests/engine/nodecheck/node_fixtures.h"
#include "tests/support/board_text.h"

namespace tarnwick {
namespace {

using namespace testing_oracle;
using test_nodecheck::TLine;

// The slider on s can go nowhere White leaves it: every destination of its moves is covered by a
// White pawn, or attacked by White and, with the man gone, not defended by Black.
bool BruteTrapped(TChessboard& b, int s) {
    TMove aMoves[kMaxMovesPerNode];
    const int n = GenerateBlackManMoves(b, s, aMoves);
    for (int i = 0; i < n; ++i) {
        const int d = aMoves[i].m_to;
        if (IsSquareAttackedByWhitePawn(b, FileOf(d), RankOf(d))) continue;
        if (!IsAttackedByWhite(b, FileOf(d), RankOf(d))) return false;
        const std::uint8_t c = b.m_board[s];
        b.m_board[s] = EMPTY;
        const bool bDefended = IsAttackedByBlack(b, FileOf(d), RankOf(d));
        b.m_board[s] = c;
        if (bDefended) return false;
    }
    return true;
}

TEST(ListedMen, TrapTestsAgreeWithTheMovesOfTheMan) {
    int nRooks = 0, nBishops = 0, nTrapped = 0;
    for (const std::string& sFen : PeerFens()) {
        TChessboard root = FromFen(sFen, 5);
        WalkTree(root, 1, [&](TChessboard& b) {
            for (int s = 0; s < 64; ++s) {
                const std::uint8_t c = b.m_board[s];
                if (c != BLACK_ROOK && c != BLACK_BISHOP) continue;
                const TChessboard before = b;
                const bool bTrapped = c == BLACK_ROOK ? IsBlackRookTrapped(b, s) : IsBlackBishopTrapped(b, s);
                ASSERT_EQ(bTrapped, BruteTrapped(b, s)) << GetFENString(b, false) << " on " << s;
                ASSERT_TRUE(SameBytes(before, b));
                (c == BLACK_ROOK ? nRooks : nBishops) += 1;
                nTrapped += bTrapped;
            }
        });
    }
    EXPECT_GT(nRooks, 100);
    EXPECT_GT(nBishops, 100);
    EXPECT_GT(nTrapped, 10) << "the positions must hold trapped men too";
}

TEST(ListedMen, CountersFollowTheRootMen) {
    // The a8 rook and the b8 knight are listed; the rook is walled in by its own men, the knight
    // has free jumps. White's knight on c7 can take the rook.
    TLine line("rn5k/ppN5/8/8/8/8/8/K7 b - -", 8);
    TSearchStatePlain& td = ThreadState(line.m_aNodes[0]);
    td.m_DLFU.m_ucCount = 2;
    td.m_DLFU.m_aucSquares[0] = td.m_DLFU.m_aucOrigins[0] = std::uint8_t(Square("a8"));
    td.m_DLFU.m_aucSquares[1] = td.m_DLFU.m_aucOrigins[1] = std::uint8_t(Square("b8"));
    td.m_ucRootBlockedQueens = 1;  // nothing of the kind is listed: 0 below the root
    td.m_ucRootUntestedRooks = 1;
    td.m_ucRootBlockedKnights = 1;
    td.m_ucRootBlockedBishops = 0;

    TChessboard& root = line.m_aNodes[0];
    EXPECT_EQ(CountImmobileListedBlackRooks(root), 1) << "the root answers with its own count";
    EXPECT_EQ(CountImmobileListedBlackQueens(root), 1);

    TChessboard& after = line.Play("h8g8");
    EXPECT_EQ(CountImmobileListedBlackRooks(after), 1) << "the rook is still walled in";
    EXPECT_EQ(CountImmobileListedBlackKnights(after), 0) << "the knight has free jumps";
    EXPECT_EQ(CountImmobileListedBlackQueens(after), 0) << "no listed square held a queen at the root";
    EXPECT_EQ(CountImmobileListedBlackBishops(after), 0) << "no bishop blocked at the root";

    TChessboard& taken = line.Play("c7a8");
    EXPECT_EQ(CountImmobileListedBlackRooks(taken), 0) << "a captured rook is not counted";

    // A White knight standing where the rook stood is not followed: the rook's track ended.
    td.m_DLFU.m_ucCount = 0;
    EXPECT_EQ(CountImmobileListedBlackRooks(taken), 0) << "an empty list gives 0 below the root";
}

TEST(ListedMen, KnightBlockedWithTheKingCounted) {
    // The h8 knight's jumps are f7 and g6; with the king on g6 it is blocked only when the king counts.
    TChessboard b = FromFen("7n/5p2/6k1/8/8/8/8/K7 w - -", 3);
    EXPECT_TRUE(IsBlackKnightBlocked(b, 7, 7, true));
    EXPECT_FALSE(IsBlackKnightBlocked(b, 7, 7, false));
}

TEST(FlightList, SquaresAreTheLegalKingSteps) {
    int nNodes = 0;
    for (const std::string& sFen : PeerFens()) {
        TChessboard root = FromFen(sFen, 5);  // its children have Black to move
        WalkTree(root, 1, [&](TChessboard& b) {
            if (b.WhiteToMove()) return;
            // The king's legal steps (castling aside).
            std::set<int> steps;
            for (const TLegal& l : LegalMoves(b))
                if (l.m_move.m_from == b.BlackKingSquare() && KingDistance(l.m_move.m_from, l.m_move.m_to) == 1)
                    steps.insert(l.m_move.m_to);
            const int k = b.BlackKingSquare();
            b.m_board[k] = EMPTY;
            std::uint8_t aList[8];
            const int n = ListBlackKingFlightSquaresInto(b, aList);
            const int nCount = CountBlackKingFlightSquares(b);
            b.m_board[k] = BLACK_KING;
            ASSERT_EQ(n, nCount) << GetFENString(b, false);
            ASSERT_EQ(std::set<int>(aList, aList + n), steps) << GetFENString(b, false);
            ASSERT_TRUE(std::is_sorted(aList, aList + n, [](int x, int y) {
                return FileOf(x) != FileOf(y) ? FileOf(x) < FileOf(y) : RankOf(x) < RankOf(y);
            })) << "scan order: file step outer, rank step inner";
            ++nNodes;
        });
    }
    EXPECT_GT(nNodes, 500);
}

TEST(FlightList, WrittenIntoTheThreadData) {
    // The Black king on h8 with its king lifted: g8 and g7 free, h7 held by a Black pawn.
    TLine line("7k/7p/8/8/8/8/8/K7 b - -", 8);
    TChessboard& b = line.m_aNodes[0];
    TSearchStatePlain& td = ThreadState(b);
    td.m_aBlackKingFlightSquares.fill(99);
    EXPECT_EQ(ListBlackKingFlightSquares(b), 2);
    EXPECT_EQ(td.m_aBlackKingFlightSquares[0], Square("g7"));
    EXPECT_EQ(td.m_aBlackKingFlightSquares[1], Square("g8"));
    EXPECT_EQ(td.m_aBlackKingFlightSquares[2], 99) << "entries past the count keep what they held";
}

}  // namespace
}  // namespace tarnwick
