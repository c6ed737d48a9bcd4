// The start position of a solve: refused positions change nothing; accepted ones become the root
// and give the problem its start material.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "core/fen.h"
#include "core/predicates.h"
#include "engine/search/start_position.h"
#include "problem/chess_problem.h"

namespace tarnwick {
namespace {

// A FEN that cannot be read is reported by EXPECT_TRUE, which lets a function return a value, so
// the caller goes on with whatever board was parsed. The mismatch and en-passant flags are
// dropped.
TChessboard FromFen(const char* szFen) {
    TChessboard b;
    bool bMismatch = false, bEp = false;
    EXPECT_TRUE(ParseFEN(b, szFen, bMismatch, bEp)) << szFen;
    return b;
}

TEST(StartPosition, RefusedPositionsChangeNothing) {
    struct TCase {
        const char* m_szWhat;
        const char* m_szFen;
        // Null where the position is refused just as the FEN gives it. The lambdas capture
        // nothing, so they convert to this plain function pointer.
        void (*m_fnSpoil)(TChessboard&);  // turns the board into the refused one after reading
        // The parity picks the task: the odd counts 1 and 3 expect the mate-task text, the even
        // count 4 the mate-defence text.
        std::uint16_t m_nPlies;
        const char* m_szText;
    };
    const TCase aCases[] = {
        {"mate in two, Black king attacked by a rook", "4k3/8/8/8/8/8/8/K3R3 w - - 0 1", nullptr, 3,
         "Black king cannot be checked in the mate task starting postition."},
        {"mate in one, Black king attacked by a knight", "4k3/8/3N4/8/8/8/8/K7 w - - 0 1", nullptr, 1,
         "Black king cannot be checked in the mate task starting postition."},
        {"defence task, White king attacked", "4k3/8/8/8/8/8/8/K3r3 w - - 0 1", nullptr, 4,
         "White king cannot be checked in the mate-defence task starting postition."},
        {"a second White king", "4k3/8/8/8/8/8/8/K7 w - - 0 1", [](TChessboard& b) { b.m_board[7] = WHITE_KING; }, 3,
         "Illegal number of kings."},
        {"a pawn on the first rank", "4k3/8/8/8/8/8/8/K7 w - - 0 1", [](TChessboard& b) { b.m_board[3] = WHITE_PAWN; }, 3,
         "Pawns cannot occupy 1st nor 8th line of the chessboard."},
    };
    for (const TCase& c : aCases) {
        TChessProblem problem;
        TChessboard node = FromFen(c.m_szFen);
        if (c.m_fnSpoil) c.m_fnSpoil(node);
        node.m_pProblem = &problem;
        // Nine plies differ from every m_nPlies in the table, so a ply count written before the
        // refusal would show up in the memcmp below.
        node.m_nMoves = node.m_nRootMoves = 9;
        problem.m_aMaterial.fill(77);
        problem.m_nNodeCounter.store(5);
        // Taken after the spoiling and the presets, so any difference found later comes from the
        // call alone.
        const TChessboard before = node;
        std::string sText;
        try {
            InitProblemStartPosition(node, c.m_nPlies, true);
        } catch (const ChessException& e) {
            sText = e.GetText();
        }
        EXPECT_EQ(sText, c.m_szText) << c.m_szWhat;
        EXPECT_EQ(std::memcmp(&node, &before, sizeof node), 0) << c.m_szWhat << ": the node changed";
        EXPECT_EQ(problem.m_aMaterial[0], 77) << c.m_szWhat << ": the start material changed";
        EXPECT_EQ(problem.m_nNodeCounter.load(), 5u) << c.m_szWhat;
    }
}

TEST(StartPosition, AcceptedPositionBecomesTheRoot) {
    TChessProblem problem;
    // White: king, queen, two rooks, three pawns; Black: king, queen, queen, knight, one pawn.
    TChessboard node = FromFen("3qk1qn/4p3/8/8/8/8/PPP5/R2QK2R w - - 0 1");
    // The call receives only the node and reaches the counters and the material through this
    // pointer, so it must be set first.
    node.m_pProblem = &problem;
    node.Heur = SH_KEYSQUARE;
    problem.m_nNodeCounter.store(5);
    problem.m_nProgressCount.store(6);
    problem.m_fProgressPercent.store(7.0f);
    InitProblemStartPosition(node, 5, true);
    EXPECT_EQ(node.m_nMoves, 5);
    EXPECT_EQ(node.m_nRootMoves, 5);
    EXPECT_EQ(node.Heur, 0u) << "cleared on request";
    EXPECT_EQ(problem.m_nNodeCounter.load(), 0u);
    EXPECT_EQ(problem.m_nProgressCount.load(), 0u);
    EXPECT_EQ(problem.m_fProgressPercent.load(), 0.0f);
    // pieces (kings included), pawns, White pieces, White pawns, Black pieces, Black pawns, all,
    // White men, Black men, Black queens.
    const std::array<std::uint8_t, 10> aExpected = {8, 4, 4, 3, 4, 1, 12, 7, 5, 2};
    // White has 4 pieces and 3 pawns, 7 men; Black has 4 pieces and 1 pawn, 5 men. Together that
    // is 8 pieces, 4 pawns and 12 men, with two Black queens last.
    EXPECT_EQ(problem.m_aMaterial, aExpected);

    // The material of another board when one is given.
    const TChessboard other = FromFen("4k3/8/8/8/8/8/8/4K3 w - - 0 1");
    InitProblemStartPosition(node, 3, false, &other);
    // The first nine entries count the two bare kings of the other board. The last is still 2, the
    // Black queens on node, since the other board has none.
    EXPECT_EQ(problem.m_aMaterial, (std::array<std::uint8_t, 10>{2, 0, 1, 0, 1, 0, 2, 1, 1, 2}));
}

TEST(StartPosition, CountUnitsWalksTheBoard) {
    TChessboard empty;
    const TUnitCounts n0 = CountUnits(empty);
    // No count can be negative, so a zero sum proves all four are zero.
    EXPECT_EQ(n0.m_nPieces + n0.m_nPawns + n0.m_nWhitePieces + n0.m_nWhitePawns, 0);
    const TUnitCounts n = CountUnits(FromFen("4k3/pp6/8/8/8/8/P7/4K2N w - - 0 1"));
    // The kings and the knight on h1; the totals cover both colours, so Black's share is the
    // difference: 1 piece and 2 pawns.
    EXPECT_EQ(n.m_nPieces, 3) << "both kings count as pieces";
    EXPECT_EQ(n.m_nPawns, 3);
    EXPECT_EQ(n.m_nWhitePieces, 2);
    EXPECT_EQ(n.m_nWhitePawns, 1);
}

TEST(StartPosition, RootNodeFollowsTheParents) {
    TChessboard root, child, grandchild;
    child.m_pParent = &root;
    grandchild.m_pParent = &child;
    // Addresses are compared: the result must be the root object itself, reached over two parent
    // links, not an equal copy.
    EXPECT_EQ(&GetRootNode(grandchild), &root);
    // A board without a parent is its own root.
    EXPECT_EQ(&GetRootNode(root), &root);
}

}  // namespace
}  // namespace tarnwick
