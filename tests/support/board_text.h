// Squares, positions and moves as the tests write them: "e2", a FEN, "e2-e4".
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/chessboard.h"
#include "core/fen.h"
#include "engine/search/main/solve.h"

namespace tarnwick {

// The square a name gives ("e2"), or a move text's first two characters ("e2" of "e2e4").
inline int Square(const char* sz) { return (sz[1] - '1') * 8 + sz[0] - 'a'; }
inline int MoveTextSquare(const char* p) { return Square(p); }

// The position of a FEN as a bare node (no problem, no search data), with nPlies as its plies and
// root plies when nPlies is above 0. A FEN that does not parse fails the test.
inline TChessboard FenNode(std::string_view sFen, int nPlies = 0) {
    TChessboard b;
    bool bMismatch = false, bEnPassant = false;
    EXPECT_TRUE(ParseFEN(b, sFen, bMismatch, bEnPassant)) << sFen;
    if (nPlies > 0) b.m_nMoves = b.m_nRootMoves = std::uint16_t(nPlies);
    return b;
}

// Moves as their long algebraic texts, sorted: key sets compare whatever order they were found in.
inline std::vector<std::string> SortedMoveTexts(const std::vector<TMove>& aMoves) {
    std::vector<std::string> a;
    for (const TMove& m : aMoves) a.push_back(MoveToLongAlgebraic(m));
    std::sort(a.begin(), a.end());
    return a;
}

}  // namespace tarnwick
