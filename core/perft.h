// Perft and positions from full FEN text, for the perft command, the benchmark and the tests.
//
// A FEN's castling letters and en-passant square are rights that the node does not store: they
// follow from the root node and the line of moves. TFenPosition therefore sets a FEN up as a
// short line: the root holds the board as read; each castling the board would allow but the FEN
// does not declare is withdrawn by a line entry arriving on that rook's square; a declared
// en-passant square becomes the last move, the enemy pawn's double step. The last node of the
// line is the position to search from (its m_nRootMoves equals its m_nMoves).
//
// Perft counts the leaves of the legal move tree made with the engine's own generators and
// make-moves (White: GenerateNextWhiteManMoves, refusals by MakeWhiteMove; Black:
// GenerateLegalBlackMoves, MakeBlackMove with the legal flag). Children are copies of their
// parent in a node stack, as in the searches.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/chessboard.h"

namespace tarnwick {

class TFenPosition {
public:
    // nMoves: moves of the side to move to be searched; m_nMoves becomes 2n - 1 with White to move
    // and 2n with Black to move. The FEN is read as every command reads one (ReadFenPosition);
    // throws ChessException with its reason for one that does not read.
    TFenPosition(std::string_view sFen, int nMoves);

    TFenPosition(const TFenPosition&) = delete;
    TFenPosition& operator=(const TFenPosition&) = delete;

    [[nodiscard]] TChessboard& Node() noexcept { return (*m_pLine)[std::size_t(m_nLast)]; }
    [[nodiscard]] const TChessboard& Node() const noexcept { return (*m_pLine)[std::size_t(m_nLast)]; }
    [[nodiscard]] bool WhiteToMove() const noexcept { return m_bWhiteToMove; }
    // The castlings the board allows that the FEN's castling field leaves out, as FEN letters
    // ("" none): the moves counted go without them.
    [[nodiscard]] const std::string& WithheldCastling() const noexcept { return m_sWithheldCastling; }

private:
    // Root, up to four withdrawn castlings and the en-passant double step.
    std::unique_ptr<std::array<TChessboard, 6>> m_pLine;
    int m_nLast = 0;
    bool m_bWhiteToMove = true;
    std::string m_sWithheldCastling;
};

// "e2e4", "e7e8q", "e1g1" (castling as the king's move); "0000" for a pass.
[[nodiscard]] std::string MoveToUci(const TMove& move);

// The legal moves of the side to move (White's made on a scratch child to see that they stand).
[[nodiscard]] std::vector<TMove> LegalMoves(TChessboard& node);

// Thrown by Perft and PerftDivide when their fnStop said to stop.
struct TPerftStopped {};

// Leaf count of the legal tree nDepth plies deep; the node's m_nMoves must be at least nDepth.
// fnStop, when given, is asked now and then (never near the leaves); true ends the count with
// TPerftStopped.
[[nodiscard]] std::uint64_t Perft(TChessboard& node, int nDepth, const std::function<bool()>& fnStop = {});
// Per first move: the move and the perft of its child at nDepth - 1.
[[nodiscard]] std::vector<std::pair<TMove, std::uint64_t>> PerftDivide(TChessboard& node, int nDepth,
                                                                       const std::function<bool()>& fnStop = {});

// Calls fn on every node of the legal tree down to nDepth plies (the node itself first).
void ForEachTreeNode(TChessboard& node, int nDepth, const std::function<void(TChessboard&)>& fn);

}  // namespace tarnwick
