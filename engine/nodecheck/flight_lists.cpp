/*
 * Scans the neighbours of the Black king once, counting those neither held by a Black man nor
 * attacked by White, and stores them when given a buffer.
 */
#include "engine/nodecheck/flight_lists.h"

#include "core/attacks.h"
#include "core/types.h"
#include "engine/state/search_thread_data.h"

namespace tarnwick {

std::uint8_t ListBlackKingFlightSquares(const TChessboard& node) noexcept {
    return ListBlackKingFlightSquaresInto(node, node.m_pSearchData ? ThreadState(node).m_aBlackKingFlightSquares.data() : nullptr);
}

std::uint8_t ListBlackKingFlightSquaresInto(const TChessboard& node, std::uint8_t* pOut) noexcept {
    std::uint8_t n = 0;
    for (int df = -1; df <= 1; ++df)
        for (int dr = -1; dr <= 1; ++dr) {
            const int f = node.m_cBlackKingFile + df, r = node.m_cBlackKingRank + dr;
            // Must precede the board lookup: a king on a1 leaves three of eight neighbours.
            if ((df == 0 && dr == 0) || !IsFileRankOnBoard(f, r)) continue;
            // A White man's square passes if unguarded, as a capture.
            if (IsBlackMan(node.m_board[SquareOf(f, r)]) || IsAttackedByWhite(node, f, r)) continue;
            if (pOut) pOut[n] = std::uint8_t(SquareOf(f, r));
            ++n;
        }
    return n;
}

}  // namespace tarnwick
