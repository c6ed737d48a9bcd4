// The best defence of a lost position: when every Black reply is mated within the plies left,
// the replies after which White's shortest mate is longest hold out best. Each reply's shortest
// mate is found exactly, mate in one first, then longer (the quick exact checks first at each
// length up to five moves, the search only when they find no mate).
#pragma once

#include <atomic>
#include <optional>
#include <vector>

#include "core/chessboard.h"
#include "core/types.h"

namespace tarnwick {

struct TLongestDefence {
    std::vector<TMove> m_vBest;     // the replies that hold out longest, in generation order
    int m_nMateMoves = 0;           // White's shortest mate after them (moves); 0 none found
    int m_nLegalReplies = 0;
    bool m_bComplete = false;       // every reply was decided (not stopped)
    // In a lost position with several replies: the one reply not mated quickly, when exactly one
    // escapes White's short mates (see short_mate_probes.h).
    std::optional<TMove> m_onlyShortMateEscape;
};

// White to move at child: whether White mates within nMoves, by an exact search of the position
// (castling and en-passant rights as its line left them); nothing when stopped or failed.
[[nodiscard]] std::optional<bool> MatesWithin(const TChessboard& child, int nMoves, const std::atomic<bool>* pStop);

// Black to move at node with its plies left. A reply after which no mate within the plies
// exists is not a defence of a lost position: it is returned alone with m_nMateMoves 0.
[[nodiscard]] TLongestDefence FindLongestDefence(const TChessboard& node, const std::atomic<bool>* pStop = nullptr);

}  // namespace tarnwick
