// Short mate searches for a node where a Black figure that SH_DONTLETFIGUREUNBLOCK keeps shut in
// has just moved (figure n of the guard list): besides "mate" and "no mate" they answer "soft",
// when White has a first move after which every Black reply is mated in one or is a quiet move
// that leaves figure n still shut in. White to move at the node; the node needs search data.
//
// Answers: 1 White mates within the search's reach; 2 no mate, but a first move leaves Black only
// soft escapes; 0 neither. A register mate (main store) answers 1 without searching; a register
// "no mate" does not stop the search. Only the answer 0 of the two full searches is stored, as
// "no mate within 3 plies", through StoreShortSearchResult (so under heuristics only in the
// sub-register of the node's key).
#pragma once

#include <cstdint>

#include "core/chessboard.h"

namespace tarnwick {

// Another listed figure of strictly higher value (not lower value) within two squares of figure
// n's current or listed square, whose way out the node's last move opened.
[[nodiscard]] bool HasHigherValuedPieceNear(const TChessboard& node, int n) noexcept;
[[nodiscard]] bool HasNotLowerValuedPieceNear(const TChessboard& node, int n) noexcept;
// Figure n has given up its post: gone from the board with a more valuable figure freed near it,
// or away from its listed square (or after a capture, or with White in check and a figure of no
// lower value near it) where White cannot take it or such a figure is near.
[[nodiscard]] bool HasBlockedFigureEscaped(TChessboard& node, int n);

// All White first moves, all Black replies, mate in one or a soft escape. Register cap 3.
[[nodiscard]] std::uint8_t FindMateInTwoWithBlockedFigure(TChessboard& node, int n);
// White checks leaving Black one legal reply (a quiet one, a king move only into a corner), then
// mate in one or a soft escape. Register cap 3; stores nothing.
[[nodiscard]] std::uint8_t FindMateInTwoBySingleReplyCheckWithBlockedFigure(TChessboard& node, int n);
// As the first, with a second stage: a reply not mated in one is refuted by a White check that
// leaves at most two legal replies, each mated in one. Register cap 5.
[[nodiscard]] std::uint8_t FindMateInThreeWithBlockedFigure(TChessboard& node, int n);

}  // namespace tarnwick
