// The position shown on the board and the moves played on it from the problem's start position.
//
// The line is kept on plain copies (no heuristics, no search data) of the start position, so a
// legal move is never refused because a run left heuristics on a node. Each node's parent is the
// node before it; storage never moves while the line lives (the node array is allocated once for
// the longest stipulation).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/chessboard.h"
#include "core/types.h"

namespace tarnwick::ui {

// A move taken back that can be played again, with its text.
struct TRedoEntry {
    TMove m_move{};
    std::string m_sText;
    friend bool operator==(const TRedoEntry& a, const TRedoEntry& b) noexcept {
        return IsSameMove(a.m_move, b.m_move) && a.m_sText == b.m_sText;
    }
};

enum class TUserMoveResult : std::uint8_t { Made, Illegal, NoPliesLeft, InvalidStart };

class TShownLine {
public:
    TShownLine();

    // Starts again from a copy of the start position and plays vLine on it (moves that are not
    // legal end the replay). Returns the number of moves replayed.
    std::size_t Reset(const TChessboard& start, const std::vector<TMove>& vLine = {});

    [[nodiscard]] const TChessboard& Start() const noexcept { return m_aNodes[0]; }
    [[nodiscard]] TChessboard& Start() noexcept { return m_aNodes[0]; }
    [[nodiscard]] const TChessboard& Shown() const noexcept { return m_aNodes[m_vLine.size()]; }
    [[nodiscard]] bool AtStart() const noexcept { return m_vLine.empty(); }
    [[nodiscard]] const std::vector<TMove>& Line() const noexcept { return m_vLine; }
    // The texts of the played moves, in order.
    [[nodiscard]] const std::vector<std::string>& Texts() const noexcept { return m_vTexts; }
    // The node after the i-th move (0: the start position).
    [[nodiscard]] const TChessboard& Node(std::size_t i) const noexcept { return m_aNodes[i]; }

    // Plays a move on the shown position. A move that equals the last redo entry pops it; any other
    // move empties the redo list.
    TUserMoveResult Play(const TMove& move);
    // Steps one move back, the move going onto the redo list. False at the start position.
    bool TakeBack();
    void TakeBackAll();
    // Plays the last redo entry again. False with an empty list or when it is no longer legal.
    bool Redo();

    [[nodiscard]] const std::vector<TRedoEntry>& RedoList() const noexcept { return m_vRedo; }
    void ClearRedoList() noexcept { m_vRedo.clear(); }
    void SetRedoList(std::vector<TRedoEntry> v) { m_vRedo = std::move(v); }

    // The shown position written alone (a FEN of its board) would be read otherwise than the line
    // that leads to it: an en-passant capture open now, or castling rights that differ from those
    // of the start position and the moves played.
    [[nodiscard]] bool ReadsDifferentlyAlone() const;

    // The nodes of the line, for the problem record's copy of it.
    [[nodiscard]] std::unique_ptr<TChessboard[]> CopyLineNodes() const;

private:
    bool PlayNoRedo(const TMove& move);

    std::unique_ptr<TChessboard[]> m_aNodes;   // kNodeStackSize nodes: start, then one per move
    std::vector<TMove> m_vLine;
    std::vector<std::string> m_vTexts;
    std::vector<TRedoEntry> m_vRedo;           // the last entry is the next move to replay
};

}  // namespace tarnwick::ui
