/*
 * Searches by recursion over White's tries and Black's replies: White needs one move that works,
 * Black one reply that spoils it. Level k calls level k - 1 after a Black reply, and moves are
 * made on fresh copies, so the caller's node keeps its position. The explicit instantiations at
 * the end provide the levels that the header declares extern.
 */
#include "engine/heuristics/seasnake/sea_snake_mate_or_queen.h"

#include "core/make_move.h"
#include "core/mate_tests.h"
#include "core/movegen.h"
#include "core/safe_moves.h"

namespace tarnwick {

namespace {

inline constexpr std::uint8_t kQueenPromotion = 12;

// The child after White's move m: the move promoted to a queen that Black cannot simply take.
[[nodiscard]] bool IsSafeQueenPromotion(TChessboard& child, const TMove& m) {
    return m.PromotionKind() == kQueenPromotion && IsSafeCheck(child, m.m_to);
}

}  // namespace

template <int k>
bool HasMateOrSafeQueenPromotion(TChessboard& node) {
    static_assert(k >= 1 && k <= 4);
    if (IsWhiteMateInOne(node)) return true;
    TMove aWhite[kMaxMovesPerNode];
    const std::uint8_t nWhite = GenerateWhiteMoveList(node, aWhite);
    for (std::uint8_t i = 0; i < nWhite; ++i) {
        TChessboard child;
        CopyChild(child, node);
        TMove m = aWhite[i];
        if (MakeWhiteMove(child, m) == 0) continue;
        if (IsSafeQueenPromotion(child, m)) return true;
        if constexpr (k >= 2) {
            if (node.m_nMoves < 2) continue;
            TMove aBlack[kMaxMovesPerNode];
            const std::uint8_t nBlack = GenerateBlackReplyList(child, aBlack);
            bool bMade = false, bFails = false;
            for (std::uint8_t j = 0; j < nBlack && !bFails; ++j) {
                TChessboard g;
                CopyChild(g, child);
                TMove r = aBlack[j];
                const std::int8_t v = MakeBlackMove(g, r, 0);
                if (v == MAKE_REFUSED) continue;
                bMade = true;
                // A reply that returns a negative value ends the try without a deeper search;
                // refused replies were skipped above and count for neither side.
                bFails = v < 0 || !HasMateOrSafeQueenPromotion<k - 1>(g);
            }
            // With no reply made, bFails is still false, so the check test is what tells mate from
            // stalemate.
            if (!bFails && (bMade || child.IsBlackInCheck())) return true;
        }
    }
    return false;
}

template bool HasMateOrSafeQueenPromotion<1>(TChessboard&);
template bool HasMateOrSafeQueenPromotion<2>(TChessboard&);
template bool HasMateOrSafeQueenPromotion<3>(TChessboard&);
template bool HasMateOrSafeQueenPromotion<4>(TChessboard&);

}  // namespace tarnwick
