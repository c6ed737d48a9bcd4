// Whether White, within a few moves, either mates or makes a queen that Black cannot simply take:
// the test that lets a capture of the shuttling piece join the king's walk. A narrowing test only;
// the search proves what follows.
#pragma once

#include "core/chessboard.h"

namespace tarnwick {

// White to move. Level k looks k White moves deep: a mate in one, a move that promotes to a queen
// standing safe (whatever the plies left), or, with two plies or more left, a move after which
// every Black reply leaves level k - 1 true (Black without a reply: only when in check). A reply
// the active heuristics reject fails the move. Level 1 looks at no Black reply. k is 1 to 4; the
// node is left as it was.
template <int k>
[[nodiscard]] bool HasMateOrSafeQueenPromotion(TChessboard& node);

extern template bool HasMateOrSafeQueenPromotion<1>(TChessboard&);
extern template bool HasMateOrSafeQueenPromotion<2>(TChessboard&);
extern template bool HasMateOrSafeQueenPromotion<3>(TChessboard&);
extern template bool HasMateOrSafeQueenPromotion<4>(TChessboard&);

}  // namespace tarnwick
