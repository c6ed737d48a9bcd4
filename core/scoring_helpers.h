// Node helpers of the White move scoring and of the register calls: the one-colour bishop
// placement, two table look-ups and the proof tree of the capture-knight probe with its text
// dump. (The board-key test, BoardIdentifiesPosition, is the search's: engine/search/find_mate.h.)
#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "core/chessboard.h"
#include "core/types.h"

namespace tarnwick {

// While OneColorPlayState is 1 or 2, a Black bishop stands on the first empty square of s, s + 2,
// s + 4 ... (s = state & 1) for the length of a register call, so that the key tells the two
// states apart (board bytes only; counters are not touched). Nothing with state 0 or 3.
class TOneColorBishopPlacement {
public:
    explicit TOneColorBishopPlacement(TChessboard& node) noexcept;
    ~TOneColorBishopPlacement();
    TOneColorBishopPlacement(const TOneColorBishopPlacement&) = delete;
    TOneColorBishopPlacement& operator=(const TOneColorBishopPlacement&) = delete;

private:
    TChessboard& m_node;
    int m_nSquare = -1;
};

// 1 for 0, 6 for 7, the value itself for 1-6.
[[nodiscard]] constexpr std::uint8_t NearestInnerCoordinate(int n) noexcept {
    constexpr std::uint8_t aTable[8] = {1, 1, 2, 3, 4, 5, 6, 6};
    return aTable[n & 7];
}
// The 16 squares of the diagonals a1-h8 and h1-a8.
[[nodiscard]] constexpr bool IsOnLongDiagonal(int nSq) noexcept {
    constexpr std::uint8_t aSet[8] = {0x81, 0x42, 0x24, 0x18, 0x18, 0x24, 0x42, 0x81};
    return ((aSet[(nSq >> 3) & 7] >> (nSq & 7)) & 1) != 0;
}

// One node of the capture-knight probe's proof tree. The root has from = to = 0 and prints no
// line; a register leaf (from = to = 9, promotion 0) records that the answer at its parent came
// from stored data. A node owns its children.
class TProbeTreeNode {
public:
    TProbeTreeNode() noexcept = default;
    explicit TProbeTreeNode(const TMove& move) noexcept : m_move(move) {}
    ~TProbeTreeNode() { ClearChildren(); }
    TProbeTreeNode(const TProbeTreeNode&) = delete;
    TProbeTreeNode& operator=(const TProbeTreeNode&) = delete;

    [[nodiscard]] bool IsRoot() const noexcept { return m_move.m_from == 0 && m_move.m_to == 0; }
    [[nodiscard]] bool IsRegisterLeaf() const noexcept {
        return m_move.m_from == 9 && m_move.m_to == 9 && m_move.m_promotion == 0;
    }
    // Appends a child and returns it.
    TProbeTreeNode& AddChild(const TMove& move);
    void AddRegisterLeaf() { AddChild(MakeMove(9, 9)); }
    void ClearChildren() noexcept { m_children.clear(); }

    // Appends the dump to the file in one write: a line of 58 '-' and the tree. Nothing, and the
    // file is not touched, when the root has no children. False (the failure said once, through
    // platform::ReportWriteFailure) when the file cannot be written.
    bool WriteToFile(const std::string& sFileName) const;
    // One node and its subtree: depth tabs, then "From temporary register" or "e2-e4".
    void Write(std::string& sText, std::uint16_t nDepth) const;

    TMove m_move{};
    std::vector<std::unique_ptr<TProbeTreeNode>> m_children;
};

}  // namespace tarnwick
