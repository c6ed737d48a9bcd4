// Two rooks and one minor piece against a king and one minor piece, the Black king on the edge
// next to a corner: the rooks are to close the corner and the White minor piece is to come onto
// the corner's two edge lines. The trial-based scorer recognises the ending, names the corner and
// counts the lines the minor piece holds. None of these tests changes the board for longer than
// the call.
#pragma once

#include <cstdint>

#include "core/chessboard.h"

namespace tarnwick {

// Neither king in check; the Black king on the edge within one line of a corner; White two rooks,
// no queen and exactly one bishop or knight; Black exactly one bishop or knight and no rook or
// queen; at least one White rook fences the king in.
[[nodiscard]] bool IsRookPairCornerEnding(TChessboard& node) noexcept;
// The White rooks that hold a line next to (or through) the Black king, safe from Black's men but
// the king and, when next to the king, defended.
[[nodiscard]] int CountRooksFencingBlackKing(TChessboard& node) noexcept;
// The corner's edge rank (0 or 7), the king's own rank when Black's minor piece stands on it, 255
// none. *pRook is shared with FindRookEdgeFile (the caller sets it to 255 first): the rook the one
// settles on is skipped by the other.
[[nodiscard]] std::uint8_t FindRookEdgeRank(const TChessboard& node, std::uint8_t* pRook) noexcept;
// The same with files for ranks.
[[nodiscard]] std::uint8_t FindRookEdgeFile(const TChessboard& node, std::uint8_t* pRook) noexcept;
// How many of the corner's two lines (file nFile, rank nRank) White's minor piece holds or reaches
// in one move: 0, 1 or 2.
[[nodiscard]] int CountCornerLinesOfMinor(const TChessboard& node, int nFile, int nRank) noexcept;

}  // namespace tarnwick
