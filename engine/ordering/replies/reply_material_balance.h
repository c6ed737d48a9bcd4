// A small copy-make search that follows only the material balance: which Black replies leave
// Black at least a threshold ahead (in pawn units, seen from Black) whatever White answers, a few
// plies deep, with White's best immediate capture or promotion taken off at the end. The reply
// scorers use it to bring the replies that win White's lone officer forward; it orders, it never
// decides a verdict.
#pragma once

#include <cstdint>

#include "core/chessboard.h"
#include "core/types.h"

namespace tarnwick {

// White's promotion of the pawn on nFrom to nTo (eighth rank), seen from what Black can take back:
// m_bPossible false when the promotion is illegal (a check it does not answer, a pin) or the new
// piece is simply lost; m_ucGain the pawn units White keeps (8 a queen that stays).
struct TPromotionGain {
    bool m_bPossible = false;
    std::uint8_t m_ucGain = 0;
};
[[nodiscard]] TPromotionGain WhitePawnPromotionGain(TChessboard& node, int nFrom, int nTo) noexcept;

// White to move: the value of the dearest Black man White can take at once (0 none); in check only
// the answers to the check count, in a double check only the king's captures.
[[nodiscard]] std::uint8_t BestWhiteCaptureValue(TChessboard& node) noexcept;

// nPlies odd: Black to move at node, even: White to move. nThreshold: what Black must come out
// ahead by, nBalance the balance so far. With pOut null: 1 as soon as one Black reply succeeds,
// else 0 (a White node: 0 as soon as one White answer holds Black below the threshold). With pOut
// (room for every Black reply of the node): the number of succeeding replies written there in
// generation order; a reply the active heuristics call hopeless stops the search with 1 and that
// reply first. A Black node without legal replies: 1 in stalemate, 0 when mated. The node is not
// changed; the children are local copies linked to it.
[[nodiscard]] std::uint8_t SearchMaterialBalance(TChessboard& node, int nPlies, int nThreshold, int nBalance,
                                                 TMove* pOut) noexcept;

// The replies that win White's only officer, for the reply scorers: when White has exactly one
// officer and Black cannot take it at once, the replies of a three-ply balance search with the
// officer's value less one as the threshold (none when Black has no rook or queen and White has a
// leading pawn in a pawn race). Returns the count written to pOut (room for kMaxMovesPerNode).
[[nodiscard]] int FindLoneWhiteOfficerThreats(TChessboard& node, TMove* pOut) noexcept;

}  // namespace tarnwick
