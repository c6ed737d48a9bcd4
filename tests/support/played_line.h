// A line of moves played from a FEN position, each node a child of the one before, for tests
// whose answer depends on the line (castling after a rook went and came back, en passant).
#pragma once

#include <memory>
#include <string_view>

#include "core/chessboard.h"
#include "core/perft.h"

namespace tarnwick::test {

class TPlayedLine {
public:
    // nMoves: moves of the side to move left at the start (m_nMoves as TFenPosition sets it).
    TPlayedLine(std::string_view sFen, int nMoves);

    // Plays a legal move given as "e2e4" / "e7e8q" (castling as the king's move) and returns the
    // new node. Throws std::invalid_argument when the move is not legal here.
    TChessboard& Play(std::string_view sUci);
    [[nodiscard]] TChessboard& Node() noexcept { return m_nPlayed ? m_pNodes[std::size_t(m_nPlayed - 1)] : m_position.Node(); }

private:
    static constexpr int kMaxPlies = 32;
    TFenPosition m_position;
    std::unique_ptr<TChessboard[]> m_pNodes;
    int m_nPlayed = 0;
};

}  // namespace tarnwick::test
