// The Black king's flight squares written out: the count of CountBlackKingFlightSquares with the
// squares themselves left in the thread's flight list for the caller to weigh one by one.
#pragma once

#include <cstdint>

#include "core/chessboard.h"

namespace tarnwick {

// Flight squares around the Black king in scan order (file step outer, rank step inner), the king
// not lifted (callers lift it); each square goes into the thread's m_aBlackKingFlightSquares,
// entries past the count keeping what they held. Without search data only the count is given.
[[nodiscard]] std::uint8_t ListBlackKingFlightSquares(const TChessboard& node) noexcept;
// The same into a buffer of eight bytes of the caller's.
std::uint8_t ListBlackKingFlightSquaresInto(const TChessboard& node, std::uint8_t* pOut) noexcept;

}  // namespace tarnwick
