// The race against White's leading pawn (positions whose traits mark a pawn ending): a reply that
// brings Black's guard onto the pawn or the square ahead of it comes first, one that takes the
// guard away goes back, and taking the pawn itself comes first. Ordering only.
#pragma once

#include <cstdint>

#include "core/chessboard.h"
#include "core/types.h"

namespace tarnwick {

// The leading White pawn as the node sees it: its square (255 none), and whether Black attacked
// it and the square ahead of it.
struct TLeadingPawn {
    int m_nSquare = 255;
    bool m_bPawnAttacked = false;
    bool m_bAheadAttacked = false;
};

// node: Black to move. Filled only when the node's traits hold 0x08 and White has a pawn.
[[nodiscard]] TLeadingPawn FindLeadingPawnOfNode(TChessboard& node) noexcept;

// child: after the reply. bLight: the scorer's light mode; bEscapeByCheck is asked only outside
// it (Black has a check after which White cannot mate).
void ScoreLeadingPawnTerms(TChessboard& node, TChessboard& child, const TMove& reply, std::uint8_t ucMover,
                           std::uint8_t ucCaptured, const TLeadingPawn& lead, bool bLight, int& nPrimary,
                           int& nFine) noexcept;

}  // namespace tarnwick
