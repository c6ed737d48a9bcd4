// The key-square route in the trial-based candidate scorer: while the thread holds a key square
// and Black has a rook (the queen-against-rook ending), the node learns how soon White wins from
// the key square and with which first move, and the queen's moves are weighed by how they bear on
// that square. Everything here only orders.
#pragma once

#include <cstdint>

#include "core/chessboard.h"
#include "core/types.h"

namespace tarnwick {

struct TKeySquareRouteFacts {
    bool m_bActive = false;          // a key square is set and Black has a rook
    int m_nKeySquare = -1;
    std::uint16_t m_nRouteLength = 0;  // the White king's route onto the key square (deep nodes only), 0 none
    TMove m_RouteMove{};
    std::uint16_t m_nAltLength = 0;    // the key-square win found by the deepening searches, 0 none
    TMove m_AltMove{};
};

// Once per scored node (White to move).
void PrepareKeySquareRoute(TChessboard& node, TKeySquareRouteFacts& facts);

// The queen's moves: onto the key square pinning a man, checks along the edge king's line, moves
// onto the key square's lines, a step off the key square towards the king. Returns the new score
// (at least 1 when the rule applies). nKingReplies: the king moves among the replies the trial
// could not answer.
[[nodiscard]] int ApplyKeySquareQueenRule(TChessboard& node, TChessboard& child, const TMove& move, bool bGivesCheck,
                                          int nKingReplies, int S, const TKeySquareRouteFacts& facts);

// The route's first move (or else the deepening searches' move) goes first: S / 8.
[[nodiscard]] int ApplyKeySquareRouteMoveRule(const TMove& move, int S, const TKeySquareRouteFacts& facts) noexcept;

// s on the Black king's file (rank): a square c on s's rank (file) that shares a diagonal with the
// king, with a free rank (file) from s to c and a free diagonal from c to t.
[[nodiscard]] bool HasRouteViaKingDiagonal(const TChessboard& b, int s, int t) noexcept;

}  // namespace tarnwick
