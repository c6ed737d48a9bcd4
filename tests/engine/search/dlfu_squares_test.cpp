// The guard list of SH_DONTLETFIGUREUNBLOCK.
#include <gtest/gtest.h>

#include "core/fen.h"
#include "core/heuristic_hooks.h"
#include "engine/search/dlfu_squares.h"
#include "engine/search/search_thread_data.h"

namespace tarnwick {
namespace {

// Builds positions by hand and checks what AddDLFUSquare answers: the slot a square was given, or
// 255 when it is refused. An accepted square also sets the heuristic bit on the node and leaves a
// trace in the thread's state. The search data is attached before the child is copied from the
// root, and is freed through the root.
TEST(DLFUSquares, AddsTracesAndRefuses) {
    TChessboard root;
    bool bMismatch = false, bEp = false;
    ASSERT_TRUE(ParseFEN(root, "k7/p7/8/3r4/8/8/8/K7 w - - 0 1", bMismatch, bEp));
    root.m_nMoves = root.m_nRootMoves = 5;
    AttachSearchData(root);
    // Below the root the rook has moved d5-d4: its origin is d5.
    TChessboard child = root;
    child.m_pParent = &root;
    child.m_nMoves = 4;
    child.m_board[SquareOf(3, 4)] = EMPTY;
    child.m_board[SquareOf(3, 3)] = BLACK_ROOK;
    child.m_lastMove = MakeMove(SquareOf(3, 4), SquareOf(3, 3));
    // The list starts empty, so d4 takes slot 0; the plies noted are the child's 4, not the root's
    // 5.
    EXPECT_EQ(AddDLFUSquare(child, SquareOf(3, 3)), 0);
    EXPECT_TRUE(child.Heur & SH_DONTLETFIGUREUNBLOCK);
    const TSearchStatePlain& td = ThreadState(child);
    EXPECT_EQ(td.m_DLFU.m_aucOrigins[0], SquareOf(3, 4));
    EXPECT_EQ(td.m_DLFU.m_nSetAtPlies, 4);
    EXPECT_EQ(child.DLFUSquares[0], SquareOf(3, 3));
    // Listed already.
    EXPECT_EQ(AddDLFUSquare(child, SquareOf(3, 3)), 255);
    // A Black pawn while pawns are not allowed.
    EXPECT_EQ(AddDLFUSquare(child, SquareOf(0, 6)), 255);
    FreeSearchData(root);
}

TEST(DLFUSquares, FullListRefuses) {
    TChessboard root;
    bool bMismatch = false, bEp = false;
    ASSERT_TRUE(ParseFEN(root, "k7/8/8/8/8/8/8/K7 w - - 0 1", bMismatch, bEp));
    root.m_nMoves = root.m_nRootMoves = 5;
    AttachSearchData(root);
    // Squares 16 to 23 fill slots 0 to 7, so square 30 would be a ninth entry.
    for (int i = 0; i < 8; ++i) EXPECT_EQ(AddDLFUSquare(root, 16 + i), i);
    EXPECT_EQ(AddDLFUSquare(root, 30), 255);
    FreeSearchData(root);
}

}  // namespace
}  // namespace tarnwick
