// The sea-snake island term: a Black man beside the White king stepping down frees a square of
// the king's island.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include "core/fen.h"
#include "core/make_move.h"
#include "core/types.h"
#include "engine/ordering/replies/reply_sea_snake_term.h"
#include "engine/state/search_thread_data.h"
#include "registers/temporary/analysis_cache.h"
#include "tests/support/board_text.h"

namespace tarnwick {
namespace {

// Each row builds a position, seeds the thread's snake squares and an island map by hand, plays
// the reply on a copy, and asks for the term between the two boards. With d3 and e2 open, d3d2
// lands on closed d2 beside the king on e2 and scores -20; with d3 and d2 open the same step
// scores 0. With the king on e4, d2 is two ranks away, so its being open no longer cancels the
// -20.
TEST(ReplySeaSnakeTerm, IslandStepTable) {
    const struct {
        const char* m_szName;
        const char* m_szFen;  // Black to move
        const char* m_szReply;
        const char* m_szOpen;  // the island squares the cached analysis holds open (two squares each)
        // Each switch is off in just one of the last two rows, which otherwise repeat the first
        // row, so their 0 can come from nothing else.
        bool m_bStored, m_bHeuristic;
        int m_nTerm;
    } kRows[] = {
        {"from open, lands beside the king on a closed square", "4k3/8/8/8/8/3p4/4K3/8 b - - 0 1", "d3d2", "d3e2",
         true, true, -20},
        {"lands beside the king on an open square", "4k3/8/8/8/8/3p4/4K3/8 b - - 0 1", "d3d2", "d3d2", true, true, 0},
        {"lands away from the king: its square does not matter", "4k3/8/8/8/4K3/3p4/8/8 b - - 0 1", "d3d2", "d3d2",
         true, true, -20},
        {"from a closed square", "4k3/8/8/8/8/3p4/4K3/8 b - - 0 1", "d3d2", "e2e3", true, true, 0},
        {"Black guards the from-square", "4k3/8/8/8/8/r2p4/4K3/8 b - - 0 1", "d3d2", "d3e2", true, true, 0},
        {"not a step down", "4k3/8/8/8/8/3n4/4K3/8 b - - 0 1", "d3b2", "d3e2", true, true, 0},
        {"no cached analysis of the node", "4k3/8/8/8/8/3p4/4K3/8 b - - 0 1", "d3d2", "d3e2", false, true, 0},
        {"without SH_SEASNAKE", "4k3/8/8/8/8/3p4/4K3/8 b - - 0 1", "d3d2", "d3e2", true, false, 0},
    };
    for (const auto& row : kRows) {
        SCOPED_TRACE(row.m_szName);
        TChessboard node;
        bool bMismatch = false, bEnPassant = false;
        ASSERT_TRUE(ParseFEN(node, row.m_szFen, bMismatch, bEnPassant));
        node.m_nMoves = node.m_nRootMoves = 9;
        AttachSearchData(node);
        TSeaSnakeState& snake = ThreadState(node).m_SeaSnake;
        // These same four values go into the stored entry below; change them in both places, or
        // the entry and the thread state no longer describe the same snake.
        snake.m_FirstSquare = std::uint8_t(Square("a7"));
        snake.m_SecondSquare = std::uint8_t(Square("a6"));
        snake.m_TargetSquare = std::uint8_t(Square("h1"));
        snake.m_ManCode = BLACK_KING;
        node.Heur = row.m_bHeuristic ? SH_SEASNAKE : 0;
        // Created even when nothing is stored, so that row meets an empty cache and not a null
        // pointer.
        auto pCache = std::make_shared<TAnalysisCache>(TAnalysisFunctions{});
        if (row.m_bStored) {
            std::array<std::int8_t, 64> island{};
            island[std::size_t(Square(row.m_szOpen))] = 1;
            island[std::size_t(Square(row.m_szOpen + 2))] = 1;
            TSeaSnakeSquares squares;
            squares.m_aSquare[0] = snake.m_FirstSquare;
            squares.m_aSquare[1] = snake.m_SecondSquare;
            squares.m_aSquare[2] = snake.m_TargetSquare;
            squares.m_nFlag = 0;
            squares.m_nPieceCode = snake.m_ManCode;
            // Stored for the node before the reply, since the term needs the island as it stood
            // with the Black man still on its from-square.
            pCache->Store(node, island, snake.m_FirstSquare, snake.m_SecondSquare, snake.m_TargetSquare,
                          TAnalysisMap{}, &squares);
        }
        node.m_pSearchData->m_State.m_pIslandAnalyses = pCache;
        // Copied only after the search data, the flag and the cache are in place, so that the
        // child starts with the node's full state.
        TChessboard child = node;
        child.m_pParent = &node;
        TMove reply = MakeMove(Square(row.m_szReply), Square(row.m_szReply + 2));
        ASSERT_NE(MakeBlackMove(child, reply, 0), 0);
        // Taken after the reply is made: the check below is that scoring leaves the child's 64
        // squares alone, not that the move is undone.
        const TChessboard before = child;
        EXPECT_EQ(SeaSnakeIslandStepTerm(node, child, Square(row.m_szReply), Square(row.m_szReply + 2)), row.m_nTerm);
        EXPECT_EQ(std::memcmp(before.m_board, child.m_board, sizeof child.m_board), 0);
        FreeSearchData(node);
    }
}

}  // namespace
}  // namespace tarnwick
