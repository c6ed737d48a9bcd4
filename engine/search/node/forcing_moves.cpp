/*
 * Judges how forcing White's moves are by giving Black a free pass and asking the plain mate tests
 * what White could then do. The counter plays each listed move into a child node and runs these
 * tests there.
 */
#include "engine/search/node/forcing_moves.h"

#include "core/make_move.h"
#include "core/mate_tests.h"
#include "engine/search/shortcuts/plain_mate_check.h"
#include "engine/state/search_thread_data.h"

namespace tarnwick {

bool ThreatensMateInOne(TChessboard& node) {
    if (node.IsBlackInCheck()) return false;
    TChessboard pass;
    MakeBlackPassChild(node, pass);
    return IsWhiteMateInOne(pass);
}

bool ThreatensMateInTwo(TChessboard& node) {
    if (node.IsBlackInCheck()) return false;
    TChessboard pass;
    MakeBlackPassChild(node, pass);
    if (IsWhiteMateInOne(pass)) return true;
    // Fewer than three plies leave no room for this test; a larger count is cut, so 7 is searched
    // as 3.
    if (pass.m_nMoves < 3) return false;
    pass.m_nMoves = 3;
    return IsMateInTwoPlain(pass);
}

std::uint8_t CountForcingFirstMoves(TChessboard& node, std::uint8_t nCount, const TMove* pMoves) {
    int n = 0;
    for (int i = 0; i < nCount; ++i) {
        TChessboard& child = PrepareChild(node);
        TMove move = pMoves[i];
        if (!MakeWhiteMove(child, move)) continue;
        if (child.IsBlackInCheck() || ThreatensMateInOne(child) || ThreatensMateInTwo(child)) ++n;
    }
    return std::uint8_t(n);
}

}  // namespace tarnwick
