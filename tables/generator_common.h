#pragma once
// What the plain and the custom generator share: a table position set up as a search node, and
// the parallel walk over a table's indexes.

#include <atomic>
#include <cstdint>
#include <cstring>
#include <functional>

#include "core/chessboard.h"
#include "core/movegen.h"
#include "tables/index_layout.h"

namespace tarnwick::tables {

// A table position as a node: the placement on a root board, then two king "passes" on the
// line so that no castling right survives (castling rights follow from the root and the line)
// and no double step was the last move (so no en-passant right either).
class TTableNode {
public:
    // The node, or null when the placement is no legal position with that side to move.
    TChessboard* SetUp(const TPlacement& placement, bool bWhiteToMove) noexcept {
        TChessboard& root = m_aLine[0];
        root = TChessboard();
        std::memcpy(root.m_board, placement.m_aBoard.data(), 64);
        if (!root.UpdateFromBoard(true)) return nullptr;
        root.m_nMoves = root.m_nRootMoves = bWhiteToMove ? 201 : 200;
        for (int i = 1; i < 3; ++i) {
            m_aLine[i] = m_aLine[i - 1];
            m_aLine[i].m_pParent = &m_aLine[i - 1];
            const auto nSq = std::uint8_t(i == 1 ? placement.m_nWhiteKing : placement.m_nBlackKing);
            m_aLine[i].m_lastMove = TMove{};
            m_aLine[i].m_lastMove.m_from = m_aLine[i].m_lastMove.m_to = nSq;
        }
        TChessboard& node = m_aLine[2];
        if (bWhiteToMove ? node.IsBlackInCheck() : node.IsWhiteInCheck()) return nullptr;
        return &node;
    }

private:
    TChessboard m_aLine[3];
};

// Runs fn(first, end) over [0, nCount) in chunks on nThreads workers, reporting the indexes
// handed out through fnTick on the calling thread; false when stopped. While *pbPause is set the
// workers take no next chunk.
bool ParallelFor(std::uint64_t nCount, std::uint32_t nThreads, const std::atomic<bool>* pbStop,
                 const std::atomic<bool>* pbPause,
                 const std::function<void(std::uint64_t, std::uint64_t)>& fn,
                 const std::function<void(std::uint64_t)>& fnTick = {});

}  // namespace tarnwick::tables
