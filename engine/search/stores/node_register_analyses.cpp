/*
 * Reads known mates back out of the temporary register and finds the White moves that lead into
 * them. One ply of White moves is played on child copies; a move counts when it mates at once or
 * the register settles every Black reply. The two public move finders share that loop and differ
 * in their gates: the collecting one also wants the node itself stored as a mate. The pin finder
 * is separate and reads only the board.
 */
#include "engine/search/stores/node_register_analyses.h"

#include "core/checking_moves.h"
#include "core/evasions.h"
#include "core/make_move.h"
#include "core/movegen.h"
#include "core/scoring_helpers.h"
#include "engine/search/main/find_mate.h"
#include "engine/search/shortcuts/node_mate_tests.h"
#include "engine/search/stores/register_access.h"
#include "engine/state/search_thread_data.h"
#include "registers/temporary/temporary_register.h"

namespace tarnwick {

namespace {

[[nodiscard]] bool IsAdmitted(const TChessboard& node) noexcept {
    if (node.m_nRootMoves <= 9) return false;
    if (node.m_nMoves > 2) return true;
    // With 2 plies or fewer left the thread's probe counters decide, so a node without search data
    // is refused before they are read.
    if (!node.m_pSearchData) return false;
    const TSearchStatePlain& td = ThreadState(node);
    return td.m_nQuickerMateNesting != 0 && td.m_nQuickerMateExtraMoves != 0;
}

// The White moves of the node that mate at once or leave only known mates within n - 2 plies.
int CollectMatingMoves(TChessboard& node, std::uint16_t n, TMove* pList, bool bFirstOnly) {
    TMove aMoves[kMaxMovesPerNode];
    std::uint8_t nMoves = 0;
    if (node.IsWhiteInCheck()) {
        nMoves = GenerateWhiteCheckEvasions(node, aMoves);
    } else {
        for (int s = 0; s < 64; ++s)
            if (IsWhiteMan(node.m_board[s])) nMoves = std::uint8_t(nMoves + GenerateWhiteManMoves(node, s, aMoves + nMoves));
    }
    int nFound = 0;
    TChessboard child;
    for (std::uint8_t i = 0; i < nMoves; ++i) {
        child = node;
        child.m_pParent = &node;
        TMove m = aMoves[i];
        if (!MakeWhiteMove(child, m)) continue;
        // The immediate mate is tested first and needs no register. With n = 5 the replies must be
        // known mates within 3 plies; the n >= 2 guard stops n = 1 from wrapping to 65535.
        const bool bMate = (child.IsBlackInCheck() && !CanBlackDefendCheck(child)) ||
                           (n >= 2 && AreAllBlackRepliesMatedByRegisters(child, std::uint16_t(n - 2)) == 1);
        if (!bMate) continue;
        pList[nFound++] = aMoves[i];
        // Callers asking for the first move pass an array of one element, so the loop must end
        // here.
        if (bFirstOnly) break;
    }
    return nFound;
}

}  // namespace

bool IsMateKnownToTemporaryRegister(TChessboard& node) {
    if (!BoardIdentifiesPosition(node)) return false;
    TAggregatedTemporaryChessboardRegister* pReg = NodeRegister(node);
    if (!pReg || pReg->HashSize() == 0) return false;
    TOneColorBishopPlacement placement(node);
    const std::uint8_t r = pReg->FindResult(node.m_nMoves, node.m_board, node.Heur, node.HeurParams);
    // The unknown marker is ruled out before the byte is read as signed: 1 to 127 is a mate, while
    // 0 and 128 to 255 (negative) are not.
    return r != kRegisterUnknown && std::int8_t(r) > 0;
}

TMove FindWhiteMoveMatingByRegisters(TChessboard& node, TMove* pOut, std::uint16_t n) {
    TMove result{};
    if (node.WhiteToMove() && IsAdmitted(node) && BoardIdentifiesPosition(node)) {
        TMove aFound[1];
        if (CollectMatingMoves(node, n == 0 ? node.m_nMoves : n, aFound, true) > 0) result = aFound[0];
    }
    if (pOut) *pOut = result;
    return result;
}

void CollectWhiteMovesMatingByRegisters(TChessboard& node, TMove* pOut, TMove* pList, std::uint8_t* pCount) {
    if (pCount) *pCount = 0;
    // With a list, *pOut keeps the caller's value when nothing is found, so the count has to be
    // checked.
    if (!pList && pOut) *pOut = TMove{};
    if (!node.WhiteToMove() || !IsAdmitted(node) || !IsMateKnownToTemporaryRegister(node)) return;
    if (pList) {
        const int n = CollectMatingMoves(node, node.m_nMoves, pList, false);
        if (pCount) *pCount = std::uint8_t(n);
        if (n > 0 && pOut) *pOut = pList[0];
    } else {
        TMove aFound[1];
        if (CollectMatingMoves(node, node.m_nMoves, aFound, true) > 0 && pOut) *pOut = aFound[0];
    }
}

// Walks from the slider to the first man on the line. A White rook on 4 and the Black king on 60
// give step 8, so a knight on 36 is returned if 44 and 52 are empty. Returning 0 for none is
// unambiguous, since a corner square cannot lie between two others.
int FindBlackManPinnedBy(const TChessboard& node, int nSq) noexcept {
    const int nKing = node.BlackKingSquare();
    if (!geom::SharesLine(nSq, nKing)) return 0;
    const bool bDiagonal = geom::SharesDiagonal(nSq, nKing);
    const std::uint8_t ucMan = node.m_board[nSq];
    if (bDiagonal ? !IsWhiteDiagonalSlider(ucMan) : !IsWhiteLineSlider(ucMan)) return 0;
    const int nStep = geom::StepTowards(nSq, nKing);
    int s = nSq + nStep;
    while (s != nKing && node.m_board[s] == EMPTY) s += nStep;
    if (s == nKing) return 0;
    const std::uint8_t c = node.m_board[s];
    if (!IsBlackMan(c) || (bDiagonal ? IsBlackDiagonalSlider(c) : IsBlackLineSlider(c))) return 0;
    return geom::IsClear(node.m_board, s, nKing) ? s : 0;
}

void ResetSearchState(TSearchState& state) { state.Reset(true); }

}  // namespace tarnwick
