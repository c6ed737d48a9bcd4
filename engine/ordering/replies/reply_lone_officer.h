// Black's only officer as the reply scorers see it: where it stands, whether White can win it in
// the node, and what a reply does for it when it hangs. Ordering only.
#pragma once

#include <cstdint>

#include "core/chessboard.h"
#include "core/types.h"

namespace tarnwick {

struct TLoneOfficer {
    int m_nSquare = 255;  // 255: Black has no officer, or more than one
    // 0 White cannot take it; 1 attacked but held (by a Black man, or by the king beside it against
    // a single attacker); 2 attacked and not held.
    std::uint8_t m_ucState = 0;
};

// node: Black to move. The first Black rook, else bishop, else knight, else queen from a1 upward,
// when it is Black's only officer.
[[nodiscard]] TLoneOfficer FindLoneBlackOfficer(TChessboard& node) noexcept;

// The officer hanging in the node (state 2); child: after the reply. Where White still wins it
// the reply goes back only as far as the exchange costs; where White no longer attacks it (and its
// king cannot simply take it) the reply comes first by the officer's value.
void ScoreLoneOfficerTerms(TChessboard& node, TChessboard& child, const TMove& reply, const TLoneOfficer& lone,
                           int& nPrimary) noexcept;

// White has exactly one queen or rook in all, and Black can take it now (the king from beside it
// when White does not guard it, another Black man its pins allow, in check only the king).
[[nodiscard]] bool LoneWhiteHeavyPieceTest(TChessboard& node) noexcept;

}  // namespace tarnwick
