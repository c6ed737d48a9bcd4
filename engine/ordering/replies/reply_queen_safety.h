// Whether a Black queen that White attacks after her reply is lost there, and what that does to
// the reply's scores. Ordering only.
#pragma once

#include <cstdint>

#include "core/chessboard.h"
#include "core/types.h"

namespace tarnwick {

// The man the last move took (read in the parent node) was worth counting: false while White has
// a queen or rook; with a White knight or bishop left, a rook or queen of either colour; with
// none, any bishop, knight, rook or queen. False at a root or after a quiet move.
[[nodiscard]] bool LastCaptureWasSignificant(const TChessboard& node) noexcept;

// node: Black to move; child: after a queen reply to nTo that White attacks (nAttackers of them,
// direct). Returns true when the queen is lost there, with the scores changed: a queen lost for
// a capture worth it (exhaustive pass, much Black material left) comes first (fine +6); otherwise
// it goes back (primary +5, or +4 / +1 in the forced-mate passes when she took White's queen),
// more so when she gave check. False: the scores are as they were.
[[nodiscard]] bool ScoreQueenLossTerms(TChessboard& node, TChessboard& child, int nTo, std::uint8_t ucCaptured,
                                       int& nPrimary, int& nFine) noexcept;

}  // namespace tarnwick
