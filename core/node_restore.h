// Puts a node back whole on every way out of a scope that changes it for a look-ahead.
#pragma once

#include "core/chessboard.h"

namespace tarnwick {

class TNodeRestore {
public:
    explicit TNodeRestore(TChessboard& node) noexcept : m_node(node), m_saved(node) {}
    ~TNodeRestore() { m_node = m_saved; }
    TNodeRestore(const TNodeRestore&) = delete;
    TNodeRestore& operator=(const TNodeRestore&) = delete;

private:
    TChessboard& m_node;
    const TChessboard m_saved;
};

}  // namespace tarnwick
