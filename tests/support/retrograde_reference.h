// A brute-force retrograde solver for small materials, for checking the endgame tables. It
// knows nothing of table indexes, symmetry or files: it lists every legal position of the
// material and of every material a capture or promotion leads to, both sides to move, set up
// from FEN text without castling or en-passant rights, joins them by the core's legal moves,
// and counts White's moves to mate level by level over the whole graph.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace tarnwick::test {

class TRetrogradeReference {
public:
    // sMaterial: the men besides the kings as letters Q R B N P q r b n (no Black pawns).
    explicit TRetrogradeReference(std::string_view sMaterial);

    // White to move on the board (64 piece codes): moves to mate, 0 when White cannot force
    // mate, -1 when the board is no legal White-to-move position of the materials solved.
    [[nodiscard]] int WhiteMateIn(const std::array<std::uint8_t, 64>& aBoard) const;
    // Every legal White-to-move position of the material asked for, with its value.
    void ForEachWhiteToMove(const std::function<void(const std::array<std::uint8_t, 64>&, int)>& fn) const;
    [[nodiscard]] std::size_t StateCount() const noexcept { return m_aStates.size(); }

private:
    struct TState {
        std::array<std::uint8_t, 64> m_aBoard;
        bool m_bWhiteToMove;
        bool m_bInCheck;
        bool m_bMain;  // of the material asked for
        std::uint32_t m_nFirstEdge, m_nEdges;
    };
    std::vector<TState> m_aStates;
    std::vector<std::uint32_t> m_anEdges;
    std::vector<int> m_anValue;  // White to move: moves to mate (0 none); Black to move: unused
    std::unordered_map<std::uint64_t, std::uint32_t> m_ids;
};

// FEN text of a board with the side to move, no castling and no en-passant right.
[[nodiscard]] std::string FenOfBoard(const std::array<std::uint8_t, 64>& aBoard, bool bWhiteToMove);

}  // namespace tarnwick::test
